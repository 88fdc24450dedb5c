// Items packed into the program at build time: stored window descriptions, named after their form
// class ("TForm1"), and pictures in their stored form ("source.picture").
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// Throws EReadError when the program holds no item of that name.
std::vector<std::uint8_t> LoadStoredItem(std::string_view name);

// Where a description being read finds the items it names; LoadStoredItem for the program's own.
using StoredItemLoader = std::function<std::vector<std::uint8_t>(std::string_view name)>;
