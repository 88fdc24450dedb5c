/*
 * Decodes stored pictures on a worker thread and hands each result over through a promise and its
 * future. The constructor completes the list before the thread starts, and the list keeps its
 * shape while the thread runs, so Decode and Take walk it without a lock. They touch different
 * members of an entry; taken has no guard, so Take calls must not overlap.
 */
#include "platform/internal/pictures_ahead.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>
#include <variant>

#include "smoothing/stored_picture.h"

namespace {

void CollectStoredPictures(const DescriptionObject& object, std::list<std::string>& items) {
  for (const DescriptionProperty& property : object.properties) {
    const auto* stored = std::get_if<DescriptionStoredData>(&property.value);
    if (stored == nullptr || property.name != "Picture.Data") continue;
    // A name used twice is decoded once, so only its first Take gets the raster.
    if (std::find(items.begin(), items.end(), stored->name) == items.end())
      items.push_back(stored->name);
  }
  for (const DescriptionObject& child : object.children) CollectStoredPictures(child, items);
}

}  // namespace

PicturesAhead::PicturesAhead(const DescriptionObject& description, const StoredItemLoader& loader) {
  std::list<std::string> items;
  CollectStoredPictures(description, items);
  for (std::string& item : items) {
    std::span<const std::uint8_t> data;
    try {
      data = loader(item);
    } catch (...) {
      continue;  // the property that names it reports it
    }
    Picture& picture = pictures_.emplace_back();
    picture.item = std::move(item);
    picture.data = data;
    picture.result = picture.decoded.get_future();
  }
  if (pictures_.empty()) return;
  try {
    thread_ = std::thread([this] { Decode(); });
  } catch (const std::system_error&) {
    // Without a worker no promise would be fulfilled and Take would wait forever; an empty list
    // makes it return nullopt.
    pictures_.clear();
  }
}

PicturesAhead::~PicturesAhead() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void PicturesAhead::Decode() {
  for (Picture& picture : pictures_) {
    if (stop_) return;
    try {
      picture.decoded.set_value(smoothing::DecodeStoredPicture(picture.data));
    } catch (...) {
      picture.decoded.set_exception(std::current_exception());
    }
  }
}

std::optional<smoothing::Raster> PicturesAhead::Take(std::string_view item) {
  for (Picture& picture : pictures_) {
    if (picture.item != item || picture.taken) continue;
    // Marked before get(), which may throw and can be called only once; get() blocks until this
    // picture is decoded.
    picture.taken = true;
    return picture.result.get();
  }
  return std::nullopt;
}
