#pragma once

// The aggregator of colour. It summarises which colour systems and extra
// emitters the selected fixtures offer (RGB or CMY mixing, cool and warm
// white, amber, lime, ultraviolet, colour temperature, green saturation,
// crossfade to colour) and what their overrides hold, as one flat set of
// values: hue, saturation and brightness of the colour and the level of each
// extra. Colour can differ per beam group, so values are read from and
// written to the segments that hold the beams selected on the stage; every
// value is the smallest over everything addressed (no reference fixture).
//
//   colour->applyColor(Color::rgb(1, 0, 0));   // every addressed segment red
//   colour->applyBrightness(0.0);              // hue and saturation are kept
//
// Edits are absolute and never clamp emitter or temperature levels; colour
// components are kept within 0...1 (NaN as 0). Main thread only.

#include "FPAggregators/FPAggregator.h"
#include "TarnovelBase/Color.h"
#include "TarnovelBase/ComponentColor.h"

#include <functional>
#include <memory>

namespace tarnovel {

class ZQColor;
class ZQExtendedColor;

class ColorAggregator final : public FPAggregator {
 public:
  static constexpr std::string_view className = "ZQColorAggregator";

  ColorAggregator(const Feature& feature, const CreationInfo& info) : FPAggregator(feature, info) {}

  std::string_view runtimeClassName() const override { return className; }
  std::optional<std::string> featureSelectionShortcut() const override { return std::string("C"); }

  // ---- The summary (the setters only store the value)
  bool supportsColorComponents() const { return supportsColorComponents_; }
  double hue() const { return hue_; }
  double saturation() const { return saturation_; }
  double brightness() const { return brightness_; }
  void setHue(double value) { hue_ = value; }
  void setSaturation(double value) { saturation_ = value; }
  void setBrightness(double value) { brightness_ = value; }
  bool supportsAdditionalColors() const { return supportsAdditionalColors_; }
  bool supportsCoolWhite() const { return !coolWhiteSupport_.empty(); }
  bool supportsWarmWhite() const { return !warmWhiteSupport_.empty(); }
  bool supportsAmber() const { return !amberSupport_.empty(); }
  bool supportsLime() const { return !limeSupport_.empty(); }
  bool supportsUltraviolet() const { return !ultravioletSupport_.empty(); }
  double coolWhite() const { return coolWhite_; }
  double warmWhite() const { return warmWhite_; }
  double amber() const { return amber_; }
  double lime() const { return lime_; }
  double ultraviolet() const { return ultraviolet_; }
  bool supportsColorTemperature() const { return !temperatureSupport_.empty(); }
  bool supportsColorTemperatureOff() const { return !temperatureOffSupport_.empty(); }
  double minColorTemperature() const { return minColorTemperature_; }
  double maxColorTemperature() const { return maxColorTemperature_; }
  double colorTemperature() const { return colorTemperature_; }
  bool supportsGreenSaturation() const { return !greenSaturationSupport_.empty(); }
  double greenSaturation() const { return greenSaturation_; }
  static constexpr double minGreenSaturation() { return -1.0; }
  static constexpr double maxGreenSaturation() { return 1.0; }
  bool supportsXfadeToColor() const { return !xfadeSupport_.empty(); }
  double xfadeToColor() const { return xfadeToColor_; }
  void setXfadeToColor(double value) { xfadeToColor_ = value; }

  // ---- Edits
  void applyComponentColor(ComponentColor color);
  // Colours that are not component colours (corrections, gels, dynamic
  // colours...) become the default blue.
  void applyColor(const Color& color);
  // A runtime colour that converts to no colour is ignored.
  void applyColor(const ZQColor& color);
  void applyHue(double hue);
  void applySaturation(double saturation);
  void applyBrightness(double brightness);
  void applyCoolWhite(double value);
  void applyWarmWhite(double value);
  void applyAmber(double value);
  void applyLime(double value);
  void applyUltraviolet(double value);
  // Hue lights are also set to white, so that they show the temperature.
  void applyColorTemperature(double value);
  void applyGreenSaturation(double value);
  void applyXfadeToColor(double value);
  // Replaces the whole payload; a missing or foreign colour becomes black,
  // extras a fixture lacks become 0.
  void applyExtendedColor(const ZQExtendedColor& color);

  void updateFixturesWithFeatureSupport() override;
  const FixtureRefSet& fxWithFeatureSupport() const override { return colorSupport_; }
  void writeIntoContainer(PersistentFPContainer& container, PersistentFPStore& store) override;
  // Two ZQExtendedColor objects (std::shared_ptr<ZQExtendedColor>): the
  // fixture's colour (red without one, or while colour effects run on it)
  // and that colour one sixth further round the hue circle.
  std::vector<std::any> defaultFanningStops(std::optional<platform::UUID> fixtureID) const override;

 protected:
  void updateFeatureValues() override;

 private:
  using GroupTest = std::function<bool(const ColorBeamGroupSpec&)>;
  using PayloadEdit = std::function<void(ColorPayload&)>;

  // The segment nodes of the ref that the beam selection addresses, kept to
  // the segments whose beam group passes the test (when there is one).
  std::vector<PersistentFPCNode> addressedSegmentNodes(const FixtureRef& ref,
                                                       const GroupTest& test = {}) const;
  // The smallest value over the addressed nodes of the defining refs of a
  // set; none without a node.
  std::optional<double> smallest(const FixtureRefSet& refs, const GroupTest& test,
                                 double (*field)(const ColorPayload&)) const;
  void editAddressed(const FixtureRefSet& refs, const PayloadEdit& edit) const;
  // The emitter edits: define the colour with the neutral payload where it
  // was not defined, then set the field on the set's addressed segments.
  void applyEmitter(const FixtureRefSet& refs, double ColorPayload::*field, double value);

  bool supportsColorComponents_ = false;
  bool supportsAdditionalColors_ = false;
  double hue_ = 0, saturation_ = 0, brightness_ = 0;
  double coolWhite_ = 0, warmWhite_ = 0, amber_ = 0, lime_ = 0, ultraviolet_ = 0;
  double minColorTemperature_ = 0, maxColorTemperature_ = 0, colorTemperature_ = 0;
  double greenSaturation_ = 0, xfadeToColor_ = 0;

  FixtureRefSet colorSupport_, rgbSupport_, cmySupport_, mainColorSupport_, additionalColorsSupport_,
      coolWhiteSupport_, warmWhiteSupport_, amberSupport_, limeSupport_, ultravioletSupport_,
      temperatureSupport_, temperatureOffSupport_, greenSaturationSupport_, xfadeSupport_;
};

}  // namespace tarnovel
