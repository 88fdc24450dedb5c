/*
 * Converts stored colours and fonts to Qt's types. Four system colours have palette roles of their
 * own, and the remaining ones share the window role. Plain colours are split into their channels,
 * and fonts are built after the family substitutions are registered.
 */
#include "platform/qt/qt_appearance.h"

#include <cstdlib>

#include "smoothing/colour.h"

QColor ToQColor(TColor color, const QPalette& palette) {
  switch (color) {
    // The Active group is named explicitly, so the colour does not depend on the palette's current
    // group.
    case clBtnFace: return palette.color(QPalette::Active, QPalette::Button);
    case clBtnText: return palette.color(QPalette::Active, QPalette::ButtonText);
    case clWindow: return palette.color(QPalette::Active, QPalette::Base);
    case clWindowText: return palette.color(QPalette::Active, QPalette::WindowText);
    default: break;
  }
  // For example, 0x80000010 has the system bit but no case above, so it gets the window colour.
  if (IsSystemColor(color)) return palette.color(QPalette::Active, QPalette::Window);
  return QColor(smoothing::RedLevel(color), smoothing::GreenLevel(color),
                smoothing::BlueLevel(color));
}

namespace {

void SubstituteStoredFonts() {
  // The static's initialiser registers the substitutions once, on the first font converted.
  static const bool done = [] {
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Shell Dlg"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Shell Dlg 2"), QStringLiteral("DejaVu Sans"));
    return true;
  }();
  (void)done;
}

}  // namespace

// Height -11 gives 11 pixels; height 0 leaves Qt's default size.
QFont ToQFont(const TFont& font) {
  SubstituteStoredFonts();
  QFont result(QString::fromStdString(font.Name));
  result.setStyleHint(QFont::SansSerif);
  // A negative height is the character height and a positive one the cell height; Qt's pixel
  // size is the former, and the difference is too small to matter for our layouts.
  if (font.Height != 0) result.setPixelSize(std::abs(font.Height));
  // Style is a bit set: 5 is 1 + 4, bold and underlined.
  result.setBold((font.Style & static_cast<std::uint8_t>(TFontStyle::fsBold)) != 0);
  result.setItalic((font.Style & static_cast<std::uint8_t>(TFontStyle::fsItalic)) != 0);
  result.setUnderline((font.Style & static_cast<std::uint8_t>(TFontStyle::fsUnderline)) != 0);
  result.setStrikeOut((font.Style & static_cast<std::uint8_t>(TFontStyle::fsStrikeOut)) != 0);
  return result;
}
