#include "FPAggregators/ColorAggregator.h"

#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQExtendedColor.h"

#include <algorithm>
#include <cmath>

namespace tarnovel {

namespace {

constexpr double kOneSixth = 0.16666666666666666;

// A colour component as the payload can hold it.
double storableComponent(double value) {
  return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

ComponentColor storable(const ComponentColor& color) {
  const auto& c = color.components();
  return {color.model(), storableComponent(c[0]), storableComponent(c[1]), storableComponent(c[2])};
}

bool isZero(double value) {
  return value == 0.0;
}  // either sign

// What a fixture shows when an emitter edit first defines its colour: black,
// no extras, the crossfade fully to colour.
ColorPayload neutralPayload() {
  ColorPayload payload;
  payload.xfadeToColor = 1.0;
  return payload;
}

}  // namespace

void ColorAggregator::updateFixturesWithFeatureSupport() {
  auto where = [](bool (ColorSpec::*flag)() const) {
    return selectedRefsWhere([flag](const FixtureSpec& spec) {
      const ColorSpec* color = spec.color();
      return color && (color->*flag)();
    });
  };
  colorSupport_ = selectedRefsWhere([](const FixtureSpec& spec) { return spec.color() != nullptr; });
  rgbSupport_ = where(&ColorSpec::supportsRGB);
  cmySupport_ = where(&ColorSpec::supportsCMY);
  mainColorSupport_ = rgbSupport_;
  for (const FixtureRef& ref : cmySupport_)
    if (std::find(mainColorSupport_.begin(), mainColorSupport_.end(), ref) == mainColorSupport_.end())
      mainColorSupport_.push_back(ref);
  additionalColorsSupport_ = where(&ColorSpec::supportsAdditionalColors);
  coolWhiteSupport_ = where(&ColorSpec::supportsCoolWhite);
  warmWhiteSupport_ = where(&ColorSpec::supportsWarmWhite);
  amberSupport_ = where(&ColorSpec::supportsAmber);
  limeSupport_ = where(&ColorSpec::supportsLime);
  ultravioletSupport_ = where(&ColorSpec::supportsUltraviolet);
  temperatureSupport_ = where(&ColorSpec::supportsColorTemperature);
  temperatureOffSupport_ = where(&ColorSpec::supportsColorTemperatureOff);
  greenSaturationSupport_ = where(&ColorSpec::supportsGreenSaturation);
  xfadeSupport_ = where(&ColorSpec::supportsXfadeToColor);
}

std::vector<PersistentFPCNode> ColorAggregator::addressedSegmentNodes(const FixtureRef& ref,
                                                                      const GroupTest& test) const {
  platform::IndexSet segments = selectedSegments(ref, feature());
  if (test) {
    const ColorSpec* color = ref.spec->color();
    platform::IndexSet kept;
    if (color) {
      for (std::uint64_t segment : segments.indexes()) {
        std::optional<std::uint16_t> group =
            color->beamGroupIndexForSegment(static_cast<std::uint16_t>(segment));
        if (group && test(color->beamGroupSpec(*group))) kept.insert(segment);
      }
    }
    segments = std::move(kept);
  }
  if (segments.empty()) return {};
  return ref.overrides->nodes(segments);
}

std::optional<double> ColorAggregator::smallest(const FixtureRefSet& refs, const GroupTest& test,
                                                double (*field)(const ColorPayload&)) const {
  std::optional<double> result;
  for (const FixtureRef& ref : refs) {
    if (!ref.overrides->featureIsDefined(feature())) continue;
    for (const auto& node : addressedSegmentNodes(ref, test)) {
      const double value = field(node.colorPayload());
      if (!result || value < *result) result = value;
    }
  }
  return result;
}

void ColorAggregator::updateFeatureValues() {
  supportsColorComponents_ = !mainColorSupport_.empty();
  supportsAdditionalColors_ = !additionalColorsSupport_.empty();

  // Each component's smallest value on its own: they need not come from one node.
  std::optional<double> hue, saturation, brightness;
  for (const FixtureRef& ref : mainColorSupport_) {
    if (!ref.overrides->featureIsDefined(feature())) continue;
    const GroupTest mixes = [](const ColorBeamGroupSpec& group) {
      return group.supportsRGB() || group.supportsCMY();
    };
    for (const auto& node : addressedSegmentNodes(ref, mixes)) {
      const ComponentColor hsb = node.colorPayload().color.convertedToHSB();
      const auto& c = hsb.components();
      if (!hue || c[0] < *hue) hue = c[0];
      if (!saturation || c[1] < *saturation) saturation = c[1];
      if (!brightness || c[2] < *brightness) brightness = c[2];
    }
  }
  if (!hue) {
    const ComponentColor fallback = ComponentColor::defaultBlue().convertedToHSB();
    hue = fallback[0];
    saturation = fallback[1];
    brightness = fallback[2];
  }
  // A colour faded to grey or black keeps the hue (and saturation) the user chose.
  if (*saturation > 0 && *brightness > 0) hue_ = *hue;
  if (*brightness > 0) saturation_ = *saturation;
  brightness_ = *brightness;

  auto emitter = [this](const FixtureRefSet& refs, bool (ColorBeamGroupSpec::*flag)() const,
                        double (*field)(const ColorPayload&)) {
    return smallest(
               refs, [flag](const ColorBeamGroupSpec& group) { return (group.*flag)(); }, field)
        .value_or(0.0);
  };
  coolWhite_ = emitter(coolWhiteSupport_, &ColorBeamGroupSpec::supportsCoolWhite,
                       [](const ColorPayload& p) { return p.coolWhite; });
  warmWhite_ = emitter(warmWhiteSupport_, &ColorBeamGroupSpec::supportsWarmWhite,
                       [](const ColorPayload& p) { return p.warmWhite; });
  amber_ = emitter(amberSupport_, &ColorBeamGroupSpec::supportsAmber,
                   [](const ColorPayload& p) { return p.amber; });
  lime_ =
      emitter(limeSupport_, &ColorBeamGroupSpec::supportsLime, [](const ColorPayload& p) { return p.lime; });
  ultraviolet_ = emitter(ultravioletSupport_, &ColorBeamGroupSpec::supportsUltraviolet,
                         [](const ColorPayload& p) { return p.ultraviolet; });

  std::optional<double> lower, upper;
  for (const FixtureRef& ref : temperatureSupport_) {
    const ClosedRange<double> range = ref.spec->color()->colorTemperatureRange();
    if (!lower || range.lowerBound < *lower) lower = range.lowerBound;
    if (!upper || range.upperBound > *upper) upper = range.upperBound;
  }
  minColorTemperature_ = lower.value_or(0.0);
  maxColorTemperature_ = upper.value_or(0.0);
  colorTemperature_ = smallest(temperatureSupport_, {}, [](const ColorPayload& p) {
                        return p.colorTemperature;
                      }).value_or(0.0);
  greenSaturation_ = smallest(greenSaturationSupport_, {}, [](const ColorPayload& p) {
                       return p.greenSaturation;
                     }).value_or(0.0);
  xfadeToColor_ =
      smallest(xfadeSupport_, {}, [](const ColorPayload& p) { return p.xfadeToColor; }).value_or(0.0);
}

void ColorAggregator::editAddressed(const FixtureRefSet& refs, const PayloadEdit& edit) const {
  for (const FixtureRef& ref : refs)
    for (auto& node : addressedSegmentNodes(ref)) {
      ColorPayload payload = node.colorPayload();
      edit(payload);
      node.setColorPayload(payload);
    }
}

void ColorAggregator::applyComponentColor(ComponentColor color) {
  if (applyIsBlocked()) return;
  color = storable(color);
  setDefined(true);
  editAddressed(colorSupport_, [&](ColorPayload& payload) { payload.color = color; });

  const auto& [c0, c1, c2] = color.components();
  switch (color.model()) {
    case ColorModel::rgb:
      if (c0 == 1.0 && c1 == 1.0 && c2 == 1.0) return;
      break;
    case ColorModel::cmy:
      if (isZero(c0) && isZero(c1) && isZero(c2)) return;
      break;
    case ColorModel::hsb:
      // The payload of a grey or black colour cannot carry the hue (nor, for
      // black, the saturation): remember them here.
      if (isZero(c1) || isZero(c2)) {
        hue_ = c0;
        if (isZero(c2)) {
          saturation_ = c1;
          if (isZero(c1)) return;
        } else {
          return;
        }
      }
      break;
  }
  // Choosing a colour while the crossfade stands at the white end brings the colour in.
  if (xfadeToColor_ == 0.0)
    editAddressed(xfadeSupport_, [](ColorPayload& payload) { payload.xfadeToColor = 1.0; });
}

void ColorAggregator::applyColor(const Color& color) {
  if (applyIsBlocked()) return;
  setDefined(true);
  const ComponentColor* component = color.componentColor();
  applyComponentColor(component ? *component : ComponentColor::defaultBlue());
}

void ColorAggregator::applyColor(const ZQColor& color) {
  std::optional<Color> converted = Color::initFromZQColor(color);
  if (!converted) return;
  applyColor(*converted);
}

void ColorAggregator::applyHue(double hue) {
  applyComponentColor(ComponentColor::hsb(hue, saturation_, brightness_));
}
void ColorAggregator::applySaturation(double saturation) {
  applyComponentColor(ComponentColor::hsb(hue_, saturation, brightness_));
}
void ColorAggregator::applyBrightness(double brightness) {
  applyComponentColor(ComponentColor::hsb(hue_, saturation_, brightness));
}

void ColorAggregator::applyEmitter(const FixtureRefSet& refs, double ColorPayload::*field, double value) {
  if (applyIsBlocked()) return;
  for (const FixtureRef& ref : colorSupport_) {
    if (ref.overrides->featureIsDefined(feature())) continue;
    ref.overrides->setDefined(true, feature());
    if (ref.spec->color()) {
      ref.overrides->beginBatchChange();
      ref.overrides->node(FPCNodeSelector::fixture).setColorPayload(neutralPayload());
      ref.overrides->endBatchChange();
    }
  }
  ensureFeatureConditions();
  editAddressed(refs, [&](ColorPayload& payload) { payload.*field = value; });
}

void ColorAggregator::applyCoolWhite(double value) {
  applyEmitter(coolWhiteSupport_, &ColorPayload::coolWhite, value);
}
void ColorAggregator::applyWarmWhite(double value) {
  applyEmitter(warmWhiteSupport_, &ColorPayload::warmWhite, value);
}
void ColorAggregator::applyAmber(double value) {
  applyEmitter(amberSupport_, &ColorPayload::amber, value);
}
void ColorAggregator::applyLime(double value) {
  applyEmitter(limeSupport_, &ColorPayload::lime, value);
}
void ColorAggregator::applyUltraviolet(double value) {
  applyEmitter(ultravioletSupport_, &ColorPayload::ultraviolet, value);
}

void ColorAggregator::applyColorTemperature(double value) {
  if (applyIsBlocked()) return;
  setDefined(true);
  editAddressed(temperatureSupport_, [&](ColorPayload& payload) { payload.colorTemperature = value; });
  for (const FixtureRef& ref : colorSupport_) {
    if (!ref.spec->isHueFixture()) continue;
    auto node = ref.overrides->node(FPCNodeSelector::fixture);
    ColorPayload payload = node.colorPayload();
    payload.color = ComponentColor::white();
    node.setColorPayload(payload);
  }
  ensureFeatureConditions();
}

void ColorAggregator::applyGreenSaturation(double value) {
  if (applyIsBlocked()) return;
  setDefined(true);
  editAddressed(greenSaturationSupport_, [&](ColorPayload& payload) { payload.greenSaturation = value; });
}

void ColorAggregator::applyXfadeToColor(double value) {
  if (applyIsBlocked()) return;
  setDefined(true);
  editAddressed(xfadeSupport_, [&](ColorPayload& payload) { payload.xfadeToColor = value; });
}

void ColorAggregator::applyExtendedColor(const ZQExtendedColor& extended) {
  if (applyIsBlocked()) return;
  setDefined(true);
  std::optional<ComponentColor> base;
  if (std::shared_ptr<const ZQColor> color = extended.color()) base = ComponentColor::initFromZQColor(*color);
  const ComponentColor color = storable(base.value_or(ComponentColor::black()));
  for (const FixtureRef& ref : colorSupport_) {
    const ColorSpec* spec = ref.spec->color();
    if (!spec) continue;
    auto level = [&](bool supported, double value) { return supported ? value : 0.0; };
    const ColorPayload payload{
        .color = color,
        .coolWhite = level(spec->supportsCoolWhite(), extended.coolWhite()),
        .warmWhite = level(spec->supportsWarmWhite(), extended.warmWhite()),
        .amber = level(spec->supportsAmber(), extended.amber()),
        .lime = level(spec->supportsLime(), extended.lime()),
        .ultraviolet = level(spec->supportsUltraviolet(), extended.ultraviolet()),
        .colorTemperature = level(spec->supportsColorTemperature(), extended.colorTemperature()),
        .greenSaturation = level(spec->supportsGreenSaturation(), extended.greenSaturation()),
        .xfadeToColor = level(spec->supportsXfadeToColor(), extended.xfadeToColor())};
    for (auto& node : addressedSegmentNodes(ref)) node.setColorPayload(payload);
  }
}

void ColorAggregator::writeIntoContainer(PersistentFPContainer& container, PersistentFPStore& store) {
  FPAggregator::writeIntoContainer(container, store);
  const ColorPayload payload{
      .color = supportsColorComponents_ ? ComponentColor::hsb(hue_, saturation_, brightness_).convertedToRGB()
                                        : ComponentColor::black(),
      .coolWhite = coolWhite_,
      .warmWhite = warmWhite_,
      .amber = amber_,
      .lime = lime_,
      .ultraviolet = ultraviolet_,
      .colorTemperature = colorTemperature_,
      .greenSaturation = greenSaturation_,
      .xfadeToColor = xfadeToColor_};
  container.node(FPCNodeSelector::fixture).setColorPayload(payload);
}

std::vector<std::any> ColorAggregator::defaultFanningStops(std::optional<platform::UUID> fixtureID) const {
  ComponentColor start = ComponentColor::rgb(1, 0, 0);
  std::shared_ptr<PersistentFPStore> overrides = overridesStore();
  if (fixtureID && overrides) {
    std::shared_ptr<PersistentFPContainer> container = overrides->container(*fixtureID);
    if (container && container->featureIsDefined(feature()) &&
        overrides->effects(feature(), *fixtureID).empty())
      start = container->node(FPCNodeSelector::fixture).colorPayload().color;
  }
  const ComponentColor hsb = start.convertedToHSB();
  const ComponentColor end = ComponentColor::hsb(std::fmod(hsb[0] + kOneSixth, 1.0), hsb[1], hsb[2]);
  return {std::any(std::make_shared<ZQExtendedColor>(start.makeZQColor())),
          std::any(std::make_shared<ZQExtendedColor>(end.makeZQColor()))};
}

}  // namespace tarnovel
