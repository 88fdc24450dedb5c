/*
 * Ties the form's members to the names its stored description uses, and on a click smooths the
 * raster of Image1 into that of Image2.
 */
#include "app/Unit1.h"

#include "smoothing/smooth.h"

TForm1* Form1 = nullptr;

const TPublished TForm1::Published("TForm1",
                                   {
                                       PublishedField("Image1", &TForm1::Image1),
                                       PublishedField("Image2", &TForm1::Image2),
                                       PublishedField("Button1", &TForm1::Button1),
                                   },
                                   {
                                       PublishedMethod("Button1Click", &TForm1::Button1Click),
                                   });

void TForm1::Button1Click(TObject* /*Sender*/) {
  // Neither image pointer is checked, so the description must have set both before a click can
  // arrive.
  smoothing::Smooth(Image1->Picture()->Bitmap()->Raster(), Image2->Picture()->Bitmap()->Raster());
}
