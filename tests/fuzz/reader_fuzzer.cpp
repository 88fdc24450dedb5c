// Feeds arbitrary bytes to the whole path that builds the window from its stored description:
// the text is parsed, then applied to a fresh TForm1, whose pictures come from the same input.
// The input is the description's text, then the items it names, each behind the line "#item#":
//
//   object Form1: TForm1 ... end \n#item#\n <first item named> \n#item#\n <second item named>
//
// Items are handed out in the order their names are first asked for; a name beyond the last item
// is missing, as a name the program does not hold would be. EReadError is the only allowed
// failure. What reads must leave a window whose published fields are its own controls and whose
// pictures the input's bytes account for; it is then painted once, offscreen.
#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "app/Unit1.h"
#include "platform/application.h"
#include "platform/exception.h"
#include "platform/form_description.h"
#include "platform/native.h"

namespace {

constexpr std::string_view kItemMark = "\n#item#\n";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "reader_fuzzer: %s\n", what.c_str());
  std::abort();
}

void Check(bool holds, const char* what) {
  if (!holds) Fail(what);
}

class FuzzedItems {
 public:
  explicit FuzzedItems(std::string_view input) {
    std::size_t mark = input.find(kItemMark);
    text_ = input.substr(0, mark);
    while (mark != std::string_view::npos) {
      input.remove_prefix(mark + kItemMark.size());
      mark = input.find(kItemMark);
      items_.push_back(input.substr(0, mark));
    }
  }

  std::string_view Text() const { return text_; }

  std::span<const std::uint8_t> Load(std::string_view name) {
    auto [served, added] = served_.try_emplace(std::string(name), served_.size());
    if (served->second >= items_.size())
      throw EReadError("No stored item '" + std::string(name) + "' in the program");
    const std::string_view item = items_[served->second];
    return {reinterpret_cast<const std::uint8_t*>(item.data()), item.size()};
  }

 private:
  std::string_view text_;
  std::vector<std::string_view> items_;
  std::map<std::string, std::size_t> served_;
};

void CheckBound(const TForm1& form, const TComponent* field, const char* name) {
  if (field == nullptr) return;
  Check(field->Owner() == &form, "a published field points at a component the form does not own");
  Check(field->Name() == name, "a published field points at a component of another name");
}

void CheckPicture(const TImage* image, std::size_t input_size) {
  if (image == nullptr) return;
  const smoothing::Raster& raster = image->Picture()->Bitmap()->Raster();
  const std::size_t pixels =
      static_cast<std::size_t>(raster.Width()) * static_cast<std::size_t>(raster.Height());
  Check(pixels * 3 <= input_size, "a picture holds more pixels than the input has bytes");
}

void ReadAndShow(FuzzedItems& items, std::size_t input_size) {
  const DescriptionObject description = ParseDescription(items.Text(), "TForm1");
  auto form = std::make_unique<TForm1>(nullptr);
  form->ReadDescription(TForm1::Published, description,
                        [&items](std::string_view name) { return items.Load(name); });
  CheckBound(*form, form->Image1, "Image1");
  CheckBound(*form, form->Image2, "Image2");
  CheckBound(*form, form->Button1, "Button1");
  CheckPicture(form->Image1, input_size);
  CheckPicture(form->Image2, input_size);
  // Paints every control, the pictures straight from their rasters, into an image of the form.
  QWidget* window = WidgetOf(*form);
  Check(window != nullptr, "the form has no window");
  QImage shown(window->size().boundedTo(QSize(2048, 2048)), QImage::Format_RGB32);
  window->render(&shown);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  // Ours rather than Application->Initialize()'s: libFuzzer ends with exit(), and a QApplication
  // that the application object still holds would then be destroyed among Qt's own statics.
  // Reachable from here, it is never destroyed and no leak.
  static QApplication* const qt = new QApplication(*argc, *argv);
  (void)qt;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedItems items(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    ReadAndShow(items, size);
  } catch (const EReadError&) {
    // What a bad description must end in.
  } catch (const std::exception& e) {
    Fail(DemangledTypeName(typeid(e).name()) + " escaped the reader: " + e.what());
  } catch (...) {
    Fail("an exception of class " + CurrentExceptionClassName().value_or("unknown") +
         " escaped the reader");
  }
  return 0;
}
