// The program's window written straight in Qt Widgets, as a Qt developer would without our layer:
// the floor for a window with the same text, scroll area, pictures and icon. Same place and outer
// size under openbox's default frame, same font, the button focused and scrolled into view before
// the first paint; Space (or a click) runs a naive smoothing loop that sums every block afresh.
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>

namespace {

class Window : public QScrollArea {
 public:
  Window() {
    setWindowTitle("Form1");
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(colours);
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    setFont(font);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);

    auto* content = new QWidget;
    content->resize(1020, 537);
    source_ = QImage(":/source.bmp");
    auto* sourceLabel = new QLabel(content);
    sourceLabel->setPixmap(QPixmap::fromImage(source_));
    sourceLabel->setGeometry(8, 8, 500, 375);
    result_ = new QLabel(content);
    result_->setPixmap(QPixmap(":/result.bmp"));
    result_->setGeometry(520, 8, 500, 375);
    button_ = new QPushButton("Button1", content);
    button_->setGeometry(424, 504, 129, 33);
    connect(button_, &QPushButton::clicked, this, [this] { Smooth(); });
    setWidget(content);
    button_->setFocus();

    move(192, 114);
    resize(694, 455);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QScrollArea::showEvent(event);
    ensureWidgetVisible(button_, 0, 0);
  }

 private:
  // Each result pixel: the mean of the 5 x 5 block from one before to three after it, outside
  // counting as white; every block summed afresh.
  void Smooth() {
    const QImage source = source_.convertToFormat(QImage::Format_RGB32);
    QImage result(source.size(), QImage::Format_RGB32);
    const int width = source.width();
    const int height = source.height();
    for (int y = 0; y < height; ++y) {
      auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
      for (int x = 0; x < width; ++x) {
        int sum = 0;
        for (int sy = y - 1; sy <= y + 3; ++sy) {
          const auto* row = sy >= 0 && sy < height
                                ? reinterpret_cast<const QRgb*>(source.constScanLine(sy))
                                : nullptr;
          for (int sx = x - 1; sx <= x + 3; ++sx)
            sum += row != nullptr && sx >= 0 && sx < width ? qRed(row[sx]) : 255;
        }
        const int mean = sum / 25;
        out[x] = qRgb(mean, mean, mean);
      }
    }
    result_->setPixmap(QPixmap::fromImage(result));
  }

  QImage source_;
  QLabel* result_;
  QPushButton* button_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setWindowIcon(QIcon(":/icon.png"));
  Window window;
  window.show();
  return application.exec();
}
