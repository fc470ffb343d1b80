#include "FixtureSpecs/HueColorSpec.h"

#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "FixtureSpecs/FixtureSpecError.h"
#include "FixtureSpecs/HueSpecClass.h"
#include "HueOutput/values/HueRequest.h"
#include "platform/coding/Coding.h"
#include "platform/coding/CodingValue.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarnovel {

namespace {

// A mirek bound that can give a temperature: finite and above 0. Anything
// else counts as missing.
std::optional<double> usableMired(const platform::CodingDictionary& capabilities, std::string_view key) {
  std::optional<double> mired = hue_capabilities::numberValue(capabilities, key);
  if (!mired || !std::isfinite(*mired) || *mired <= 0) return std::nullopt;
  return mired;
}

HueGamut decodeGamut(const platform::CodingDictionary& capabilities) {
  const platform::CodingValue* value = capabilities.find("encodedColorGamut");
  const platform::Data* data = value ? value->dataValue() : nullptr;
  if (!data) return HueGamut::full;
  std::expected<HueGamut, platform::CodingError> gamut = platform::decodeFromPropertyList<HueGamut>(*data);
  return gamut ? *gamut : HueGamut::full;
}

}  // namespace

std::optional<std::int64_t> hueMiredFromKelvin(double kelvin) {
  if (kelvin == 0) return std::nullopt;
  double mired = std::round(1'000'000 / kelvin);
  // 2^63 itself does not fit; everything below it in magnitude does.
  if (!(std::abs(mired) < 9223372036854775808.0)) return std::nullopt;
  return static_cast<std::int64_t>(mired);
}

const FeatureSpecType& HueColorSpec::type() {
  return hueFeatureSpecClass<HueColorSpec>();
}

HueColorSpec::HueColorSpec(const Feature& feature, const platform::CodingDictionary& capabilities)
    : HueFeatureSpec(feature) {
  supportsRGB_ = hue_capabilities::boolValue(capabilities, "supportsColor");
  supportsColorTemperature_ = hue_capabilities::boolValue(capabilities, "supportsColorTemperature");
  if (!supportsRGB_ && !supportsColorTemperature_) throw FixtureSpecError::featureNotSupported();

  // The largest mirek value is the warmest light, so it gives the lower bound.
  std::optional<double> maxMired = usableMired(capabilities, "maxColorTemperature");
  std::optional<double> minMired = usableMired(capabilities, "minColorTemperature");
  double lower = maxMired ? 1'000'000 / *maxMired : 3000;
  double upper = minMired ? 1'000'000 / *minMired : 7000;
  // A bridge that reports its bounds the wrong way round still names the range.
  if (lower > upper) std::swap(lower, upper);
  colorTemperatureRange_ = ClosedRange<double>{lower, upper};

  colorGamut_ = decodeGamut(capabilities);
}

void HueColorSpec::writeDefaultPayload(FPCNode& node) {
  ColorPayload payload;
  payload.color = ComponentColor::white();
  node.setColorPayload(payload);
}

void HueColorSpec::writeLightState(HueRequest& request, FixtureStateInterface& fixtureState) const {
  ColorPayload payload = fixtureState.node(FPCNodeSelector::fixture).colorPayload();
  std::optional<std::int64_t> mired = hueMiredFromKelvin(payload.colorTemperature);
  if (supportsRGB_ && supportsColorTemperature_ && payload.color.isUntintedWhite()) {
    request.colorTemperature = mired;
  } else if (supportsRGB_) {
    request.color = colorGamut_.colorPointFromRGB(payload.color.convertedToRGB());
  } else {
    request.colorTemperature = mired;
  }
}

void HueColorSpec::writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  ColorPayload payload;
  payload.color =
      supportsRGB_ && !fixtureSpec.colorWheel0() ? ComponentColor::defaultBlue() : ComponentColor::white();
  payload.colorTemperature = colorTemperatureRange_.lowerBound;
  payload.xfadeToColor = 1;
  node.setColorPayload(payload);
}

void HueColorSpec::writeDarkPayload(FPCNode& node, const FixtureSpec&) const {
  ColorPayload payload;
  payload.color = ComponentColor::defaultBlue();
  payload.colorTemperature = colorTemperatureRange_.lowerBound;
  node.setColorPayload(payload);
}

void HueColorSpec::writeZeroPayload(FPCNode& node) const {
  node.setColorPayload(ColorPayload::zero);
}

std::expected<void, TarnovelError> HueColorSpec::constrainPayload(AnyFeaturePayload& payload) const {
  ColorPayload* color = std::get_if<ColorPayload>(&payload);
  if (!color) return std::unexpected(TarnovelError::badParameter());
  color->color = supportsRGB_ ? color->color.convertedToRGB() : ComponentColor::white();
  for (double* level :
       {&color->coolWhite, &color->warmWhite, &color->amber, &color->lime, &color->ultraviolet}) {
    *level = std::clamp(*level, 0.0, 1.0);
  }
  color->colorTemperature = std::clamp(color->colorTemperature, colorTemperatureRange_.lowerBound,
                                       colorTemperatureRange_.upperBound);
  color->greenSaturation = std::clamp(color->greenSaturation, -1.0, 1.0);
  color->xfadeToColor = std::clamp(color->xfadeToColor, 0.0, 1.0);
  return {};
}

}  // namespace tarnovel
