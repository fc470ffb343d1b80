#include "TarnovelBase/ColorApproximations.h"

#include "TarnovelBase/ExtendedComponentColor.h"
#include "platform/log/Assert.h"

namespace tarnovel {

namespace {

const ComponentColor& ultravioletTint() {
  static const ComponentColor color = ComponentColor::hsb(248.0 / 360, 1, 0.5).convertedToRGB();
  return color;
}

constexpr ComponentColor kCTOTint = ComponentColor::rgb(1, 245.0 / 255, 224.0 / 255);
constexpr ComponentColor kCTBTint = ComponentColor::rgb(0.92, 0.957, 1);

// Amber and lime are component colours by construction; anything else is a
// programming error.
const ComponentColor& referenceColor(const Color& color, const char* message) {
  const ComponentColor* component = color.componentColor();
  if (!component) platform::fatal(message);
  return *component;
}

}  // namespace

ComponentColor ExtendedComponentColor::approximateRGB() const {
  return approximateRGB(componentColor, coolWhite, warmWhite, amber, lime, ultraviolet, xfadeToColor);
}

ComponentColor ExtendedComponentColor::approximateRGB(std::optional<ComponentColor> base,
                                                      std::optional<double> coolWhite,
                                                      std::optional<double> warmWhite,
                                                      std::optional<double> amber, std::optional<double> lime,
                                                      std::optional<double> ultraviolet,
                                                      std::optional<double> xfadeToColor) {
  double r = 1, g = 1, b = 1;
  if (base || coolWhite || warmWhite || amber || lime || ultraviolet) {
    double sumR = 0, sumG = 0, sumB = 0, weight = 0;
    auto add = [&](double level, double red, double green, double blue) {
      sumR += level * red;
      sumG += level * green;
      sumB += level * blue;
      weight += level;
    };
    if (base) {
      const std::array<double, 3> rgb = base->convertedToRGB().components();
      add(base->convertedToHSB().components()[2], rgb[0], rgb[1], rgb[2]);
    }
    if (coolWhite) add(*coolWhite, 1, 1, 1);
    if (warmWhite) add(*warmWhite, 1, 1, 1);
    if (amber) {
      const auto& c =
          referenceColor(Color::amber(), "Color returned by Color.amber is not a ComponentColor!");
      add(*amber, c.components()[0], c.components()[1], c.components()[2]);
    }
    if (lime) {
      const auto& c = referenceColor(Color::lime(), "Color returned by Color.lime is not a ComponentColor!");
      add(*lime, c.components()[0], c.components()[1], c.components()[2]);
    }
    if (ultraviolet) add(*ultraviolet, 0.125, 0.032, 0.169);
    if (weight > 0) {
      double divisor = std::max(weight, 1.0);
      r = sumR / divisor;
      g = sumG / divisor;
      b = sumB / divisor;
    } else {
      r = g = b = 0;
    }
  }
  if (xfadeToColor) {
    double x = *xfadeToColor;
    double f = x <= 0 ? 0 : x > 1 ? 1 : x;
    r = f * r + (1 - f);
    g = f * g + (1 - f);
    b = f * b + (1 - f);
  }
  return ComponentColor::rgb(r, g, b);
}

std::vector<ComponentColor> approximateComponentColors(const Color& color) {
  switch (color.kind()) {
    case Color::Kind::component:
      return {*color.componentColor()};
    case Color::Kind::correction:
      return {color.correctionColor()->kind == CorrectionColor::Kind::cto ? kCTOTint : kCTBTint};
    case Color::Kind::split: {
      const SplitColor& split = *color.splitColor();
      std::vector<ComponentColor> first = approximateComponentColors(Color(split.color0));
      std::vector<ComponentColor> second = approximateComponentColors(Color(split.color1));
      if (first.empty() || second.empty()) return {};
      return {first.front(), second.front()};
    }
    case Color::Kind::builtIn:
      return {ultravioletTint()};
    case Color::Kind::indexed:
    case Color::Kind::dynamic:
    case Color::Kind::numeric:
      break;
  }
  return {};
}

}  // namespace tarnovel
