#pragma once

// The aggregators of the features whose payload is one number in a range
// the fixture's spec declares: zoom (degrees), focus, iris and fog. Each
// publishes the range the selection spans and one common value (the
// reference fixture's own when a HUD works on one fixture, else the
// smallest defined value), and writes a value to every selected fixture,
// or, in relative mode, moves every fixture by the difference between the
// new value and the common value (zoom, focus and iris; fog is always
// absolute). Relative results are not clamped to the fixtures' ranges.
//
//   zoom->applyZoomAngle(25);                   // one step, absolute or relative
//   zoom->beginRelativeChanges();  zoom->applyZoomAngle(30);  zoom->endRelativeChanges();

#include "FPAggregators/FPAggregator.h"

namespace tarnovel {

struct ZoomAggregatorTraits {
  static constexpr std::string_view className = "ZQZoomAggregator";
  static constexpr std::string_view shortcut = "Z";
  static constexpr bool isRelative = true;
  static bool has(const FixtureSpec& spec) { return spec.zoom() != nullptr; }
  static double read(const PersistentFPCNode& node) { return node.zoomPayload().zoomAngle; }
  static void write(PersistentFPCNode& node, double value) { node.setZoomPayload(ZoomPayload{value}); }
};

struct FocusAggregatorTraits {
  static constexpr std::string_view className = "ZQFocusAggregator";
  static constexpr std::string_view shortcut = "F";
  static constexpr bool isRelative = true;
  static bool has(const FixtureSpec& spec) { return spec.focus() != nullptr; }
  static double read(const PersistentFPCNode& node) { return node.focusPayload().focus; }
  static void write(PersistentFPCNode& node, double value) { node.setFocusPayload(FocusPayload{value}); }
};

struct IrisAggregatorTraits {
  static constexpr std::string_view className = "ZQIrisAggregator";
  static constexpr std::string_view shortcut = "I";
  static constexpr bool isRelative = true;
  static bool has(const FixtureSpec& spec) { return spec.iris() != nullptr; }
  static double read(const PersistentFPCNode& node) { return node.irisPayload().irisSize; }
  static void write(PersistentFPCNode& node, double value) { node.setIrisPayload(IrisPayload{value}); }
};

// Fog has no relative mode and no reference fixture.
struct FogAggregatorTraits {
  static constexpr std::string_view className = "ZQFogAggregator";
  static constexpr std::string_view shortcut = "O";
  static constexpr bool isRelative = false;
  static bool has(const FixtureSpec& spec) { return spec.fog() != nullptr; }
  static double read(const PersistentFPCNode& node) { return node.fogPayload().fogAmount; }
  static void write(PersistentFPCNode& node, double value) { node.setFogPayload(FogPayload{value}); }
};

template <class Traits>
class SingleValueAggregator : public FPAggregator {
 public:
  static constexpr std::string_view className = Traits::className;

  std::string_view runtimeClassName() const override { return Traits::className; }
  std::optional<std::string> featureSelectionShortcut() const override {
    return std::string(Traits::shortcut);
  }
  bool supportsRelativeChanges() const override { return Traits::isRelative; }

  // Smallest lower bound and largest upper bound of the supporting
  // fixtures' ranges (0 without supporting fixtures).
  double minimum() const { return minimum_; }
  double maximum() const { return maximum_; }
  // The common value shown to the user.
  double value() const { return value_; }
  // The setters only store the number.
  void setMinimum(double value) { minimum_ = value; }
  void setMaximum(double value) { maximum_ = value; }
  void setValue(double value) { value_ = value; }

  void apply(double x);

  void updateFixturesWithFeatureSupport() override;
  const FixtureRefSet& fxWithFeatureSupport() const override { return supporting_; }
  void writeIntoContainer(PersistentFPContainer& container, PersistentFPStore& store) override;
  void beginRelativeChanges() override;
  std::vector<std::any> defaultFanningStops(std::optional<platform::UUID> fixtureID) const override;

 protected:
  SingleValueAggregator(const Feature& feature, const CreationInfo& info) : FPAggregator(feature, info) {}
  void updateFeatureValues() override;

 private:
  double minimum_ = 0;
  double maximum_ = 0;
  double value_ = 0;
  FixtureRefSet supporting_;
  double referenceValue_ = 0;
};

class ZoomAggregator final : public SingleValueAggregator<ZoomAggregatorTraits> {
 public:
  ZoomAggregator(const Feature& feature, const CreationInfo& info) : SingleValueAggregator(feature, info) {}
  double minZoomAngle() const { return minimum(); }
  double maxZoomAngle() const { return maximum(); }
  double zoomAngle() const { return value(); }
  void applyZoomAngle(double angle) { apply(angle); }
};

class FocusAggregator final : public SingleValueAggregator<FocusAggregatorTraits> {
 public:
  FocusAggregator(const Feature& feature, const CreationInfo& info) : SingleValueAggregator(feature, info) {}
  double minFocus() const { return minimum(); }
  double maxFocus() const { return maximum(); }
  double focus() const { return value(); }
  void applyFocus(double focus) { apply(focus); }
};

// The panes show the iris size in percent.
class IrisAggregator final : public SingleValueAggregator<IrisAggregatorTraits> {
 public:
  IrisAggregator(const Feature& feature, const CreationInfo& info) : SingleValueAggregator(feature, info) {}
  double minIrisSize() const { return minimum(); }
  double maxIrisSize() const { return maximum(); }
  double irisSize() const { return value(); }
  void applyIrisSize(double size) { apply(size); }
};

class FogAggregator final : public SingleValueAggregator<FogAggregatorTraits> {
 public:
  FogAggregator(const Feature& feature, const CreationInfo& info) : SingleValueAggregator(feature, info) {}
  double minFogAmount() const { return minimum(); }
  double maxFogAmount() const { return maximum(); }
  double fogAmount() const { return value(); }
  void applyFogAmount(double amount) { apply(amount); }
};

}  // namespace tarnovel
