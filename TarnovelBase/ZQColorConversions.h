#pragma once

// Conversions between the colour models (every value 0...1), shared by the
// archived colour classes and the colour value types.
//
//   double r, g, b;
//   ZQHSBToRGB(220.0 / 360, 1, 1, &r, &g, &b);
//   ZQVector3 hsb = ZQRGBToHSB(ZQVector3{r, g, b});
//
// Output pointers may be null; that output is then skipped. NaN inputs count
// as 0 wherever a value is clamped, so no conversion yields garbage from them.

#include <array>

namespace tarnovel {

// Three components in one value: red, green, blue; hue, saturation,
// brightness; or cyan, magenta, yellow.
using ZQVector3 = std::array<double, 3>;

// Saturation and brightness are clamped to 0...1 first; a saturation of 0
// gives grey of the brightness. The hue is clamped to 0...1 and a hue of
// exactly 1 is the same as 0 (red).
void ZQHSBToRGB(double hue, double saturation, double brightness, double* red, double* green, double* blue);
// Brightness is the largest component; black has hue and saturation 0, any
// grey hue 0. Ties for the largest component go to red, then green.
void ZQRGBToHSB(double red, double green, double blue, double* hue, double* saturation, double* brightness);
// Each output is 1 minus the matching input.
void ZQRGBToCMY(double red, double green, double blue, double* cyan, double* magenta, double* yellow);
void ZQCMYToRGB(double cyan, double magenta, double yellow, double* red, double* green, double* blue);
// Black is the smallest of the three; the rest is scaled to what black leaves
// over (all 0 when black is 1 or more).
void ZQCMYToCMYK(double cyan, double magenta, double yellow, double* outCyan, double* outMagenta,
                 double* outYellow, double* black);
// Each output is x(1 - black) + black.
void ZQCMYKToCMY(double cyan, double magenta, double yellow, double black, double* outCyan,
                 double* outMagenta, double* outYellow);

ZQVector3 ZQHSBToRGB(const ZQVector3& hsb);
ZQVector3 ZQRGBToHSB(const ZQVector3& rgb);
ZQVector3 ZQRGBToCMY(const ZQVector3& rgb);
ZQVector3 ZQCMYToRGB(const ZQVector3& cmy);

}  // namespace tarnovel
