#include "HueOutput/values/HueGamut.h"

#include "TarnovelBase/ComponentColor.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace tarnovel {

namespace {

struct Vector {
  double x;
  double y;
};

Vector operator-(HueColorPoint a, HueColorPoint b) {
  return {a.x - b.x, a.y - b.y};
}

double cross(Vector a, Vector b) {
  return a.x * b.y - a.y * b.x;
}

double dot(Vector a, Vector b) {
  return a.x * b.x + a.y * b.y;
}

// Where an infinite coordinate is taken to lie: far enough out that the
// nearest point of any real gamut is the one in that direction, near enough
// that squares and sums stay finite.
constexpr double kFarOut = 1e9;

double finiteCoordinate(double value) {
  if (std::isnan(value)) return 0;
  if (std::isinf(value)) return value > 0 ? kFarOut : -kFarOut;
  return value;
}

// Below this |y| the conversion to RGB would divide by (almost) zero; the
// colour of the limit y -> 0 is what such a point shows.
constexpr double kMinimumY = 1e-12;

double linearized(double component) {
  return component > 0.04045 ? std::pow((component + 0.055) / 1.055, 2.4) : component / 12.92;
}

double gammaEncoded(double component) {
  return component <= 0.0031308 ? 12.92 * component : 1.055 * std::pow(component, 1 / 2.4) - 0.055;
}

void divideAll(ZQVector3& rgb, double divisor) {
  for (double& component : rgb) component /= divisor;
}

}  // namespace

std::string HueGamut::description() const {
  return fmt::format("[HueGamut r={}, g={}, b={}]", red.description(), green.description(),
                     blue.description());
}

bool HueGamut::isUsable() const {
  return red.isFinite() && green.isFinite() && blue.isFinite();
}

bool HueGamut::contains(HueColorPoint point) const {
  const HueGamut& gamut = isUsable() ? *this : full;
  const HueColorPoint& r = gamut.red;
  double d = cross(gamut.green - r, gamut.blue - r);
  double s = cross(point - r, gamut.blue - r) / d;
  double t = cross(gamut.green - r, point - r) / d;
  // A degenerate triangle (d == 0) gives NaN or infinities here, and a point
  // with a coordinate that is not finite gives them too: neither is inside.
  if (std::isnan(s) || std::isnan(t)) return false;
  return s >= 0 && t >= 0 && s + t <= 1;
}

HueColorPoint HueGamut::closestPoint(HueColorPoint point) const {
  const HueGamut& gamut = isUsable() ? *this : full;
  const HueColorPoint p{finiteCoordinate(point.x), finiteCoordinate(point.y)};

  struct Candidate {
    HueColorPoint point;
    double distance;
  };
  auto onEdge = [&p](HueColorPoint start, HueColorPoint end) -> Candidate {
    Vector edge = end - start;
    double t = dot(p - start, edge) / dot(edge, edge);
    HueColorPoint candidate;
    if (!(t > 0))  // also an edge of zero length (0 / 0)
      candidate = start;
    else if (t >= 1)
      candidate = end;  // exactly the corner, not start + 1 * (end - start)
    else
      candidate = {start.x + t * edge.x, start.y + t * edge.y};
    double distance = std::hypot(p.x - candidate.x, p.y - candidate.y);
    // An overflowing corner never beats a real candidate.
    if (std::isnan(distance)) distance = std::numeric_limits<double>::infinity();
    return {candidate, distance};
  };

  Candidate best = onEdge(gamut.red, gamut.green);
  if (Candidate blueRed = onEdge(gamut.blue, gamut.red); best.distance > blueRed.distance) best = blueRed;
  if (Candidate greenBlue = onEdge(gamut.green, gamut.blue); best.distance > greenBlue.distance)
    best = greenBlue;
  // Only corners near the largest doubles get here: their edges overflow.
  return best.point.isFinite() ? best.point : gamut.red;
}

HueColorPoint HueGamut::colorPointFromRGB(double redComponent, double greenComponent,
                                          double blueComponent) const {
  double r = linearized(redComponent);
  double g = linearized(greenComponent);
  double b = linearized(blueComponent);
  double x = 0.664511 * r + 0.154324 * g + 0.162028 * b;
  double y = 0.283881 * r + 0.668433 * g + 0.047685 * b;
  double z = 0.000088 * r + 0.07231 * g + 0.986039 * b;
  double sum = x + y + z;
  HueColorPoint point{x / sum, y / sum};
  if (std::isnan(point.x)) point.x = 0;
  if (std::isnan(point.y)) point.y = 0;
  if (!contains(point)) point = closestPoint(point);
  return point;
}

HueColorPoint HueGamut::colorPointFromRGB(const ZQVector3& rgb) const {
  return colorPointFromRGB(rgb[0], rgb[1], rgb[2]);
}

HueColorPoint HueGamut::colorPointFromRGB(const ComponentColor& color) const {
  return colorPointFromRGB(color.convertedToRGB().components());
}

ZQVector3 HueGamut::rgbFromColorPoint(HueColorPoint point) const {
  if (!contains(point)) point = closestPoint(point);
  double x = point.x;
  double y = std::fabs(point.y) < kMinimumY ? kMinimumY : point.y;
  double z = 1 - x - y;
  double bigX = x / y;
  double bigY = 1;
  double bigZ = z / y;
  ZQVector3 rgb{1.656492 * bigX - 0.354851 * bigY - 0.255038 * bigZ,
                -0.707196 * bigX + 1.655397 * bigY + 0.036152 * bigZ,
                0.051713 * bigX - 0.121364 * bigY + 1.01153 * bigZ};
  auto& [r, g, b] = rgb;

  if (r > 1 && r > g && r > b)
    divideAll(rgb, r);
  else if (g > 1 && g > r && g > b)
    divideAll(rgb, g);
  else if (b > 1 && b > r && b > g)
    divideAll(rgb, b);

  for (double& component : rgb) component = gammaEncoded(component);

  if (r > g && r > b) {
    if (r > 1) divideAll(rgb, r);
  } else if (g > r && g > b) {
    if (g > 1) divideAll(rgb, g);
  } else if (b > 1 && b > r && b > g) {
    divideAll(rgb, b);
  }

  // Only corners near the largest doubles overflow on the way.
  for (double& component : rgb)
    if (!std::isfinite(component)) component = 0;
  return rgb;
}

void HueGamut::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "red", red, "green", green, "blue", blue);
}

HueGamut HueGamut::decode(platform::Decoder& decoder) {
  HueGamut gamut;
  platform::decodeFields(decoder, "red", gamut.red, "green", gamut.green, "blue", gamut.blue);
  return gamut;
}

}  // namespace tarnovel
