#include "app/engine/Mixer.h"

#include "FixtureSpecs/BeamGroup.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "app/engine/MixerSource.h"
#include "app/engine/MixerSourceLocalModifiers.h"
#include "app/playback/PanTiltCalculator.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace tarnovel {

namespace {

constexpr std::uint8_t kOnOff = 1, kIntensity = 2, kColor = 3, kPanTilt = 7, kSpeed = 8, kShutter = 12,
                       kFocus = 15, kZoom = 16, kIris = 17, kFrost = 18, kFog = 19, kFirstCustom = 24;

[[noreturn]] void invalidFixtureIndex(std::int64_t index) {
  platform::fatal(fmt::format("Invalid fixture index {}!", index));
}

}  // namespace

// ---- Output store

MixerOutputStore::MixerOutputStore(const MixingSession& session)
    : store_(session.allFixtureSpecs(), session.sessionID()) {
  outputs_.reserve(session.allFixtureSpecs().size());
  for (const auto& spec : session.allFixtureSpecs()) {
    std::uint8_t highest = spec->maxFeatureIndex();
    if (highest == 255) platform::fatal(fmt::format("{} uses feature index 255!", spec->description()));
    outputs_.push_back({store_.sharedContainerAtIndex(static_cast<std::size_t>(spec->index())),
                        FeatureOpacitiesStore(static_cast<std::size_t>(highest) + 1), 0});
  }
}

void MixerOutputStore::invalidIndex(std::int64_t fixtureIndex) {
  invalidFixtureIndex(fixtureIndex);
}

void writeDefaultPayload(const FixtureSpec& spec, std::uint8_t featureIndex,
                         IntermediateFPContainer& container) {
  const FeatureSpec* featureSpec = spec.featureSpecForFeatureBit(featureIndex);
  if (!featureSpec) return;
  const FeatureSpecType* type = spec.featureSpecBaseType().specType(featureSpec->feature());
  if (!type) return;
  auto node = container.node(FPCNodeSelector::fixture);
  type->writeDefaultPayload(node);
}

// ---- Per-feature mixers

namespace {

// Straight to the container's storage: the frame path needs no node objects
// (which hold their container) for its reads and writes.
template <FeaturePayload P>
P readAt(const IntermediateFPContainer& container, SessionFeature feature, FPCNodeSelector selector) {
  const std::byte* slot = container.payloadSlot<P>(feature, selector);
  return slot ? loadPayload<P>(slot) : P::zero;
}
template <FeaturePayload P>
void writeAt(IntermediateFPContainer& container, const P& payload, SessionFeature feature,
             FPCNodeSelector selector) {
  if (std::byte* slot = container.mutablePayloadSlot<P>(feature, selector)) storePayload(slot, payload);
}
// Reads, changes and writes back one payload through one lookup of its slot.
template <FeaturePayload P, class Change>
void updateAt(IntermediateFPContainer& container, SessionFeature feature, FPCNodeSelector selector,
              Change&& change) {
  std::byte* slot = container.mutablePayloadSlot<P>(feature, selector);
  if (!slot) return;
  P payload = loadPayload<P>(slot);
  change(payload);
  storePayload(slot, payload);
}

constexpr SessionFeature kIntensityKey = SessionFeature::standard(StandardFeature::intensity);
constexpr SessionFeature kColorKey = SessionFeature::standard(StandardFeature::color);
constexpr SessionFeature kPanTiltKey = SessionFeature::standard(StandardFeature::panTilt);

double modifierValue(const MixerContext& context, Modifier modifier) {
  if (auto value = context.localModifiers->value(modifier)) return *value;
  return MetaModifierSpec::forModifier(modifier).neutralValue;
}

BlendMode blendMode(const FixtureSpec& spec, std::uint8_t featureIndex, const MixerContext& context) {
  if (context.considersMergeMode && context.session->isHTP(spec.index(), featureIndex))
    return BlendMode::maximum;
  return static_cast<BlendMode>(context.mixingMode);
}

template <class F>
void forEachSegment(const BeamGroup& group, F&& f) {
  // Most groups are one segment.
  if (group.segmentIndexStorage().holdsOneIndex()) {
    f(FPCNodeSelector::segment(group.firstSegmentIndex()));
    return;
  }
  auto segments = group.makeSegmentIndexesIterator();
  while (auto segment = segments.next()) f(FPCNodeSelector::segment(*segment));
}

// Reads one double of a payload at a node, straight from the storage.
template <StandardFeature F, double StandardFeaturePayload<F>::*Field>
struct ScalarKernel {
  using Value = double;
  static double read(const MixerInput& input, FPCNodeSelector selector) {
    return readAt<StandardFeaturePayload<F>>(*input.container, SessionFeature::standard(F), selector).*Field;
  }
};

using IntensityKernel = ScalarKernel<StandardFeature::intensity, &IntensityPayload::intensity>;
using FocusKernel = ScalarKernel<StandardFeature::focus, &FocusPayload::focus>;
using ZoomKernel = ScalarKernel<StandardFeature::zoom, &ZoomPayload::zoomAngle>;
using IrisKernel = ScalarKernel<StandardFeature::iris, &IrisPayload::irisSize>;
using FogKernel = ScalarKernel<StandardFeature::fog, &FogPayload::fogAmount>;

template <double ColorPayload::*Field>
struct ColorFieldKernel {
  using Value = double;
  static double read(const MixerInput& input, FPCNodeSelector selector) {
    return readAt<ColorPayload>(*input.container, kColorKey, selector).*Field;
  }
};

template <ColorModel Model>
struct ColorTripleKernel {
  using Value = std::array<double, 3>;
  // Only the colour, which leads the payload, is read of the slot.
  static_assert(std::is_standard_layout_v<ColorPayload> && offsetof(ColorPayload, color) == 0 &&
                std::is_trivially_copyable_v<ComponentColor>);
  static Value read(const MixerInput& input, FPCNodeSelector selector) {
    const std::byte* slot = input.container->payloadSlot<ColorPayload>(kColorKey, selector);
    ComponentColor color = ColorPayload::zero.color;
    if (slot) std::memcpy(static_cast<void*>(&color), slot, sizeof(ComponentColor));
    if (color.model() != Model) return {0, 0, 0};
    return color.components();
  }
};

struct PanTiltKernel {
  using Value = std::array<double, 2>;
  static Value read(const MixerInput& input, FPCNodeSelector selector) {
    auto payload = readAt<PanTiltPayload>(*input.container, kPanTiltKey, selector);
    return {payload.panAngle, payload.tiltAngle};
  }
};

struct CustomKernel {
  using Value = double;
  std::size_t cfIndex;
  static thread_local std::size_t currentIndex;
  static double read(const MixerInput& input, FPCNodeSelector selector) {
    return input.container->node(selector).payload(currentIndex).value.optionValue;
  }
};
thread_local std::size_t CustomKernel::currentIndex = 0;

template <class Kernel>
std::pair<typename MixerInputsBlender<Kernel>::Result, BlendStatus> blendAt(std::uint8_t featureIndex,
                                                                            MixerInputs inputs,
                                                                            BlendMode mode,
                                                                            FPCNodeSelector selector) {
  return MixerInputsBlender<Kernel>(featureIndex, inputs, mode).blend(selector);
}

const BeamGroup& firstGroupOrFail(const std::vector<BeamGroup>& groups) {
  if (groups.empty()) platform::fatal("beamGroup param is mandatory for per-beam features!");
  return groups.front();
}

BlendStatus mixIntensity(const FixtureSpec& spec, MixerInputs inputs, MixerOutput& output,
                         const MixerContext& context) {
  const IntensitySpec* intensitySpec = spec.intensity();
  if (!intensitySpec) return BlendStatus::noValue;
  BlendMode mode = blendMode(spec, kIntensity, context);
  BlendStatus groupZero = BlendStatus::noValue;
  for (const BeamGroup& group : intensitySpec->beamGroups()) {
    auto [result, status] = blendAt<IntensityKernel>(kIntensity, inputs, mode,
                                                     FPCNodeSelector::segment(group.firstSegmentIndex()));
    double value = result.v;
    if (context.localModifiers) value *= modifierValue(context, Modifier::intensity);
    if (!spec.ignoresMasterIntensity()) value *= context.userMasterIntensity;
    forEachSegment(group, [&](FPCNodeSelector selector) {
      writeAt(*output.container, IntensityPayload{value}, kIntensityKey, selector);
    });
    output.featureOpacities[kIntensity] = result.a;
    if (group.index() == 0) groupZero = status;
  }
  return groupZero;
}

ComponentColor rotatedHue(const ComponentColor& color, double hueShift) {
  ComponentColor hsb = color.convertedToHSB();
  auto components = hsb.components();
  double hue = std::fmod(components[0] + hueShift, 1.0);
  return ComponentColor::hsb(hue, components[1], components[2]).convertedTo(color.model());
}

BlendStatus mixColor(const FixtureSpec& spec, MixerInputs inputs, MixerOutput& output,
                     const MixerContext& context) {
  const ColorSpec* colorSpec = spec.color();
  if (!colorSpec) return BlendStatus::noValue;
  BlendMode mode = blendMode(spec, kColor, context);
  double hueShift = context.localModifiers ? modifierValue(context, Modifier::hue) : 0;
  BlendStatus groupZero = BlendStatus::noValue;
  for (const BeamGroup& group : colorSpec->beamGroups()) {
    auto first = FPCNodeSelector::segment(group.firstSegmentIndex());
    BlendStatus status = BlendStatus::noValue;
    auto update = [&](auto&& change) {
      forEachSegment(group, [&](FPCNodeSelector selector) {
        updateAt<ColorPayload>(*output.container, kColorKey, selector, change);
      });
    };
    auto triple = [&]<ColorModel Model>() {
      auto [result, tripleStatus] = blendAt<ColorTripleKernel<Model>>(kColor, inputs, mode, first);
      ComponentColor color(Model, result.v[0], result.v[1], result.v[2]);
      if (hueShift != 0) color = rotatedHue(color, hueShift);
      update([&](ColorPayload& payload) { payload.color = color; });
      output.featureOpacities[kColor] = result.a;
      status = tripleStatus;
    };
    if (colorSpec->supportsRGB()) triple.template operator()<ColorModel::rgb>();
    if (colorSpec->supportsCMY()) triple.template operator()<ColorModel::cmy>();
    auto field = [&]<double ColorPayload::*Field>(bool supported, double adjust, bool add) {
      if (!supported) return;
      auto [result, fieldStatus] = blendAt<ColorFieldKernel<Field>>(kColor, inputs, mode, first);
      double value = add ? result.v + adjust : result.v * adjust;
      update([&](ColorPayload& payload) { payload.*Field = value; });
      output.featureOpacities[kColor] = result.a;
      status = fieldStatus;
    };
    // Most lights have none of the five further emitters: one question for all.
    if (colorSpec->supportsAdditionalColors()) {
      field.template operator()<&ColorPayload::coolWhite>(colorSpec->supportsCoolWhite(), 1, false);
      field.template operator()<&ColorPayload::warmWhite>(colorSpec->supportsWarmWhite(), 1, false);
      field.template operator()<&ColorPayload::amber>(colorSpec->supportsAmber(), 1, false);
      field.template operator()<&ColorPayload::lime>(colorSpec->supportsLime(), 1, false);
      field.template operator()<&ColorPayload::ultraviolet>(colorSpec->supportsUltraviolet(), 1, false);
    }
    bool modified = context.localModifiers != nullptr;
    field.template operator()<&ColorPayload::colorTemperature>(
        colorSpec->supportsColorTemperature(),
        modified ? modifierValue(context, Modifier::colorTemperature) : 0, true);
    field.template operator()<&ColorPayload::greenSaturation>(
        colorSpec->supportsGreenSaturation(),
        modified ? modifierValue(context, Modifier::greenSaturation) : 0, true);
    field.template operator()<&ColorPayload::xfadeToColor>(
        colorSpec->supportsXfadeToColor(), modified ? modifierValue(context, Modifier::xfadeToColor) : 1,
        false);
    if (group.index() == 0) groupZero = status;
  }
  return groupZero;
}

BlendStatus mixPanTilt(const FixtureSpec& spec, MixerInputs inputs, MixerOutput& output,
                       const MixerContext& context) {
  const PanTiltSpec* panTiltSpec = spec.panTilt();
  if (!panTiltSpec) return BlendStatus::noValue;
  double panShift = context.localModifiers ? modifierValue(context, Modifier::panAngle) : 0;
  double tiltShift = context.localModifiers ? modifierValue(context, Modifier::tiltAngle) : 0;
  auto writeAngles = [&](const BeamGroup& group, double pan, double tilt) {
    forEachSegment(group, [&](FPCNodeSelector selector) {
      auto node = output.container->node(selector);
      PanTiltPayload payload = node.panTiltPayload();
      payload.panAngle = pan;
      payload.tiltAngle = tilt;
      node.setPanTiltPayload(payload);
    });
  };
  if (context.panTiltCalculator) {
    auto fixtureID = spec.fixtureID();
    if (!fixtureID)
      platform::fatal(
          fmt::format("{} has no fixture identifier for its pan/tilt movement!", spec.description()));
    bool groupZeroMoved = false;
    for (const BeamGroup& group : panTiltSpec->beamGroups()) {
      auto position = context.panTiltCalculator->calcPanTiltAngles(*fixtureID, group.index(),
                                                                   WallClockTime(context.time));
      if (!position) continue;
      writeAngles(group, position->panAngle + panShift, position->tiltAngle + tiltShift);
      output.featureOpacities[kPanTilt] = 1;
      if (group.index() == 0) groupZeroMoved = true;
    }
    if (groupZeroMoved) return BlendStatus::absoluteValue;
  }
  BlendMode mode = blendMode(spec, kPanTilt, context);
  BlendStatus groupZero = BlendStatus::noValue;
  for (const BeamGroup& group : panTiltSpec->beamGroups()) {
    auto first = FPCNodeSelector::segment(group.firstSegmentIndex());
    auto [result, status] = blendAt<PanTiltKernel>(kPanTilt, inputs, mode, first);
    if (status != BlendStatus::noValue) {
      writeAngles(group, result.v[0] + panShift, result.v[1] + tiltShift);
      output.featureOpacities[kPanTilt] = result.a;
    }
    if (group.index() == 0) groupZero = status;
    auto infinite = [&](bool supported, Modifier modifier, bool pan) {
      if (!supported) return;
      IntermediateFPContainer* picked = switchedContainer(inputs, kPanTilt);
      if (!picked) return;
      PanTiltPayload source = picked->node(first).panTiltPayload();
      double factor = context.localModifiers ? modifierValue(context, modifier) : 1;
      forEachSegment(group, [&](FPCNodeSelector selector) {
        auto node = output.container->node(selector);
        PanTiltPayload payload = node.panTiltPayload();
        if (pan) {
          payload.infinitePanMode = source.infinitePanMode;
          payload.infinitePanSpeed = source.infinitePanSpeed * factor;
        } else {
          payload.infiniteTiltMode = source.infiniteTiltMode;
          payload.infiniteTiltSpeed = source.infiniteTiltSpeed * factor;
        }
        node.setPanTiltPayload(payload);
      });
    };
    infinite(panTiltSpec->supportsInfinitePan(), Modifier::infinitePanSpeed, true);
    infinite(panTiltSpec->supportsInfiniteTilt(), Modifier::infiniteTiltSpeed, false);
  }
  return groupZero;
}

template <class Kernel, class Write>
BlendStatus mixFixtureScalar(const FixtureSpec& spec, std::uint8_t featureIndex, MixerInputs inputs,
                             MixerOutput& output, const MixerContext& context, Modifier modifier,
                             std::optional<ClosedRange<double>> range, Write write) {
  auto [result, status] =
      blendAt<Kernel>(featureIndex, inputs, blendMode(spec, featureIndex, context), FPCNodeSelector::fixture);
  double value = result.v;
  if (context.localModifiers) {
    value *= modifierValue(context, modifier);
    if (range) value = std::clamp(value, range->lowerBound, range->upperBound);
  }
  auto node = output.container->node(FPCNodeSelector::fixture);
  write(node, value);
  output.featureOpacities[featureIndex] = result.a;
  return status;
}

// Takes the payload of one input (the topmost half-visible one, else the
// topmost defining one) and lets `adjust` apply the modifiers.
template <class Read, class Write>
BlendStatus mixSwitched(std::uint8_t featureIndex, MixerInputs inputs, MixerOutput& output,
                        FPCNodeSelector selector, Read read, Write write) {
  IntermediateFPContainer* picked = switchedContainer(inputs, featureIndex);
  if (!picked) return BlendStatus::noValue;
  auto payload = read(picked->node(selector));
  auto node = output.container->node(selector);
  write(node, payload);
  return BlendStatus::absoluteValue;
}

double factorOf(const MixerContext& context, Modifier modifier) {
  return context.localModifiers ? modifierValue(context, modifier) : 1.0;
}

BlendStatus mixShutter(const FixtureSpec& spec, MixerInputs inputs, MixerOutput& output,
                       const MixerContext& context) {
  const ShutterSpec* shutterSpec = spec.shutter();
  if (!shutterSpec) return BlendStatus::noValue;
  IntermediateFPContainer* picked = switchedContainer(inputs, kShutter);
  if (!picked) return BlendStatus::noValue;
  double strobe = factorOf(context, Modifier::strobeSpeed);
  double pulse = factorOf(context, Modifier::shutterPulseSpeed);
  BlendStatus groupZero = BlendStatus::noValue;
  for (const BeamGroup& group : shutterSpec->beamGroups()) {
    ShutterPayload payload =
        picked->node(FPCNodeSelector::segment(group.firstSegmentIndex())).shutterPayload();
    payload.strobeSpeed *= strobe;
    payload.shutterPulseSpeed *= pulse;
    forEachSegment(group, [&](FPCNodeSelector selector) {
      output.container->node(selector).setShutterPayload(payload);
    });
    if (group.index() == 0) groupZero = BlendStatus::absoluteValue;
  }
  return groupZero;
}

BlendStatus mixCustom(const FixtureSpec& spec, std::uint8_t featureIndex, MixerInputs inputs,
                      MixerOutput& output, const MixerContext& context) {
  std::size_t cfIndex = featureIndex - kFirstCustom;
  const CustomSpec* customSpec = nullptr;
  for (const CustomSpec* candidate : spec.customFeatureSpecs())
    if (candidate->cfIndex() == cfIndex) customSpec = candidate;
  if (customSpec && customSpec->supportsMixing()) {
    CustomKernel::currentIndex = cfIndex;
    auto [result, status] = blendAt<CustomKernel>(
        featureIndex, inputs, blendMode(spec, featureIndex, context), FPCNodeSelector::fixture);
    output.container->node(FPCNodeSelector::fixture)
        .setPayload(cfIndex, CustomPayload{CustomValue{customSpec->defaultOptionIndex(), result.v}});
    output.featureOpacities[featureIndex] = result.a;
    return status;
  }
  return mixSwitched(
      featureIndex, inputs, output, FPCNodeSelector::fixture,
      [&](const IntermediateFPCNode& node) { return node.payload(cfIndex); },
      [&](IntermediateFPCNode& node, const CustomPayload& payload) { node.setPayload(cfIndex, payload); });
}

}  // namespace

bool isBlendedCustomFeature(const FixtureSpec& spec, std::uint8_t featureIndex) {
  if (featureIndex < kFirstCustom) return false;
  for (const CustomSpec* candidate : spec.customFeatureSpecs())
    if (candidate->cfIndex() == static_cast<std::size_t>(featureIndex - kFirstCustom))
      return candidate->supportsMixing();
  return false;
}

BlendStatus mixFeature(const FixtureSpec& spec, std::uint8_t f, MixerInputs inputs, MixerOutput& output,
                       const MixerContext& context) {
  using N = IntermediateFPCNode;
  if (f >= kFirstCustom) return mixCustom(spec, f, inputs, output, context);
  switch (f) {
    case kOnOff:
      return mixSwitched(
          f, inputs, output, FPCNodeSelector::fixture, [](const N& n) { return n.onOffPayload(); },
          [](N& n, const OnOffPayload& p) { n.setOnOffPayload(p); });
    case kIntensity:
      return mixIntensity(spec, inputs, output, context);
    case kColor:
      return mixColor(spec, inputs, output, context);
    case 4:
    case 5:
    case 6: {
      int wheel = f - 4;
      double factor = factorOf(context, Modifier::rainbowSpeed);
      return mixSwitched(
          f, inputs, output, FPCNodeSelector::fixture,
          [wheel](const N& n) {
            return wheel == 0   ? n.colorWheel0Payload()
                   : wheel == 1 ? n.colorWheel1Payload()
                                : n.colorWheel2Payload();
          },
          [wheel, factor](N& n, ColorWheelPayload p) {
            p.rainbowSpeed *= factor;
            if (wheel == 0)
              n.setColorWheel0Payload(p);
            else if (wheel == 1)
              n.setColorWheel1Payload(p);
            else
              n.setColorWheel2Payload(p);
          });
    }
    case kPanTilt:
      return mixPanTilt(spec, inputs, output, context);
    case kSpeed: {
      double factor = factorOf(context, Modifier::vectorSpeed);
      return mixSwitched(
          f, inputs, output, FPCNodeSelector::fixture, [](const N& n) { return n.speedPayload(); },
          [factor](N& n, SpeedPayload p) {
            p.vectorSpeed *= factor;
            n.setSpeedPayload(p);
          });
    }
    case 9:
    case 10:
    case 11: {
      int wheel = f - 9;
      double rotation = factorOf(context, Modifier::goboRotationSpeed);
      double shake = factorOf(context, Modifier::goboShakeSpeed);
      double cycle = factorOf(context, Modifier::goboCycleSpeed);
      return mixSwitched(
          f, inputs, output, FPCNodeSelector::fixture,
          [wheel](const N& n) {
            return wheel == 0   ? n.goboWheel0Payload()
                   : wheel == 1 ? n.goboWheel1Payload()
                                : n.goboWheel2Payload();
          },
          [=](N& n, GoboWheelPayload p) {
            p.goboRotationSpeed *= rotation;
            p.goboShakeSpeed *= shake;
            p.goboCycleSpeed *= cycle;
            if (wheel == 0)
              n.setGoboWheel0Payload(p);
            else if (wheel == 1)
              n.setGoboWheel1Payload(p);
            else
              n.setGoboWheel2Payload(p);
          });
    }
    case kShutter:
      return mixShutter(spec, inputs, output, context);
    case 13:
    case 14: {
      int wheel = f - 13;
      double factor = factorOf(context, Modifier::prismRotationSpeed);
      return mixSwitched(
          f, inputs, output, FPCNodeSelector::fixture,
          [wheel](const N& n) { return wheel == 0 ? n.prismWheel0Payload() : n.prismWheel1Payload(); },
          [wheel, factor](N& n, PrismWheelPayload p) {
            p.prismRotationSpeed *= factor;
            if (wheel == 0)
              n.setPrismWheel0Payload(p);
            else
              n.setPrismWheel1Payload(p);
          });
    }
    case kFocus:
      return mixFixtureScalar<FocusKernel>(spec, f, inputs, output, context, Modifier::focus, std::nullopt,
                                           [](N& n, double v) { n.setFocusPayload(FocusPayload{v}); });
    case kZoom:
      return mixFixtureScalar<ZoomKernel>(spec, f, inputs, output, context, Modifier::zoomAngle, std::nullopt,
                                          [](N& n, double v) { n.setZoomPayload(ZoomPayload{v}); });
    case kIris: {
      std::optional<ClosedRange<double>> range;
      if (const IrisSpec* iris = spec.iris()) range = iris->sizeRange();
      return mixFixtureScalar<IrisKernel>(spec, f, inputs, output, context, Modifier::irisSize, range,
                                          [](N& n, double v) { n.setIrisPayload(IrisPayload{v}); });
    }
    case kFrost: {
      double factor = factorOf(context, Modifier::frostAmount);
      return mixSwitched(
          f, inputs, output, FPCNodeSelector::fixture, [](const N& n) { return n.frostPayload(); },
          [factor](N& n, FrostPayload p) {
            p.frostAmount *= factor;
            n.setFrostPayload(p);
          });
    }
    case kFog:
      return mixFixtureScalar<FogKernel>(spec, f, inputs, output, context, Modifier::fogAmount, std::nullopt,
                                         [](N& n, double v) { n.setFogPayload(FogPayload{v}); });
    default:
      return BlendStatus::noValue;
  }
}

namespace {

// A slot missing on the source side writes the payload's zero, as a read of
// it would give.
template <FeaturePayload P>
void copyPayloadAt(SessionFeature feature, const IntermediateFPContainer& from, IntermediateFPContainer& to,
                   FPCNodeSelector selector) {
  std::byte* target = to.mutablePayloadSlot<P>(feature, selector);
  if (!target) return;
  if (const std::byte* source = from.payloadSlot<P>(feature, selector))
    std::memcpy(target, source, sizeof(P));
  else
    storePayload(target, P::zero);
}

template <FeaturePayload P>
void copyPayload(SessionFeature feature, const IntermediateFPContainer& from, IntermediateFPContainer& to) {
  if (isSegmentCapable(feature)) {
    const std::int64_t count = std::min(from.numberOfSegments(), to.numberOfSegments());
    for (std::int64_t segment = 0; segment < count; ++segment)
      copyPayloadAt<P>(feature, from, to, FPCNodeSelector::segment(static_cast<std::uint16_t>(segment)));
  } else {
    copyPayloadAt<P>(feature, from, to, FPCNodeSelector::fixture);
  }
}

template <StandardFeature F>
void copyStandard(const IntermediateFPContainer& from, IntermediateFPContainer& to) {
  copyPayload<StandardFeaturePayload<F>>(SessionFeature::standard(F), from, to);
}

// Copies a feature's payloads, at the level that holds them, without the
// grouping (and its allocations) of a whole-mask transfer.
void copyFeaturePayloads(std::uint8_t f, const IntermediateFPContainer& from, IntermediateFPContainer& to) {
  using S = StandardFeature;
  if (f >= kFirstCustom) {
    copyPayload<CustomPayload>(SessionFeature::custom(f - kFirstCustom), from, to);
    return;
  }
  switch (static_cast<S>(f)) {
    case S::onOff:
      return copyStandard<S::onOff>(from, to);
    case S::intensity:
      return copyStandard<S::intensity>(from, to);
    case S::color:
      return copyStandard<S::color>(from, to);
    case S::colorWheel0:
      return copyStandard<S::colorWheel0>(from, to);
    case S::colorWheel1:
      return copyStandard<S::colorWheel1>(from, to);
    case S::colorWheel2:
      return copyStandard<S::colorWheel2>(from, to);
    case S::panTilt:
      return copyStandard<S::panTilt>(from, to);
    case S::speed:
      return copyStandard<S::speed>(from, to);
    case S::goboWheel0:
      return copyStandard<S::goboWheel0>(from, to);
    case S::goboWheel1:
      return copyStandard<S::goboWheel1>(from, to);
    case S::goboWheel2:
      return copyStandard<S::goboWheel2>(from, to);
    case S::shutter:
      return copyStandard<S::shutter>(from, to);
    case S::prismWheel0:
      return copyStandard<S::prismWheel0>(from, to);
    case S::prismWheel1:
      return copyStandard<S::prismWheel1>(from, to);
    case S::focus:
      return copyStandard<S::focus>(from, to);
    case S::zoom:
      return copyStandard<S::zoom>(from, to);
    case S::iris:
      return copyStandard<S::iris>(from, to);
    case S::frost:
      return copyStandard<S::frost>(from, to);
    case S::fog:
      return copyStandard<S::fog>(from, to);
    default:
      return;  // lamp and command are never mixed
  }
}

}  // namespace

// ---- Mixer

Mixer::Mixer(MixingMode mixingMode, bool considersMergeMode, MixerSourceLocalModifiers* localModifiers)
    : mixingMode_(mixingMode), considersMergeMode_(considersMergeMode), localModifiers_(localModifiers) {}

void Mixer::setContributingSources(std::vector<std::shared_ptr<MixerSource>> sources) {
  bool same = sources == contributingSources_;
  contributingSources_ = std::move(sources);
  if (!same) addChangeFlagToAllTrees(sourcesChanged);
}

void Mixer::addChangeFlagToAllTrees(ChangeFlag flag) {
  for (auto& flags : changeFlags_.values) flags |= flag;
}

void Mixer::mix(const MixingSession& session, const MixingTree& tree, FeatureMask dirty,
                MixerOutputStore& outputs, const OnFixtureMixed& onFixtureMixed, double time) {
  std::uint64_t flags = changeFlags_[tree.id];
  changeFlags_[tree.id] = 0;
  if (flags & userMasterIntensityChanged) insertBit(dirty, kIntensity);
  if (panTiltCalculator_) {
    const auto& progress = panTiltCalculator_->progressTracker();
    // A running movement changes pan/tilt on every frame.
    if (!progress.isFrozen && !progress.isPaused) insertBit(dirty, kPanTilt);
  }
  bool changedSources = (flags & sourcesChanged) != 0;

  if (contributingSources_.empty()) {
    for (const auto& spec : tree.fixtureSpecsExcludingDisabled) {
      std::int64_t index = spec->index();
      if (index < 0 || static_cast<std::size_t>(index) >= outputs.count()) invalidFixtureIndex(index);
      MixerOutput& out = outputs.output(index);
      FeatureMask mask =
          ((changedSources ? out.container->definedFeatures() : 0) | dirty) & spec->supportedFeaturesMask();
      if (mask != 0) {
        forEachSetBit(mask, [&](std::uint8_t f) { writeDefaultPayload(*spec, f, *out.container); });
        out.container->setDefinedFeatures(0);
        out.relativeFeatures = 0;
      }
      onFixtureMixed(index, mask);
    }
    return;
  }

  MixerContext context;
  context.time = time;
  context.mixingTree = &tree;
  context.session = &session;
  context.mixingMode = static_cast<std::uint8_t>(mixingMode_);
  context.considersMergeMode = considersMergeMode_;
  context.localModifiers = localModifiers_ && localModifiers_->hasValues() ? localModifiers_ : nullptr;
  context.panTiltCalculator = panTiltCalculator_.get();
  context.userMasterIntensity = userMasterIntensity_;
  for (const auto& source : contributingSources_) source->prepareOutput(tree, context);

  bool fast = !context.localModifiers && contributingSources_.size() == 1 && !context.panTiltCalculator &&
              userMasterIntensity_ == 1.0;
  inputs_.resize(contributingSources_.size());
  for (const auto& spec : tree.fixtureSpecsExcludingDisabled) {
    std::int64_t index = spec->index();
    if (index < 0 || static_cast<std::size_t>(index) >= outputs.count()) invalidFixtureIndex(index);
    MixerOutput& out = outputs.output(index);
    FeatureMask mask = dirty | (changedSources ? out.container->definedFeatures() : 0);
    for (std::size_t i = 0; i < contributingSources_.size(); ++i)
      inputs_[i] = contributingSources_[i]->mixerInput(*spec, context);
    MixerInputs inputs(inputs_.data(), inputs_.size());
    mask |= dirtyFeatures(inputs, changedSources);
    mask &= spec->supportedFeaturesMask();
    if (fast) {
      transfer(mask, inputs_[0], out, *spec);
    } else {
      FeatureMask defined = out.container->definedFeatures();
      forEachSetBit(mask, [&](std::uint8_t f) {
        BlendStatus status = mixFeature(*spec, f, inputs, out, context);
        switch (status) {
          case BlendStatus::noValue:
            removeBit(defined, f);
            removeBit(out.relativeFeatures, f);
            break;
          case BlendStatus::absoluteValue:
            insertBit(defined, f);
            removeBit(out.relativeFeatures, f);
            break;
          case BlendStatus::relativeValue:
            insertBit(defined, f);
            insertBit(out.relativeFeatures, f);
            break;
        }
      });
      out.container->setDefinedFeatures(defined);
    }
    onFixtureMixed(index, mask);
  }
  // Inputs hold no ownership; clearing them after the pass (each fixture
  // overwrites every one) keeps no stale container pointers around.
  for (auto& input : inputs_) input = MixerInput{};
  for (const auto& source : contributingSources_) source->finishOutput(tree);
}

void Mixer::transfer(FeatureMask features, const MixerInput& input, MixerOutput& output,
                     const FixtureSpec& spec) {
  // The output keeps its pan/tilt rather than falling back to the default.
  if (!containsBit(input.definedFeatures, kPanTilt)) removeBit(features, kPanTilt);
  output.relativeFeatures = input.relativeFeatures;
  if (input.container) {
    FeatureMask copied = features & input.container->definedFeatures();
    // Every slot to copy between two containers laid out alike (the usual
    // case) is one block copy rather than a lookup per slot.
    bool whole = (output.container->slotFeatures() & ~copied) == 0 &&
                 output.container->copyAllPayloadsFrom(*input.container);
    if (!whole)
      forEachSetBit(copied,
                    [&](std::uint8_t f) { copyFeaturePayloads(f, *input.container, *output.container); });
  }
  output.container->setDefinedFeatures(input.definedFeatures);
  forEachSetBit(features, [&](std::uint8_t f) {
    if (isBlendedFeature(spec, f)) output.featureOpacities[f] = input.opacity(f);
  });
  forEachSetBit(features & ~input.definedFeatures,
                [&](std::uint8_t f) { writeDefaultPayload(spec, f, *output.container); });
}

}  // namespace tarnovel
