/*
 * Polls for modal message boxes with a timer, which also fires inside the event loop a modal box
 * runs, so a box that blocks the calling code is read and closed from within that wait.
 */
#include "support/message_box_watch.h"

#include <QAbstractButton>
#include <QApplication>

#include <utility>

MessageBoxWatch::MessageBoxWatch(std::function<void(const BoxReport&)> seen) {
  QObject::connect(&timer_, &QTimer::timeout, [seen = std::move(seen)] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    seen({box->windowTitle().toStdString(), box->text().toStdString(), box->icon(),
          box->standardButtons(), static_cast<int>(box->buttons().size())});
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
      ok->click();
    } else {
      box->reject();
    }
  });
  timer_.start(5);
}

std::vector<BoxReport> MessageBoxesShownDuring(const std::function<void()>& action) {
  std::vector<BoxReport> seen;
  // Declared after `seen`, the watch is destroyed first, so its callback never outlives the vector
  // it fills.
  const MessageBoxWatch watch([&seen](const BoxReport& box) { seen.push_back(box); });
  action();
  return seen;
}
