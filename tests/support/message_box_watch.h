// For tests of message boxes: a watch that closes every modal message box showing while the event
// loop runs, and reports each one first, while it is still up, so that a report can also take in
// what lies behind it.
#pragma once

#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

// What a message box showed.
struct BoxReport {
  std::string title;
  std::string text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  int buttonCount = 0;
};

// Looks every 5 ms, from its making to its end: a visible modal message box is told to `seen`,
// then closed by its OK button, or rejected when it has none. Needs the application object.
class MessageBoxWatch {
 public:
  explicit MessageBoxWatch(std::function<void(const BoxReport&)> seen);
  MessageBoxWatch(const MessageBoxWatch&) = delete;
  MessageBoxWatch& operator=(const MessageBoxWatch&) = delete;

 private:
  QTimer timer_;
};

// The boxes shown while `action` runs, in order.
std::vector<BoxReport> MessageBoxesShownDuring(const std::function<void()>& action);
