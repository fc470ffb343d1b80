#pragma once

// The built-in effects of a Hue light as a custom feature: one option per
// effect the light announces, chosen by option index. Effects cannot be
// typed in or mixed; "no_effect" (any case) is the default option and is
// shown as the localised "BuiltInEffectOff".

#include "FixtureSpecs/HueFeatureSpec.h"
#include "FixtureSpecs/ZQCustomOptionSpec.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel {

enum class HueCustomFeatureSubtype { effects };

// "effects".
std::string_view stringValue(HueCustomFeatureSubtype subtype);

class HueCustomOptionSpec final : public ZQCustomOptionSpec {
 public:
  // `name` is the effect as the light reports it.
  explicit HueCustomOptionSpec(std::string effectName);

  const std::string& effectName() const { return effectName_; }

  std::string name() const override { return name_; }
  // The "no range" marker 255 ... 0.
  DMXRange range() const override { return DMXRange::none(); }
  bool isContinuous() const override { return false; }
  double defaultValue() const override { return 0; }
  std::string primaryName() const override { return name_; }
  std::string secondaryName() const override { return secondaryName_; }
  double normalStride() const override { return 0; }
  double fineStride() const override { return 0; }
  double coarseStride() const override { return 0; }
  // Whole percentages; typed text is never accepted (-1).
  const DisplayValueFormatter& displayValueFormatter() const override;
  const UserInputTranslation& userInputTranslation() const override;

  // "candle_light" is shown as "Candle Light"; "no_effect" as "BuiltInEffectOff".
  static std::string displayName(std::string_view effectName);

 private:
  std::string effectName_;
  std::string name_;
  std::string secondaryName_;
};

class HueCustomSpec final : public HueFeatureSpec, public CustomSpec {
 public:
  static constexpr std::string_view className = "HueCustomSpec";

  // Throws FixtureSpecError: internalInconsistency("Bad cfIndex.") for a
  // custom index above 39; featureNotSupported without option names or when
  // the feature's identifier does not end in "--effects".
  HueCustomSpec(const Feature& feature, const platform::CodingDictionary& capabilities,
                const std::vector<std::string>& optionNames, std::size_t cfIndex);

  HueCustomFeatureSubtype subtype() const { return HueCustomFeatureSubtype::effects; }
  const std::vector<std::shared_ptr<const HueCustomOptionSpec>>& hueOptionSpecs() const {
    return hueOptions_;
  }

  // 24 + cfIndex.
  std::uint8_t featureMaskBit() const override;

  // ---- CustomSpec
  const std::string& cfIdentifier() const override { return feature().customIdentifier(); }
  std::size_t cfIndex() const override { return cfIndex_; }
  // The localised "FeatureName-BuiltInEffect".
  const std::string& name() const override { return name_; }
  const std::vector<std::shared_ptr<const ZQCustomOptionSpec>>& optionSpecs() const override {
    return options_;
  }
  std::int64_t defaultOptionIndex() const override { return defaultOptionIndex_; }
  bool showsDMXValues() const override { return false; }
  bool supportsMixing() const override { return false; }
  bool isModeFeature() const override { return false; }

  // The effect of the selected option; an option index outside the options
  // (negative ones included) writes nothing.
  void writeLightState(HueRequest& request, FixtureStateInterface& fixtureState) const override;
  // The default option, for the highlighted and the dark look alike.
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  // Option 0, value 0, by custom index (nodes of session containers only).
  void writeZeroPayload(FPCNode& node) const override;

  // Equal when the custom identifiers are.
  friend bool operator==(const HueCustomSpec& a, const HueCustomSpec& b) {
    return a.cfIdentifier() == b.cfIdentifier();
  }

 private:
  std::size_t cfIndex_;
  std::string name_;
  std::vector<std::shared_ptr<const HueCustomOptionSpec>> hueOptions_;
  std::vector<std::shared_ptr<const ZQCustomOptionSpec>> options_;  // the same objects
  std::int64_t defaultOptionIndex_ = 0;
};

}  // namespace tarnovel
