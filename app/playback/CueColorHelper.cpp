#include "app/playback/CueColorHelper.h"

#include "FPStorage/PersistentFPContainer.h"
#include "FPStorage/PersistentFPStore.h"
#include "TarnovelBase/ImageHelpers.h"
#include "app/document/ServiceSlot.h"
#include "app/document/ZQPresetListNode.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetServices.h"
#include "app/playback/Sequence.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarnovel {

namespace {

void insertOnce(std::vector<Color>& colors, const Color& color) {
  if (std::find(colors.begin(), colors.end(), color) == colors.end()) colors.push_back(color);
}

// A split colour stands for its first half unless that half is white.
Color resolvedSplit(const Color& color) {
  const SplitColor* split = color.splitColor();
  if (!split) return color;
  const ComponentColor* first = split->color0.componentColor();
  if (first && CueColorHelper::isWhite(*first)) return Color(split->color1);
  return Color(split->color0);
}

// The first colourful sample of a colour effect; none for other effects.
std::optional<Color> effectColor(const Effect& effect) {
  auto samples = ServiceSlot<EffectSampleColors>::current();
  if (!samples) return std::nullopt;
  auto colors = samples->patternSampleColors(effect);
  if (!colors) return std::nullopt;
  for (const auto& color : *colors)
    if (!CueColorHelper::isColorless(color)) return Color(color);
  return std::nullopt;
}

std::vector<Color> colorSources(const PersistentFPStore& store, const platform::UUID& fixtureID,
                                PersistentFPContainer& container) {
  std::vector<Color> sources;
  auto node = container.node(FPCNodeSelector::fixture);
  if (container.featureIsDefined(Feature::color)) {
    const auto effects = store.effects(Feature::color, fixtureID);
    if (!effects.empty()) {
      if (auto color = effectColor(*effects.front())) sources.push_back(*color);
    } else {
      sources.emplace_back(node.colorPayload().color);
    }
  }
  if (container.featureIsDefined(Feature::colorWheel0)) sources.push_back(node.colorWheel0Payload().color);
  if (container.featureIsDefined(Feature::colorWheel1)) sources.push_back(node.colorWheel1Payload().color);
  if (container.featureIsDefined(Feature::colorWheel2)) sources.push_back(node.colorWheel2Payload().color);
  return sources;
}

}  // namespace

bool CueColorHelper::isColorless(const ComponentColor& color) {
  const auto& c = color.components();
  switch (color.model()) {
    case ColorModel::rgb:
    case ColorModel::cmy:
      return (c[0] == 0 && c[1] == 0 && c[2] == 0) || (c[0] == 1 && c[1] == 1 && c[2] == 1);
    case ColorModel::hsb:
      return c[1] == 0 || c[2] == 0;
  }
  return false;
}

bool CueColorHelper::isWhite(const ComponentColor& color) {
  return color.isUntintedWhite();
}

double CueColorHelper::distance(const ComponentColor& a, const ComponentColor& b) {
  const auto x = a.convertedToHSB().components();
  const auto y = b.convertedToHSB().components();
  const double hueDifference = std::abs(x[0] - y[0]);
  const double d = std::min(hueDifference, 1 - hueDifference);
  return 5 * x[1] * x[2] * y[1] * y[2] * d + std::abs(x[1] - y[1]) + std::abs(x[2] - y[2]);
}

std::optional<Color> CueColorHelper::fixtureColor(const std::vector<Color>& sources) {
  std::vector<ComponentColor> colors;
  for (const auto& source : sources) {
    const Color resolved = resolvedSplit(source);
    if (const ComponentColor* color = resolved.componentColor(); color && !isColorless(*color))
      colors.push_back(*color);
  }
  if (colors.empty()) return std::nullopt;
  if (colors.size() == 1) return Color(colors.front());
  std::array<double, 3> product{1, 1, 1};
  for (const auto& color : colors) {
    const auto rgb = color.convertedToRGB().components();
    for (std::size_t i = 0; i < 3; ++i) product[i] *= rgb[i];
  }
  return Color::rgb(product[0], product[1], product[2]);
}

std::vector<Color> CueColorHelper::presetColors(const Preset& preset) {
  std::vector<Color> colors;
  auto store = preset.fpStore();
  if (!store) return colors;
  for (const auto& [fixtureID, container] : store->allContainers())
    if (container)
      if (auto color = fixtureColor(colorSources(*store, fixtureID, *container))) insertOnce(colors, *color);
  return colors;
}

std::vector<Color> CueColorHelper::distinctColors(const std::vector<Color>& colors) {
  std::vector<Color> distinct;
  for (const auto& color : colors) {
    const ComponentColor* component = color.componentColor();
    if (!component) {
      insertOnce(distinct, color);
      continue;
    }
    const bool near = std::any_of(distinct.begin(), distinct.end(), [&](const Color& kept) {
      const ComponentColor* other = kept.componentColor();
      return other && distance(*component, *other) < kNearnessThreshold;
    });
    if (!near) distinct.push_back(color);
  }
  return distinct;
}

std::optional<platform::RGBAColor> CueColorHelper::displayColor(const Color& color) {
  if (const ComponentColor* component = color.componentColor()) {
    const auto rgb = component->convertedToRGB().components();
    return platform::RGBAColor{rgb[0], rgb[1], rgb[2], 1};
  }
  if (const CorrectionColor* correction = color.correctionColor())
    return platform::RGBAColor::fromQColor(
        correction->kind == CorrectionColor::Kind::ctb ? CTBIconColors()[1] : CTOIconColors()[1]);
  if (const BuiltInColor* builtIn = color.builtInColor(); builtIn && *builtIn == BuiltInColor::ultraviolet)
    return platform::RGBAColor::fromQColor(ultravioletIconColors()[0]);
  return std::nullopt;
}

std::optional<platform::RGBAColor> CueColorHelper::determineColorFromObjects(
    const std::vector<std::shared_ptr<ZQPresetListNode>>& objects) {
  std::vector<Color> colors;
  auto addPreset = [&](const ZQTreeNode* node) {
    if (const auto* preset = dynamic_cast<const Preset*>(node))
      for (const auto& color : presetColors(*preset)) insertOnce(colors, color);
  };
  for (const auto& object : objects) {
    if (!object) continue;
    if (dynamic_cast<const Sequence*>(object.get())) {
      for (const auto& step : object->childNodes()) addPreset(step.get());
    } else {
      addPreset(object.get());
    }
  }
  const auto distinct = distinctColors(colors);
  if (distinct.empty()) return std::nullopt;
  if (distinct.size() == 1) return displayColor(distinct.front());
  for (const auto& color : distinct) {
    const ComponentColor* component = color.componentColor();
    if (!component || !isWhite(*component)) return displayColor(color);
  }
  return std::nullopt;
}

}  // namespace tarnovel
