#include "TarnovelBase/ZQColorConversions.h"

#include <algorithm>
#include <cmath>

namespace tarnovel {

namespace {

double clampUnit(double value) {
  if (std::isnan(value)) return 0;
  return std::clamp(value, 0.0, 1.0);
}

}  // namespace

ZQVector3 ZQHSBToRGB(const ZQVector3& hsb) {
  const double s = clampUnit(hsb[1]);
  const double v = clampUnit(hsb[2]);
  if (s == 0) return {v, v, v};
  const double h = clampUnit(hsb[0]);
  const double h6 = h == 1 ? 0 : 6 * h;
  const int i = static_cast<int>(std::floor(h6));
  const double f = h6 - i;
  const double p = v * (1 - s);
  const double q = v * (1 - s * f);
  const double t = v * (1 - s * (1 - f));
  switch (i) {
    case 0:
      return {v, t, p};
    case 1:
      return {q, v, p};
    case 2:
      return {p, v, t};
    case 3:
      return {p, q, v};
    case 4:
      return {t, p, v};
    default:
      return {v, p, q};
  }
}

ZQVector3 ZQRGBToHSB(const ZQVector3& rgb) {
  const auto [red, green, blue] = rgb;
  const double v = std::max({red, green, blue});
  double h = 0, s = 0;
  if (v != 0) {
    const double d = v - std::min({red, green, blue});
    s = d / v;
    if (d != 0) {
      double hPrime;
      if (red == v)
        hPrime = (green - blue) / d;
      else if (green == v)
        hPrime = 2 + (blue - red) / d;
      else
        hPrime = 4 + (red - green) / d;
      h = hPrime / 6;
      if (h < 0) h += 1;
    }
  }
  return {h, s, v};
}

ZQVector3 ZQRGBToCMY(const ZQVector3& rgb) {
  return {1 - rgb[0], 1 - rgb[1], 1 - rgb[2]};
}

ZQVector3 ZQCMYToRGB(const ZQVector3& cmy) {
  return {1 - cmy[0], 1 - cmy[1], 1 - cmy[2]};
}

ZQCMYKComponents ZQCMYToCMYK(const ZQVector3& cmy) {
  const double k = std::min({cmy[0], cmy[1], cmy[2]});
  if (k >= 1) return {0, 0, 0, k};
  return {(cmy[0] - k) / (1 - k), (cmy[1] - k) / (1 - k), (cmy[2] - k) / (1 - k), k};
}

ZQVector3 ZQCMYKToCMY(const ZQCMYKComponents& cmyk) {
  const double k = cmyk.black;
  return {cmyk.cyan * (1 - k) + k, cmyk.magenta * (1 - k) + k, cmyk.yellow * (1 - k) + k};
}

}  // namespace tarnovel
