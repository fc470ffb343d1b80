#include "TarnovelBase/ZQColorConversions.h"

#include <algorithm>
#include <cmath>

namespace tarnovel {

namespace {

double clampUnit(double value) {
  if (std::isnan(value)) return 0;
  return std::clamp(value, 0.0, 1.0);
}

void put(double* out, double value) {
  if (out) *out = value;
}

}  // namespace

void ZQHSBToRGB(double hue, double saturation, double brightness, double* red, double* green, double* blue) {
  const double s = clampUnit(saturation);
  const double v = clampUnit(brightness);
  if (s == 0) {
    put(red, v);
    put(green, v);
    put(blue, v);
    return;
  }
  const double h = clampUnit(hue);
  const double h6 = h == 1 ? 0 : 6 * h;
  const int i = static_cast<int>(std::floor(h6));
  const double f = h6 - i;
  const double p = v * (1 - s);
  const double q = v * (1 - s * f);
  const double t = v * (1 - s * (1 - f));
  double r, g, b;
  switch (i) {
    case 0:
      r = v, g = t, b = p;
      break;
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    default:
      r = v, g = p, b = q;
      break;
  }
  put(red, r);
  put(green, g);
  put(blue, b);
}

void ZQRGBToHSB(double red, double green, double blue, double* hue, double* saturation, double* brightness) {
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
  put(hue, h);
  put(saturation, s);
  put(brightness, v);
}

void ZQRGBToCMY(double red, double green, double blue, double* cyan, double* magenta, double* yellow) {
  put(cyan, 1 - red);
  put(magenta, 1 - green);
  put(yellow, 1 - blue);
}

void ZQCMYToRGB(double cyan, double magenta, double yellow, double* red, double* green, double* blue) {
  put(red, 1 - cyan);
  put(green, 1 - magenta);
  put(blue, 1 - yellow);
}

void ZQCMYToCMYK(double cyan, double magenta, double yellow, double* outCyan, double* outMagenta,
                 double* outYellow, double* black) {
  const double k = std::min({cyan, magenta, yellow});
  put(black, k);
  if (k >= 1) {
    put(outCyan, 0);
    put(outMagenta, 0);
    put(outYellow, 0);
    return;
  }
  put(outCyan, (cyan - k) / (1 - k));
  put(outMagenta, (magenta - k) / (1 - k));
  put(outYellow, (yellow - k) / (1 - k));
}

void ZQCMYKToCMY(double cyan, double magenta, double yellow, double black, double* outCyan,
                 double* outMagenta, double* outYellow) {
  put(outCyan, cyan * (1 - black) + black);
  put(outMagenta, magenta * (1 - black) + black);
  put(outYellow, yellow * (1 - black) + black);
}

ZQVector3 ZQHSBToRGB(const ZQVector3& hsb) {
  ZQVector3 rgb;
  ZQHSBToRGB(hsb[0], hsb[1], hsb[2], &rgb[0], &rgb[1], &rgb[2]);
  return rgb;
}

ZQVector3 ZQRGBToHSB(const ZQVector3& rgb) {
  ZQVector3 hsb;
  ZQRGBToHSB(rgb[0], rgb[1], rgb[2], &hsb[0], &hsb[1], &hsb[2]);
  return hsb;
}

ZQVector3 ZQRGBToCMY(const ZQVector3& rgb) {
  ZQVector3 cmy;
  ZQRGBToCMY(rgb[0], rgb[1], rgb[2], &cmy[0], &cmy[1], &cmy[2]);
  return cmy;
}

ZQVector3 ZQCMYToRGB(const ZQVector3& cmy) {
  ZQVector3 rgb;
  ZQCMYToRGB(cmy[0], cmy[1], cmy[2], &rgb[0], &rgb[1], &rgb[2]);
  return rgb;
}

}  // namespace tarnovel
