/*
 * Turns a capture of the X root window into a raster and compares part of it with an expected
 * picture. A screenshot runs ImageMagick's import through the session, takes the binary PPM from
 * its output and decodes it in memory. Malformed or short data throws, while differing pixels come
 * back as text, so an empty report means a match.
 */
#include "screen.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace e2e {
namespace {

// A header field: whitespace and comments skipped, then a decimal number.
int ReadField(std::span<const std::uint8_t> file, std::size_t& at) {
  while (at < file.size() && (std::isspace(file[at]) || file[at] == '#')) {
    // Stops on the newline, which the outer loop then skips as whitespace, so comments and blanks
    // may alternate.
    if (file[at] == '#')
      while (at < file.size() && file[at] != '\n') ++at;
    else
      ++at;
  }
  int value = 0;
  const std::size_t start = at;
  // The bound keeps the value within int: 999999 may still take one more digit, giving at most
  // 9999999.
  while (at < file.size() && std::isdigit(file[at]) && value < 1'000'000)
    value = value * 10 + (file[at++] - '0');
  if (at == start)
    throw std::runtime_error("PPM header: number expected at byte " + std::to_string(at));
  return value;
}

std::string Hex(smoothing::Colour colour) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", colour);
  return text;
}

}  // namespace

smoothing::Raster DecodePpm(std::span<const std::uint8_t> file) {
  if (file.size() < 2 || file[0] != 'P' || file[1] != '6')
    throw std::runtime_error("PPM: signature P6 expected");
  std::size_t at = 2;
  const int width = ReadField(file, at);
  const int height = ReadField(file, at);
  const int maxval = ReadField(file, at);
  if (maxval != 255)
    throw std::runtime_error("PPM: maxval " + std::to_string(maxval) + ", expected 255");
  // The one whitespace byte before the pixels; without it `at` would pass the end.
  if (at == file.size()) throw std::runtime_error("PPM: no pixel data after the header");
  ++at;
  // Starting from size_t keeps the product out of int arithmetic. Checking it before the raster is
  // built means the pixel loop cannot read past the end; surplus bytes are ignored.
  const std::size_t needed = std::size_t{3} * width * height;
  if (file.size() - at < needed)
    throw std::runtime_error("PPM: " + std::to_string(file.size() - at) +
                             " pixel bytes, expected " + std::to_string(needed));

  smoothing::Raster raster(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, at += 3)
      raster.SetPixel(x, y, smoothing::Rgb(file[at], file[at + 1], file[at + 2]));
  }
  return raster;
}

smoothing::Raster Screenshot(const XSession& session) {
  // -depth 8 keeps maxval at 255 whatever ImageMagick's own quantum depth.
  const std::string ppm = session.Tool({"import", "-window", "root", "-depth", "8", "ppm:-"});
  return DecodePpm({reinterpret_cast<const std::uint8_t*>(ppm.data()), ppm.size()});
}

std::string Mismatches(const smoothing::Raster& screen, int screen_x, int screen_y,
                       const smoothing::Raster& picture, Rect area) {
  constexpr int kShown = 5;
  std::string report;
  long count = 0;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      // The screen position belongs to the area's corner, not the picture's: with area.x 10 and
      // screen_x 200, picture column 12 is compared with screen column 202.
      const int sx = screen_x + (x - area.x);
      const int sy = screen_y + (y - area.y);
      const smoothing::Colour want = picture.Pixel(x, y);
      const smoothing::Colour got = screen.Pixel(sx, sy);
      if (want == got) continue;
      // Counting continues past the five listed, so seven differences give five lines and a total
      // of 7.
      if (++count <= kShown) {
        report += "picture (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + Hex(want) +
                  ", screen (" + std::to_string(sx) + ", " + std::to_string(sy) + ") shows " +
                  Hex(got) + "\n";
      }
    }
  }
  if (count > kShown) report += "... " + std::to_string(count) + " pixels differ in all\n";
  return report;
}

}  // namespace e2e
