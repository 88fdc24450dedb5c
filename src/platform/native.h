// Opt-in native access on the Qt backend: the widget a control is shown by, for code that must
// reach Qt itself, such as the test driver and a benchmark timing a repaint. The program's own
// code has no need of it.
#pragma once

class QWidget;
class TControl;

QWidget* WidgetOf(const TControl& control);
