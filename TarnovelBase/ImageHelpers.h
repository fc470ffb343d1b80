#pragma once

// Making and scaling bitmap images (QImage), and the colours of the icons of
// correction filters and ultraviolet.
//
// Drawing handlers work in points, one pixel each. As on the platform the
// drawing code was written for, an unflipped image has its origin at the
// bottom left with y growing upwards; a flipped one has it at the top left.

#include "platform/core/Geometry.h"

#include <QColor>
#include <QImage>

#include <array>
#include <functional>
#include <optional>

class QPainter;

namespace tarnovel {

// A premultiplied RGBA image of the size rounded to whole pixels (halves away
// from zero), transparent, into which the handler draws with the painter and
// the rectangle (0, 0, width, height). Each side must be at least 1 (a failed
// check is reported and makes no image); none when the image cannot be made.
std::optional<QImage> singleResolutionImage(
    platform::Size size, bool flipped, const std::function<void(QPainter&, const platform::Rect&)>& handler);

// The image itself when it is at most maxWidth x maxHeight pixels; otherwise a
// copy scaled by min(maxWidth / width, maxHeight / height), each side rounded
// (halves away from zero), in the image's colour space. Both maxima must be
// above 0 (a failed check is reported and makes nothing); none when scaling fails.
std::optional<QImage> bitmapWithMaximumPixels(const QImage& image, int maxWidth, int maxHeight);

// bitmapWithMaximumPixels with the whole parts of the maximum size; a null
// image is returned as it is. Both sides must be above 0.
std::optional<QImage> imageWithMaximumSize(const QImage& image, platform::Size maxSize);

// The image with one pixel per point (a device pixel ratio of 1), a copy when
// it had another ratio.
QImage imageWithNormalizedSize(const QImage& image);

// An image of the size (sides rounded up to whole pixels) filled with the
// colour. Both sides must be above 0 (a failed check is reported and makes nothing).
std::optional<QImage> imageWithSizeFilledWithColor(platform::Size size, const QColor& color);

// One shared 1 x 1 transparent image.
const QImage& emptyImage();

// The two colours of the icon of a CTO filter, of a CTB filter, and of
// ultraviolet light.
const std::array<QColor, 2>& CTOIconColors();
const std::array<QColor, 2>& CTBIconColors();
const std::array<QColor, 2>& ultravioletIconColors();

}  // namespace tarnovel
