// Opt-in native access: the Qt widget a control is shown by, for code that must reach Qt itself,
// such as widget tests that drive real input and grab what a control shows, or a benchmark
// timing a repaint. The program's own code has no need of it.
#pragma once

class QWidget;
class TControl;

QWidget* WidgetOf(const TControl& control);
