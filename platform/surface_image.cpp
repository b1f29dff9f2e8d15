/*
 * Views a surface's pixels as a QImage, copies that view to ARGB32 to clear one colour, and builds
 * pixmaps and icons from the copy.
 */
#include "platform/surface_image.h"

namespace quillmere::platform {

QImage WrapSurface(const Surface& surface) {
  if (surface.width() <= 0 || surface.height() <= 0) return QImage();
  return QImage(reinterpret_cast<const uchar*>(surface.pixels().data()), surface.width(),
                surface.height(), qsizetype{surface.width()} * 4, QImage::Format_RGB32);
}

QImage ImageWithTransparentColour(const Surface& surface, Rgb transparent) {
  QImage image = WrapSurface(surface).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The top byte is forced to FF on both sides, so 0x00FFFFFF matches 0xFFFFFFFF; a match
      // becomes 0, fully transparent.
      if ((row[x] | 0xFF000000u) == (transparent | 0xFF000000u)) row[x] = 0;
    }
  }
  return image;
}

QPixmap PixmapWithTransparentColour(const Surface& surface, Rgb transparent) {
  return QPixmap::fromImage(ImageWithTransparentColour(surface, transparent));
}

QIcon IconFromSizes(Surface (*make)(int size), std::initializer_list<int> sizes) {
  QIcon icon;
  for (int size : sizes) {
    // The surface from make lives until this statement ends, and by then its pixels have been
    // copied.
    icon.addPixmap(PixmapWithTransparentColour(make(size), MakeRgb(255, 255, 255)));
  }
  return icon;
}

}  // namespace quillmere::platform
