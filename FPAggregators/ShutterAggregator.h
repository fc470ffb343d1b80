#pragma once

// The aggregator of the shutter: which shutter states the selected fixtures
// can do and which states their selected segments are in, with the speed
// range and current speed of every state, and the edits that set a state or
// a speed. Choosing a state fits each segment's speed to it (a usable stored
// speed stays, otherwise one near the slow end of the fixture's range).
// On fixtures whose intensity and shutter share one control, the shutter
// also drives intensity: closed is dark, every other state full.
//
//   shutter->applyShutterState(static_cast<std::int8_t>(ShutterState::strobe));
//   shutter->applyStrobeSpeed(shutter->steadyStrobe().maxSpeed);
//
// States are the raw ShutterState codes throughout. Main thread only.

#include "FPAggregators/FPAggregator.h"

#include <array>
#include <set>

namespace tarnovel {

class ShutterAggregator final : public FPAggregator {
 public:
  static constexpr std::string_view className = "ZQShutterAggregator";

  // One state over the selection.
  struct StateInfo {
    FixtureRefSet fixtureRefs;  // the selected fixtures that can do the state
    bool supportsSpeed = false;
    double minSpeed = 0, maxSpeed = 0, speed = 0;
    bool supported() const { return !fixtureRefs.empty(); }
  };

  ShutterAggregator(const Feature& feature, const CreationInfo& info) : FPAggregator(feature, info) {}

  std::string_view runtimeClassName() const override { return className; }
  std::optional<std::string> featureSelectionShortcut() const override { return std::string("S"); }

  bool supportsSoundActiveStrobe() const { return supportsSoundActiveStrobe_; }
  const std::set<std::int8_t>& shutterStates() const { return shutterStates_; }
  // The one state of shutterStates(), or -1 for none or several.
  std::int8_t commonState() const { return commonState_; }
  // None for a code that names no state.
  const StateInfo* infoForState(std::int8_t code) const;
  const StateInfo& open() const { return *infoForState(1); }
  const StateInfo& closed() const { return *infoForState(0); }
  const StateInfo& steadyStrobe() const { return *infoForState(2); }
  const StateInfo& pulseOpening() const { return *infoForState(3); }

  // A code that names no state is stored as it is, speeds untouched.
  void applyShutterState(std::int8_t code);
  // Written unclamped.
  void applyStrobeSpeed(double speed);
  void applyPulseSpeed(double speed);

  void setDefined(bool defined) override;
  void updateFixturesWithFeatureSupport() override;
  const FixtureRefSet& fxWithFeatureSupport() const override { return shutterSupport_; }
  void writeIntoContainer(PersistentFPContainer& container, PersistentFPStore& store) override;

  static constexpr std::size_t stateCount = 15;

 protected:
  void updateFeatureValues() override;

 private:
  StateInfo* mutableInfo(std::int8_t code);
  void applySpeed(double ShutterPayload::*field, double speed);

  bool supportsSoundActiveStrobe_ = false;
  std::set<std::int8_t> shutterStates_;
  std::int8_t commonState_ = 0;
  std::array<StateInfo, stateCount> infos_;
  FixtureRefSet shutterSupport_, soundActiveStrobeSupport_;
};

}  // namespace tarnovel
