// The form most form tests read: two image views and a button on a window smaller than they
// need, and the small picture both views show.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/button.h"
#include "platform/exception.h"
#include "platform/form.h"
#include "platform/form_description.h"
#include "platform/image.h"
#include "smoothing/stored_picture.h"
#include "support/test_pictures.h"

// The members start null, and `Published` ties the names used in a description to them. A test can
// therefore write its own description text, as long as its objects and handlers keep these names.
class TTestForm : public TForm {
 public:
  using TForm::TForm;
  TImage* Image1 = nullptr;
  TImage* Image2 = nullptr;
  TButton* Button1 = nullptr;
  // Raised by Button1Click, which a description connects with `OnClick = Button1Click`.
  int clicks = 0;
  void Button1Click(TObject*) { ++clicks; }
  static const TPublished Published;
};

// `inline` lets several test files include this header without defining the member twice.
inline const TPublished TTestForm::Published(
    "TTestForm",
    {PublishedField("Image1", &TTestForm::Image1), PublishedField("Image2", &TTestForm::Image2),
     PublishedField("Button1", &TTestForm::Button1)},
    {PublishedMethod("Button1Click", &TTestForm::Button1Click)});

inline const smoothing::Raster& SmallPicture() {
  // Made once from a fixed seed, so every caller compares against the same pixels.
  static const smoothing::Raster picture = smoothing::RandomPicture(7, 5, 42);
  return picture;
}

// `picture` stored with its rows top row first, as a negative height in the BMP says.
inline std::vector<std::uint8_t> StoredTopRowFirst(const smoothing::Raster& picture) {
  // Changes only the sign of the height and the order of the rows, so the result must decode to
  // the same picture.
  std::vector<std::uint8_t> stored = smoothing::EncodeStoredPicture(picture);
  // The class name and the byte count come before the BMP; its height is at 22, its rows at 54.
  constexpr std::size_t kBmp = 1 + 7 + 4;
  // For a height of 5 this is 0xFFFFFFFB, written below lowest byte first as FB FF FF FF.
  const auto height = static_cast<std::uint32_t>(-picture.Height());
  for (std::size_t i = 0; i < 4; ++i)
    stored[kBmp + 22 + i] = static_cast<std::uint8_t>(height >> (8 * i));
  const auto rows = stored.begin() + kBmp + 54;
  // Bytes in one row, taken from the data itself, so that any padding moves with its row.
  const auto row = static_cast<std::ptrdiff_t>(stored.end() - rows) / picture.Height();
  // Swaps from both ends inwards: of 5 rows, 0 with 4 and 1 with 3, while row 2 stays.
  for (int y = 0, last = picture.Height() - 1; y < last; ++y, --last)
    std::swap_ranges(rows + y * row, rows + (y + 1) * row, rows + last * row);
  return stored;
}

inline std::span<const std::uint8_t> LoadTestItem(std::string_view name) {
  // Static, because the spans returned only point into these vectors and must outlive the call.
  static const std::vector<std::uint8_t> small = smoothing::EncodeStoredPicture(SmallPicture());
  // Ten bytes are cut from the end while the byte count in front still states the full length.
  static const std::vector<std::uint8_t> corrupt(small.begin(), small.end() - 10);
  static const std::vector<std::uint8_t> top_down = StoredTopRowFirst(SmallPicture());
  if (name == "small.picture") return small;
  if (name == "corrupt.picture") return corrupt;
  if (name == "top_down.picture") return top_down;
  throw EReadError("No stored item '" + std::string(name) + "' in the program");
}

inline std::unique_ptr<TTestForm> MakeForm(std::string_view text) {
  auto form = std::make_unique<TTestForm>(nullptr);
  // LoadTestItem answers for each `stored('...')` in the text, so an unknown name there throws
  // EReadError.
  form->ReadDescription(TTestForm::Published, ParseDescription(text, "TTestForm"), LoadTestItem);
  return form;
}

// The button ends at 350 across and 430 down, beyond the 300 x 200 form. Image1 has a fixed size
// larger than the 7 x 5 picture; Image2 gives none and relies on AutoSize.
constexpr std::string_view kTwoImagesAndAButton = R"(object Form1: TTestForm
  Left = 40
  Top = 30
  Width = 300
  Height = 200
  Caption = 'Test window'
  object Image1: TImage
    Left = 8
    Top = 8
    Width = 20
    Height = 10
    Picture.Data = stored('small.picture')
  end
  object Image2: TImage
    Left = 40
    Top = 8
    AutoSize = True
    Picture.Data = stored('small.picture')
  end
  object Button1: TButton
    Left = 250
    Top = 400
    Width = 100
    Height = 30
    Caption = 'Go'
    TabOrder = 0
    OnClick = Button1Click
  end
end
)";
