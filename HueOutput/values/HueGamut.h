#pragma once

// The colour triangle of a Hue light and the conversions between sRGB
// components and xy points inside it.
//
//   HueGamut gamut = standardGamut(HueGamutType::gamutC);
//   HueColorPoint point = gamut.colorPointFromRGB(1, 0.5, 0);   // inside the triangle
//   ZQVector3 rgb = gamut.rgbFromColorPoint(point);             // full brightness, may leave 0...1
//
// Gamuts come from outside (a bridge's light resource, a stored document), so
// every operation accepts any corners and any point and answers with finite
// numbers:
// - a gamut with a corner coordinate that is not finite stands for `full` in
//   every operation (contains, closestPoint and both conversions);
// - a degenerate triangle (corners on one line or on one point) contains no
//   point, and closestPoint answers the nearest point of its segment or point;
// - in closestPoint a NaN coordinate of the point counts as 0 (as a NaN
//   coordinate of an RGB conversion does) and an infinite one as 1e9 of that
//   sign (a point far out in that direction);
// - rgbFromColorPoint takes a y below 1e-12 in magnitude as 1e-12, which gives
//   the colour of the limit y -> 0 instead of a division by zero.

#include "HueOutput/values/HueColorPoint.h"
#include "TarnovelBase/ZQColorConversions.h"
#include "platform/coding/Coding.h"

#include <string>

namespace tarnovel {

class ComponentColor;

struct HueGamut {
  HueColorPoint red{1, 0};
  HueColorPoint green{0, 1};
  HueColorPoint blue{0, 0};

  // The triangle red (1, 0), green (0, 1), blue (0, 0), which holds every
  // meaningful xy point: the gamut of a light whose own is unknown.
  static const HueGamut full;

  // "[HueGamut r=(0.70, 0.30), g=(0.22, 0.71), b=(0.14, 0.08)]".
  std::string description() const;

  // Whether all six corner coordinates are finite; a gamut that is not
  // stands for `full` in the operations below.
  bool isUsable() const;

  // Inside the triangle or on its edges and corners.
  bool contains(HueColorPoint point) const;
  // The point of the triangle's edges nearest to the given one; equal
  // distances prefer the edge red->green, then blue->red, then green->blue.
  HueColorPoint closestPoint(HueColorPoint point) const;

  // sRGB components (0...1) to the xy point, moved onto the nearest edge when
  // it lies outside. Black, whose chromaticity is 0 / 0, is taken as (0, 0)
  // before that step, as is any other coordinate that comes out as NaN.
  HueColorPoint colorPointFromRGB(double redComponent, double greenComponent, double blueComponent) const;
  HueColorPoint colorPointFromRGB(const ZQVector3& rgb) const;
  // A colour of any model, converted to RGB first.
  HueColorPoint colorPointFromRGB(const ComponentColor& color) const;

  // The xy point (moved into the triangle first) to sRGB components at full
  // brightness, scaled so that the largest is at most 1 where one stands out.
  // Components below 0 are returned as they are: the point lies outside
  // what sRGB can show.
  ZQVector3 rgbFromColorPoint(HueColorPoint point) const;

  // {"red": point, "green": point, "blue": point}, in that order; every key
  // is required when reading. This is the form documents keep of a light's
  // gamut (as a binary property list), so it must stay readable.
  void encode(platform::Encoder& encoder) const;
  static HueGamut decode(platform::Decoder& decoder);

  friend constexpr bool operator==(const HueGamut&, const HueGamut&) = default;
};

inline constexpr HueGamut HueGamut::full{{1, 0}, {0, 1}, {0, 0}};

}  // namespace tarnovel
