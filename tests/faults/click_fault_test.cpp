// A failure while a click runs: the default handler shows it, the window stays open and works,
// the next click gives the full result, and what the failed run wrote is kept.
#include <QMessageBox>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "failing_allocation.h"
#include "platform/exception.h"
#include "platform/message_box_watch.h"
#include "window.h"

namespace {

struct ClickFault {
  const char* name;
  // Makes the next run of the handler fail somewhere; true when it did.
  std::function<std::function<bool()>()> arm;
  std::string message;  // as the message box shows it
  // What the result picture holds after the failed run, given the teal it had and the smoothing.
  bool keepsFullResult;
};

// The system has no memory for the smoothing's working rows.
std::function<bool()> OutOfMemoryInHandler() {
  auto armed = std::make_shared<bool>(false);
  TButton& button = *Form1->Button1;
  button.OnClick = [armed, handler = button.OnClick](TObject* Sender) {
    if (!*armed) {
      *armed = true;
      FailNextAllocation();
    }
    handler(Sender);
  };
  return [] { return AllocationFailed(); };
}

// The result's bitmap cannot pass its change on to the view, after every pixel is written.
std::function<bool()> ChangeNotificationFails() {
  auto failed = std::make_shared<bool>(false);
  TBitmap& bitmap = *Form1->Image2->Picture()->Bitmap();
  bitmap.OnChange = [failed, pass_on = bitmap.OnChange](TObject* Sender) {
    if (!*failed) {
      *failed = true;
      throw Exception("Out of system resources");
    }
    pass_on(Sender);
  };
  return [failed] { return *failed; };
}

const ClickFault kFaults[] = {
    {"OutOfMemoryInHandler", OutOfMemoryInHandler, "std::bad_alloc.", false},
    {"ChangeNotificationFails", ChangeNotificationFails, "Out of system resources.", true},
};

class ClickFaultTest : public WindowTest, public testing::WithParamInterface<ClickFault> {};

TEST_P(ClickFaultTest, ReachesTheDefaultHandlerAndTheWindowGoesOn) {
  const smoothing::Raster teal = Result();
  const smoothing::Raster smoothed = Smoothed();
  const auto failed = GetParam().arm();

  const auto boxes = MessageBoxesShownDuring(Click);
  ASSERT_TRUE(failed());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, Application->Title());
  EXPECT_EQ(boxes[0].text, GetParam().message);
  EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
  EXPECT_EQ(boxes[0].buttons, QMessageBox::Ok);

  // Nothing written before the failure is lost, nothing half-written either way.
  EXPECT_TRUE(Result() == (GetParam().keepsFullResult ? smoothed : teal));
  EXPECT_TRUE(Form1->Visible());
  // The keyboard focus is back on the button, where it was before the failure.
  EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == ButtonWidget(); }));

  EXPECT_TRUE(MessageBoxesShownDuring(Click).empty());
  EXPECT_TRUE(Result() == smoothed);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ResultShown() == smoothed);

  // Space still reaches the button.
  EXPECT_TRUE(
      MessageBoxesShownDuring([] { QTest::keyClick(ButtonWidget(), Qt::Key_Space); }).empty());
  EXPECT_TRUE(Result() == smoothed);
}

INSTANTIATE_TEST_SUITE_P(Table, ClickFaultTest, testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
