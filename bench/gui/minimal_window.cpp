// The floor for the program's start-up: the least a Qt program does to show a window of the
// same place and client size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle("Minimal");
  window.move(192, 114);
  window.resize(694, 455);
  window.show();
  return application.exec();
}
