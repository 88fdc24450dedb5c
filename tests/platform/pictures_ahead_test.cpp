// Pictures decoded ahead of their properties: each handed over once, decoded as the usual way
// would, failures kept for the property that names the picture.
#include "platform/internal/pictures_ahead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"
#include "platform/form_description.h"
#include "smoothing/stored_picture.h"
#include "support/test_pictures.h"

namespace {

// Two pictures, one named twice, one missing and one corrupt, in the form and below it.
constexpr std::string_view kDescription = R"(object Form1: TSmoothingForm
  object Image1: TImage
    Picture.Data = stored('source.picture')
  end
  object Image2: TImage
    Picture.Data = stored('result.picture')
  end
  object Image3: TImage
    Picture.Data = stored('source.picture')
  end
  object Image4: TImage
    Picture.Data = stored('missing.picture')
  end
  object Image5: TImage
    Picture.Data = stored('corrupt.picture')
  end
end
)";

// Each test gets a parsed description and a loader that counts its calls by name. Members are
// built in the order they are declared, so the rasters must stay above their encoded bytes, and
// source_bytes_ above corrupt_bytes_, which is cut from it.
class PicturesAheadTest : public ::testing::Test {
 protected:
  // The returned spans point into the fixture's vectors, which outlive the PicturesAhead local to
  // a test. The call is counted before the name is looked up, so failed loads count too.
  std::span<const std::uint8_t> Load(std::string_view name) {
    ++loads_[std::string(name)];
    if (name == "source.picture") return source_bytes_;
    if (name == "result.picture") return result_bytes_;
    if (name == "corrupt.picture") return corrupt_bytes_;
    throw EReadError("No stored item '" + std::string(name) + "' in the program");
  }

  const smoothing::Raster source_ = smoothing::RandomPicture(9, 4, 7);
  const smoothing::Raster result_ = smoothing::Raster(5, 3, smoothing::Rgb(0, 128, 128));
  const std::vector<std::uint8_t> source_bytes_ = smoothing::EncodeStoredPicture(source_);
  const std::vector<std::uint8_t> result_bytes_ = smoothing::EncodeStoredPicture(result_);
  // Iterators do not convert to bytes, so the braces pick the range constructor: a copy of the
  // source picture without its last 9 bytes, cut short rather than altered.
  const std::vector<std::uint8_t> corrupt_bytes_ = {source_bytes_.begin(), source_bytes_.end() - 9};
  std::map<std::string, int> loads_;
  const StoredItemLoader loader_ = [this](std::string_view name) { return Load(name); };
  const DescriptionObject description_ = ParseDescription(kDescription, "TSmoothingForm");
};

TEST_F(PicturesAheadTest, HandsEachPictureOverOnceAsDecodingItWouldGive) {
  PicturesAhead pictures(description_, loader_);
  // Checked before any Take, so the single load happened during construction, although Image1 and
  // Image3 both name this picture.
  EXPECT_EQ(loads_["source.picture"], 1) << "a picture named twice is loaded once";
  const auto source = pictures.Take("source.picture");
  const auto result = pictures.Take("result.picture");
  // The comparisons below dereference both optionals, so the test must stop here if either is
  // empty.
  ASSERT_TRUE(source.has_value() && result.has_value());
  EXPECT_EQ(*source, smoothing::DecodeStoredPicture(source_bytes_));
  EXPECT_EQ(*result, result_);
  EXPECT_FALSE(pictures.Take("source.picture").has_value()) << "the second naming reads it anew";
  // A name the description never mentions gives an empty result, not an exception.
  EXPECT_FALSE(pictures.Take("unnamed.picture").has_value());
}

TEST_F(PicturesAheadTest, LeavesFailuresToThePropertyThatNamesThePicture) {
  PicturesAhead pictures(description_, loader_);
  // The loader threw EReadError for this name, yet neither construction nor Take passes it on. The
  // empty result leaves the caller to load the item and meet the error itself.
  EXPECT_FALSE(pictures.Take("missing.picture").has_value());
  // Here loading worked and decoding failed. Construction still succeeds, and the error comes out
  // only when this picture is taken.
  EXPECT_THROW(pictures.Take("corrupt.picture"), smoothing::StoredPictureError);
}

}  // namespace
