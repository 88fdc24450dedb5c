# The faults a stored window description can have, each one checked edit of the program's own
# description and the message the reader gives for it; @CLASS@ in a message stands for the form
# class the corrupt copy is packed as. This list is the only one: the tests read it through
# smoothing_add_corrupt_description() and smoothing_write_description_faults().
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
  "Form1: class 'TForm2' where @CLASS@ was expected")
smoothing_description_fault(UnknownClass "Image1: TImage" "Image1: TPanel"
  "Image1: unknown class 'TPanel'")
smoothing_description_fault(UnknownFormProperty "OldCreateOrder = False" "Scaled = False"
  "Form1.Scaled: no property of that name in TForm1")
smoothing_description_fault(UnknownControlProperty "Caption = 'Button1'" "Kind = 'Button1'"
  "Button1.Kind: no property of that name in TButton")
smoothing_description_fault(WrongKind "Left = 192" "Left = '192'"
  "Form1.Left: expected an integer from -32767 to 32767, found the string '192'")
smoothing_description_fault(OutOfRange "Width = 696" "Width = 40000"
  "Form1.Width: expected an integer from 0 to 32767, found the integer 40000")
# The test platforms' one screen ends well before 9999.
smoothing_description_fault(OffEveryScreen "Left = 192" "Left = 9999"
  "@CLASS@: Form1, 696 x 480 at (9999, 114), would open wholly outside the screen, ")
smoothing_description_fault(NotABoolean "OldCreateOrder = False" "OldCreateOrder = No"
  "Form1.OldCreateOrder: expected True or False, found the identifier No")
smoothing_description_fault(UnknownColour "Color = clBtnFace" "Color = clMenuBar"
  "Form1.Color: expected a colour name or an integer")
smoothing_description_fault(UnknownCharset "Font.Charset = DEFAULT_CHARSET" "Font.Charset = 300"
  "Form1.Font.Charset: expected an integer from 0 to 255, found the integer 300")
smoothing_description_fault(UnknownFontStyle "Font.Style = []" "Font.Style = [fsShadow]"
  "Form1.Font.Style: 'fsShadow' is not a font style")
smoothing_description_fault(NoPublishedField "object Image2: TImage" "object Image3: TImage"
  "Image3: no published field 'Image3' in")
smoothing_description_fault(DuplicateName "object Image2: TImage" "object Image1: TImage"
  "Image1: a component of that name already exists")
smoothing_description_fault(FieldOfOtherClass "object Image2: TImage" "object Image2: TButton"
  "Image2: Field Image2 is of class TImage, not TButton")
smoothing_description_fault(ImageHoldsControls "stored('source.picture')\n  end"
  "stored('source.picture')\n    object Button2: TButton\n    end\n  end"
  "Button2: a TImage cannot hold controls")
smoothing_description_fault(UnknownMethod "OnClick = Button1Click" "OnClick = Button1DblClick"
  "Button1.OnClick: no published method 'Button1DblClick' in")
smoothing_description_fault(NotStoredData "stored('source.picture')" "'source.picture'"
  "Image1.Picture.Data: expected stored data, found the string 'source.picture'")
smoothing_description_fault(MissingPicture "stored('result.picture')" "stored('teal.picture')"
  "Image2.Picture.Data: No stored item 'teal.picture' in the program")
# truncated.picture is for the packing target to hold.
smoothing_description_fault(CorruptPicture "stored('result.picture')" "stored('truncated.picture')"
  "Image2.Picture.Data: corrupt picture 'truncated.picture': Picture byte count")

# smoothing_add_corrupt_description(<target> FAULT <name> CLASS <FormClass> [PICTURES <bmp>...])
#
# Packs the program's description with fault <name> into <target> as item <FormClass>, with the
# pictures it names where the fault lets the whole description be read.
function(smoothing_add_corrupt_description target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FAULT;CLASS" "PICTURES")
  get_property(from GLOBAL PROPERTY smoothing_fault_${arg_FAULT}_from)
  get_property(to GLOBAL PROPERTY smoothing_fault_${arg_FAULT}_to)
  if(NOT arg_CLASS OR from STREQUAL "")
    message(FATAL_ERROR "smoothing_add_corrupt_description: no fault '${arg_FAULT}' or no CLASS")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${smoothing_unit1_form})
  file(READ ${smoothing_unit1_form} text)
  string(FIND "${text}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "description fault ${arg_FAULT}: '${from}' is not in ${smoothing_unit1_form}")
  endif()
  string(REPLACE "${from}" "${to}" text "${text}")
  string(REPLACE "object Form1: TForm1\n" "object Form1: ${arg_CLASS}\n" text "${text}")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/corrupt/${target}/${arg_CLASS}.form)
  file(WRITE ${file} "${text}")
  smoothing_add_stored_description(${target} CLASS ${arg_CLASS} DESCRIPTION ${file}
                                   PICTURES ${arg_PICTURES})
endfunction()

# smoothing_write_description_faults(<file> CLASS_PREFIX <prefix>)
#
# Writes one C++ initialiser row {"<name>", "<message>"} per fault, @CLASS@ read as <prefix><name>.
function(smoothing_write_description_faults file)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CLASS_PREFIX" "")
  get_property(names GLOBAL PROPERTY smoothing_description_faults)
  set(rows "// Made by cmake/DescriptionFaults.cmake.\n")
  foreach(name IN LISTS names)
    get_property(message GLOBAL PROPERTY smoothing_fault_${name}_message)
    string(REPLACE "@CLASS@" "${arg_CLASS_PREFIX}${name}" message "${message}")
    string(REPLACE "\\" "\\\\" message "${message}")
    string(REPLACE "\"" "\\\"" message "${message}")
    string(APPEND rows "{\"${name}\", \"${message}\"},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${rows}" @ONLY)
endfunction()
