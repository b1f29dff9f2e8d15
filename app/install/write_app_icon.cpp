// Writes the application icon as PNG files for the desktop's icon theme:
//   quillmere-write-icon FOLDER SIZE...  ->  FOLDER/SIZE/quillmere.png for each size.
#include "platform/surface_image.h"
#include "resources/resources.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FOLDER SIZE...\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
    // Sizes are checked as they are reached, not beforehand: with 16 abc 32, the icon for 16 is
    // already written when abc ends the run with 2, and 32 is never tried. Text that is no integer
    // clears ok.
    if (!ok || size <= 0 || size > 1024) {
      std::fprintf(stderr, "bad size: %s\n", argv[i]);
      return 2;
    }
    const QString dir = folder + QLatin1Char('/') + QString::number(size);
    // mkpath creates missing parent folders too and succeeds when the folder already exists, so
    // the tool can run again over its earlier output.
    if (!QDir().mkpath(dir)) return 1;
    const QImage icon = quillmere::platform::ImageWithTransparentColour(
        quillmere::MakeAppIcon(size), quillmere::MakeRgb(255, 255, 255));
    if (!icon.save(dir + QStringLiteral("/quillmere.png"), "PNG")) {
      std::fprintf(stderr, "cannot write %s/quillmere.png\n", qPrintable(dir));
      return 1;
    }
  }
  return 0;
}
