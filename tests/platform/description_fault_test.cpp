// Every fault a stored description can have (the one table, cmake/DescriptionFaults.cmake), read
// from the program's own description with that fault: the reader raises EReadError saying where
// and what, and no form is shown. The program's whole start with each fault is tested in
// tests/faults/.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "description_faults.h"
#include "platform/exception.h"
#include "platform/test_form.h"
#include "smoothing/stored_picture.h"

namespace {

// The program's items as the test form holds them: both views' picture the small one, the
// truncated one cut short.
std::span<const std::uint8_t> LoadProgramItem(std::string_view name) {
  static const std::vector<std::uint8_t> small = smoothing::EncodeStoredPicture(SmallPicture());
  static const std::vector<std::uint8_t> truncated(small.begin(), small.end() - 10);
  if (name == "source.picture" || name == "result.picture") return small;
  if (name == "truncated.picture") return truncated;
  throw EReadError("No stored item '" + std::string(name) + "' in the program");
}

std::string WithFault(const DescriptionFault& fault) {
  std::string text(kUnit1Form);
  const std::size_t at = text.find(fault.from);
  if (at == std::string::npos) return text;
  text.replace(at, fault.from.size(), fault.to);
  const std::string root = "object Form1: TForm1\n";
  if (const std::size_t root_at = text.find(root); root_at != std::string::npos)
    text.replace(root_at, root.size(), "object Form1: TTestForm\n");
  return text;
}

class DescriptionFaultTest : public testing::TestWithParam<std::size_t> {};

TEST_P(DescriptionFaultTest, RaisesReadErrorSayingWhereAndWhat) {
  const DescriptionFault& fault = kDescriptionFaults[GetParam()];
  const std::string text = WithFault(fault);
  ASSERT_NE(text, kUnit1Form) << fault.from << " is not in the description";
  auto form = std::make_unique<TTestForm>(nullptr);
  try {
    form->ReadDescription(TTestForm::Published, ParseDescription(text, "TTestForm"),
                          LoadProgramItem);
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message().substr(0, fault.message.size()), fault.message);
  }
  EXPECT_FALSE(form->Visible());
}

// The description without a fault reads, so that each fault above is the edit's own.
TEST(DescriptionFaultTest, TheProgramsOwnDescriptionReads) {
  std::string text(kUnit1Form);
  text.replace(text.find("TForm1"), 6, "TTestForm");
  auto form = std::make_unique<TTestForm>(nullptr);
  form->ReadDescription(TTestForm::Published, ParseDescription(text, "TTestForm"), LoadProgramItem);
  EXPECT_NE(form->Button1, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, DescriptionFaultTest,
                         testing::Range<std::size_t>(0, std::size(kDescriptionFaults)),
                         [](const auto& info) {
                           return std::string(kDescriptionFaults[info.param].name);
                         });

}  // namespace
