#pragma once

// The aggregator of on/off: a state, not a number. It publishes the states
// the defining fixtures hold and the one they share (-1 when they differ or
// none defines the feature), and writes one state to all of them. No
// relative mode, no reference fixture, no shortcut.
//
//   onOff->applyOn(static_cast<std::int8_t>(OnOffState::on));

#include "FPAggregators/FPAggregator.h"

#include <set>

namespace tarnovel {

class OnOffAggregator final : public FPAggregator {
 public:
  static constexpr std::string_view className = "ZQOnOffAggregator";

  OnOffAggregator(const Feature& feature, const CreationInfo& info) : FPAggregator(feature, info) {}

  std::string_view runtimeClassName() const override { return className; }
  const std::set<std::int8_t>& onValues() const { return onValues_; }
  void setOnValues(std::set<std::int8_t> values) { onValues_ = std::move(values); }
  std::int8_t commonOn() const { return commonOn_; }
  void setCommonOn(std::int8_t value) { commonOn_ = value; }
  void applyOn(std::int8_t state);

  void updateFixturesWithFeatureSupport() override;
  const FixtureRefSet& fxWithFeatureSupport() const override { return supporting_; }
  void writeIntoContainer(PersistentFPContainer& container, PersistentFPStore& store) override;

 protected:
  void updateFeatureValues() override;

 private:
  std::set<std::int8_t> onValues_;
  std::int8_t commonOn_ = 0;
  FixtureRefSet supporting_;
};

}  // namespace tarnovel
