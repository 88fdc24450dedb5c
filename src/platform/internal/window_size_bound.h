// A top-level window never grows past the screens' virtual desktop, whoever resizes it: its
// backing store would grow with it, to gigabytes at X11's largest size. Only the layer's .cpp
// files see it.
#pragma once

#include <QWidget>

// Bounds `window` for as long as it lives, following the screens as they change.
void BoundToVirtualDesktop(QWidget& window);
