// The core's pixel surfaces as Qt images and icons.
#pragma once

#include "view/surface.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace quillmere::platform {

// The surface's pixels as a QImage of Format_RGB32, without a copy: the image is valid only while
// the surface lives and keeps its size. An empty surface gives a null image.
QImage WrapSurface(const Surface& surface);

// An ARGB32 copy of the surface in which every pixel of the colour `transparent` is transparent.
// Needs no QGuiApplication.
QImage ImageWithTransparentColour(const Surface& surface, Rgb transparent);

// A pixmap of the surface (copied) in which every pixel of the colour `transparent` is
// transparent.
QPixmap PixmapWithTransparentColour(const Surface& surface, Rgb transparent);

// An icon of several sizes of one picture, each drawn by make(size), white being transparent.
QIcon IconFromSizes(Surface (*make)(int size), std::initializer_list<int> sizes);

}  // namespace quillmere::platform
