// The program's stored items are RCDATA resources of its .exe (packaging/windows/), read where the
// system maps them.
#include "platform/internal/system.h"
#include "platform/win32/win32_native.h"

std::optional<std::span<const std::uint8_t>> os::FindStoredItem(std::string_view name) {
  // A name starting with '#' would be read as a resource number.
  if (name.empty() || name.front() == '#') return std::nullopt;
  HRSRC found = FindResourceW(nullptr, Wide(name).c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (found == nullptr) return std::nullopt;
  HGLOBAL loaded = LoadResource(nullptr, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return std::nullopt;
  return std::span<const std::uint8_t>{static_cast<const std::uint8_t*>(bytes),
                                       SizeofResource(nullptr, found)};
}
