// The program's window icon: the pixels packed at build time (tools/pack_icon), one picture for
// each side it was packed at, handed to Qt as they are. Only the Qt backend's files see it.
#pragma once

#include <QIcon>
#include <QImage>

#include <cstdint>
#include <span>
#include <vector>

// Each packed side's picture, smallest first as packed. Throws EReadError when the bytes are not
// whole pictures.
std::vector<QImage> DecodeStoredIcon(std::span<const std::uint8_t> data);

// The icon of the item MAINICON; a null icon when the program packs none.
QIcon StoredWindowIcon();
