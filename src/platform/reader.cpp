/*
 * Turns a parsed window description into settings and live controls on a form. A Reader handles
 * the form's own properties first, then the child objects in the order they are described, and
 * wraps each property in a short-lived PropertyReader that checks the value's kind and range
 * before a setter gets it. The Set...Property methods work as a chain: a method returns false for
 * a name it does not know so that the next can try, and a name that none takes is an error. Tab
 * orders alone are put off, gathered in tabOrders_ until the controls exist. Errors leave by
 * exception, with nothing rolled back.
 */
#include "platform/reader.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/button.h"
#include "platform/image.h"
#include "smoothing/stored_picture.h"

namespace {

// The largest signed 16-bit value. Positions may go this far either side of zero; sizes and tab
// orders run from 0 up to it.
constexpr int kMaxCoordinate = 32767;

// Values keep red in the lowest byte and blue in the highest of three: clRed is 0x0000FF and
// clNavy, a dark blue, 0x800000. Names are matched exactly, case included.
struct NamedColor {
  std::string_view name;
  TColor value;
};
constexpr NamedColor kColors[] = {
    {"clBlack", 0x000000},    {"clMaroon", 0x000080},   {"clGreen", 0x008000},
    {"clOlive", 0x008080},    {"clNavy", 0x800000},     {"clPurple", 0x800080},
    {"clTeal", 0x808000},     {"clGray", 0x808080},     {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},      {"clLime", 0x00FF00},     {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},     {"clFuchsia", 0xFF00FF},  {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},    {"clWindow", clWindow},   {"clWindowText", clWindowText},
    {"clBtnFace", clBtnFace}, {"clBtnText", clBtnText},
};

// Only these charsets can be given by name; Charset takes others as plain numbers.
struct NamedCharset {
  std::string_view name;
  int value;
};
constexpr NamedCharset kCharsets[] = {
    {"ANSI_CHARSET", 0},
    {"DEFAULT_CHARSET", 1},
    {"SYMBOL_CHARSET", 2},
    {"OEM_CHARSET", 255},
};

// FontStyle combines these values with a bitwise or.
struct NamedStyle {
  std::string_view name;
  TFontStyle value;
};
constexpr NamedStyle kStyles[] = {
    {"fsBold", TFontStyle::fsBold},
    {"fsItalic", TFontStyle::fsItalic},
    {"fsUnderline", TFontStyle::fsUnderline},
    {"fsStrikeOut", TFontStyle::fsStrikeOut},
};

// Words the found value for Expected. std::visit picks the overload for the kind held, so a new
// kind in DescriptionValue needs one here too.
std::string Describe(const DescriptionValue& value) {
  struct {
    std::string operator()(std::int64_t v) const { return "the integer " + std::to_string(v); }
    std::string operator()(const std::string& v) const { return "the string '" + v + "'"; }
    std::string operator()(const DescriptionIdentifier& v) const {
      return "the identifier " + v.name;
    }
    std::string operator()(const DescriptionSet&) const { return "a set"; }
    std::string operator()(const DescriptionStoredData& v) const {
      return "stored data '" + v.name + "'";
    }
  } describe;
  return std::visit(describe, value);
}

// One property being read, so that every complaint says where it is.
class PropertyReader {
 public:
  // Keeps references to the object's name and the property, so both must outlive this reader.
  // ReadForm and ReadControl make one per loop turn, over a description that outlasts it.
  PropertyReader(std::string_view source, const std::string& object, const DescriptionProperty& p)
      : source_(source), object_(object), property_(p) {}

  const std::string& Name() const { return property_.name; }

  [[noreturn]] void Fail(const std::string& what) const {
    throw EReadError(DescriptionErrorPlace(source_, property_.line) + object_ + "." +
                     property_.name + ": " + what);
  }
  // Gives, for a Width of 'wide' on Button1, "Button1.Width: expected an integer from 0 to 32767,
  // found the string 'wide'" after the place.
  [[noreturn]] void Expected(const std::string& what) const {
    Fail("expected " + what + ", found " + Describe(property_.value));
  }

  // Both bounds are allowed. The comparison is made in 64 bits, before narrowing, so 4294967297 is
  // refused instead of turning into 1.
  int Integer(int low, int high) const {
    const auto* value = std::get_if<std::int64_t>(&property_.value);
    if (value == nullptr || *value < low || *value > high)
      Expected("an integer from " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(*value);
  }
  const std::string& String() const {
    const auto* value = std::get_if<std::string>(&property_.value);
    if (value == nullptr) Expected("a string");
    return *value;
  }
  // Returns null instead of failing, because Color and Charset also accept an integer and callers
  // word their own complaint.
  const std::string* Identifier() const {
    const auto* value = std::get_if<DescriptionIdentifier>(&property_.value);
    return value == nullptr ? nullptr : &value->name;
  }
  bool Boolean() const {
    const std::string* name = Identifier();
    if (name == nullptr || (*name != "True" && *name != "False")) Expected("True or False");
    return *name == "True";
  }
  // A name missing from the table leaves the loop and ends at the same complaint as a value of the
  // wrong kind.
  TColor Color() const {
    if (const std::string* name = Identifier()) {
      for (const NamedColor& color : kColors)
        if (color.name == *name) return color.value;
    } else if (std::holds_alternative<std::int64_t>(property_.value)) {
      // An integer out of range, such as -1, is reported by Integer itself, with the bounds given
      // here.
      return static_cast<TColor>(Integer(0, 0xFFFFFF));
    }
    Expected("a colour name or an integer from 0 to 16777215");
  }
  int Charset() const {
    if (const std::string* name = Identifier()) {
      for (const NamedCharset& charset : kCharsets)
        if (charset.name == *name) return charset.value;
    } else if (std::holds_alternative<std::int64_t>(property_.value)) {
      return Integer(0, 255);
    }
    Expected("a Charset name or an integer from 0 to 255");
  }
  // An empty set gives 0, and a member listed twice changes nothing. One unknown member fails the
  // whole property, before SetFormProperty has touched the form's font.
  std::uint8_t FontStyle() const {
    const auto* set = std::get_if<DescriptionSet>(&property_.value);
    if (set == nullptr) Expected("a set of font styles");
    std::uint8_t style = 0;
    for (const std::string& member : set->members) {
      const auto* found = std::find_if(std::begin(kStyles), std::end(kStyles),
                                       [&](const NamedStyle& s) { return s.name == member; });
      if (found == std::end(kStyles)) Fail("'" + member + "' is not a font style");
      style |= static_cast<std::uint8_t>(found->value);
    }
    return style;
  }
  const std::string& StoredData() const {
    const auto* value = std::get_if<DescriptionStoredData>(&property_.value);
    if (value == nullptr) Expected("stored data");
    return value->name;
  }

 private:
  std::string_view source_;
  const std::string& object_;
  const DescriptionProperty& property_;
};

// Good for one ReadForm: tabOrders_ fills up while reading and is not emptied afterwards.
class Reader {
 public:
  Reader(TCustomForm& form, const TPublished& published, const StoredItemLoader& loader,
         std::string_view source)
      : form_(form), published_(published), loader_(loader), source_(source) {}

  void ReadForm(const DescriptionObject& object) {
    // Checked before anything is set, so a description for another class leaves the form as it
    // was.
    if (object.className != published_.ClassName())
      FailAt(object.line, object.name,
             "class '" + object.className + "' where " + published_.ClassName() + " was expected");
    form_.SetName(object.name);
    for (const DescriptionProperty& property : object.properties) {
      const PropertyReader p(source_, object.name, property);
      if (!SetFormProperty(p) && !SetControlProperty(form_, p)) Unknown(p, form_);
    }
    for (const DescriptionObject& child : object.children) ReadControl(child);
    ApplyTabOrders();
  }

 private:
  [[noreturn]] void FailAt(int line, const std::string& object, const std::string& what) const {
    throw EReadError(DescriptionErrorPlace(source_, line) + object + ": " + what);
  }
  // For the form, the class name comes from published_, the same one that ReadForm compares the
  // description with.
  [[noreturn]] void Unknown(const PropertyReader& p, const TObject& object) const {
    p.Fail("no property of that name in " +
           (&object == &form_ ? published_.ClassName() : object.ClassName()));
  }

  // The owner frees what this makes.
  static TControl* Create(const std::string& className, TComponent* owner) {
    if (className == "TImage") return new TImage(owner);
    if (className == "TButton") return new TButton(owner);
    return nullptr;
  }

  // The name and field checks come before creation, so a duplicate or unpublished name adds no
  // control to the form. Later failures leave the new control there, in the form's ownership.
  void ReadControl(const DescriptionObject& object) {
    if (form_.FindComponent(object.name) != nullptr)
      FailAt(object.line, object.name, "a component of that name already exists");
    const TPublished::Field* field = published_.FindField(object.name);
    if (field == nullptr)
      FailAt(object.line, object.name,
             "no published field '" + object.name + "' in " + published_.ClassName());
    // From here on the form owns the control, also when reading it fails.
    TControl* control = Create(object.className, &form_);
    if (control == nullptr)
      FailAt(object.line, object.name, "unknown class '" + object.className + "'");
    control->SetName(object.name);
    try {
      // An EReadError from the binding is raised again through FailAt, which puts the line and the
      // object's name in front.
      field->bind(form_, *control);
    } catch (const EReadError& e) {
      FailAt(object.line, object.name, e.Message());
    }
    control->SetParent(&form_);
    for (const DescriptionProperty& property : object.properties) {
      const PropertyReader p(source_, object.name, property);
      // The shared properties are tried first, then those of the control's actual class. A
      // Picture.Data on a TButton is therefore refused as an unknown property.
      if (SetControlProperty(*control, p)) continue;
      if (auto* image = dynamic_cast<TImage*>(control);
          image != nullptr && SetImageProperty(*image, p))
        continue;
      if (auto* button = dynamic_cast<TButton*>(control);
          button != nullptr && SetButtonProperty(*button, p))
        continue;
      Unknown(p, *control);
    }
    // Only the form may have children. The complaint names the first nested object and its line,
    // and comes after the control's own properties have been read.
    if (!object.children.empty())
      FailAt(object.children.front().line, object.children.front().name,
             "a " + object.className + " cannot hold controls");
  }

  // Serves the form and its controls alike. TabOrder is taken only for a TWinControl other than
  // the form; elsewhere it returns false and ends up reported as unknown.
  bool SetControlProperty(TControl& control, const PropertyReader& p) {
    const std::string& name = p.Name();
    if (name == "Left") {
      control.SetLeft(p.Integer(-kMaxCoordinate, kMaxCoordinate));
    } else if (name == "Top") {
      control.SetTop(p.Integer(-kMaxCoordinate, kMaxCoordinate));
    } else if (name == "Width") {
      control.SetWidth(p.Integer(0, kMaxCoordinate));
    } else if (name == "Height") {
      control.SetHeight(p.Integer(0, kMaxCoordinate));
    } else if (name == "AccessibleName") {
      control.SetAccessibleName(p.String());
    } else if (name == "AccessibleDescription") {
      control.SetAccessibleDescription(p.String());
    } else if (name == "TabOrder" && &control != &form_ && dynamic_cast<TWinControl*>(&control)) {
      // Applied once all controls are there: an order may name a place a later control fills.
      tabOrders_.emplace_back(static_cast<TWinControl*>(&control), p.Integer(0, kMaxCoordinate));
    } else {
      return false;
    }
    return true;
  }

  bool SetFormProperty(const PropertyReader& p) {
    const std::string& name = p.Name();
    // Each Font.* property arrives alone, so it changes one member of a copy of the current font
    // and keeps what earlier ones set: Font.Name followed by Font.Height ends with both.
    TFont font = form_.Font();
    if (name == "Caption") {
      form_.SetCaption(p.String());
    } else if (name == "Color") {
      form_.SetColor(p.Color());
    } else if (name == "Font.Name") {
      font.Name = p.String();
      if (font.Name.empty()) p.Expected("a font name");
    } else if (name == "Font.Height") {
      // The sign carries meaning where the height goes to CreateFontW: negative asks for a
      // character height, positive for a cell height.
      font.Height = p.Integer(-1000, 1000);
    } else if (name == "Font.Charset") {
      // Names the encoding of the stored font's name, which is ASCII here.
      p.Charset();
    } else if (name == "Font.Color") {
      font.Color = p.Color();
    } else if (name == "Font.Style") {
      font.Style = p.FontStyle();
    } else if (name == "PixelsPerInch") {
      form_.SetPixelsPerInch(p.Integer(1, 10000));
    } else if (name == "TextHeight") {
      form_.SetTextHeight(p.Integer(1, 10000));
    } else if (name == "OldCreateOrder") {
      // The form has no creation or destruction handlers for the order to matter to.
      p.Boolean();
    } else {
      return false;
    }
    // Reached only when the value was accepted, since a bad one has thrown by now. Font.Charset
    // comes here too, with the font unchanged.
    if (name.starts_with("Font.")) form_.SetFont(font);
    return true;
  }

  bool SetImageProperty(TImage& image, const PropertyReader& p) {
    const std::string& name = p.Name();
    if (name == "AutoSize") {
      image.SetAutoSize(p.Boolean());
    } else if (name == "Picture.Data") {
      const std::string& item = p.StoredData();
      try {
        // The loader's failure and a picture that cannot be decoded both become an EReadError that
        // names this property; the second also names the stored item.
        image.Picture()->LoadFromStoredData(loader_(item));
      } catch (const EReadError& e) {
        p.Fail(e.Message());
      } catch (const smoothing::StoredPictureError& e) {
        p.Fail("corrupt picture '" + item + "': " + e.what());
      }
    } else {
      return false;
    }
    return true;
  }

  bool SetButtonProperty(TButton& button, const PropertyReader& p) {
    const std::string& name = p.Name();
    if (name == "Caption") {
      button.SetCaption(p.String());
    } else if (name == "OnClick") {
      const std::string* method = p.Identifier();
      if (method == nullptr) p.Expected("the name of a method");
      const TPublished::Method* found = published_.FindMethod(*method);
      if (found == nullptr)
        p.Fail("no published method '" + *method + "' in " + published_.ClassName());
      // Binding to form_ ties the handler to the form being read, not just to its class.
      button.OnClick = found->bind(form_);
    } else {
      return false;
    }
    return true;
  }

  // Applies the orders from lowest to highest, whatever order the controls were described in: 2,
  // 0, 1 is set as 0, 1, 2. The sort is stable, so controls sharing a number are handled in
  // description order.
  void ApplyTabOrders() {
    std::stable_sort(tabOrders_.begin(), tabOrders_.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [control, order] : tabOrders_) control->SetTabOrder(order);
  }

  TCustomForm& form_;
  const TPublished& published_;
  const StoredItemLoader& loader_;
  std::string_view source_;
  // The form owns these controls; the pointers are used only until ApplyTabOrders has run.
  std::vector<std::pair<TWinControl*, int>> tabOrders_;
};

}  // namespace

// The Reader lives only for this call, so it can hold the arguments by reference.
void ApplyDescription(TCustomForm& form, const TPublished& published,
                      const DescriptionObject& description, const StoredItemLoader& loader,
                      std::string_view sourceName) {
  Reader(form, published, loader, sourceName).ReadForm(description);
}
