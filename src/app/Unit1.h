// The program's window: the source picture, the result picture and the button that smooths the
// one into the other. Its layout and pictures come from its stored description.
#pragma once

#include "platform/button.h"
#include "platform/form.h"
#include "platform/image.h"
#include "platform/published.h"

class TForm1 : public TForm {
 public:
  using TForm::TForm;

  TImage* Image1 = nullptr;
  TImage* Image2 = nullptr;
  TButton* Button1 = nullptr;
  void Button1Click(TObject* Sender);

  static const TPublished Published;
};

extern TForm1* Form1;
