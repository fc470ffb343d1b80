#pragma once

// How a colour is shown as a small swatch: one or two fill colours and an
// optional short label (a gel number, a slot number, "UV", the name and
// temperature of a correction filter). Colour swatches and colour cells draw
// every colour from this description without knowing the colour cases; the
// drawing itself belongs to the user interface.

#include "TarnovelBase/Color.h"

#include <QColor>

#include <array>
#include <cstdint>
#include <string>

namespace tarnovel {

class ZQIndexedColor;

struct Color::DisplayInfo {
  enum class LabelSize : std::uint8_t { large, small };

  // One colour over the whole swatch, or two side by side (first on the left).
  struct Fill {
    enum class Kind : std::uint8_t { oneColor, twoColors };

    static Fill oneColor(const QColor& color) { return Fill{Kind::oneColor, {color, color}}; }
    static Fill twoColors(const QColor& first, const QColor& second) {
      return Fill{Kind::twoColors, {first, second}};
    }

    Kind kind = Kind::oneColor;
    // For oneColor both entries hold the one colour.
    std::array<QColor, 2> colors;

    const QColor& first() const { return colors[0]; }
    const QColor& second() const { return colors[1]; }

    friend bool operator==(const Fill& a, const Fill& b) {
      return a.kind == b.kind && a.colors[0] == b.colors[0] &&
             (a.kind == Kind::oneColor || a.colors[1] == b.colors[1]);
    }
  };

  Fill fill;
  // Empty for none.
  std::string label;
  LabelSize labelSize = LabelSize::large;
  QColor labelColor;

  friend bool operator==(const DisplayInfo&, const DisplayInfo&) = default;
};

// The label colour on a gel's swatch: black on a pale gel (0.2126 red +
// 0.7152 green + 0.0722 blue above 0.8), white on any other and without a gel.
QColor gelLabelColor(const ZQIndexedColor* gel);

}  // namespace tarnovel
