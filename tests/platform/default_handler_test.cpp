// The application's default handler: an exception escaping an event handler is shown in a
// message box captioned with the application's title, and the loop goes on.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/exception.h"
#include "support/driver.h"

namespace {

// The default handler's box, for every kind of exception a handler can throw.
struct HandlerCase {
  const char* name;
  std::function<void()> raise;
  // The message gains a full stop unless it is empty or already ends in one: "Bad value" gives
  // "Bad value." and "Done." stays as it is. A question mark does not count, so "Really?" becomes
  // "Really?.".
  std::string text;
};

void PrintTo(const HandlerCase& row, std::ostream* out) { *out << row.name; }

class DefaultHandler : public testing::TestWithParam<HandlerCase> {
 protected:
  void SetUp() override { Application->Initialize(); }
};

TEST_P(DefaultHandler, ShowsTheMessageAndTheLoopGoesOn) {
  TObject sender;
  TObject* received = nullptr;
  const auto seen = driver::MessageBoxesShownDuring([&] {
    // The handler stores its sender before it throws, so the check on received holds although the
    // handler never returns normally.
    CallEventHandler(
        [&](TObject* Sender) {
          received = Sender;
          GetParam().raise();
        },
        &sender);
  });
  EXPECT_EQ(received, &sender);
  // Fatal, because the lines below read seen[0], which does not exist when no box was shown.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].caption, "default_handler_test");
  EXPECT_EQ(seen[0].caption, Application->Title());
  EXPECT_EQ(seen[0].text, GetParam().text);
  EXPECT_TRUE(seen[0].errorIcon);
  EXPECT_EQ(seen[0].buttons, std::vector<std::string>{"OK"});

  // A second handler, one that does not throw, must run and bring up no box, so nothing of the
  // first failure is left over.
  bool ranAgain = false;
  const auto after = driver::MessageBoxesShownDuring(
      [&] { CallEventHandler([&](TObject*) { ranAgain = true; }, &sender); });
  EXPECT_TRUE(ranAgain);
  EXPECT_TRUE(after.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, DefaultHandler,
    testing::Values(
        HandlerCase{"LayerException", [] { throw EReadError("Bad value"); }, "Bad value."},
        HandlerCase{"StandardException", [] { throw std::runtime_error("Really?"); }, "Really?."},
        HandlerCase{"EndsInFullStop", [] { throw std::logic_error("Done."); }, "Done."},
        HandlerCase{"MarkupShownAsText", [] { throw std::runtime_error("<b>x</b>"); }, "<b>x</b>."},
        HandlerCase{"EmptyMessage", [] { throw std::runtime_error(""); }, ""},
        HandlerCase{"NotAnException", [] { throw 42; }, "Exception of class int."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
