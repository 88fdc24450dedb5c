// Items packed into the program at build time: stored window descriptions, named after their form
// class ("TForm1"), and pictures in their stored form ("source.picture").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

// The item's bytes where the program holds them, valid for as long as it runs: nothing is copied.
// Nothing when the program holds no item of that name.
std::optional<std::span<const std::uint8_t>> FindStoredItem(std::string_view name);
// The same, for an item that must be there: throws EReadError when it is not.
std::span<const std::uint8_t> LoadStoredItem(std::string_view name);

// Where a description being read finds the items it names; LoadStoredItem for the program's own.
// The bytes must stay valid until the description has been read.
using StoredItemLoader = std::function<std::span<const std::uint8_t>(std::string_view name)>;
