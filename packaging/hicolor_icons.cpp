// Writes the program's icon into a hicolor tree at each requested size, all
// scaled from one source picture so the installed icons never drift apart.
//
//   hicolor_icons SOURCE OUTPUT_DIR ICON_NAME SIZE...
//
// writes OUTPUT_DIR/<SIZE>x<SIZE>/apps/ICON_NAME.png for every SIZE.

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <string>

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "hicolor_icons: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return fail("usage: hicolor_icons SOURCE OUTPUT_DIR ICON_NAME SIZE...");

  const QString sourcePath = QString::fromLocal8Bit(argv[1]);
  const QString outputDir = QString::fromLocal8Bit(argv[2]);
  const QString iconName = QString::fromLocal8Bit(argv[3]);

  QImage source(sourcePath);
  if (source.isNull()) return fail("cannot read " + sourcePath.toStdString());
  if (source.width() != source.height())
    return fail(sourcePath.toStdString() + " is " + std::to_string(source.width()) + "x" +
                std::to_string(source.height()) + ", expected a square picture");
  // Smooth scaling blends in premultiplied space, or transparent edges pick up dark fringes.
  source = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);

  for (int i = 4; i < argc; ++i) {
    bool isNumber = false;
    const int size = QString::fromLocal8Bit(argv[i]).toInt(&isNumber);
    if (!isNumber || size <= 0 || size > source.width())
      return fail(std::string("size ") + argv[i] + " is not between 1 and " +
                  std::to_string(source.width()));

    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(outputDir).arg(size);
    if (!QDir().mkpath(dir)) return fail("cannot create " + dir.toStdString());

    const QImage scaled = size == source.width() ? source
                                                 : source.scaled(size, size, Qt::IgnoreAspectRatio,
                                                                 Qt::SmoothTransformation);
    const QString path = dir + '/' + iconName + ".png";
    if (!scaled.convertToFormat(QImage::Format_ARGB32).save(path, "PNG"))
      return fail("cannot write " + path.toStdString());
  }
  return 0;
}
