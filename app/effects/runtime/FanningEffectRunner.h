#pragma once

// The runner of fanning effects: the user's stops of one feature's value on
// a few pixel groups, every other group interpolated between its
// neighbouring stops by its position in the pixel order. Static output: the
// values are computed once per change and mixing tree and then only
// written.
//
//   auto runner = EffectRunnerBase::make<FanningEffectRunner>(effect, sessionID, environment);
//
// Threads: the mixing queue only (see EffectRunnerBase).

#include "FPStorage/MixingSessionStore.h"
#include "TarnovelBase/ExtendedComponentColor.h"
#include "TarnovelBase/FixturePosition.h"
#include "TarnovelBase/TarnovelError.h"
#include "app/effects/runtime/EffectRunnerBase.h"

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <variant>
#include <vector>

namespace tarnovel {

template <class V>
struct FanningStop {
  std::int64_t pixelGroupIndex = 0;
  V value{};
};

double interpolateFanningValue(double a, double b, double fraction);
ExtendedComponentColor interpolateFanningValue(const ExtendedComponentColor& a,
                                               const ExtendedComponentColor& b, double fraction);
FixturePosition interpolateFanningValue(const FixturePosition& a, const FixturePosition& b, double fraction);

// One value per pixel group from the stops (sorted by index) and the
// groups' positions (ascending): stops whose index lies past the groups are
// not used (unless all do: then the first alone), groups before the first
// and after the last stop repeat it, groups between two stops interpolate by
// position.
template <class V>
std::vector<V> fanningPixelGroupValues(const std::vector<FanningStop<V>>& stops,
                                       const std::vector<double>& pixelGroupLocations);

// The colour payload an effect writes for a value on a fixture: the base
// colour in RGB when the fixture's colour spec speaks RGB, else in CMY when
// it speaks CMY, else RGB black; the other levels as given.
ColorPayload effectColorPayload(const ExtendedComponentColor& value, const FixtureSpec& spec);

// A stored effect value read as a number (not a flag), or as an extended
// colour (a colour object whose colour is not a component colour reads as
// neutral black); none for a value of another kind.
std::optional<double> effectNumberValue(const platform::ArchiveValue& value);
std::optional<ExtendedComponentColor> effectColorValue(const platform::ArchiveValue& value);

enum class FanningApplierType : std::uint8_t {
  intensity,
  color,
  panTilt,
  focus,
  zoom,
  iris,
  frost,
  fog,
  custom
};

// Intensity, colour, pan/tilt, focus, zoom, iris, frost, fog and custom
// features; any other is an internal inconsistency ("Feature \"Shutter\" is
// not supported.").
std::expected<FanningApplierType, TarnovelError> fanningApplierType(const Feature& feature);
std::string_view fanningApplierName(FanningApplierType type);

struct FanningApplier {
  using Stops =
      std::variant<std::vector<FanningStop<double>>, std::vector<FanningStop<ExtendedComponentColor>>,
                   std::vector<FanningStop<FixturePosition>>>;
  using Values =
      std::variant<std::vector<double>, std::vector<ExtendedComponentColor>, std::vector<FixturePosition>>;

  FanningApplierType type = FanningApplierType::intensity;
  Feature feature = Feature::intensity;
  Stops stops;
  std::vector<double> pixelGroupLocations;
  Values pixelGroupValues;
  bool mirrorPan = false;
  bool mirrorTilt = false;

  bool hasStops() const;
  std::size_t valueCount() const;
  void updatePixelGroupValues();
  // Writes the value of the group at |position| into the node; a group
  // without a value writes nothing.
  void apply(FPCNodeSelector selector, IntermediateFPCNode& node, const FixtureSpec& spec,
             double position) const;
};

// Converts the stop entries (index, value) to the type's value type; a value
// of another type fails ("<applier> encountered bad value type <type>!").
std::expected<FanningApplier, TarnovelError> makeFanningApplier(
    const Feature& feature, const std::vector<std::pair<std::int64_t, platform::ArchiveValue>>& entries,
    std::vector<double> pixelGroupLocations, bool mirrorPan, bool mirrorTilt, FanningApplierType type);

// The stops of the effect's "stops", sorted by index; none when it is not a
// dictionary of number keys.
std::vector<std::pair<std::int64_t, platform::ArchiveValue>> fanningStopEntries(const Effect& effect);

class FanningEffectRunner final : public EffectRunnerBase {
 public:
  FanningEffectRunner(std::shared_ptr<Effect> effect, std::uint64_t sessionID,
                      EffectRunnerEnvironment environment);

  void prepare(std::int64_t mixingTreeID, std::uint64_t sessionID, double frameTime) override;
  void applyToFixture(const FixtureSpec& spec, IntermediateFPContainer& container) override;

  const std::optional<FanningApplier>& applier() const { return applier_; }

 protected:
  void applyChanges(const std::vector<Change>& changes, double frameTime) override;
  void applyToNode(const FixtureSpec& spec, FPCNodeSelector selector, IntermediateFPCNode& node,
                   double location) override;
  std::shared_ptr<EffectRunnerBase> makeSimilarRunner(std::shared_ptr<Effect> effect,
                                                      std::uint64_t sessionID) const override;
  std::string_view className() const override { return "FanningEffectRunner"; }

 private:
  void rebuildApplier();

  const Feature feature_;
  std::optional<FanningApplier> applier_;
  std::array<bool, 32> pixelGroupValuesAreDirty_{};
};

}  // namespace tarnovel
