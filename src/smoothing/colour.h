// Colour values as the pixel operations pass them, laid out like a Windows COLORREF:
// red in bits 0-7, green in bits 8-15, blue in bits 16-23, bits 24-31 zero.
// CLR_INVALID (0xFFFFFFFF) is what a read outside a picture yields; it never stands for a pixel.
#pragma once

#include <cstdint>

namespace smoothing {

using Colour = std::uint32_t;

// Windows' <wingdi.h> has it as a macro of the same value; where that came first, it stands.
#ifndef CLR_INVALID
inline constexpr Colour CLR_INVALID = 0xFFFFFFFFu;
#endif

constexpr Colour Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return Colour{red} | Colour{green} << 8 | Colour{blue} << 16;
}

// The invalid colour's red level is 255, which is what the smoothing counts outside the source.
constexpr std::uint8_t RedLevel(Colour colour) { return colour & 0xFFu; }
constexpr std::uint8_t GreenLevel(Colour colour) { return (colour >> 8) & 0xFFu; }
constexpr std::uint8_t BlueLevel(Colour colour) { return (colour >> 16) & 0xFFu; }

constexpr Colour Gray(std::uint8_t level) { return Rgb(level, level, level); }

}  // namespace smoothing
