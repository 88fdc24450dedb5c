// Forms read on a desktop of two screens of different heights with a gap between them
// (data/two_screens.json): 800 x 600 at (0, 0) and 640 x 480 at (1200, 0).
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <ostream>
#include <string>

#include "platform/exception.h"
#include "platform/test_form.h"

namespace {

// Moves a stored form to a given place on a desktop of two screens and checks that it opens only
// if at least one of its pixels lies on a screen. Each PlaceCase supplies the position and the
// expected outcome; the test writes the position into the form's text, reads it with MakeForm, and
// expects either a form or an EReadError with the exact message.
struct PlaceCase {
  const char* name;
  int left, top;
  bool opens;
};

// googletest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class TwoScreensTest : public ::testing::TestWithParam<PlaceCase> {};

// With a width of 300, Left = 901 covers columns 901 to 1200 and touches the second screen's first
// column; Left = 900 ends at 1199, still in the gap.
TEST_P(TwoScreensTest, AFormOpensWhereAnyPixelOfItIsOnSomeScreen) {
  ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the desktop is not the two screens' one";
  const PlaceCase& place = GetParam();
  std::string text(kTwoImagesAndAButton);
  const std::string stored = "  Left = 40\n  Top = 30\n";
  const std::size_t at = text.find(stored);
  // Without this check, a change in the stored text's position lines would make replace throw.
  ASSERT_NE(at, std::string::npos);
  const std::string left = std::to_string(place.left);
  const std::string top = std::to_string(place.top);
  text.replace(at, stored.size(), "  Left = " + left + "\n  Top = " + top + "\n");
  try {
    const auto form = MakeForm(text);
    EXPECT_TRUE(place.opens) << "read at (" << form->Left() << ", " << form->Top() << ")";
  } catch (const EReadError& e) {
    // Reading may succeed or throw, so both branches check place.opens; neither outcome can pass
    // unnoticed.
    EXPECT_FALSE(place.opens) << e.Message();
    EXPECT_EQ(e.Message(), "TTestForm: Form1, 300 x 200 at (" + left + ", " + top +
                               "), would open wholly outside every screen: 800 x 600 at (0, 0), "
                               "640 x 480 at (1200, 0)");
  }
}

// The form is 300 x 200.
INSTANTIATE_TEST_SUITE_P(
    Places, TwoScreensTest,
    ::testing::Values(PlaceCase{"OnTheFirst", 40, 30, true},
                      PlaceCase{"OnTheSecondOnly", 1300, 100, true},
                      PlaceCase{"InTheGap", 850, 30, false},
                      PlaceCase{"RightEdgeOnTheSecondsFirstColumn", 901, 30, true},
                      PlaceCase{"JustLeftOfTheSecond", 900, 30, false},
                      PlaceCase{"LeftEdgeOnTheFirstsLastColumn", 799, 30, true},
                      PlaceCase{"BelowTheSecondBesideTheFirst", 1300, 480, false},
                      PlaceCase{"BelowTheFirst", 40, 600, false},
                      PlaceCase{"TopRowOnTheSecondsBottomRow", 1300, 479, true}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

}  // namespace
