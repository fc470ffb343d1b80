#pragma once

// The aggregator of intensity. It follows the single-value aggregators with
// the differences intensity brings: values can differ per beam group, so it
// reads and writes the segments that hold the beams selected on the stage;
// it has no range and never shows a reference fixture's value; it keeps the
// shutter in step (fixtures whose intensity and shutter share a channel get
// their shutter defined with the intensity, and a lit fixture with a closed
// shutter gets its shutter's default state); and it reports the live
// intensity of the selection in the session's preview.
//
//   intensity->beginRelativeChanges();       // slider starts tracking
//   intensity->applyIntensity(0.7);          // while it moves
//   intensity->endRelativeChanges();

#include "FPAggregators/FPAggregator.h"

namespace tarnovel {

class IntensityAggregator final : public FPAggregator {
 public:
  static constexpr std::string_view className = "ZQIntensityAggregator";

  IntensityAggregator(const Feature& feature, const CreationInfo& info) : FPAggregator(feature, info) {}

  std::string_view runtimeClassName() const override { return className; }
  std::optional<std::string> featureSelectionShortcut() const override { return std::string("D"); }
  bool supportsRelativeChanges() const override { return true; }

  // The smallest intensity of the defining fixtures' selected segments.
  double intensity() const { return intensity_; }
  // Only stores the number.
  void setIntensity(double value) { intensity_ = value; }
  void applyIntensity(double x);
  // The smallest live preview intensity of the selected segments of every
  // selected fixture (0 when there is none), read through the states' locks.
  double currentIntensity() const;
  void openClosedShutters();

  void setDefined(bool defined) override;
  void updateFixturesWithFeatureSupport() override;
  const FixtureRefSet& fxWithFeatureSupport() const override { return supporting_; }
  void writeIntoContainer(PersistentFPContainer& container, PersistentFPStore& store) override;
  void beginRelativeChanges() override;

 protected:
  void updateFeatureValues() override;

 private:
  void defineShutterInStep(const FixtureRef& ref) const;

  double intensity_ = 0;
  FixtureRefSet supporting_;
  double referenceIntensity_ = 0;
};

}  // namespace tarnovel
