// The stored fonts and colours as Qt takes them. Only the Qt backend's files see it.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include "platform/graphics.h"

// A system colour from `palette`, any other as it is.
QColor ToQColor(TColor color, const QPalette& palette);
// The stored layouts name the fonts of another system; fontconfig's sans face stands in.
QFont ToQFont(const TFont& font);
