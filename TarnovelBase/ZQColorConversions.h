#pragma once

// Conversions between the colour models (every value 0...1), shared by the
// archived colour classes and the colour value types.
//
//   ZQVector3 rgb = ZQHSBToRGB(ZQVector3{220.0 / 360, 1, 1});
//   ZQVector3 hsb = ZQRGBToHSB(rgb);
//
// NaN inputs count as 0 wherever a value is clamped, so no conversion yields
// garbage from them.

#include <array>

namespace tarnovel {

// Three components in one value: red, green, blue; hue, saturation,
// brightness; or cyan, magenta, yellow.
using ZQVector3 = std::array<double, 3>;

// Cyan, magenta and yellow with the black they share taken out.
struct ZQCMYKComponents {
  double cyan = 0;
  double magenta = 0;
  double yellow = 0;
  double black = 0;
  friend bool operator==(const ZQCMYKComponents&, const ZQCMYKComponents&) = default;
};

// Saturation and brightness are clamped to 0...1 first; a saturation of 0
// gives grey of the brightness. The hue is clamped to 0...1 and a hue of
// exactly 1 is the same as 0 (red).
ZQVector3 ZQHSBToRGB(const ZQVector3& hsb);
// Brightness is the largest component; black has hue and saturation 0, any
// grey hue 0. Ties for the largest component go to red, then green.
ZQVector3 ZQRGBToHSB(const ZQVector3& rgb);
// Each output is 1 minus the matching input.
ZQVector3 ZQRGBToCMY(const ZQVector3& rgb);
ZQVector3 ZQCMYToRGB(const ZQVector3& cmy);
// Black is the smallest of the three; the rest is scaled to what black leaves
// over (all 0 when black is 1 or more).
ZQCMYKComponents ZQCMYToCMYK(const ZQVector3& cmy);
// Each of cyan, magenta and yellow becomes x(1 - black) + black.
ZQVector3 ZQCMYKToCMY(const ZQCMYKComponents& cmyk);

}  // namespace tarnovel
