#include "app/playback/PresetNames.h"

#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "FixtureSpecs/ZQCustomOptionSpec.h"
#include "TarnovelBase/BaseFunctions.h"
#include "TarnovelBase/Color.h"
#include "TarnovelBase/Gobo.h"
#include "TarnovelBase/NumberFormatter.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "TarnovelBase/ZQGobo.h"
#include "app/document/Fixture.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetContentDeconstructor.h"
#include "app/playback/PresetServices.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"

#include <cmath>
#include <map>
#include <set>
#include <unordered_set>

namespace tarnovel {

namespace {

std::string text(std::string_view key) {
  return platform::localizedString(key);
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string result;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += separator;
    result += parts[i];
  }
  return result;
}

const NumberFormatter& percentFormatter() {
  static const NumberFormatter formatter = [] {
    NumberFormatter f;
    f.style = NumberFormatter::Style::percent;
    f.maximumFractionDigits = 0;
    return f;
  }();
  return formatter;
}

const NumberFormatter& temperatureFormatter() {
  static const NumberFormatter formatter = [] {
    NumberFormatter f;
    f.maximumFractionDigits = 0;
    f.usesGroupingSeparator = true;
    f.positiveSuffix = " K";
    f.negativeSuffix = " K";
    f.negativePrefix = "\u2212";
    return f;
  }();
  return formatter;
}

const NumberFormatter& greenSaturationFormatter() {
  static const NumberFormatter formatter = [] {
    NumberFormatter f;
    f.style = NumberFormatter::Style::percent;
    f.maximumFractionDigits = 0;
    f.positivePrefix = "+";
    f.negativePrefix = "\u2212";
    return f;
  }();
  return formatter;
}

std::string percent(double value) {
  return percentFormatter().stringFromNumber(value);
}

// Exact equality for value sets (NaN once).
template <class T>
void insertDistinct(std::vector<T>& values, const T& value) {
  for (const auto& existing : values)
    if (existing == value) return;
  values.push_back(value);
}

std::string featureString(const Feature& feature) {
  return feature.stringValue();
}

std::string featureDisplayName(const Feature& feature) {
  return feature.isStandard() ? feature.localizedName() : std::string();
}

// ---- Effects

std::optional<std::string> fanningStopText(const Feature& feature, const platform::ArchiveValue& value) {
  if (feature == Feature::color) {
    auto extended = value.objectAs<ZQExtendedColor>();
    auto color = extended ? extended->color() : nullptr;
    return color ? runtimeColorName(*color) : std::nullopt;
  }
  if (feature == Feature::intensity) {
    auto number = value.doubleValue();
    return number ? std::optional(percent(*number)) : std::nullopt;
  }
  return std::nullopt;
}

std::string effectName(const Effect& effect) {
  const Feature& feature = effect.feature();
  const std::string string = featureString(feature);
  if (effect.effectClass() == EffectClass::fanning) {
    std::vector<std::string> stops;
    auto parameters = effect.parameters();
    if (auto found = parameters->find("stops"); found != parameters->end() && feature.isStandard()) {
      if (const auto* dictionary = found->second.dictionaryValue(); dictionary && dictionary->size() <= 3) {
        bool integerKeys = true;
        for (const auto& [key, value] : *dictionary)
          integerKeys = integerKeys && std::holds_alternative<std::int64_t>(key);
        if (integerKeys)
          for (const auto& [key, value] : *dictionary)
            if (auto stop = fanningStopText(feature, value)) stops.push_back(*stop);
      }
    }
    if (!stops.empty()) return text("DefaultPresetNames-FanningPrefix") + joined(stops, " \u2192 ");
    if (auto name = platform::localizedStringIfPresent("FeatureFanningName-" + string)) return *name;
    return platform::formatString(text("FeatureFanningName-GenericFormat"), {featureDisplayName(feature)});
  }
  if (auto name = platform::localizedStringIfPresent("FeatureEffectName-" + string)) return *name;
  return platform::formatString(text("FeatureEffectName-GenericFormat"), {featureDisplayName(feature)});
}

// ---- Feature namers

struct NamePart {
  std::string text;
  int prominence = 1;
};

using Bits = PresetContentDeconstructor::Bits;

std::optional<NamePart> nameIntensity(const Bits& bits) {
  std::vector<double> values;
  for (const auto& bit : bits) insertDistinct(values, bit->fixtureNode().intensityPayload().intensity);
  if (values.size() != 1) return std::nullopt;
  return NamePart{percent(values.front()), values.front() < 1 ? 2 : 1};
}

std::optional<NamePart> nameSpeed(const Bits& bits) {
  if (bits.empty()) return std::nullopt;
  std::vector<std::int8_t> modes;
  std::vector<double> speeds;
  for (const auto& bit : bits) {
    auto payload = bit->fixtureNode().speedPayload();
    insertDistinct(modes, payload.speedMode);
    insertDistinct(speeds, payload.vectorSpeed);
  }
  if (modes.size() == 1 && modes.front() == 1 && speeds.size() == 1)
    return NamePart{text("FeatureName-Speed") + " " + percent(speeds.front())};
  return NamePart{text("FeatureName-Speed")};
}

std::optional<NamePart> nameColor(const Bits& bits) {
  struct ColorAndSpec {
    ColorPayload color;
    std::shared_ptr<const FixtureSpec> spec;
    bool operator==(const ColorAndSpec& other) const { return color == other.color && spec == other.spec; }
  };
  std::vector<ColorAndSpec> colors;
  for (const auto& bit : bits) {
    auto spec = bit->fixture()->spec();
    if (!spec) continue;
    for (const auto& [selector, node] : bit->nodes())
      insertDistinct(colors, ColorAndSpec{node.colorPayload(), spec});
  }
  std::set<std::string> texts;
  for (const auto& [color, spec] : colors)
    if (auto name = payloadColorName(color, spec->color())) texts.insert(*name);
  if (texts.empty() || texts.size() > 2) return std::nullopt;
  return NamePart{joined({texts.begin(), texts.end()}, "/")};
}

std::optional<NamePart> nameColorWheel(const Bits& bits, int wheel) {
  std::vector<Color> colors;
  for (const auto& bit : bits) {
    auto node = bit->fixtureNode();
    const ColorWheelPayload payload = wheel == 0   ? node.colorWheel0Payload()
                                      : wheel == 1 ? node.colorWheel1Payload()
                                                   : node.colorWheel2Payload();
    insertDistinct(colors, payload.color);
  }
  std::vector<std::string> texts;
  for (const auto& color : colors)
    if (auto runtime = color.makeZQColor())
      if (auto name = runtimeColorName(*runtime)) texts.push_back(*name);
  if (texts.empty() || texts.size() > 2) return std::nullopt;
  return NamePart{joined(texts, "/")};
}

std::optional<NamePart> nameGoboWheel(const Bits& bits, int wheel) {
  std::vector<Gobo> gobos;
  for (const auto& bit : bits) {
    auto node = bit->fixtureNode();
    const GoboWheelPayload payload = wheel == 0   ? node.goboWheel0Payload()
                                     : wheel == 1 ? node.goboWheel1Payload()
                                                  : node.goboWheel2Payload();
    insertDistinct(gobos, payload.gobo);
  }
  if (gobos.size() != 1) return std::nullopt;
  auto runtime = gobos.front().makeZQGobo();
  auto name = runtime ? runtime->displayName() : std::nullopt;
  if (!name) return std::nullopt;
  return NamePart{*name};
}

std::optional<NamePart> nameShutter(const Bits& bits) {
  std::vector<std::int8_t> states;
  for (const auto& bit : bits) insertDistinct(states, bit->fixtureNode().shutterPayload().shutterState);
  if (states.size() != 1) return std::nullopt;
  switch (states.front()) {
    case 0:
      return NamePart{text("DefaultPresetNames-ShutterClosed")};
    case 1:
      return NamePart{text("DefaultPresetNames-ShutterOpen")};
    case 2:
    case 9:
      return NamePart{text("DefaultPresetNames-Strobe")};
    case 10:
    case 19:
      return NamePart{text("DefaultPresetNames-RandomStrobe"), 2};
    case 20:
      return NamePart{text("DefaultPresetNames-LightningStrobe"), 2};
    case 3:
    case 4:
    case 5:
    case 6:
    case 23:
    case 24:
    case 25:
    case 26:
      return NamePart{text("DefaultPresetNames-ShutterPulse"), 2};
    default:
      return std::nullopt;
  }
}

std::optional<NamePart> namePrism(const Bits& bits, int wheel) {
  std::vector<std::int64_t> types;
  for (const auto& bit : bits) {
    auto node = bit->fixtureNode();
    insertDistinct(types, (wheel == 0 ? node.prismWheel0Payload() : node.prismWheel1Payload()).prismType);
  }
  if (types.size() != 1) return std::nullopt;
  auto name = ZQLocalizedPrismName(types.front());
  if (!name) return std::nullopt;
  return NamePart{*name};
}

template <class Read>
std::optional<NamePart> nameSingleValue(const Bits& bits, std::string_view featureKey, Read&& read,
                                        bool degrees = false) {
  std::vector<double> values;
  for (const auto& bit : bits) insertDistinct(values, read(bit->fixtureNode()));
  if (values.size() != 1) return std::nullopt;
  const std::string value = degrees ? platform::formatString("%.0f", {std::round(values.front())}) + "\u00B0"
                                    : percent(values.front());
  return NamePart{text(featureKey) + " " + value};
}

std::optional<NamePart> nameCustom(const Feature& feature, const Bits& bits) {
  // Every custom feature of a fixture's spec has its aggregator; its spec is
  // the one the fixtures of the feature share.
  const CustomSpec* customSpec = nullptr;
  std::shared_ptr<const FixtureSpec> owner;
  std::vector<std::int64_t> indexes;
  std::vector<double> values;
  for (const auto& bit : bits) {
    auto spec = bit->fixture()->spec();
    if (!spec) continue;
    if (!customSpec) {
      customSpec = spec->customSpecForIdentifier(feature.customIdentifier());
      owner = spec;
    }
    auto payload = bit->fixtureNode().customPayload(feature.customIdentifier(), *spec);
    insertDistinct(indexes, payload.value.optionIndex);
    insertDistinct(values, payload.value.optionValue);
  }
  if (!customSpec) return std::nullopt;
  const auto& options = customSpec->optionSpecs();
  if (options.size() == 1 && options.front()->isContinuous()) {
    if (values.size() != 1) return std::nullopt;
    return NamePart{customSpec->name() + " " + options.front()->displayValueFormatter()(values.front())};
  }
  if (indexes.size() != 1 || indexes.front() < 0 ||
      indexes.front() >= static_cast<std::int64_t>(options.size()))
    return std::nullopt;
  return NamePart{customSpec->name() + " " +
                  options[static_cast<std::size_t>(indexes.front())]->primaryName()};
}

std::optional<NamePart> nameFeature(const PresetContentDeconstructor& content, const Feature& feature) {
  if (auto effects = content.effectsOnFeature(feature); !effects.empty())
    return NamePart{effectName(*effects.front()), 2};
  const Bits& bits = content.contentBits(feature);
  if (feature.isCustom()) return nameCustom(feature, bits);
  using enum StandardFeature;
  switch (feature.standardFeature()) {
    case intensity:
      return nameIntensity(bits);
    case panTilt:
      return bits.empty() ? std::nullopt : std::optional(NamePart{text("FeatureName-PanTilt")});
    case speed:
      return nameSpeed(bits);
    case color:
      return nameColor(bits);
    case colorWheel0:
    case colorWheel1:
    case colorWheel2:
      return nameColorWheel(bits, feature.wheelIndex());
    case goboWheel0:
    case goboWheel1:
    case goboWheel2:
      return nameGoboWheel(bits, feature.wheelIndex());
    case shutter:
      return nameShutter(bits);
    case prismWheel0:
    case prismWheel1:
      return namePrism(bits, feature.wheelIndex());
    case focus:
      return nameSingleValue(bits, "FeatureName-Focus",
                             [](const PersistentFPCNode& node) { return node.focusPayload().focus; });
    case zoom:
      return nameSingleValue(
          bits, "FeatureName-Zoom",
          [](const PersistentFPCNode& node) { return node.zoomPayload().zoomAngle; }, true);
    case iris:
      return nameSingleValue(bits, "FeatureName-Iris",
                             [](const PersistentFPCNode& node) { return node.irisPayload().irisSize; });
    case frost:
      return nameSingleValue(bits, "FeatureName-Frost",
                             [](const PersistentFPCNode& node) { return node.frostPayload().frostAmount; });
    case fog:
      return nameSingleValue(bits, "FeatureName-Fog",
                             [](const PersistentFPCNode& node) { return node.fogPayload().fogAmount; });
    default:
      return std::nullopt;
  }
}

}  // namespace

// ---- Colour words

std::string hueColorName(const ComponentColor& color) {
  const auto hsb = color.convertedToHSB().components();
  const double s = hsb[1];
  const double b = hsb[2];
  if (s < 0.1) return text(b > 0.1 ? "ColorName-White" : "ColorName-Black");
  const double hue = hsb[0] * 360;
  struct Row {
    double below;
    const char* light;
    const char* full;
  };
  static constexpr Row rows[] = {
      {20, "LightRed", "Red"},        {45, "LightOrange", "Orange"},    {68, "LightYellow", "Yellow"},
      {150, "LightGreen", "Green"},   {160, "LightTurquoise", "Green"}, {175, "LightTurquoise", "Turquoise"},
      {185, "LightCyan", "Cyan"},     {205, "LightBlue", "LightBlue"},  {225, "LightBlue", "Blue"},
      {250, "LightBlue", "DarkBlue"}, {260, "Lavender", "DarkBlue"},    {290, "Lavender", "Violet"},
      {320, "Lavender", "Pink"},      {335, "Pink", "Magenta"},
  };
  const char* name = s < 0.6 ? "LightRed" : "Red";
  for (const auto& row : rows) {
    if (hue < row.below) {
      name = s < 0.6 ? row.light : row.full;
      break;
    }
  }
  return text(std::string("ColorName-") + name);
}

std::optional<std::string> runtimeColorName(const ZQColor& color) {
  if (const auto* indexed = dynamic_cast<const ZQIndexedColor*>(&color)) {
    const std::string maker =
        ZQColor::shortNameForManufacturer(indexed->manufacturer()).value_or(indexed->manufacturer());
    return maker + " " + std::to_string(indexed->index()) + " \u2013 " + indexed->name();
  }
  if (dynamic_cast<const ZQComponentColor*>(&color)) {
    auto component = ComponentColor::initFromZQColor(color);
    return component ? std::optional(hueColorName(*component)) : std::nullopt;
  }
  if (const auto* correction = dynamic_cast<const ZQCorrectionColor*>(&color)) {
    std::string word;
    if (correction->type() == 0)
      word = "CTO";
    else if (correction->type() == 1)
      word = "CTB";
    else
      return std::nullopt;
    if (correction->temperature() > 0)
      return word + " " + temperatureFormatter().stringFromNumber(correction->temperature());
    return word;
  }
  if (const auto* builtIn = dynamic_cast<const ZQBuiltInColor*>(&color)) {
    if (builtIn->name() == ZQBuiltInColor::kUltraviolet) return text("ColorName-Ultraviolet");
    return std::nullopt;
  }
  if (const auto* numeric = dynamic_cast<const ZQNumericColor*>(&color))
    return platform::formatString(text("NumericColorNameFormat"), {numeric->number()});
  if (const auto* special = dynamic_cast<const ZQSpecialColor*>(&color)) {
    const std::string& name = special->name();
    if (name == "Random1" || name == "Random2" || name == "Random") return text("ColorName-Random");
    if (name == "Sound-Controlled") return text("ColorName-SoundControlled");
    if (name == "Rainbow CW") return text("ColorName-RainbowCW");
    if (name == "Rainbow CCW") return text("ColorName-RainbowCCW");
    return std::nullopt;
  }
  if (const auto* split = dynamic_cast<const ZQSplitColor*>(&color)) {
    if (!split->color1() || !split->color2()) return std::nullopt;
    auto first = runtimeColorName(*split->color1());
    auto second = runtimeColorName(*split->color2());
    if (first && second) return *first + "/" + *second;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> payloadColorName(const ColorPayload& payload, const ColorSpec* spec) {
  if (!spec) return std::nullopt;
  if (spec->supportsRGB() || spec->supportsCMY()) {
    const ComponentColor& color = payload.color;
    const auto& c = color.components();
    const bool white = (color.model() == ColorModel::rgb && c[0] == 1 && c[1] == 1 && c[2] == 1) ||
                       (color.model() == ColorModel::hsb && c[1] == 0) ||
                       (color.model() == ColorModel::cmy && c[0] == 0 && c[1] == 0 && c[2] == 0);
    const bool black = (color.model() == ColorModel::rgb && c[0] == 0 && c[1] == 0 && c[2] == 0) ||
                       (color.model() == ColorModel::hsb && c[2] == 0) ||
                       (color.model() == ColorModel::cmy && c[0] == 1 && c[1] == 1 && c[2] == 1);
    if (white) {
      if (spec->supportsColorTemperature() && payload.colorTemperature > 0)
        return temperatureFormatter().stringFromNumber(payload.colorTemperature);
      // An HSB white with brightness 0 is black: the emitters decide.
      if (!(color.model() == ColorModel::hsb && c[2] == 0)) return hueColorName(color);
    } else if (!black) {
      return hueColorName(color);
    }
  }
  std::vector<std::string> emitters;
  if (spec->supportsCoolWhite() && payload.coolWhite > 0)
    emitters.push_back(text("ColorComponentName-CoolWhite"));
  if (spec->supportsWarmWhite() && payload.warmWhite > 0)
    emitters.push_back(text("ColorComponentName-WarmWhite"));
  if (spec->supportsAmber() && payload.amber > 0) emitters.push_back(text("ColorComponentName-Amber"));
  if (spec->supportsLime() && payload.lime > 0) emitters.push_back(text("ColorComponentName-Lime"));
  if (spec->supportsUltraviolet() && payload.ultraviolet > 0)
    emitters.push_back(text("ColorComponentName-Ultraviolet"));
  if (!emitters.empty()) return joined(emitters, "/");
  if (spec->supportsColorTemperature() && payload.colorTemperature > 0)
    return temperatureFormatter().stringFromNumber(payload.colorTemperature);
  if (spec->supportsGreenSaturation() && payload.greenSaturation != 0)
    return text("CapabName-GreenSaturation") + " " +
           greenSaturationFormatter().stringFromNumber(payload.greenSaturation);
  return std::nullopt;
}

// ---- Default names

std::optional<std::string> defaultPresetName(const Preset& preset) {
  return defaultPresetName(preset.fpStore(), preset.document());
}

std::optional<std::string> Preset::defaultName() const {
  return defaultPresetName(*this);
}

std::optional<std::string> defaultPresetName(const std::shared_ptr<PersistentFPStore>& store,
                                             const std::shared_ptr<Document>& document) {
  PresetContentDeconstructor content(store, document);
  std::map<Feature, NamePart> named;
  std::vector<Feature> customFeatures;
  for (const auto& feature : content.features()) {
    if (feature == Feature::onOff || feature == Feature::lamp || feature == Feature::command) continue;
    if (feature.isCustom()) customFeatures.push_back(feature);
    if (auto part = nameFeature(content, feature)) named.emplace(feature, std::move(*part));
  }
  // Features whose only content is an effect (no fixture defines them).
  for (const auto& effect : content.relevantEffects()) {
    const Feature& feature = effect->feature();
    if (named.contains(feature) || feature == Feature::onOff || feature == Feature::lamp ||
        feature == Feature::command)
      continue;
    if (auto part = nameFeature(content, feature)) named.emplace(feature, std::move(*part));
  }
  std::vector<std::string> parts;
  auto take = [&](const Feature& feature, bool onlyProminent) {
    auto found = named.find(feature);
    if (found == named.end()) return;
    if (onlyProminent && !parts.empty() && found->second.prominence != 2) return;
    parts.push_back(found->second.text);
  };
  for (const auto& feature :
       {Feature::color, Feature::colorWheel0, Feature::colorWheel1, Feature::colorWheel2})
    take(feature, false);
  for (const auto& feature : {Feature::goboWheel0, Feature::goboWheel1, Feature::goboWheel2})
    if (auto found = named.find(feature); found != named.end() && !found->second.text.empty())
      take(feature, false);
  for (const auto& feature :
       {Feature::panTilt, Feature::intensity, Feature::shutter, Feature::prismWheel0, Feature::prismWheel1,
        Feature::focus, Feature::zoom, Feature::iris, Feature::frost, Feature::fog, Feature::speed})
    take(feature, true);
  std::sort(customFeatures.begin(), customFeatures.end());
  for (const auto& feature : customFeatures) take(feature, false);
  if (!parts.empty()) return joined(parts, ", ");
  if (!content.definesAnything()) return text("DefaultPresetNames-Empty");
  return std::nullopt;
}

}  // namespace tarnovel
