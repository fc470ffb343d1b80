#pragma once

// The colour of a Hue light: colour points inside the light's gamut, colour
// temperatures in mirek, or both. With both, a white colour goes out as a
// colour temperature and every other colour as a point.

#include "FixtureSpecs/HueFeatureSpec.h"
#include "HueOutput/values/HueGamut.h"

namespace tarnovel {

class HueColorSpec final : public HueFeatureSpec, public ColorSpec, public ColorBeamGroupSpec {
 public:
  static constexpr std::string_view className = "HueColorSpec";
  static const FeatureSpecType& type();

  // Throws FixtureSpecError::featureNotSupported when the light takes
  // neither colours nor colour temperatures. The Kelvin range comes from the
  // mirek bounds (3000 ... 7000 where one is missing; reversed bounds are
  // swapped); a gamut that is missing or does not decode is the full one.
  HueColorSpec(const Feature& feature, const platform::CodingDictionary& capabilities);

  const HueGamut& colorGamut() const { return colorGamut_; }

  // ---- ColorSpec, and the one beam group's ColorBeamGroupSpec
  bool supportsRGB() const override { return supportsRGB_; }
  bool supportsCMY() const override { return false; }
  bool supportsAdditionalColors() const override { return false; }
  bool supportsCoolWhite() const override { return false; }
  bool supportsWarmWhite() const override { return false; }
  bool supportsAmber() const override { return false; }
  bool supportsLime() const override { return false; }
  bool supportsUltraviolet() const override { return false; }
  bool supportsColorTemperature() const override { return supportsColorTemperature_; }
  bool supportsColorTemperatureOff() const override { return false; }
  // Kelvin.
  ClosedRange<double> colorTemperatureRange() const override { return colorTemperatureRange_; }
  bool supportsGreenSaturation() const override { return false; }
  bool supportsXfadeToColor() const override { return false; }
  // The spec itself, for any group.
  const ColorBeamGroupSpec& beamGroupSpec(std::uint16_t) const override { return *this; }

  // RGB white, everything else 0.
  static void writeDefaultPayload(FPCNode& node);
  void writeLightState(HueRequest& request, FixtureStateInterface& fixtureState) const override;
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeZeroPayload(FPCNode& node) const override;
  // The colour as RGB (white when the light takes no colours), the levels
  // clamped, the colour temperature into the range; other payload types are
  // refused.
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

 private:
  bool supportsRGB_ = false;
  bool supportsColorTemperature_ = false;
  ClosedRange<double> colorTemperatureRange_{3000, 7000};
  HueGamut colorGamut_ = HueGamut::full;
};

// The mirek value of a Kelvin temperature, to the nearest integer (halves
// away from zero); none for 0 and for what does not fit an integer.
std::optional<std::int64_t> hueMiredFromKelvin(double kelvin);

}  // namespace tarnovel
