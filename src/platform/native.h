// Opt-in native access: the Qt widget or, on Windows, the window a control is shown by (none for an
// image, which its form's window paints), for code that must reach the toolkit itself, such as
// the test driver and a benchmark timing a repaint. The program's own code has no need of it.
#pragma once

class TControl;

#ifdef _WIN32
struct HWND__;
HWND__* WindowHandleOf(const TControl& control);
#else
class QWidget;
QWidget* WidgetOf(const TControl& control);
#endif
