// pack_icon in.png out.icon SIZE...: the build's step from the icon's one picture to the pixels
// the program hands the window manager, at the sizes window managers and docks draw. Scaled as
// the installed hicolor icons are, so that the two never differ. The stored form, for each size
// in turn: the side as 32-bit little-endian, then side x side pixels, rows top to bottom, each a
// little-endian 32-bit word 0xAARRGGBB, not premultiplied.
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

void AppendWord(std::vector<char>& out, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>(word >> shift & 0xFF));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: pack_icon in.png out.icon SIZE...\n");
    return 2;
  }
  QImage source(QString::fromLocal8Bit(argv[1]));
  if (source.isNull() || source.width() != source.height()) {
    std::fprintf(stderr, "pack_icon: %s is not a square picture\n", argv[1]);
    return 1;
  }
  // Smooth scaling blends in premultiplied space, or transparent edges pick up dark fringes.
  source = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  std::vector<char> stored;
  for (int i = 3; i < argc; ++i) {
    const int side = std::atoi(argv[i]);
    if (side <= 0 || side > source.width()) {
      std::fprintf(stderr, "pack_icon: size %s is not between 1 and %d\n", argv[i], source.width());
      return 1;
    }
    const QImage scaled = (side == source.width() ? source
                                                  : source.scaled(side, side, Qt::IgnoreAspectRatio,
                                                                  Qt::SmoothTransformation))
                              .convertToFormat(QImage::Format_ARGB32);
    AppendWord(stored, static_cast<std::uint32_t>(side));
    for (int y = 0; y < side; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
      for (int x = 0; x < side; ++x) AppendWord(stored, row[x]);
    }
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(stored.data(), static_cast<std::streamsize>(stored.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "pack_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
