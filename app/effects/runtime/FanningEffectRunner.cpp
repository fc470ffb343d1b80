#include "app/effects/runtime/FanningEffectRunner.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/EffectClass.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "app/effects/runtime/EffectParameterDefaults.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tarnovel {

double interpolateFanningValue(double a, double b, double fraction) {
  return a + fraction * (b - a);
}

ExtendedComponentColor interpolateFanningValue(const ExtendedComponentColor& a,
                                               const ExtendedComponentColor& b, double fraction) {
  return a.blended(b, fraction);
}

FixturePosition interpolateFanningValue(const FixturePosition& a, const FixturePosition& b, double fraction) {
  return {interpolateFanningValue(a.panAngle, b.panAngle, fraction),
          interpolateFanningValue(a.tiltAngle, b.tiltAngle, fraction)};
}

template <class V>
std::vector<V> fanningPixelGroupValues(const std::vector<FanningStop<V>>& stops,
                                       const std::vector<double>& locations) {
  const auto n = static_cast<std::int64_t>(locations.size());
  if (stops.empty() || n == 0) return {};
  std::vector<const FanningStop<V>*> usable;
  for (const auto& stop : stops) {
    if (stop.pixelGroupIndex >= n) break;
    usable.push_back(&stop);
  }
  if (usable.empty()) usable.push_back(&stops.front());

  std::vector<V> values;
  values.reserve(locations.size());
  const FanningStop<V>* previous = nullptr;
  std::size_t next = 0;  // index into usable; usable.size() when none
  for (std::int64_t i = 0; i < n; ++i) {
    const FanningStop<V>* nextStop = next < usable.size() ? usable[next] : nullptr;
    if (nextStop && nextStop->pixelGroupIndex == i) {
      previous = nextStop;
      while (next < usable.size() && usable[next]->pixelGroupIndex == i) ++next;
      values.push_back(previous->value);
    } else if (!previous) {
      values.push_back(nextStop->value);
    } else if (!nextStop) {
      values.push_back(previous->value);
    } else {
      const double lo = locations[static_cast<std::size_t>(previous->pixelGroupIndex)];
      const double hi = locations[static_cast<std::size_t>(nextStop->pixelGroupIndex)];
      const double x = std::clamp(locations[static_cast<std::size_t>(i)], std::min(lo, hi), std::max(lo, hi));
      const double fraction = hi != lo ? (x - lo) / (hi - lo) : 0;
      values.push_back(interpolateFanningValue(previous->value, nextStop->value, fraction));
    }
  }
  return values;
}

template std::vector<double> fanningPixelGroupValues(const std::vector<FanningStop<double>>&,
                                                     const std::vector<double>&);
template std::vector<ExtendedComponentColor> fanningPixelGroupValues(
    const std::vector<FanningStop<ExtendedComponentColor>>&, const std::vector<double>&);
template std::vector<FixturePosition> fanningPixelGroupValues(
    const std::vector<FanningStop<FixturePosition>>&, const std::vector<double>&);

std::optional<double> effectNumberValue(const platform::ArchiveValue& value) {
  if (value.kind() == platform::ArchiveValue::Kind::boolean || !value.isNumber()) return std::nullopt;
  return value.doubleValue();
}

std::optional<ExtendedComponentColor> effectColorValue(const platform::ArchiveValue& value) {
  auto object = value.objectAs<ZQExtendedColor>();
  if (!object) return std::nullopt;
  return ExtendedComponentColor::initFromZQExtendedColor(*object).value_or(
      ExtendedComponentColor::neutralBlack());
}

ColorPayload effectColorPayload(const ExtendedComponentColor& value, const FixtureSpec& spec) {
  ColorPayload payload;
  payload.setExtendedComponentColor(value);
  const ColorSpec* colorSpec = spec.color();
  if (colorSpec && colorSpec->supportsRGB())
    payload.color = value.componentColor.convertedToRGB();
  else if (colorSpec && colorSpec->supportsCMY())
    payload.color = value.componentColor.convertedToRGB().convertedToCMY();
  else
    payload.color = ComponentColor::black();
  return payload;
}

std::expected<FanningApplierType, TarnovelError> fanningApplierType(const Feature& feature) {
  if (feature.isCustom()) return FanningApplierType::custom;
  const std::pair<const Feature*, FanningApplierType> table[] = {
      {&Feature::intensity, FanningApplierType::intensity}, {&Feature::color, FanningApplierType::color},
      {&Feature::panTilt, FanningApplierType::panTilt},     {&Feature::focus, FanningApplierType::focus},
      {&Feature::zoom, FanningApplierType::zoom},           {&Feature::iris, FanningApplierType::iris},
      {&Feature::frost, FanningApplierType::frost},         {&Feature::fog, FanningApplierType::fog}};
  for (const auto& [candidate, type] : table)
    if (*candidate == feature) return type;
  return std::unexpected(TarnovelError::internalInconsistency(
      fmt::format("Feature \"{}\" is not supported.", feature.stringValue())));
}

std::string_view fanningApplierName(FanningApplierType type) {
  switch (type) {
    case FanningApplierType::intensity:
      return "IntensityFanningApplier";
    case FanningApplierType::color:
      return "ColorFanningApplier";
    case FanningApplierType::panTilt:
      return "PanTiltFanningApplier";
    case FanningApplierType::focus:
      return "FocusFanningApplier";
    case FanningApplierType::zoom:
      return "ZoomFanningApplier";
    case FanningApplierType::iris:
      return "IrisFanningApplier";
    case FanningApplierType::frost:
      return "FrostFanningApplier";
    case FanningApplierType::fog:
      return "FogFanningApplier";
    case FanningApplierType::custom:
      return "CustomFanningApplier";
  }
  return "FanningApplier";
}

namespace {

std::string valueTypeName(const platform::ArchiveValue& value) {
  if (auto object = value.objectAs<platform::Archivable>()) return "object";
  switch (value.kind()) {
    case platform::ArchiveValue::Kind::null:
      return "null";
    case platform::ArchiveValue::Kind::boolean:
      return "Bool";
    case platform::ArchiveValue::Kind::integer:
    case platform::ArchiveValue::Kind::real:
      return "Double";
    default:
      return "value";
  }
}

std::optional<double> fanningValue(const platform::ArchiveValue& value, const double*) {
  return effectNumberValue(value);
}
std::optional<ExtendedComponentColor> fanningValue(const platform::ArchiveValue& value,
                                                   const ExtendedComponentColor*) {
  return effectColorValue(value);
}
std::optional<FixturePosition> fanningValue(const platform::ArchiveValue& value, const FixturePosition*) {
  auto object = value.objectAs<ZQFixturePosition>();
  if (!object) return std::nullopt;
  return FixturePosition::initFromZQFixturePosition(*object);
}

template <class V>
std::expected<std::vector<FanningStop<V>>, TarnovelError> convertStops(
    const std::vector<std::pair<std::int64_t, platform::ArchiveValue>>& entries, FanningApplierType type) {
  std::vector<FanningStop<V>> stops;
  stops.reserve(entries.size());
  for (const auto& [index, value] : entries) {
    auto converted = fanningValue(value, static_cast<const V*>(nullptr));
    if (!converted)
      return std::unexpected(TarnovelError::internalInconsistency(
          fmt::format("{} encountered bad value type {}!", fanningApplierName(type), valueTypeName(value))));
    stops.push_back({index, *converted});
  }
  return stops;
}

}  // namespace

std::expected<FanningApplier, TarnovelError> makeFanningApplier(
    const Feature& feature, const std::vector<std::pair<std::int64_t, platform::ArchiveValue>>& entries,
    std::vector<double> pixelGroupLocations, bool mirrorPan, bool mirrorTilt, FanningApplierType type) {
  FanningApplier applier;
  applier.type = type;
  applier.feature = feature;
  applier.pixelGroupLocations = std::move(pixelGroupLocations);
  applier.mirrorPan = mirrorPan;
  applier.mirrorTilt = mirrorTilt;
  auto take = [&]<class V>(std::expected<std::vector<FanningStop<V>>, TarnovelError> stops)
      -> std::expected<FanningApplier, TarnovelError> {
    if (!stops) return std::unexpected(stops.error());
    applier.stops = std::move(*stops);
    applier.pixelGroupValues = std::vector<V>{};
    return applier;
  };
  switch (type) {
    case FanningApplierType::color:
      return take(convertStops<ExtendedComponentColor>(entries, type));
    case FanningApplierType::panTilt:
      return take(convertStops<FixturePosition>(entries, type));
    default:
      return take(convertStops<double>(entries, type));
  }
}

std::vector<std::pair<std::int64_t, platform::ArchiveValue>> fanningStopEntries(const Effect& effect) {
  std::vector<std::pair<std::int64_t, platform::ArchiveValue>> entries;
  auto value = effectParameterValue(effect, "stops");
  const auto* stops = value ? value->dictionaryValue() : nullptr;
  if (!stops) return entries;
  for (const auto& [key, stopValue] : *stops) {
    std::int64_t index = 0;
    if (const auto* integer = std::get_if<std::int64_t>(&key)) {
      index = *integer;
    } else if (const auto* number = std::get_if<double>(&key); number && std::isfinite(*number)) {
      index = static_cast<std::int64_t>(std::clamp(*number, -9.0e18, 9.0e18));
    } else {
      // Not a dictionary of number keys: no stops at all.
      return {};
    }
    entries.emplace_back(index, stopValue);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return entries;
}

bool FanningApplier::hasStops() const {
  return std::visit([](const auto& s) { return !s.empty(); }, stops);
}

std::size_t FanningApplier::valueCount() const {
  return std::visit([](const auto& v) { return v.size(); }, pixelGroupValues);
}

void FanningApplier::updatePixelGroupValues() {
  std::visit(
      [&](const auto& s) {
        if (s.empty() || pixelGroupLocations.empty()) return;
        pixelGroupValues = fanningPixelGroupValues(s, pixelGroupLocations);
      },
      stops);
}

void FanningApplier::apply(FPCNodeSelector, IntermediateFPCNode& node, const FixtureSpec& spec,
                           double position) const {
  if (!std::isfinite(position)) return;
  const double magnitude = std::abs(position);
  if (magnitude >= static_cast<double>(valueCount())) return;
  const auto index = static_cast<std::size_t>(magnitude);
  switch (type) {
    case FanningApplierType::color: {
      node.setColorPayload(
          effectColorPayload(std::get<std::vector<ExtendedComponentColor>>(pixelGroupValues)[index], spec));
      return;
    }
    case FanningApplierType::panTilt: {
      auto value = std::get<std::vector<FixturePosition>>(pixelGroupValues)[index];
      if (position < 0 && mirrorPan) value.panAngle = -value.panAngle;
      if (position < 0 && mirrorTilt) value.tiltAngle = -value.tiltAngle;
      PanTiltPayload payload;
      payload.panAngle = value.panAngle;
      payload.tiltAngle = value.tiltAngle;
      payload.infinitePanMode = static_cast<std::int8_t>(InfiniteMovementMode::stopped);
      payload.infiniteTiltMode = static_cast<std::int8_t>(InfiniteMovementMode::stopped);
      node.setPanTiltPayload(payload);
      return;
    }
    default:
      break;
  }
  const double value = std::get<std::vector<double>>(pixelGroupValues)[index];
  switch (type) {
    case FanningApplierType::intensity:
      node.setIntensityPayload(IntensityPayload{value});
      return;
    case FanningApplierType::focus:
      node.setFocusPayload(FocusPayload{value});
      return;
    case FanningApplierType::zoom:
      node.setZoomPayload(ZoomPayload{value});
      return;
    case FanningApplierType::iris:
      node.setIrisPayload(IrisPayload{value});
      return;
    case FanningApplierType::frost: {
      FrostPayload payload;
      payload.frostState = static_cast<std::int8_t>(FrostState::linear);
      payload.frostAmount = value;
      node.setFrostPayload(payload);
      return;
    }
    case FanningApplierType::fog:
      node.setFogPayload(FogPayload{value});
      return;
    case FanningApplierType::custom: {
      if (!feature.isCustom() || !spec.featureSpecForFeature(feature)) return;
      CustomPayload payload;
      payload.value = CustomValue{0, value};
      node.setCustomPayload(payload, feature.stringValue(), spec);
      return;
    }
    default:
      return;
  }
}

// ---- Runner

FanningEffectRunner::FanningEffectRunner(std::shared_ptr<Effect> effect, std::uint64_t sessionID,
                                         EffectRunnerEnvironment environment)
    : EffectRunnerBase(effect, sessionID, std::move(environment)), feature_(effect->feature()) {}

void FanningEffectRunner::applyChanges(const std::vector<Change>& changes, double) {
  bool rebuild = false;
  for (const auto& change : changes) {
    if (change.kind == Change::Kind::parameter || change.kind == Change::Kind::initialization ||
        change.kind == Change::Kind::fixturesOrPixelOrder) {
      pixelGroupValuesAreDirty_.fill(true);
      rebuild = true;
    }
  }
  if (rebuild) rebuildApplier();
}

void FanningEffectRunner::rebuildApplier() {
  applier_.reset();
  std::vector<double> locations;
  if (const auto& pixels = orderedPixels())
    for (const auto& [position, group] : *pixels) locations.push_back(position);
  std::sort(locations.begin(), locations.end());
  const auto subfeatures = effectParameterValue(*effect(), "subfeatures");
  const FanningSubfeaturesMask mask{subfeatures ? subfeatures->integerValue().value_or(0) : 0};
  auto type = fanningApplierType(feature_);
  if (!type) return;
  auto applier = makeFanningApplier(feature_, fanningStopEntries(*effect()), std::move(locations),
                                    mask.contains(FanningSubfeaturesMask::pan),
                                    mask.contains(FanningSubfeaturesMask::tilt), *type);
  if (applier) applier_ = std::move(*applier);
}

void FanningEffectRunner::prepare(std::int64_t mixingTreeID, std::uint64_t sessionID, double frameTime) {
  EffectRunnerBase::prepare(mixingTreeID, sessionID, frameTime);
  if (!applier_ || !applier_->hasStops() || applier_->pixelGroupLocations.empty()) return;
  auto& dirty = pixelGroupValuesAreDirty_[static_cast<std::size_t>(mixingTreeID - 1)];
  if (!dirty) return;
  dirty = false;
  applier_->updatePixelGroupValues();
  needsUpdate_ = true;
}

void FanningEffectRunner::applyToFixture(const FixtureSpec& spec, IntermediateFPContainer& container) {
  if (!applier_ || !applier_->hasStops() || applier_->pixelGroupLocations.empty()) return;
  EffectRunnerBase::applyToFixture(spec, container);
}

void FanningEffectRunner::applyToNode(const FixtureSpec& spec, FPCNodeSelector selector,
                                      IntermediateFPCNode& node, double location) {
  if (applier_) applier_->apply(selector, node, spec, location);
}

std::shared_ptr<EffectRunnerBase> FanningEffectRunner::makeSimilarRunner(std::shared_ptr<Effect> effect,
                                                                         std::uint64_t sessionID) const {
  return make<FanningEffectRunner>(std::move(effect), sessionID, environment());
}

}  // namespace tarnovel
