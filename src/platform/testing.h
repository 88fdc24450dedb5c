// For widget tests only: the widget a control is shown by, to drive it with real input and to
// grab what it shows. The program's own code never includes this.
#pragma once

class QWidget;
class TControl;

QWidget* WidgetOf(const TControl& control);
