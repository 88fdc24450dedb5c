/*
 * Turns the packed icon item into a QIcon. The item is a run of records, each a side length
 * followed by that many squared 4-byte pixels, and DecodeStoredIcon checks every length before it
 * reads. StoredWindowIcon gives each decoded picture to Qt as a pixmap, so a QGuiApplication must
 * exist by then.
 */
#include "platform/qt/qt_window_icon.h"

#include <QPixmap>

#include <bit>
#include <cstring>
#include <string>

#include "platform/exception.h"
#include "platform/stored_items.h"

namespace {

constexpr std::size_t kWordBytes = 4;
// The largest side an icon is packed at: a window manager takes nothing bigger.
constexpr std::uint32_t kMaxSide = 256;

// The caller makes sure that four bytes remain at `at`. The lowest byte comes first: 16, 1, 0, 0
// gives 272.
std::uint32_t WordAt(std::span<const std::uint8_t> data, std::size_t at) {
  return std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8 |
         std::uint32_t{data[at + 2]} << 16 | std::uint32_t{data[at + 3]} << 24;
}

}  // namespace

std::vector<QImage> DecodeStoredIcon(std::span<const std::uint8_t> data) {
  std::vector<QImage> pictures;
  for (std::size_t at = 0; at < data.size();) {
    if (data.size() - at < kWordBytes) throw EReadError("Stored icon: a side is cut short");
    const std::uint32_t side = WordAt(data, at);
    at += kWordBytes;
    if (side == 0 || side > kMaxSide)
      throw EReadError("Stored icon: side " + std::to_string(side) + " is outside 1.." +
                       std::to_string(kMaxSide));
    // With side at most 256 this cannot overflow: 16 gives 1024 bytes, 256 gives 262144.
    const std::size_t bytes = std::size_t{side} * side * kWordBytes;
    if (data.size() - at < bytes)
      throw EReadError("Stored icon: the " + std::to_string(side) + " px picture is cut short");
    QImage picture(static_cast<int>(side), static_cast<int>(side), QImage::Format_ARGB32);
    // Its words are little-endian 0xAARRGGBB, which is Format_ARGB32 in memory here.
    static_assert(std::endian::native == std::endian::little);
    // Copied, so the pictures do not depend on `data` afterwards.
    for (int y = 0; y < picture.height(); ++y)
      std::memcpy(picture.scanLine(y), data.data() + at + std::size_t(y) * side * kWordBytes,
                  std::size_t{side} * kWordBytes);
    at += bytes;
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

QIcon StoredWindowIcon() {
  const auto item = FindStoredItem("MAINICON");
  if (!item) return QIcon();
  QIcon icon;
  for (const QImage& picture : DecodeStoredIcon(*item)) icon.addPixmap(QPixmap::fromImage(picture));
  return icon;
}
