// Parsing the stored window description: a text of nested objects, each with a name, a class and
// its properties in the order written. Parsing checks the text's form only; what the names mean is
// for ApplyDescription (reader.h), which applies the parsed description to a form.
//
//   object Form1: TForm1
//     Caption = 'Form1'
//     Font.Height = -11
//     Font.Style = []
//     object Image1: TImage
//       Picture.Data = stored('source.picture')
//     end
//     object Button1: TButton
//       OnClick = Button1Click
//     end
//   end
//
// The text is lines of ASCII; a line holds one of
//   object <Name>: <Class>        opens an object, closed by its own `end` line
//   end
//   <Name>[.<Name>]* = <value>    a property of the innermost open object
// or nothing. `#` starts a comment to the end of the line; spaces, tabs and a CR before the line
// break are blanks. The whole text is exactly one object. Names are [A-Za-z_][A-Za-z0-9_]*, and
// `object`, `end` and `stored` are not names. A value is one of
//   -11                  an integer: optional '-', decimal digits, within int64
//   'it''s'              a string: '' is one quote; it ends on its line; any byte but a control
//                        character other than tab
//   clBtnFace            an identifier
//   [fsBold, fsItalic]   a set of identifiers, possibly empty
//   stored('a.picture')  the name of a packed item holding the bytes
// Objects nest at most kMaxDescriptionDepth deep, and a text is at most kMaxDescriptionSize bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

inline constexpr int kMaxDescriptionDepth = 64;
inline constexpr std::size_t kMaxDescriptionSize = std::size_t{16} << 20;

struct DescriptionIdentifier {
  std::string name;  // True, clBtnFace, Button1Click
  friend bool operator==(const DescriptionIdentifier&, const DescriptionIdentifier&) = default;
};
struct DescriptionSet {
  std::vector<std::string> members;  // [] or [fsBold, fsItalic]
  friend bool operator==(const DescriptionSet&, const DescriptionSet&) = default;
};
struct DescriptionStoredData {
  std::string name;  // a packed item holding the bytes, such as a picture's stored form
  friend bool operator==(const DescriptionStoredData&, const DescriptionStoredData&) = default;
};

using DescriptionValue = std::variant<std::int64_t, std::string, DescriptionIdentifier,
                                      DescriptionSet, DescriptionStoredData>;

struct DescriptionProperty {
  std::string name;  // dotted for nested properties: Font.Height, Picture.Data
  DescriptionValue value;
  int line = 0;
  friend bool operator==(const DescriptionProperty&, const DescriptionProperty&) = default;
};

struct DescriptionObject {
  std::string name;
  std::string className;
  std::vector<DescriptionProperty> properties;
  std::vector<DescriptionObject> children;
  int line = 0;
  friend bool operator==(const DescriptionObject&, const DescriptionObject&) = default;
};

// Throws EReadError "<sourceName> line <n>: <what was found>, expected <what>".
DescriptionObject ParseDescription(std::string_view text, std::string_view sourceName);

// "<sourceName> line <n>: ", how every error found in a description begins.
std::string DescriptionErrorPlace(std::string_view sourceName, int line);
