/*
 * Finds packed items through the os layer, the throwing lookup building on the optional one.
 */
#include "platform/stored_items.h"

#include <string>

#include "platform/exception.h"
#include "platform/internal/system.h"

std::optional<std::span<const std::uint8_t>> FindStoredItem(std::string_view name) {
  return os::FindStoredItem(name);
}

std::span<const std::uint8_t> LoadStoredItem(std::string_view name) {
  // Tests presence, not size: a found but empty item is returned.
  if (const auto item = FindStoredItem(name)) return *item;
  throw EReadError("No stored item '" + std::string(name) + "' in the program");
}
