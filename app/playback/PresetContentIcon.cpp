#include "app/playback/PresetContentIcon.h"

#include "FPStorage/PersistentFPStore.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/ExtendedComponentColor.h"
#include "TarnovelBase/ZQColor.h"
#include "app/document/Fixture.h"
#include "app/document/PayloadStoreUpkeep.h"
#include "app/document/ServiceSlot.h"
#include "app/playback/PresetContentDeconstructor.h"
#include "app/playback/PresetServices.h"

#include <algorithm>
#include <cmath>

namespace tarnovel {

namespace {

using Bits = PresetContentDeconstructor::Bits;

template <class T>
void insertDistinct(std::vector<T>& values, const T& value) {
  if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
}

bool isBlackSample(const ComponentColor& color) {
  const auto& c = color.components();
  switch (color.model()) {
    case ColorModel::rgb:
      return c[0] == 0 && c[1] == 0 && c[2] == 0;
    case ColorModel::hsb:
      return c[2] == 0;
    case ColorModel::cmy:
      return c[0] == 1 && c[1] == 1 && c[2] == 1;
  }
  return false;
}

// Component colours closer than 0.2 to one kept before are dropped; other
// kinds of colour stay as they are.
std::vector<Color> mergeSimilarColors(const std::vector<Color>& colors) {
  std::vector<Color> kept;
  std::vector<ComponentColor> keptComponents;
  for (const auto& color : colors) {
    const ComponentColor* component = color.componentColor();
    if (!component) continue;
    const bool similar =
        std::any_of(keptComponents.begin(), keptComponents.end(),
                    [&](const ComponentColor& other) { return component->proximity(other) < 0.2; });
    if (similar) continue;
    keptComponents.push_back(*component);
    kept.push_back(color);
  }
  for (const auto& color : colors)
    if (!color.componentColor()) kept.push_back(color);
  return kept;
}

std::vector<Color> collectIconColors(const PresetContentDeconstructor& content) {
  std::vector<std::shared_ptr<Effect>> sampleEffects;
  for (const auto& effect : content.relevantEffects())
    if (effect->feature() == Feature::color && effect->effectClass() != EffectClass::fanning)
      sampleEffects.push_back(effect);
  if (!sampleEffects.empty()) {
    std::vector<ComponentColor> list;
    auto service = ServiceSlot<EffectSampleColors>::current();
    for (const auto& effect : sampleEffects) {
      auto samples = service ? service->patternSampleColors(*effect) : std::nullopt;
      if (!samples) continue;
      std::erase_if(*samples, isBlackSample);
      const std::size_t n = samples->size();
      if (n > 4) {
        auto at = [&](double position) { return (*samples)[static_cast<std::size_t>(std::round(position))]; };
        *samples = {samples->front(), at((n - 1) / 3.0), at(2 * (n - 1) / 3.0), samples->back()};
      }
      list.insert(list.end(), samples->begin(), samples->end());
    }
    if (list.size() > 4) list.resize(4);
    std::vector<Color> colors;
    for (const auto& color : list) insertDistinct(colors, Color(color));
    return mergeSimilarColors(colors);
  }
  std::vector<Color> colors;
  for (const auto& bit : content.contentBits(Feature::color)) {
    auto spec = bit->fixture()->spec();
    const ColorSpec* colorSpec = spec ? spec->color() : nullptr;
    if (!colorSpec) continue;
    for (const auto& [selector, node] : bit->nodes()) {
      const ColorPayload payload = node.colorPayload();
      auto part = [](bool supported, double value) {
        return supported ? std::optional(value) : std::nullopt;
      };
      const ComponentColor rgb = ExtendedComponentColor::approximateRGB(
          colorSpec->supportsRGB() || colorSpec->supportsCMY() ? std::optional(payload.color) : std::nullopt,
          part(colorSpec->supportsCoolWhite(), payload.coolWhite),
          part(colorSpec->supportsWarmWhite(), payload.warmWhite),
          part(colorSpec->supportsAmber(), payload.amber), part(colorSpec->supportsLime(), payload.lime),
          part(colorSpec->supportsUltraviolet(), payload.ultraviolet),
          part(colorSpec->supportsXfadeToColor(), payload.xfadeToColor));
      insertDistinct(colors, Color(rgb));
    }
  }
  for (int wheel = 0; wheel < 3; ++wheel)
    for (const auto& bit : content.contentBits(Feature::colorWheel(wheel))) {
      auto node = bit->fixtureNode();
      insertDistinct(colors, (wheel == 0   ? node.colorWheel0Payload()
                              : wheel == 1 ? node.colorWheel1Payload()
                                           : node.colorWheel2Payload())
                                 .color);
    }
  return mergeSimilarColors(colors);
}

std::shared_ptr<const PresetIcon> named(std::string name) {
  return std::make_shared<const PresetIcon>(PresetIcon::named(std::move(name)));
}

std::shared_ptr<const PresetIcon> glyph(PresetIcon icon) {
  return std::make_shared<const PresetIcon>(std::move(icon));
}

// The content's single shutter state (open when there is none or several).
std::int8_t singleShutterState(const Bits& bits) {
  std::vector<std::int8_t> states;
  for (const auto& bit : bits) insertDistinct(states, rawValue(effectiveShutterState(bit->fixtureNode())));
  return states.size() == 1 ? states.front() : std::int8_t{1};
}

std::shared_ptr<const PresetIcon> shutterPicture(const Bits& bits, int intensity) {
  switch (singleShutterState(bits)) {
    case 0:
      return named("Design/ShutterClosed");
    case 2:
    case 9:
    case 10:
    case 19:
    case 20:
      return named("Design/Strobe");
    case 3:
    case 23:
      return named("Design/PulseIncreasing");
    case 4:
    case 24:
      return named("Design/PulseDecreasing");
    case 5:
    case 25:
      return named("Design/PulseAlternating");
    default:
      return named(intensity == 1 ? "Capabilities/Intensity" : "Design/ShutterOpen");
  }
}

// The colour of a single-colour summary, for gobos and prisms.
std::optional<Color> singleColor(const std::vector<Color>& summary) {
  return summary.size() == 1 ? std::optional(summary.front()) : std::nullopt;
}

double frostSoftness(const Bits& bits) {
  std::vector<double> amounts;
  for (const auto& bit : bits)
    insertDistinct(amounts, std::round(bit->fixtureNode().frostPayload().frostAmount * 10));
  return amounts.size() == 1 ? amounts.front() / 10 : 0;
}

std::shared_ptr<const PresetIcon> colorPicture(const PresetContentDeconstructor& content,
                                               const std::vector<Color>& summary, int panTilt) {
  for (const auto& effect : content.relevantEffects())
    if (effect->effectClass() == EffectClass::fanning && effect->feature() == Feature::color) {
      PresetIcon icon;
      icon.kind = PresetIcon::Kind::colorFanningGlyph;
      icon.effect = effect;
      return glyph(std::move(icon));
    }
  std::vector<ComponentColor> components;
  for (const auto& color : summary)
    if (const auto* component = color.componentColor()) components.push_back(*component);
  const std::size_t k = summary.size();
  const std::size_t m = components.size();
  if (k == m && k == 1 && content.isStrobeUsed()) {
    PresetIcon icon;
    icon.kind = PresetIcon::Kind::tintedStrobeGlyph;
    icon.colors = components;
    return glyph(std::move(icon));
  }
  if (k == m && k >= 1 && k <= 4) {
    std::stable_sort(components.begin(), components.end(),
                     [](const ComponentColor& a, const ComponentColor& b) {
                       return a.makeZQColor()->compare(*b.makeZQColor()) < 0;
                     });
    PresetIcon icon;
    icon.kind = PresetIcon::Kind::colorDotsGlyph;
    icon.colors = std::move(components);
    icon.softness = frostSoftness(content.contentBits(Feature::frost));
    return glyph(std::move(icon));
  }
  if (k == 1) {
    PresetIcon icon;
    icon.kind = PresetIcon::Kind::colorSwatchGlyph;
    icon.color = summary.front();
    return glyph(std::move(icon));
  }
  return panTilt == 0 ? named("Capabilities/ColorComponent") : nullptr;
}

}  // namespace

bool PresetIcon::isTemplate() const {
  switch (kind) {
    case Kind::goboGlyph:
    case Kind::prismGlyph:
      return !color.has_value();
    case Kind::movementPathGlyph:
      return true;
    default:
      return false;
  }
}

std::shared_ptr<const PresetIcon> renderContentIcon(const std::shared_ptr<PersistentFPStore>& store,
                                                    const std::shared_ptr<Document>& document) {
  if (!document || !store) return nullptr;
  PresetContentDeconstructor content(store, document);
  auto has = [&](const Feature& feature) { return content.contentBits(feature).empty() ? 0 : 1; };
  const int onOff = has(Feature::onOff);
  const int intensity = has(Feature::intensity);
  const int colour = has(Feature::color) || has(Feature::colorWheel0) || has(Feature::colorWheel1) ||
                             has(Feature::colorWheel2)
                         ? 1
                         : 0;
  const int panTilt = has(Feature::panTilt);
  const int speed = has(Feature::speed);
  const int goboWheels = has(Feature::goboWheel0) + has(Feature::goboWheel1) + has(Feature::goboWheel2);
  const int shutter = has(Feature::shutter);
  const int prismWheels = has(Feature::prismWheel0) + has(Feature::prismWheel1);
  const int lens = has(Feature::focus) + has(Feature::zoom) + has(Feature::iris) + has(Feature::frost);
  const int fog = has(Feature::fog);
  const int n =
      onOff + intensity + colour + panTilt + speed + goboWheels + shutter + prismWheels + lens + fog;
  const std::vector<Color> summary = collectIconColors(content);

  if (onOff == 1 && n == 1) return named("Capabilities/OnOff");
  if (intensity + shutter >= 1 && n == intensity + shutter)
    return shutterPicture(content.contentBits(Feature::shutter), intensity);
  if (goboWheels >= 1 &&
      n == colour + goboWheels + intensity + shutter + lens + prismWheels + panTilt + speed) {
    for (int wheel = 0; wheel < 3; ++wheel) {
      const Bits& bits = content.contentBits(Feature::goboWheel(wheel));
      if (bits.empty()) continue;
      std::vector<Gobo> gobos;
      for (const auto& bit : bits) {
        auto node = bit->fixtureNode();
        insertDistinct(gobos, (wheel == 0   ? node.goboWheel0Payload()
                               : wheel == 1 ? node.goboWheel1Payload()
                                            : node.goboWheel2Payload())
                                  .gobo);
      }
      if (gobos.size() == 1) {
        PresetIcon icon;
        icon.kind = PresetIcon::Kind::goboGlyph;
        icon.gobo = gobos.front();
        icon.color = singleColor(summary);
        return glyph(std::move(icon));
      }
      break;
    }
  }
  if (prismWheels >= 1 && n == colour + intensity + shutter + lens + prismWheels) {
    for (int wheel = 0; wheel < 2; ++wheel) {
      const Bits& bits = content.contentBits(Feature::prismWheel(wheel));
      if (bits.empty()) continue;
      std::vector<std::int64_t> types;
      for (const auto& bit : bits) {
        auto node = bit->fixtureNode();
        insertDistinct(types, (wheel == 0 ? node.prismWheel0Payload() : node.prismWheel1Payload()).prismType);
      }
      if (types.size() == 1 && (colour == 0 || summary.size() == 1)) {
        PresetIcon icon;
        icon.kind = PresetIcon::Kind::prismGlyph;
        icon.prismType = types.front();
        icon.color = singleColor(summary);
        return glyph(std::move(icon));
      }
      break;
    }
  }
  if (colour == 1 && n == colour + intensity + shutter + panTilt + speed + lens)
    return colorPicture(content, summary, panTilt);
  if (panTilt == 1 && n == 1 + speed) {
    std::vector<std::shared_ptr<Effect>> movements;
    for (const auto& effect : content.effectsOnFeature(Feature::panTilt))
      if (effect->effectClass() == EffectClass::movement) movements.push_back(effect);
    if (movements.size() == 1) {
      PresetIcon icon;
      icon.kind = PresetIcon::Kind::movementPathGlyph;
      icon.effect = movements.front();
      return glyph(std::move(icon));
    }
    return named("Capabilities/PanTilt");
  }
  if (speed == 1 && n == 1) return named("Capabilities/Speed");
  if (n == 1) {
    for (const auto& [feature, image] : {std::pair{Feature::focus, "Capabilities/Focus"},
                                         {Feature::zoom, "Capabilities/Zoom"},
                                         {Feature::iris, "Capabilities/Iris"},
                                         {Feature::frost, "Capabilities/Frost"},
                                         {Feature::fog, "Capabilities/Fog"}})
      if (has(feature)) return named(image);
  }
  return nullptr;
}

}  // namespace tarnovel
