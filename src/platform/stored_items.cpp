/*
 * Looks an item up with FindStoredItem and turns an empty result into an error naming it.
 */
#include "platform/stored_items.h"

#include <string>

#include "platform/exception.h"

std::span<const std::uint8_t> LoadStoredItem(std::string_view name) {
  if (const auto item = FindStoredItem(name)) return *item;
  throw EReadError("No stored item '" + std::string(name) + "' in the program");
}
