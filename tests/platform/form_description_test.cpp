/*
 * Checks the parser that turns the text of a form description into a tree of objects, each with
 * its properties and child objects. One table pairs valid texts with the tree they must give, and
 * another pairs broken texts with the exact message of the EReadError they must raise. The second
 * argument of ParseDescription is the name those messages begin with. Single tests then cover the
 * nesting limit, the size limit and the source position an error carries. Every test parses its
 * own text and shares no state with the others, so they can run in any order.
 */
#include "platform/form_description.h"

#include <gtest/gtest.h>
#include <ostream>

#include <string>
#include <vector>

#include "platform/exception.h"

namespace {

using Id = DescriptionIdentifier;

struct GoodCase {
  const char* name;
  std::string text;
  // Properties and children sit in separate lists, so the order within each is kept but not how
  // the two were mixed in the text.
  DescriptionObject tree;
};

// gtest would otherwise print every row as raw bytes.
void PrintTo(const GoodCase& row, std::ostream* out) { *out << row.name; }

// The line counts from 1 within the row's own text, so a line added to a row moves the numbers of
// everything after it.
DescriptionProperty Prop(std::string name, DescriptionValue value, int line) {
  return {std::move(name), std::move(value), line};
}

std::vector<GoodCase> GoodCases() {
  return {
      {"EmptyObject", "object Form1: TForm1\nend\n", {"Form1", "TForm1", {}, {}, 1}},
      {"NoFinalLineBreak", "object Form1: TForm1\nend", {"Form1", "TForm1", {}, {}, 1}},
      {"BlanksCommentsAndCrLf",
       "# a comment\r\n\r\n  \tobject  A :B   # trailing\r\n\n  end\r\n# after\n\n",
       {"A", "B", {}, {}, 3}},
      {"ByteOrderMark", "\xEF\xBB\xBFobject A: B\nend\n", {"A", "B", {}, {}, 1}},
      {"EveryKindOfValue",
       "object Form1: TForm1\n"
       "  Left = 192\n"
       "  Font.Height = -11\n"
       "  Caption = 'It''s a ''form'' #1'\n"
       "  Empty = ''\n"
       "  Color = clBtnFace\n"
       "  Font.Style = []\n"
       "  Anchors = [akLeft,akTop , akRight]\n"
       "  Picture.Data = stored( 'source.picture' )\n"
       "  Odd = 'caf\xC3\xA9\tx'\n"
       "end\n",
       {"Form1",
        "TForm1",
        {Prop("Left", std::int64_t{192}, 2), Prop("Font.Height", std::int64_t{-11}, 3),
         Prop("Caption", std::string("It's a 'form' #1"), 4), Prop("Empty", std::string(), 5),
         Prop("Color", Id{"clBtnFace"}, 6), Prop("Font.Style", DescriptionSet{}, 7),
         Prop("Anchors", DescriptionSet{{"akLeft", "akTop", "akRight"}}, 8),
         Prop("Picture.Data", DescriptionStoredData{"source.picture"}, 9),
         Prop("Odd", std::string("caf\xC3\xA9\tx"), 10)},
        {},
        1}},
      {"IntegerLimits",
       "object A: B\n  Min = -9223372036854775808\n  Max = 9223372036854775807\n"
       "  Zeros = -007\nend\n",
       {"A",
        "B",
        {Prop("Min", std::int64_t{INT64_MIN}, 2), Prop("Max", std::int64_t{INT64_MAX}, 3),
         Prop("Zeros", std::int64_t{-7}, 4)},
        {},
        1}},
      {"NestedInOrder",
       "object Form1: TForm1\n"
       "  Caption = 'Form1'\n"
       "  object Image1: TImage\n"
       "    AutoSize = True\n"
       "    object Inner: TThing\n"
       "    end\n"
       "  end\n"
       "  Width = 696\n"
       "  object Button1: TButton\n"
       "    OnClick = Button1Click\n"
       "  end\n"
       "end\n",
       {"Form1",
        "TForm1",
        {Prop("Caption", std::string("Form1"), 2), Prop("Width", std::int64_t{696}, 8)},
        {{"Image1",
          "TImage",
          {Prop("AutoSize", Id{"True"}, 4)},
          {{"Inner", "TThing", {}, {}, 5}},
          3},
         {"Button1", "TButton", {Prop("OnClick", Id{"Button1Click"}, 10)}, {}, 9}},
        1}},
  };
}

class GoodDescription : public testing::TestWithParam<GoodCase> {};

// Rows whose root class is B pass with "TForm1" as well, so the parser does not compare that
// argument with the class in the text.
TEST_P(GoodDescription, GivesItsTree) {
  EXPECT_EQ(ParseDescription(GetParam().text, "TForm1"), GetParam().tree);
}

// The row names become test names, so they must be unique within the table and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, GoodDescription, testing::ValuesIn(GoodCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  std::string text;
  std::string message;
};

void PrintTo(const BadCase& row, std::ostream* out) { *out << row.name; }

// Each object opens on a line of its own, so the one at depth n starts on line n. A depth of 2
// gives two openings and then two ends; 0 gives an empty text.
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "object A: B\n";
  for (int i = 0; i < depth; ++i) text += "end\n";
  return text;
}

std::vector<BadCase> BadCases() {
  return {
      {"Empty", "", "TForm1 line 1: end of text, expected 'object'"},
      {"OnlyComments", "# nothing\n\n", "TForm1 line 3: end of text, expected 'object'"},
      {"PropertyAtTop", "Left = 1\n", "TForm1 line 1: 'Left', expected 'object'"},
      {"NoColon", "object Form1 TForm1\nend\n", "TForm1 line 1: 'TForm1', expected ':'"},
      {"NoClass", "object Form1:\nend\n",
       "TForm1 line 1: end of line, expected the object's class"},
      {"KeywordAsName", "object end: B\nend\n", "TForm1 line 1: 'end', expected the object's name"},
      {"DottedClass", "object A: B.C\nend\n", "TForm1 line 1: '.', expected end of line"},
      {"Unclosed", "object Form1: TForm1\n  object Button1: TButton\n  end\n",
       "TForm1 line 4: end of text, expected 'end' of object Form1 (line 1)"},
      {"SecondRoot", "object A: B\nend\nobject C: D\nend\n",
       "TForm1 line 3: 'object', expected end of text"},
      {"WordsAfterEnd", "object A: B\nend A\n", "TForm1 line 2: 'A', expected end of line"},
      {"NoEquals", "object A: B\n  Left 1\nend\n", "TForm1 line 2: number 1, expected '.' or '='"},
      {"NoEqualsDotted", "object A: B\n  Font.Name 'x'\nend\n",
       "TForm1 line 2: string 'x', expected '='"},
      {"TrailingDot", "object A: B\n  Font. = 1\nend\n",
       "TForm1 line 2: '=', expected a property after '.'"},
      {"NoValue", "object A: B\n  Left =\nend\n", "TForm1 line 2: end of line, expected a value"},
      {"LoneMinus", "object A: B\n  Left = -x\nend\n", "TForm1 line 2: '-', expected a value"},
      {"TwoValues", "object A: B\n  Left = 1 2\nend\n",
       "TForm1 line 2: number 2, expected end of line"},
      {"NumberWithLetters", "object A: B\n  Left = 12px\nend\n",
       "TForm1 line 2: 'px', expected end of line"},
      {"BodyStartsWithSymbol", "object A: B\n  = 1\nend\n",
       "TForm1 line 2: '=', expected a property, 'object' or 'end'"},
      {"TooLarge", "object A: B\n  Left = 9223372036854775808\nend\n",
       "TForm1 line 2: number 9223372036854775808, expected a number from "
       "-9223372036854775808 to 9223372036854775807"},
      {"TooSmall", "object A: B\n  Left = -9223372036854775809\nend\n",
       "TForm1 line 2: number -9223372036854775809, expected a number from "
       "-9223372036854775808 to 9223372036854775807"},
      {"HugeNumberShortened", "object A: B\n  Left = " + std::string(100000, '9') + "\nend\n",
       "TForm1 line 2: number " + std::string(40, '9') +
           "..., expected a number from -9223372036854775808 to 9223372036854775807"},
      {"StringAcrossLines", "object A: B\n  Caption = 'ab\ncd'\nend\n",
       "TForm1 line 2: end of line inside a string, expected a closing quote"},
      {"StringToEndOfText", "object A: B\n  Caption = 'ab",
       "TForm1 line 2: end of text inside a string, expected a closing quote"},
      {"ControlCharacterInString", std::string("object A: B\n  Caption = 'a\0b'\nend\n", 33),
       "TForm1 line 2: character 0x00 inside a string, expected a closing quote"},
      {"StrayByte", "object A: B\n  Left = \xC3\xA9\nend\n",
       "TForm1 line 2: character 0xC3, expected a name, a value or a symbol of the description"},
      {"SetWithoutClose", "object A: B\n  Style = [a, b\nend\n",
       "TForm1 line 2: end of line, expected ',' or ']'"},
      {"SetTrailingComma", "object A: B\n  Style = [a,]\nend\n",
       "TForm1 line 2: ']', expected a set member"},
      {"SetOfNumbers", "object A: B\n  Style = [1]\nend\n",
       "TForm1 line 2: number 1, expected a set member or ']'"},
      {"StoredWithoutName", "object A: B\n  Data = stored()\nend\n",
       "TForm1 line 2: ')', expected the stored item's name as a string"},
      {"StoredEmptyName", "object A: B\n  Data = stored('')\nend\n",
       "TForm1 line 2: string '', expected the stored item's name as a string"},
      {"StoredUnclosed", "object A: B\n  Data = stored('x'\nend\n",
       "TForm1 line 2: end of line, expected ')'"},
      {"StoredBare", "object A: B\n  Data = stored\nend\n",
       "TForm1 line 2: end of line, expected '('"},
      {"TooDeep", Nested(kMaxDescriptionDepth + 1),
       "TForm1 line 65: an object nested 65 deep, expected at most 64 levels of objects"},
  };
}

class BadDescription : public testing::TestWithParam<BadCase> {};

// FAIL returns from the test when nothing was thrown. An exception unrelated to EReadError passes
// the catch and is reported by gtest as a failure.
TEST_P(BadDescription, RaisesReadErrorSayingWhereAndWhat) {
  try {
    ParseDescription(GetParam().text, "TForm1");
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BadDescription, testing::ValuesIn(BadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Description, NestsUpToTheLimit) {
  DescriptionObject tree = ParseDescription(Nested(kMaxDescriptionDepth), "T");
  int depth = 1;
  // Follows the first child down, with the root counted as 1. No object made by Nested has more
  // than one child, so this path is the whole depth.
  for (const DescriptionObject* o = &tree; !o->children.empty(); o = &o->children[0]) ++depth;
  EXPECT_EQ(depth, kMaxDescriptionDepth);
}

TEST(Description, RefusesATextPastTheSizeLimit) {
  // The first 16 characters are a complete object, and blank lines after the last end are accepted
  // elsewhere, so the length, 16 over the limit, is the only reason left to refuse this text.
  const std::string text = "object A: B\nend\n" + std::string(kMaxDescriptionSize, '\n');
  EXPECT_THROW(ParseDescription(text, "T"), EReadError);
}

TEST(Description, ErrorRecordsWhereItWasRaised) {
  try {
    ParseDescription("", "T");
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    // The position must be in the parser's source, not in this test. Only the ending is compared,
    // because file_name() may include a directory path.
    EXPECT_TRUE(std::string_view(e.Where().file_name()).ends_with("form_description.cpp"));
  }
}

}  // namespace
