#include "FixtureSpecs/DMXColorSpec.h"

#include "FixtureSpecs/DMXSettingRanges.h"
#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "FixtureSpecs/LowestBeamSegment.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"
#include "profiles/ZQColorCapabilities.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_set>

namespace tarnovel {

namespace {

using ColorCapabilities = std::map<std::string, WrappedCapability>;

constexpr std::array<std::string_view, 5> kEmitterNames{"CoolWhite", "WarmWhite", "Amber", "Lime",
                                                        "Ultraviolet"};

// The name under which the colour set-up files a capability; none for a
// component without a name and for every other kind.
std::optional<std::string> componentName(const ZQCapability& capability) {
  if (capability.isKindOfClass(ZQColorComponentCapability::staticCapabilityClass())) {
    std::shared_ptr<ZQSetting> setting = capability.setting();
    if (!setting) return std::nullopt;
    return setting->stringForParameter("componentName");
  }
  if (capability.isKindOfClass(ZQColorFilterCapability::staticCapabilityClass())) return "ColorFilter";
  if (capability.isKindOfClass(ZQGreenSaturationCapability::staticCapabilityClass()))
    return "GreenSaturation";
  if (capability.isKindOfClass(ZQXfadeToColorCapability::staticCapabilityClass())) return "XfadeToColor";
  return std::nullopt;
}

template <class Names>
bool hasAll(const Names& names, std::initializer_list<std::string_view> wanted) {
  return std::ranges::all_of(wanted,
                             [&](std::string_view name) { return names.contains(std::string(name)); });
}

// The components a colour group must have: red, green and blue; else cyan,
// magenta and yellow; else the first present of the others, alone.
template <class Names>
std::vector<std::string> leadingComponents(const Names& names) {
  if (hasAll(names, {"Red", "Green", "Blue"})) return {"Red", "Green", "Blue"};
  if (hasAll(names, {"Cyan", "Magenta", "Yellow"})) return {"Cyan", "Magenta", "Yellow"};
  for (std::string_view name : {"CoolWhite", "WarmWhite", "Amber", "Lime", "Ultraviolet", "ColorFilter",
                                "GreenSaturation", "XfadeToColor"})
    if (names.contains(std::string(name))) return {std::string(name)};
  return {};
}

// The first capability of each name keeps it; capabilities without a name
// are skipped.
ColorCapabilities byComponentName(const std::vector<WrappedCapability>& capabilities) {
  ColorCapabilities table;
  for (const WrappedCapability& wrapped : capabilities)
    if (std::optional<std::string> name = componentName(*wrapped.capability))
      table.try_emplace(*name, wrapped);
  return table;
}

PrecursorBeamGroup makeColorGroup(const platform::IndexSet& beams, ColorCapabilities table, bool isMaster) {
  PrecursorBeamGroup group;
  group.beamIndexes = beams;
  for (const auto& [name, wrapped] : table) group.capabilities.push_back(wrapped);
  group.colorCapabilities = std::move(table);
  group.isMaster = isMaster;
  return group;
}

platform::IndexSet allBeams(std::int64_t numberOfBeams) {
  if (numberOfBeams <= 0) return {};
  return platform::IndexSet(platform::IndexRange{0, static_cast<std::uint64_t>(numberOfBeams)});
}

const WrappedCapability* find(const ColorCapabilities& table, std::string_view name) {
  auto found = table.find(std::string(name));
  return found == table.end() ? nullptr : &found->second;
}

// A setting range with its max raised to its min.
DMXRange risingRange(DMXRange range) {
  return DMXRange{range.min, std::max(range.min, range.max)};
}

std::int8_t firstTransformation(const ZQCapability& capability) {
  std::shared_ptr<ZQSetting> setting = capability.setting();
  return setting ? setting->charForParameter("transformation") : ScalarValueTransformer::kIncreasing;
}

}  // namespace

// ---- Beam groups

PrecursorBeamGroups DMXColorSpec::makeColorPrecursorBeamGroups(
    const std::vector<WrappedCapability>& capabilities, std::int64_t numberOfBeams, bool allowsMasterGroups) {
  PrecursorBeamGroups result;
  if (capabilities.empty()) return result;

  std::map<std::string, std::vector<WrappedCapability>> byName;
  for (const WrappedCapability& wrapped : capabilities)
    byName[componentName(*wrapped.capability).value_or("")].push_back(wrapped);
  std::vector<std::string> leading = leadingComponents(byName);
  if (leading.empty()) return result;

  PrecursorBeamGroups partition =
      makePrecursorBeamGroups(byName[leading.front()], numberOfBeams, allowsMasterGroups);
  result.errors = std::move(partition.errors);

  std::unordered_set<WrappedCapability> used;
  platform::IndexSet ordinaryBeams;
  for (const PrecursorBeamGroup& group : partition.groups) {
    std::vector<WrappedCapability> exact;
    for (const WrappedCapability& wrapped : capabilities)
      if (wrapped.effectiveBeamIndexes == group.beamIndexes) exact.push_back(wrapped);
    ColorCapabilities table = byComponentName(exact);
    if (!std::ranges::all_of(leading, [&](const std::string& name) { return table.contains(name); }))
      continue;
    for (const auto& [name, wrapped] : table) used.insert(wrapped);
    if (!group.isMaster) ordinaryBeams = ordinaryBeams.unionWith(group.beamIndexes);
    result.groups.push_back(makeColorGroup(group.beamIndexes, std::move(table), group.isMaster));
  }
  if (result.groups.empty()) return result;

  std::vector<WrappedCapability> remaining;
  for (const WrappedCapability& wrapped : capabilities)
    if (!used.contains(wrapped)) remaining.push_back(wrapped);

  // Capabilities on beams no group took may form groups of their own.
  std::vector<WrappedCapability> elsewhere;
  for (const WrappedCapability& wrapped : remaining)
    if (!wrapped.effectiveBeamIndexes.intersects(ordinaryBeams)) elsewhere.push_back(wrapped);
  if (!elsewhere.empty()) {
    PrecursorBeamGroups more = makeColorPrecursorBeamGroups(elsewhere, numberOfBeams, allowsMasterGroups);
    for (PrecursorBeamGroup& group : more.groups) result.groups.push_back(std::move(group));
    for (auto& error : more.errors) result.errors.push_back(std::move(error));
  }

  // A filter, green saturation or crossfade for all beams beside per-beam
  // colours is a master colour section.
  platform::IndexSet everyBeam = allBeams(numberOfBeams);
  std::vector<WrappedCapability> masterCapabilities;
  for (const WrappedCapability& wrapped : remaining) {
    const ZQCapability& capability = *wrapped.capability;
    bool masterKind = capability.isKindOfClass(ZQColorFilterCapability::staticCapabilityClass()) ||
                      capability.isKindOfClass(ZQGreenSaturationCapability::staticCapabilityClass()) ||
                      capability.isKindOfClass(ZQXfadeToColorCapability::staticCapabilityClass());
    if (masterKind && wrapped.effectiveBeamIndexes == everyBeam) masterCapabilities.push_back(wrapped);
  }
  if (!masterCapabilities.empty())
    result.groups.push_back(makeColorGroup(everyBeam, byComponentName(masterCapabilities), true));
  return result;
}

std::optional<PrecursorBeamGroups> DMXColorSpec::precursorBeamGroups(const ZQPersonality& personality,
                                                                     std::int64_t numberOfBeams) {
  std::vector<WrappedCapability> wrapped;
  for (const ZQCapabilityClass* kind : {&ZQColorComponentCapability::staticCapabilityClass(),
                                        &ZQColorFilterCapability::staticCapabilityClass(),
                                        &ZQGreenSaturationCapability::staticCapabilityClass(),
                                        &ZQXfadeToColorCapability::staticCapabilityClass()})
    for (const auto& capability : personality.capabilitiesOfClass(*kind))
      wrapped.push_back(WrappedCapability::make(capability, numberOfBeams));
  return makeColorPrecursorBeamGroups(wrapped, numberOfBeams, true);
}

bool DMXColorSpec::colorCanSimulateIntensity(const std::optional<std::vector<PrecursorBeamGroup>>& groups) {
  if (!groups) return false;
  return std::ranges::any_of(*groups, [](const PrecursorBeamGroup& group) {
    if (!group.colorCapabilities) return false;
    const ColorCapabilities& table = *group.colorCapabilities;
    if (hasAll(table, {"Red", "Green", "Blue"})) return true;
    return std::ranges::any_of(kEmitterNames,
                               [&](std::string_view name) { return find(table, name) != nullptr; });
  });
}

// ---- Building

DMXColorSpec::BeamGroupSpec DMXColorSpec::makeBeamGroupSpec(const PrecursorBeamGroup& group,
                                                            const ZQPersonality& personality,
                                                            std::int64_t numberOfBeams,
                                                            const DMXFeatureSpecsCreationContext& context,
                                                            ChannelBuilder& builder) const {
  if (!group.colorCapabilities || group.colorCapabilities->empty())
    throw FixtureSpecError::internalInconsistency("caps array is empty!");
  if (group.beamIndexes.empty())
    throw FixtureSpecError::internalInconsistency("beamIndexes contains no index!");
  const ColorCapabilities& table = *group.colorCapabilities;
  auto handles = [&](const std::shared_ptr<ZQCapability>& coarse, const std::shared_ptr<ZQCapability>& fine) {
    ChannelHandlesPair pair;
    pair.coarse = DMXFeatureSpecChannelsManager::addChannel({coarse}, context, builder);
    if (fine) pair.fine = DMXFeatureSpecChannelsManager::addChannel({fine}, context, builder);
    return pair;
  };
  auto component = [&](std::string_view name) -> std::optional<ColorComponentSpec> {
    const WrappedCapability* coarse = find(table, name);
    if (!coarse) return std::nullopt;
    const WrappedCapability* fine = find(table, std::string(name) + "Fine");
    ColorComponentSpec spec;
    spec.chH = handles(coarse->capability, fine ? fine->capability : nullptr);
    spec.intensity = ScalarValueTransformer{0, 1, DMXRange::full(), firstTransformation(*coarse->capability)};
    return spec;
  };
  auto fineOfClass = [&](const ZQCapabilityClass& kind) {
    return personality.capabilityOfClass(
        kind, group.beamIndexes, static_cast<std::uint64_t>(std::max<std::int64_t>(numberOfBeams, 0)));
  };
  DMXFixtureSpecValidationHelper* helper = context.validationHelper;

  BeamGroupSpec spec;
  spec.designation =
      group.isMaster
          ? BeamGroupDesignation::master()
          : BeamGroupDesignation::segments(segmentOfLowestBeam(group.beamIndexes, context.segments));

  if (hasAll(table, {"Red", "Green", "Blue"})) {
    spec.rgb = true;
    spec.main = std::array{*component("Red"), *component("Green"), *component("Blue")};
  } else if (hasAll(table, {"Cyan", "Magenta", "Yellow"})) {
    spec.cmy = true;
    spec.main = std::array{*component("Cyan"), *component("Magenta"), *component("Yellow")};
  }
  spec.coolWhite = component("CoolWhite");
  spec.warmWhite = component("WarmWhite");
  spec.amber = component("Amber");
  spec.lime = component("Lime");
  spec.ultraviolet = component("Ultraviolet");

  if (const WrappedCapability* filter = find(table, "ColorFilter")) {
    const std::shared_ptr<ZQCapability>& capability = filter->capability;
    std::shared_ptr<ZQSetting> linear = capability->settingWithMode(ZQParameterValue(0));
    std::shared_ptr<ZQSetting> off = capability->settingWithMode(ZQParameterValue(1));
    if (linear) {
      TemperatureSpec temperature;
      temperature.chH =
          handles(capability, fineOfClass(ZQColorFilterFineCapability::staticCapabilityClass()));
      if (off)
        temperature.off =
            ScalarValueTransformer{0, 1, risingRange(off->range()), ScalarValueTransformer::kIncreasing};
      double lower = linear->doubleForParameter("minTemperature");
      double upper = linear->doubleForParameter("maxTemperature");
      if (lower == upper) {
        lower = 3000;
        upper = 7000;
      } else if (upper < lower) {
        std::swap(lower, upper);
      }
      temperature.linear = ScalarValueTransformer{lower, upper, risingRange(linear->range()),
                                                  linear->charForParameter("transformation")};
      spec.temperature = temperature;
      if (helper) {
        helper->checkRange(linear->range(), capability, platform::localizedString("ColorFilterMode-Linear"));
        if (capability->settingsWithMode(ZQParameterValue(0)).size() > 1)
          helper->addError(capability, "FED-ValidationError-MultipleLinearColorFilterOptions");
      }
    } else if (helper) {
      helper->addError(capability, "FED-ValidationError-NoLinearColorFilterOption");
    }
  }

  if (const WrappedCapability* green = find(table, "GreenSaturation");
      green && green->capability->numberOfSettings() > 0) {
    const std::shared_ptr<ZQCapability>& capability = green->capability;
    GreenSatSpec greenSat;
    greenSat.chH = handles(capability, fineOfClass(ZQGreenSaturationFineCapability::staticCapabilityClass()));
    auto transformer = [&](int mode, double inputMin, double inputMax,
                           std::string_view nameKey) -> std::optional<ScalarValueTransformer> {
      std::shared_ptr<ZQSetting> setting = capability->settingWithMode(ZQParameterValue(mode));
      if (!setting) return std::nullopt;
      if (helper && !nameKey.empty())
        helper->checkRange(setting->range(), capability, platform::localizedString(nameKey));
      return ScalarValueTransformer{inputMin, inputMax, risingRange(setting->range()),
                                    setting->charForParameter("transformation")};
    };
    greenSat.neutral = transformer(0, 0, 0, "");
    greenSat.negative = transformer(-1, -1.0, 0, "GreenSaturationMode-Negative");
    greenSat.positive = transformer(1, 0, 1.0, "GreenSaturationMode-Positive");
    spec.greenSat = greenSat;
  }

  if (const WrappedCapability* xfade = find(table, "XfadeToColor")) {
    XfadeSpec crossfade;
    crossfade.chH =
        handles(xfade->capability, fineOfClass(ZQXfadeToColorFineCapability::staticCapabilityClass()));
    crossfade.xfade = ScalarValueTransformer{0, 1, DMXRange::full(), firstTransformation(*xfade->capability)};
    spec.xfade = crossfade;
  }

  if (group.isMaster && helper)
    for (const auto& [name, wrapped] : table)
      helper->result.masterColorCapabilities.insert(wrapped.capability);
  return spec;
}

DMXColorSpec::DMXColorSpec(const DMXFeatureSpecInputs& inputs) : DMXFeatureSpec(inputs.feature) {
  const ZQFixtureProfile& fixtureProfile = inputs.fixtureProfile;
  const ZQPersonality& personality = inputs.personality;
  const std::optional<std::vector<PrecursorBeamGroup>>& precursorBeamGroups = inputs.precursorBeamGroups;
  const DMXFeatureSpecsCreationContext& context = inputs.context;
  CapabilitySet& usedCapabilities = inputs.usedCapabilities;
  std::int64_t numberOfBeams = fixtureProfile.numberOfBeams();
  ChannelBuilder builder;
  std::vector<BeamGroup> beamGroups;
  if (precursorBeamGroups) {
    for (const PrecursorBeamGroup& group : *precursorBeamGroups) {
      bgSpecs_.push_back(makeBeamGroupSpec(group, personality, numberOfBeams, context, builder));
      if (!group.isMaster) {
        bgSpecsByGroupIndex_.push_back(bgSpecs_.size() - 1);
        beamGroups.emplace_back(static_cast<std::uint16_t>(beamGroups.size()), group.beamIndexes,
                                context.segments);
      }
    }
  }

  std::optional<ClosedRange<double>> temperatureRange;
  for (const BeamGroupSpec& spec : bgSpecs_) {
    supportsRGB_ |= spec.rgb;
    supportsCMY_ |= spec.cmy;
    supportsCoolWhite_ |= spec.coolWhite.has_value();
    supportsWarmWhite_ |= spec.warmWhite.has_value();
    supportsAmber_ |= spec.amber.has_value();
    supportsLime_ |= spec.lime.has_value();
    supportsUltraviolet_ |= spec.ultraviolet.has_value();
    supportsColorTemperature_ |= spec.temperature.has_value();
    supportsColorTemperatureOff_ |= spec.temperature && spec.temperature->off;
    supportsGreenSaturation_ |= spec.greenSat.has_value();
    supportsXfadeToColor_ |= spec.xfade.has_value();
    if (spec.temperature && spec.temperature->linear) {
      const ScalarValueTransformer& linear = *spec.temperature->linear;
      if (!temperatureRange) {
        temperatureRange = ClosedRange<double>{linear.inputMin, linear.inputMax};
      } else {
        temperatureRange->lowerBound = std::min(temperatureRange->lowerBound, linear.inputMin);
        temperatureRange->upperBound = std::max(temperatureRange->upperBound, linear.inputMax);
      }
    }
  }
  supportsAdditionalColors_ =
      supportsCoolWhite_ || supportsWarmWhite_ || supportsAmber_ || supportsLime_ || supportsUltraviolet_;
  colorTemperatureRange_ = temperatureRange.value_or(ClosedRange<double>{0, 0});
  mergeMode_ = fixtureProfile.colorMergeMode();
  simulatesIntensityViaColor_ = context.simulatesIntensityViaColor;

  if (supportsRGB_ && supportsCMY_ && context.validationHelper) {
    std::string models = platform::localizedString("FED-ValidationError-MultipleColorModels-RGB") + ", " +
                         platform::localizedString("FED-ValidationError-MultipleColorModels-CMY");
    for (const auto& capability :
         personality.capabilitiesOfClass(ZQColorComponentCapability::staticCapabilityClass()))
      context.validationHelper->addError(capability, "FED-ValidationError-MultipleColorModels", {models});
  }

  if (!supportsRGB_ && !supportsCMY_ && !supportsAdditionalColors_ && !supportsColorTemperature_ &&
      !supportsGreenSaturation_ && !supportsXfadeToColor_)
    throw FixtureSpecError::featureNotSupported();

  finishBase(builder, std::move(beamGroups), numberOfBeams, context, usedCapabilities);
}

const ColorBeamGroupSpec& DMXColorSpec::beamGroupSpec(std::uint16_t groupIndex) const {
  if (groupIndex >= bgSpecsByGroupIndex_.size())
    platform::fatal("Colour beam group index " + std::to_string(groupIndex) + " is out of range.");
  return bgSpecs_[bgSpecsByGroupIndex_[groupIndex]];
}

// ---- Output

void DMXColorSpec::writeChannelValues(FixtureStateInterface& fixtureState) const {
  const DMXFeatureSpecChannelsManager& channels = channelsManager();
  const double masterValue = mergeMode_ == ZQMergeMode::htp ? 0.0 : 1.0;
  auto segmentNode = [&](const BeamGroupSpec& spec) -> FixtureStateNodeInterface& {
    return fixtureState.node(FPCNodeSelector::segment(spec.designation.firstSegmentIndex()));
  };
  auto writeMain = [&](const BeamGroupSpec& spec, std::array<double, 3> values) {
    for (std::size_t i = 0; i < 3; ++i)
      channels.writeTransformedValue((*spec.main)[i].chH, (*spec.main)[i].intensity, values[i]);
  };

  if (supportsRGB_) {
    for (const BeamGroupSpec& spec : bgSpecs_) {
      if (!spec.rgb || !spec.main) continue;
      if (spec.designation.isMaster()) {
        writeMain(spec, {masterValue, masterValue, masterValue});
        continue;
      }
      FixtureStateNodeInterface& node = segmentNode(spec);
      ComponentColor color = node.colorPayload().color;
      std::array<double, 3> values{0, 0, 0};
      if (color.model() == ColorModel::rgb) values = color.components();
      if (simulatesIntensityViaColor_) {
        double intensity = node.intensityPayload().intensity;
        for (double& value : values) value *= intensity;
      }
      writeMain(spec, values);
    }
  } else if (supportsCMY_) {
    for (const BeamGroupSpec& spec : bgSpecs_) {
      if (!spec.cmy || !spec.main) continue;
      if (spec.designation.isMaster()) {
        writeMain(spec, {masterValue, masterValue, masterValue});
        continue;
      }
      ComponentColor color = segmentNode(spec).colorPayload().color;
      writeMain(spec, color.model() == ColorModel::cmy ? color.components() : std::array<double, 3>{1, 1, 1});
    }
  }

  if (supportsAdditionalColors_) {
    for (const BeamGroupSpec& spec : bgSpecs_) {
      const std::array<std::pair<const std::optional<ColorComponentSpec>*, double ColorPayload::*>, 5>
          emitters{{
              {&spec.coolWhite, &ColorPayload::coolWhite},
              {&spec.warmWhite, &ColorPayload::warmWhite},
              {&spec.amber, &ColorPayload::amber},
              {&spec.lime, &ColorPayload::lime},
              {&spec.ultraviolet, &ColorPayload::ultraviolet},
          }};
      if (std::ranges::none_of(emitters, [](const auto& emitter) { return emitter.first->has_value(); }))
        continue;
      if (spec.designation.isMaster()) {
        for (const auto& [emitter, field] : emitters)
          if (*emitter) channels.writeTransformedValue((*emitter)->chH, (*emitter)->intensity, masterValue);
        continue;
      }
      FixtureStateNodeInterface& node = segmentNode(spec);
      ColorPayload payload = node.colorPayload();
      double scale = simulatesIntensityViaColor_ ? node.intensityPayload().intensity : 1.0;
      for (const auto& [emitter, field] : emitters)
        if (*emitter)
          channels.writeTransformedValue((*emitter)->chH, (*emitter)->intensity, payload.*field * scale);
    }
  }

  if (supportsColorTemperature_ || supportsGreenSaturation_ || supportsXfadeToColor_) {
    for (const BeamGroupSpec& spec : bgSpecs_) {
      if (!spec.temperature && !spec.greenSat && !spec.xfade) continue;
      FixtureStateNodeInterface& node =
          spec.designation.isMaster() ? fixtureState.node(FPCNodeSelector::fixture) : segmentNode(spec);
      writeGroupExtras(spec, node.colorPayload());
    }
  }
}

void DMXColorSpec::writeGroupExtras(const BeamGroupSpec& spec, const ColorPayload& payload) const {
  const DMXFeatureSpecChannelsManager& channels = channelsManager();
  if (spec.temperature) {
    const TemperatureSpec& temperature = *spec.temperature;
    if (payload.colorTemperature == 0 && temperature.off)
      channels.writeValue(temperature.chH.coarse, temperature.off->outputRange.center());
    else if (temperature.linear)
      channels.writeTransformedValue(temperature.chH, *temperature.linear, payload.colorTemperature);
  }
  if (spec.greenSat) {
    const GreenSatSpec& greenSat = *spec.greenSat;
    double value = payload.greenSaturation;
    if (value < 0 && greenSat.negative) {
      channels.writeTransformedValue(greenSat.chH, *greenSat.negative, value);
    } else if (value > 0 && greenSat.positive) {
      channels.writeTransformedValue(greenSat.chH, *greenSat.positive, value);
    } else if (greenSat.neutral) {
      channels.writeValue(greenSat.chH.coarse, greenSat.neutral->outputRange.center());
      channels.writeValue(greenSat.chH.fine, 0);
    } else if (!greenSat.negative && greenSat.positive) {
      channels.writeTransformedValue(greenSat.chH, *greenSat.positive, greenSat.positive->inputMin);
    } else if (greenSat.negative) {
      channels.writeTransformedValue(greenSat.chH, *greenSat.negative, greenSat.negative->inputMax);
    }
  }
  if (spec.xfade) channels.writeTransformedValue(spec.xfade->chH, spec.xfade->xfade, payload.xfadeToColor);
}

// ---- Payloads

void DMXColorSpec::writeDefaultPayload(FPCNode& node) {
  ColorPayload payload;
  payload.color = ComponentColor::white();
  node.setColorPayload(payload);
}

void DMXColorSpec::writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  bool hasColorWheel = fixtureSpec.colorWheel0() != nullptr;
  ColorPayload payload;
  if (supportsRGB_) {
    payload.color = hasColorWheel ? ComponentColor::white() : ComponentColor::defaultBlue();
  } else if (supportsCMY_) {
    payload.color = hasColorWheel ? ComponentColor::white() : ComponentColor::rgb(0.556, 0.914, 0.821);
  } else if (supportsAdditionalColors_) {
    payload.color = ComponentColor::black();
    if (supportsCoolWhite_) payload.coolWhite = 1;
    if (supportsWarmWhite_) payload.warmWhite = 1;
    if (supportsAmber_) payload.amber = 1;
    if (supportsLime_) payload.lime = 1;
    if (supportsUltraviolet_) payload.ultraviolet = 1;
  } else {
    payload.color = ComponentColor::white();
  }
  payload.colorTemperature = supportsColorTemperatureOff_ ? 0 : colorTemperatureRange_.lowerBound;
  payload.xfadeToColor = 1;
  node.setColorPayload(payload);
}

void DMXColorSpec::writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  ColorPayload payload;
  if (fixtureSpec.colorWheel0() != nullptr)
    payload.color = ComponentColor::white();
  else if (supportsRGB_)
    payload.color = ComponentColor::defaultBlue();
  else if (supportsCMY_)
    payload.color = ComponentColor::defaultBlue().convertedToCMY();
  else
    payload.color = ComponentColor::black();
  payload.colorTemperature = supportsColorTemperatureOff_ ? 0 : colorTemperatureRange_.lowerBound;
  node.setColorPayload(payload);
}

void DMXColorSpec::writeZeroPayload(FPCNode& node) const {
  node.setColorPayload(ColorPayload{});
}

std::expected<void, TarnovelError> DMXColorSpec::constrainPayload(AnyFeaturePayload& value) const {
  auto* payload = std::get_if<ColorPayload>(&value);
  if (!payload) return {};
  if (supportsRGB_)
    payload->color = payload->color.convertedToRGB();
  else if (supportsCMY_)
    payload->color = payload->color.convertedToCMY();
  else
    payload->color = ComponentColor::white();
  for (double ColorPayload::*field :
       {&ColorPayload::coolWhite, &ColorPayload::warmWhite, &ColorPayload::amber, &ColorPayload::lime,
        &ColorPayload::ultraviolet, &ColorPayload::xfadeToColor})
    payload->*field = clampedIntoRange(payload->*field, {0, 1});
  payload->greenSaturation = clampedIntoRange(payload->greenSaturation, {-1, 1});
  if (!(payload->colorTemperature == 0 && supportsColorTemperatureOff_))
    payload->colorTemperature = clampedIntoRange(payload->colorTemperature, colorTemperatureRange_);
  return {};
}

}  // namespace tarnovel
