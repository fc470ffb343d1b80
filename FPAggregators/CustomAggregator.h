#pragma once

// The aggregator of one custom feature (a mode channel, a fan): which
// options the selected fixtures have chosen, and writing the chosen option
// (and, for a continuous option, its value) into their overrides.
//
//   auto custom = std::dynamic_pointer_cast<CustomAggregator>(FPAggregator::findAggregator(feature));
//   custom->applyOptionIndex(2);          // keeps the value of fixtures already at option 2
//   custom->applyOptionIndexValue(0, 0.4);

#include "FPAggregators/FPAggregator.h"

#include <set>

namespace tarnovel {

class ZQCustomOptionSpec;

class CustomAggregator final : public FPAggregator {
  struct Private {};

 public:
  static constexpr std::string_view className = "ZQCustomAggregator";

  // Only the manager makes one, from the custom spec of the first fixture
  // that has the feature.
  static std::shared_ptr<CustomAggregator> make(std::shared_ptr<const CustomSpec> customSpec,
                                                const CreationInfo& info);
  CustomAggregator(Private, std::shared_ptr<const CustomSpec> customSpec, const CreationInfo& info);

  std::string_view runtimeClassName() const override { return className; }
  const CustomSpec& customSpec() const { return *customSpec_; }
  const std::set<std::int64_t>& selectedOptionIndexes() const { return selectedOptionIndexes_; }
  void setSelectedOptionIndexes(std::set<std::int64_t> indexes) {
    selectedOptionIndexes_ = std::move(indexes);
  }
  double optionValue() const { return optionValue_; }
  void setOptionValue(double value) { optionValue_ = value; }
  const std::vector<std::shared_ptr<const ZQCustomOptionSpec>>& optionSpecs() const;
  // The one chosen option when there is exactly one and it exists.
  std::shared_ptr<const ZQCustomOptionSpec> singleSelectedOption() const;

  // Chooses the option for every supporting fixture; fixtures already at it
  // keep their value, the others start at 0. A negative index is refused
  // before anything is written.
  void applyOptionIndex(std::int64_t index);
  // Writes option and value to every supporting fixture.
  void applyOptionIndexValue(std::int64_t index, double value);

  void updateFixturesWithFeatureSupport() override;
  const FixtureRefSet& fxWithFeatureSupport() const override { return fxWithFeatureSupport_; }
  void writeIntoContainer(PersistentFPContainer& container, PersistentFPStore& store) override;

 protected:
  void updateFeatureValues() override;

 private:
  // The guards and the definition every apply starts with; false to stop.
  bool beginApply(std::int64_t index);
  CustomPayload payloadAt(const FixtureRef& ref) const;
  void writePayload(const FixtureRef& ref, CustomValue value) const;

  std::shared_ptr<const CustomSpec> customSpec_;
  std::set<std::int64_t> selectedOptionIndexes_;
  double optionValue_ = 0;
  FixtureRefSet fxWithFeatureSupport_;
};

}  // namespace tarnovel
