# The faults a stored window description can have, each one checked edit of the program's own
# description (its `from` found there exactly once) and how the reader's message for it begins;
# @CLASS@ in a message stands for the form class the corrupt copy is read as. This table is the
# only one: the tests read it through smoothing_add_corrupt_description() (the program's start
# with each fault on Linux, with one under Wine) and smoothing_write_description_faults() (the
# reader, on each backend, every fault).
set(smoothing_unit1_form ${PROJECT_SOURCE_DIR}/assets/Unit1.form)

function(smoothing_description_fault name from to message)
  set_property(GLOBAL APPEND PROPERTY smoothing_description_faults ${name})
  set_property(GLOBAL PROPERTY smoothing_fault_${name}_from "${from}")
  set_property(GLOBAL PROPERTY smoothing_fault_${name}_to "${to}")
  set_property(GLOBAL PROPERTY smoothing_fault_${name}_message "${message}")
endfunction()

smoothing_description_fault(Syntax "Caption = 'Form1'" "Caption = 'Form1"
  "@CLASS@ line 7: end of line inside a string, expected a closing quote")
smoothing_description_fault(RootClass "object Form1: TForm1" "object Form1: TForm2"
  "@CLASS@ line 2: Form1: class 'TForm2' where @CLASS@ was expected")
smoothing_description_fault(UnknownClass "Image1: TImage" "Image1: TPanel"
  "@CLASS@ line 17: Image1: unknown class 'TPanel'")
smoothing_description_fault(UnknownFormProperty "OldCreateOrder = False" "Scaled = False"
  "@CLASS@ line 14: Form1.Scaled: no property of that name in @CLASS@")
smoothing_description_fault(UnknownControlProperty "Caption = 'Button1'" "Kind = 'Button1'"
  "@CLASS@ line 43: Button1.Kind: no property of that name in TButton")
smoothing_description_fault(WrongKind "Left = 192" "Left = '192'"
  "@CLASS@ line 3: Form1.Left: expected an integer from -32767 to 32767, found the string '192'")
smoothing_description_fault(IntegerForAccessibleName "AccessibleName = 'Source photograph'"
  "AccessibleName = 1"
  "@CLASS@ line 22: Image1.AccessibleName: expected a string, found the integer 1")
smoothing_description_fault(OutOfRange "Width = 696" "Width = 40000"
  "@CLASS@ line 5: Form1.Width: expected an integer from 0 to 32767, found the integer 40000")
smoothing_description_fault(NegativeWidth "Width = 129" "Width = -1"
  "@CLASS@ line 40: Button1.Width: expected an integer from 0 to 32767, found the integer -1")
smoothing_description_fault(NotABoolean "OldCreateOrder = False" "OldCreateOrder = No"
  "@CLASS@ line 14: Form1.OldCreateOrder: expected True or False, found the identifier No")
smoothing_description_fault(IntegerForBoolean "AutoSize = True\n    Picture.Data = stored('result"
  "AutoSize = 1\n    Picture.Data = stored('result"
  "@CLASS@ line 34: Image2.AutoSize: expected True or False, found the integer 1")
smoothing_description_fault(UnknownColour "Color = clBtnFace" "Color = clMenuBar"
  "@CLASS@ line 8: Form1.Color: expected a colour name or an integer from 0 to 16777215, found the identifier clMenuBar")
smoothing_description_fault(UnknownCharset "Font.Charset = DEFAULT_CHARSET" "Font.Charset = 300"
  "@CLASS@ line 9: Form1.Font.Charset: expected an integer from 0 to 255, found the integer 300")
smoothing_description_fault(UnknownFontStyle "Font.Style = []" "Font.Style = [fsShadow]"
  "@CLASS@ line 13: Form1.Font.Style: 'fsShadow' is not a font style")
smoothing_description_fault(NoPublishedField "object Image2: TImage" "object Image3: TImage"
  "@CLASS@ line 27: Image3: no published field 'Image3' in @CLASS@")
smoothing_description_fault(DuplicateName "object Image2: TImage" "object Image1: TImage"
  "@CLASS@ line 27: Image1: a component of that name already exists")
smoothing_description_fault(FieldOfOtherClass "object Image2: TImage" "object Image2: TButton"
  "@CLASS@ line 27: Image2: Field Image2 is of class TImage, not TButton")
smoothing_description_fault(ImageHoldsControls "stored('source.picture')\n  end"
  "stored('source.picture')\n    object Button2: TButton\n    end\n  end"
  "@CLASS@ line 26: Button2: a TImage cannot hold controls")
smoothing_description_fault(ButtonHoldsControls "OnClick = Button1Click\n"
  "OnClick = Button1Click\n    object Image2: TImage\n    end\n"
  "@CLASS@ line 46: Image2: a TButton cannot hold controls")
smoothing_description_fault(UnknownMethod "OnClick = Button1Click" "OnClick = Button1DblClick"
  "@CLASS@ line 45: Button1.OnClick: no published method 'Button1DblClick' in @CLASS@")
smoothing_description_fault(StringForMethod "OnClick = Button1Click" "OnClick = 'Button1Click'"
  "@CLASS@ line 45: Button1.OnClick: expected the name of a method, found the string 'Button1Click'")
smoothing_description_fault(NotStoredData "stored('source.picture')" "'source.picture'"
  "@CLASS@ line 25: Image1.Picture.Data: expected stored data, found the string 'source.picture'")
smoothing_description_fault(MissingPicture "stored('result.picture')" "stored('teal.picture')"
  "@CLASS@ line 35: Image2.Picture.Data: No stored item 'teal.picture' in the program")
# The program's packing holds truncated.picture, tests/faults/data/truncated.picture.
smoothing_description_fault(CorruptPicture "stored('result.picture')" "stored('truncated.picture')"
  "@CLASS@ line 35: Image2.Picture.Data: corrupt picture 'truncated.picture': Picture byte count")
# Larger than any screen, as the reader finds once the form is read.
smoothing_description_fault(ButtonLargerThanAnyScreen "Width = 129" "Width = 8193"
  "@CLASS@: Button1 is 8193 x 33 pixels on this screen; at most 8192 x 8192 can be shown")
smoothing_description_fault(FormLargerThanAnyScreen "Height = 480" "Height = 32767"
  "@CLASS@: Form1 is 696 x 32767 pixels on this screen")
# The test platforms' one screen ends well before 9999.
smoothing_description_fault(OffEveryScreen "Left = 192" "Left = 9999"
  "@CLASS@: Form1, 696 x 480 at (9999, 114), would open wholly outside the screen, ")
smoothing_description_fault(JustLeftOfTheScreen "Left = 192" "Left = -696"
  "@CLASS@: Form1, 696 x 480 at (-696, 114), would open wholly outside ")
smoothing_description_fault(JustAboveTheScreen "Top = 114" "Top = -480"
  "@CLASS@: Form1, 696 x 480 at (192, -480), would open wholly outside ")
smoothing_description_fault(NoSizeJustOffTheScreen
  "Left = 192\n  Top = 114\n  Width = 696\n  Height = 480\n"
  "Left = -1\n  Top = 0\n  Width = 0\n  Height = 0\n"
  "@CLASS@: Form1, 0 x 0 at (-1, 0), would open wholly outside ")

# The description with fault <name>, its root's class <class>, in <var>.
function(smoothing_corrupt_description var name class)
  get_property(from GLOBAL PROPERTY smoothing_fault_${name}_from)
  get_property(to GLOBAL PROPERTY smoothing_fault_${name}_to)
  if(from STREQUAL "")
    message(FATAL_ERROR "no description fault '${name}'")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${smoothing_unit1_form})
  file(READ ${smoothing_unit1_form} text)
  # Exactly once, as the C++ side replaces the first only.
  string(FIND "${text}" "${from}" first)
  string(FIND "${text}" "${from}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "description fault ${name}: '${from}' is not in ${smoothing_unit1_form} once")
  endif()
  string(REPLACE "${from}" "${to}" text "${text}")
  string(REPLACE "object Form1: TForm1\n" "object Form1: ${class}\n" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# smoothing_add_corrupt_description(<target> FAULT <name> CLASS <FormClass> [PICTURES <bmp>...])
#
# Packs the program's description with fault <name> into <target> as item <FormClass>, with the
# pictures it names where the fault lets the whole description be read.
function(smoothing_add_corrupt_description target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FAULT;CLASS" "PICTURES")
  if(NOT arg_CLASS OR NOT arg_FAULT)
    message(FATAL_ERROR
      "smoothing_add_corrupt_description(<target> FAULT <name> CLASS <FormClass> [PICTURES <bmp>...])")
  endif()
  smoothing_corrupt_description(text ${arg_FAULT} ${arg_CLASS})
  set(file ${CMAKE_CURRENT_BINARY_DIR}/corrupt/${target}/${arg_CLASS}.form)
  file(WRITE ${file} "${text}")
  smoothing_add_stored_description(${target} CLASS ${arg_CLASS} DESCRIPTION ${file}
                                   PICTURES ${arg_PICTURES})
endfunction()

# smoothing_write_description_faults(<header> CLASS_PREFIX <prefix> | CLASS <class>)
#
# Writes a C++ header with kUnit1Form, the program's description, and kDescriptionFaults, one
# row {name, from, to, message} per fault, @CLASS@ read as <prefix><name> or as <class>.
function(smoothing_write_description_faults file)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CLASS_PREFIX;CLASS" "")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${smoothing_unit1_form})
  file(READ ${smoothing_unit1_form} form)
  get_property(names GLOBAL PROPERTY smoothing_description_faults)
  set(rows)
  foreach(name IN LISTS names)
    set(class ${arg_CLASS})
    if(NOT class)
      set(class ${arg_CLASS_PREFIX}${name})
    endif()
    smoothing_corrupt_description(unused ${name} ${class})
    set(row "{\"${name}\"")
    foreach(field IN ITEMS from to message)
      get_property(value GLOBAL PROPERTY smoothing_fault_${name}_${field})
      string(REPLACE "@CLASS@" "${class}" value "${value}")
      string(REPLACE "\\" "\\\\" value "${value}")
      string(REPLACE "\"" "\\\"" value "${value}")
      string(REPLACE "\n" "\\n" value "${value}")
      string(APPEND row ", \"${value}\"")
    endforeach()
    string(APPEND rows "    ${row}},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT [=[
// Made by cmake/DescriptionFaults.cmake from its table and assets/Unit1.form.
#pragma once

#include <string_view>

struct DescriptionFault {
  const char* name;
  std::string_view from;  // replaced once in kUnit1Form
  std::string_view to;
  std::string_view message;  // how the reader's message begins
};

constexpr std::string_view kUnit1Form = R"unit1(@form@)unit1";

constexpr DescriptionFault kDescriptionFaults[] = {
@rows@};
]=] @ONLY)
endfunction()
