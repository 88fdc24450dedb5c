// A layout made for 96 pixels per inch and a text height of 13, read on the screen this test runs
// on (QT_FONT_DPI sets its resolution; SCALING_TEST_DPI is the one this build is for): the font
// follows the screen, the controls follow the font, pictures and the outer size do not.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <climits>
#include <memory>
#include <ostream>
#include <string>

#include "platform/button.h"
#include "platform/exception.h"
#include "platform/form.h"
#include "platform/form_description.h"
#include "platform/image.h"
#include "platform/native.h"
#include "platform/scaling.h"
#include "smoothing/stored_picture.h"

namespace {

class TScaledForm : public TForm {
 public:
  using TForm::TForm;
  TImage* Image1 = nullptr;
  TButton* Button1 = nullptr;
  static const TPublished Published;
};

const TPublished TScaledForm::Published("TScaledForm",
                                        {PublishedField("Image1", &TScaledForm::Image1),
                                         PublishedField("Button1", &TScaledForm::Button1)},
                                        {});

constexpr std::string_view kLayout = R"(object Form1: TScaledForm
  Left = 192
  Top = 114
  Width = 696
  Height = 480
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  PixelsPerInch = 96
  TextHeight = 13
  object Image1: TImage
    Left = 520
    Top = 8
    Width = 500
    Height = 375
    AutoSize = True
    Picture.Data = stored('small.picture')
  end
  object Button1: TButton
    Left = 424
    Top = 504
    Width = 129
    Height = 33
  end
end
)";

// kLayout read with a small picture for every image.
std::unique_ptr<TScaledForm> ReadScaledForm() {
  auto form = std::make_unique<TScaledForm>(nullptr);
  static const std::vector<std::uint8_t> picture =
      smoothing::EncodeStoredPicture(smoothing::Raster(7, 5, smoothing::Gray(9)));
  const StoredItemLoader loader = [](std::string_view) {
    return std::span<const std::uint8_t>(picture);
  };
  form->ReadDescription(TScaledForm::Published, ParseDescription(kLayout, "TScaledForm"), loader);
  return form;
}

struct Expectation {
  int pixelsPerInch;
  int fontPixels;  // 11 scaled by the resolution, halves away from zero
  int textHeight;  // what the sans face stands at in that size
  QRect image;     // position scaled by textHeight / 13; the picture keeps its size
  QRect button;    // position and size each scaled by textHeight / 13
};

// By hand, from Image1 at (520, 8) and Button1 at (424, 504) sized 129 x 33:
//   120 ppi, text height 16: 424 * 16 / 13 = 521.8, 504 * 16 / 13 = 620.3, 129 * 16 / 13 = 158.8,
//     33 * 16 / 13 = 40.6; the right edge, 553 * 16 / 13 = 680.6, would give the same width 159.
//   144 ppi, text height 20: 652.3, 775.4, 198.5, 50.8; the right edge, 850.8 -> 851, would have
//     made the width 199.
//   192 ppi, text height 25, not twice 13: Image1 at 1000, 15.4; Button1 815.4, 969.2, 248.1,
//     63.46.
const Expectation kExpectations[] = {
    {96, 11, 13, QRect(520, 8, 7, 5), QRect(424, 504, 129, 33)},
    {120, 14, 16, QRect(640, 10, 7, 5), QRect(522, 620, 159, 41)},
    {144, 17, 20, QRect(800, 12, 7, 5), QRect(652, 775, 198, 51)},
    {192, 22, 25, QRect(1000, 15, 7, 5), QRect(815, 969, 248, 63)},
};

TEST(ScalingTest, FontFollowsTheScreenAndControlsFollowTheFont) {
  // A screen of another resolution means QT_FONT_DPI did not reach this run.
  const int ppi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
  ASSERT_EQ(ppi, SCALING_TEST_DPI)
      << "this build of the test is for a screen of " << SCALING_TEST_DPI << " pixels per inch";
  const Expectation* expected = nullptr;
  for (const Expectation& e : kExpectations)
    if (e.pixelsPerInch == SCALING_TEST_DPI) expected = &e;
  ASSERT_NE(expected, nullptr) << "no expectation for a screen of " << SCALING_TEST_DPI
                               << " pixels per inch";

  const auto form = ReadScaledForm();

  EXPECT_EQ(form->Font().Name, "MS Sans Serif");
  EXPECT_EQ(form->Font().Height, -expected->fontPixels);
  EXPECT_EQ(form->PixelsPerInch(), ppi);
  const QFont font = WidgetOf(*form->Button1)->font();
  EXPECT_EQ(QFontInfo(font).family(), QString("DejaVu Sans"));
  EXPECT_EQ(font.pixelSize(), expected->fontPixels);
  EXPECT_EQ(QFontMetrics(font).height(), expected->textHeight);
  EXPECT_EQ(form->TextHeight(), expected->textHeight);

  const auto bounds = [](const TControl& c) {
    return QRect(c.Left(), c.Top(), c.Width(), c.Height());
  };
  EXPECT_EQ(bounds(*form->Image1), expected->image);
  EXPECT_EQ(bounds(*form->Button1), expected->button);
  EXPECT_EQ(WidgetOf(*form->Button1)->geometry(), expected->button);
  EXPECT_EQ(bounds(*form), QRect(192, 114, 696, 480));
}

// Moved between screens, as a per-monitor aware window is: each layout comes from the stored one,
// so that going back gives the stored bounds again and nothing is rounded twice.
TEST(ScalingTest, LaidOutAgainForEachScreenFromTheStoredLayout) {
  const auto form = ReadScaledForm();

  const auto bounds = [](const TControl& c) {
    return QRect(c.Left(), c.Top(), c.Width(), c.Height());
  };
  // Up, back down to the stored resolution, and between two others with no stop at it.
  for (const int ppi : {144, 96, 192, 120, 144, 96}) {
    SCOPED_TRACE(testing::Message() << ppi << " pixels per inch");
    const Expectation* expected = nullptr;
    for (const Expectation& e : kExpectations)
      if (e.pixelsPerInch == ppi) expected = &e;
    ASSERT_NE(expected, nullptr);
    form->LayOutForResolution(ppi);
    EXPECT_EQ(form->PixelsPerInch(), ppi);
    EXPECT_EQ(form->Font().Height, -expected->fontPixels);
    EXPECT_EQ(form->TextHeight(), expected->textHeight);
    EXPECT_EQ(WidgetOf(*form->Button1)->font().pixelSize(), expected->fontPixels);
    EXPECT_EQ(bounds(*form->Image1), expected->image);
    EXPECT_EQ(bounds(*form->Button1), expected->button);
    EXPECT_EQ(WidgetOf(*form->Button1)->geometry(), expected->button);
    EXPECT_EQ(bounds(*form), QRect(192, 114, 696, 480));
  }
}

struct MulDivCase {
  const char* name;
  int number, multiplier, divisor, expected;
};

void PrintTo(const MulDivCase& row, std::ostream* out) { *out << row.name; }

class MulDivTest : public testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivTest, RoundsHalvesAwayFromZeroWithinInt) {
  const MulDivCase& c = GetParam();
  EXPECT_EQ(MulDiv(c.number, c.multiplier, c.divisor), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MulDivTest,
    testing::Values(MulDivCase{"Exact", 424, 20, 13 * 2, 326}, MulDivCase{"HalfUp", 1, 1, 2, 1},
                    MulDivCase{"HalfDownIsAwayFromZero", -1, 1, 2, -1},
                    MulDivCase{"BelowHalf", 5, 1, 11, 0},
                    MulDivCase{"NegativeDivisor", 7, 3, -2, -11},
                    MulDivCase{"FontAt144", -11, 144, 96, -17},
                    MulDivCase{"ProductBeyondInt", 1 << 20, 1 << 20, 1, INT_MAX},
                    MulDivCase{"NegativeBeyondInt", -(1 << 20), 1 << 20, 1, INT_MIN}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
