// The stored window description: a text of nested objects, each with a name, a class and its
// properties in the order written. Parsing checks the text's form only; what the names mean is
// for whoever applies the description.
//
//   object Form1: TForm1
//     Caption = 'Form1'
//     Font.Height = -11
//     object Button1: TButton
//       OnClick = Button1Click
//     end
//   end
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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
};

struct DescriptionObject {
  std::string name;
  std::string className;
  std::vector<DescriptionProperty> properties;
  std::vector<DescriptionObject> children;
  int line = 0;
};

// Throws EReadError naming the source, the line and what was wrong.
DescriptionObject ParseDescription(std::string_view text, std::string_view sourceName);
