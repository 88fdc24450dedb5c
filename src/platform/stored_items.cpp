#include "platform/stored_items.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QResource>
#include <QString>

#include <string>

#include "platform/exception.h"

std::optional<std::span<const std::uint8_t>> FindStoredItem(std::string_view name) {
  const std::string key(name);
  // A '/' would reach resources other than our items.
  if (key.empty() || key.find('/') != std::string::npos) return std::nullopt;
  const QResource item(QStringLiteral(":/stored/") + QString::fromStdString(key));
  // A folder is valid but has no data.
  if (item.data() == nullptr) return std::nullopt;
  // Items are packed uncompressed, so their bytes can be read where they lie; a compressed one
  // would need a copy that outlives this call.
  if (item.compressionAlgorithm() != QResource::NoCompression)
    throw EReadError("Stored item '" + key + "' is packed compressed");
  return std::span<const std::uint8_t>{item.data(), static_cast<std::size_t>(item.size())};
}

std::span<const std::uint8_t> LoadStoredItem(std::string_view name) {
  if (const auto item = FindStoredItem(name)) return *item;
  throw EReadError("No stored item '" + std::string(name) + "' in the program");
}

void ReleaseStoredItem(std::string_view name) {
  const auto item = FindStoredItem(name);
  if (!item) return;
  // Only pages of a loaded program file, which are paged back in from that file: memory that is
  // not file-backed would read back as zeros.
  Dl_info place;
  if (dladdr(item->data(), &place) == 0) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(item->data());
  // The pages it shares with its neighbours stay.
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t last = (begin + item->size()) / page * page;
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}
