// The pictures a description names, decoded one after another on a thread of their own while the
// rest of the description is read, so that reading a picture's property finds it ready. Only the
// layer's reader uses it.
#pragma once

#include <atomic>
#include <future>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "platform/form_description.h"
#include "platform/stored_items.h"
#include "smoothing/raster.h"

class PicturesAhead {
 public:
  // Every stored picture of `description` that `loader` finds; one it cannot find, or a thread
  // that cannot be had, is left to be read the usual way.
  PicturesAhead(const DescriptionObject& description, const StoredItemLoader& loader);
  PicturesAhead(const PicturesAhead&) = delete;
  PicturesAhead& operator=(const PicturesAhead&) = delete;
  // Stops after the picture being decoded and waits for it: the stored bytes must outlive it.
  ~PicturesAhead();

  // The picture stored as `item`, the first time it is asked for; what decoding it threw is thrown
  // here. Nothing when it was not decoded ahead.
  std::optional<smoothing::Raster> Take(std::string_view item);

 private:
  struct Picture {
    std::string item;
    std::span<const std::uint8_t> data;
    std::promise<smoothing::Raster> decoded;
    std::future<smoothing::Raster> result;
    bool taken = false;
  };
  void Decode();

  std::list<Picture> pictures_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
