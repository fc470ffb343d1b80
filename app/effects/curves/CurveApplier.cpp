#include "app/effects/curves/CurveApplier.h"

#include "FixtureSpecs/DMXFocusSpec.h"
#include "FixtureSpecs/DMXFogSpec.h"
#include "FixtureSpecs/DMXFrostSpec.h"
#include "FixtureSpecs/DMXZoomSpec.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "TarnovelBase/CurveValue.h"
#include "TarnovelBase/ExtendedComponentColor.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarnovel {

namespace {

ColorModel componentModel(EffectColorModel model) {
  switch (model) {
    case EffectColorModel::rgb:
      return ColorModel::rgb;
    case EffectColorModel::cmy:
      return ColorModel::cmy;
    case EffectColorModel::hsb:
      break;
  }
  return ColorModel::hsb;
}

// The range of a single-value feature of the fixture, or none without its spec.
std::optional<ClosedRange<double>> valueRange(FanningApplierType type, const FixtureSpec& spec) {
  switch (type) {
    case FanningApplierType::focus:
      if (const auto* focus = dynamic_cast<const DMXFocusSpec*>(spec.featureSpecForFeature(Feature::focus)))
        return focus->focusRange();
      return std::nullopt;
    case FanningApplierType::zoom:
      if (const auto* zoom = dynamic_cast<const DMXZoomSpec*>(spec.featureSpecForFeature(Feature::zoom)))
        return zoom->angleRange();
      return std::nullopt;
    case FanningApplierType::iris:
      if (const auto* iris = dynamic_cast<const IrisSpec*>(spec.featureSpecForFeature(Feature::iris)))
        return iris->sizeRange();
      return std::nullopt;
    case FanningApplierType::frost:
      if (const auto* frost = dynamic_cast<const DMXFrostSpec*>(spec.featureSpecForFeature(Feature::frost)))
        return frost->amountRange();
      return std::nullopt;
    case FanningApplierType::fog:
      if (const auto* fog = dynamic_cast<const DMXFogSpec*>(spec.featureSpecForFeature(Feature::fog)))
        return fog->amountRange();
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

double inRange(const ClosedRange<double>& range, double value, double current) {
  return std::min(range.upperBound,
                  range.lowerBound + value * (range.upperBound - range.lowerBound) + current);
}

}  // namespace

EffectColorModel effectColorModelFromRawValue(std::int64_t rawValue) {
  if (rawValue == 1) return EffectColorModel::rgb;
  if (rawValue == 2) return EffectColorModel::cmy;
  return EffectColorModel::hsb;
}

std::size_t subfeatureCount(const Feature& feature) {
  if (feature == Feature::color) return 8;
  if (feature == Feature::panTilt) return 2;
  return 1;
}

std::expected<CurveApplier, TarnovelError> CurveApplier::make(Feature feature, EffectColorModel colorModel,
                                                              std::vector<Curve> curves,
                                                              std::vector<double> effectiveTimeOffsets,
                                                              bool mirrorPan, bool mirrorTilt) {
  auto type = fanningApplierType(feature);
  if (!type) return std::unexpected(type.error());
  // Every curve needs its offset; extra curves beyond the writers' eight are
  // never read.
  if (curves.size() > kMaxCurveSubfeatures) curves.resize(kMaxCurveSubfeatures);
  effectiveTimeOffsets.resize(std::max(effectiveTimeOffsets.size(), curves.size()), 0.0);
  return CurveApplier{
      std::move(feature), *type,     colorModel, std::move(curves), std::move(effectiveTimeOffsets),
      mirrorPan,          mirrorTilt};
}

double CurveApplier::cyclePosition(const EffectRunnerBase::Timing& timing) {
  if (const auto* clock = std::get_if<EffectRunnerBase::ClockTiming>(&timing))
    return clock->period > 0 ? clock->effectTime / clock->period : 0;
  const auto& beat = std::get<EffectRunnerBase::BeatTiming>(timing);
  const double position = (beat.effectTime - beat.periodStartTime) / beat.period;
  if (!(position > 0)) return 0;
  return std::min(position, 1.0);
}

std::size_t CurveApplier::subfeatureValues(double position, double location,
                                           std::array<double, kMaxCurveSubfeatures>& values) const {
  const double place = std::abs(location);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const double e = -place * effectiveTimeOffsets[i];
    const double f = e < 0 ? e - std::floor(e) : e;
    double x = std::fmod(position + f, 1.0);
    if (!std::isfinite(x)) x = 0;
    const double s = curveValueAt(curves[i], x);
    values[i] = s > 0 ? std::min(s, 1.0) : 0;
  }
  return curves.size();
}

void CurveApplier::apply(IntermediateFPCNode& node, const EffectRunnerBase::Timing& timing,
                         const FixtureSpec& spec, double location) const {
  std::array<double, kMaxCurveSubfeatures> s{};
  const std::size_t count = subfeatureValues(cyclePosition(timing), location, s);
  if (count == 0) return;
  switch (type) {
    case FanningApplierType::intensity:
      node.setIntensityPayload(IntensityPayload{std::min(1.0, node.intensityPayload().intensity + s[0])});
      return;
    case FanningApplierType::color: {
      ExtendedComponentColor color;
      color.componentColor = ComponentColor(componentModel(colorModel), s[0], s[1], s[2]);
      color.coolWhite = s[3];
      color.warmWhite = s[4];
      color.amber = s[5];
      color.lime = s[6];
      color.ultraviolet = s[7];
      node.setColorPayload(effectColorPayload(color, spec));
      return;
    }
    case FanningApplierType::panTilt: {
      const auto* panTilt = dynamic_cast<const PanTiltSpec*>(spec.featureSpecForFeature(Feature::panTilt));
      if (!panTilt) return;
      const auto panRange = panTilt->physicalPanRange();
      const auto tiltRange = panTilt->physicalTiltRange();
      double pan = panRange.lowerBound + s[0] * (panRange.upperBound - panRange.lowerBound);
      double tilt =
          tiltRange.lowerBound + (count > 1 ? s[1] : 0) * (tiltRange.upperBound - tiltRange.lowerBound);
      if (location < 0 && mirrorPan) pan = -pan;
      if (location < 0 && mirrorTilt) tilt = -tilt;
      PanTiltPayload payload = node.panTiltPayload();
      payload.panAngle = std::min(panRange.upperBound, pan + payload.panAngle);
      payload.tiltAngle = std::min(tiltRange.upperBound, tilt + payload.tiltAngle);
      node.setPanTiltPayload(payload);
      return;
    }
    case FanningApplierType::custom: {
      if (!feature.isCustom() || !spec.featureSpecForFeature(feature)) return;
      const std::string identifier = feature.stringValue();
      CustomPayload payload;
      payload.value = CustomValue{0, node.customPayload(identifier, spec).value.optionValue + s[0]};
      node.setCustomPayload(payload, identifier, spec);
      return;
    }
    default:
      break;
  }
  const auto range = valueRange(type, spec);
  if (!range) return;
  switch (type) {
    case FanningApplierType::focus:
      node.setFocusPayload(FocusPayload{inRange(*range, s[0], node.focusPayload().focus)});
      return;
    case FanningApplierType::zoom:
      node.setZoomPayload(ZoomPayload{inRange(*range, s[0], node.zoomPayload().zoomAngle)});
      return;
    case FanningApplierType::iris:
      node.setIrisPayload(IrisPayload{inRange(*range, s[0], node.irisPayload().irisSize)});
      return;
    case FanningApplierType::frost: {
      FrostPayload payload = node.frostPayload();
      payload.frostAmount = inRange(*range, s[0], payload.frostAmount);
      node.setFrostPayload(payload);
      return;
    }
    case FanningApplierType::fog:
      node.setFogPayload(FogPayload{inRange(*range, s[0], node.fogPayload().fogAmount)});
      return;
    default:
      return;
  }
}

}  // namespace tarnovel
