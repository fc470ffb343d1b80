#pragma once

// The base class of the DMX feature specs: one spec per feature of a fixture
// mode, built from the personality's capabilities for that feature while
// the DMX fixture spec is built, and afterwards turning the feature's
// payloads into DMX channel bytes at every frame.
//
// Writing a spec class (one per feature, in FixtureSpecs/DMX<Name>Spec.{h,cpp}):
//
//   class DMXFocusSpec final : public DMXFeatureSpec, public FocusSpec {
//    public:
//     static constexpr std::string_view className = "DMXFocusSpec";
//     // The designated initialiser. It throws FixtureSpecError, which
//     // makeDMXFeatureSpec turns into its result: callers use that.
//     explicit DMXFocusSpec(const DMXFeatureSpecInputs& inputs);
//     // Optional: the feature's precursor beam groups (segment-capable features).
//     static std::optional<PrecursorBeamGroups> precursorBeamGroups(const ZQPersonality& personality,
//                                                                   std::int64_t numberOfBeams);
//     // Optional: the default payload that depends on no fixture.
//     static void writeDefaultPayload(FPCNode& node);
//     void writeChannelValues(FixtureStateInterface& fixtureState) const override;
//     ...
//   };
//
//   DMXFocusSpec::DMXFocusSpec(const DMXFeatureSpecInputs& inputs) : DMXFeatureSpec(inputs.feature) {
//     auto focus = inputs.personality.capabilitiesOfKind<ZQFocusCapability>();
//     if (focus.empty()) throw FixtureSpecError::featureNotSupported();
//     ChannelBuilder builder;
//     handles_.coarse = DMXFeatureSpecChannelsManager::addChannel({focus.front()}, inputs.context, builder);
//     ...
//     finishBase(builder, std::nullopt, inputs.fixtureProfile.numberOfBeams(), inputs.context,
//                inputs.usedCapabilities);
//   }
//
// and one line in DMXFeatureSpecClasses.cpp that registers the class for
// its features. The fixture spec reaches the class through its type
// (DMXFeatureSpecType), which stands in for the class's static operations.
//
// After creation only the output bytes of the channels manager change;
// everything else is read from every thread without locks. The frame path
// (writeChannelValues, isTemporaryValueActive) allocates nothing and takes
// no lock of its own.

#include "FixtureSpecs/BeamGroup.h"
#include "FixtureSpecs/DMXFeatureSpecChannelsManager.h"
#include "FixtureSpecs/DMXFeatureSpecsCreationContext.h"
#include "FixtureSpecs/DMXFixtureSpecValidationHelper.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpecError.h"
#include "FixtureSpecs/PrecursorBeamGroup.h"
#include "TarnovelBase/Feature.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tarnovel {

class FixtureInterface;
class ZQFixtureProfile;
class ZQPersonality;
class DMXFeatureSpec;

// What a spec class is made from: the feature, the fixture's profile and
// mode, the fixture (none while a profile is validated), the precursor beam
// groups made for the feature (none for a fixture-wide feature), the
// creation context, and the set that collects the capabilities the spec uses.
struct DMXFeatureSpecInputs {
  const Feature& feature;
  const ZQFixtureProfile& fixtureProfile;
  const ZQPersonality& personality;
  const FixtureInterface* fixtureInterface;
  const std::optional<std::vector<PrecursorBeamGroup>>& precursorBeamGroups;
  const DMXFeatureSpecsCreationContext& context;
  CapabilitySet& usedCapabilities;
};

// A DMX spec class as a value: the operations that need no spec instance.
class DMXFeatureSpecType : public FeatureSpecType {
 public:
  // "DMXColorSpec", for logs.
  virtual std::string_view className() const = 0;
  // 1. The feature's precursor beam groups and the faults found making them;
  //    none for a fixture-wide feature.
  virtual std::optional<PrecursorBeamGroups> precursorBeamGroups(const ZQPersonality& personality,
                                                                 std::int64_t numberOfBeams) const = 0;
  // 2. The spec, or why there is none: featureNotSupported when the mode
  //    has nothing for the feature (an ordinary outcome), internalInconsistency
  //    when it cannot use what the mode offers.
  virtual std::expected<std::shared_ptr<DMXFeatureSpec>, FixtureSpecError> make(
      const DMXFeatureSpecInputs& inputs) const = 0;
  // The spec class table: DMXCustomSpec's type for a custom feature, the
  // registered type of a standard feature, none for a standard feature no
  // class was registered for.
  const FeatureSpecType* specType(const Feature& feature) const final;
};

// The spec class table, filled once by registerDMXFeatureSpecClasses (in
// DMXFeatureSpecClasses.cpp).
class DMXFeatureSpecClassTable {
 public:
  void add(StandardFeature feature, const DMXFeatureSpecType& type);
  void add(std::initializer_list<StandardFeature> features, const DMXFeatureSpecType& type);
  void setCustom(const DMXFeatureSpecType& type) { custom_ = &type; }

  const DMXFeatureSpecType* standard(StandardFeature feature) const;
  const DMXFeatureSpecType* custom() const { return custom_; }

 private:
  std::array<const DMXFeatureSpecType*, standardFeatureTableSize> standard_{};
  const DMXFeatureSpecType* custom_ = nullptr;
};

// Defined in DMXFeatureSpecClasses.cpp: one line per spec class.
void registerDMXFeatureSpecClasses(DMXFeatureSpecClassTable& table);

class DMXFeatureSpec : public virtual FeatureSpec {
 public:
  static constexpr std::string_view className = "DMXFeatureSpec";

  // The base type: its specType is the table; it makes no specs
  // ("Subclasses must override this!") and writes no default payload. The
  // DMX fixture spec answers it as its featureSpecBaseType.
  static const DMXFeatureSpecType& baseType();
  // The table, built on first use: the class for a feature, or none.
  static const DMXFeatureSpecType* specClass(const Feature& feature);
  static const DMXFeatureSpecClassTable& classTable();

  // ---- The overridable operations, in order (1 and 2 are the type's)

  // 3. StandardFeature raw value (1 ... 21); a custom feature stops the
  //    program ("This property must only be used with standard
  //    features!"): the custom spec answers 24 + cfIndex itself.
  std::uint8_t featureMaskBit() const override;
  // 4. A momentary value (lamp, command) that takes a shared channel only
  //    while active.
  virtual bool isTemporary() const { return false; }
  // 5-7. From the beam groups map; never overridden.
  const std::vector<BeamGroup>& beamGroups() const final { return beamGroupsMap_.beamGroups(); }
  bool supportsSegmentGranularity() const final { return beamGroupsMap_.supportsSegmentGranularity(); }
  std::optional<std::uint16_t> beamGroupIndexForSegment(std::uint16_t segment) const final {
    return beamGroupsMap_.beamGroupIndexForSegment(segment);
  }
  // 8. The output step: computes this feature's channel bytes from the
  //    fixture state's payloads (the fixture-level node, or one node per
  //    beam group's segments) and stores them through the channels manager.
  //    Base: nothing.
  virtual void writeChannelValues(FixtureStateInterface& fixtureState) const;
  // 9. Whether the momentary value is to be sent now. Base: false.
  virtual bool isTemporaryValueActive(const FixtureStateInterface& fixtureState) const;
  // 11-13. Base: nothing.
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeZeroPayload(FPCNode& node) const override;
  // 14. Forwards to the channels manager; never overridden.
  void ensureConditions(FixtureStateInterface& fixtureState, const FixtureSpec& fixtureSpec) const final;
  // 15. Base: leaves the payload as it is.
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

  // ---- Stored fields

  const Feature& feature() const final { return feature_; }
  const DMXFeatureSpecChannelsManager& channelsManager() const { return channelsManager_; }
  const BeamGroupsMap& beamGroupsMap() const { return beamGroupsMap_; }

  // "<className> <feature>", for logs.
  virtual std::string description() const;

 protected:
  explicit DMXFeatureSpec(Feature feature) : feature_(std::move(feature)) {}

  // The last steps of every initialiser: the channels manager over the
  // collected output channels (bytes 0), the beam groups map (from the
  // groups, or one group over all beams without them; its FixtureSpecError
  // passes on), and the used capabilities handed back.
  void finishBase(ChannelBuilder& builder, std::optional<std::vector<BeamGroup>> beamGroups,
                  std::int64_t numberOfBeams, const DMXFeatureSpecsCreationContext& context,
                  CapabilitySet& usedCapabilities);
  void setChannelsManager(DMXFeatureSpecChannelsManager manager) { channelsManager_ = std::move(manager); }
  void setBeamGroupsMap(BeamGroupsMap map) { beamGroupsMap_ = std::move(map); }

 private:
  Feature feature_;
  DMXFeatureSpecChannelsManager channelsManager_;
  BeamGroupsMap beamGroupsMap_;
};

// Makes a spec of the class: the spec, or the error its initialiser threw
// (which goes no further).
template <class Spec>
std::expected<std::shared_ptr<Spec>, FixtureSpecError> makeDMXFeatureSpec(
    const DMXFeatureSpecInputs& inputs) {
  try {
    return std::make_shared<Spec>(inputs);
  } catch (const FixtureSpecError& error) {
    return std::unexpected(error);
  }
}

// The type of a spec class Spec (see the top of the file): forwards to its
// static members where it has them.
template <class Spec>
class DMXFeatureSpecClass final : public DMXFeatureSpecType {
 public:
  std::string_view className() const override { return Spec::className; }

  std::optional<PrecursorBeamGroups> precursorBeamGroups(const ZQPersonality& personality,
                                                         std::int64_t numberOfBeams) const override {
    if constexpr (requires { Spec::precursorBeamGroups(personality, numberOfBeams); })
      return Spec::precursorBeamGroups(personality, numberOfBeams);
    else
      return std::nullopt;
  }

  std::expected<std::shared_ptr<DMXFeatureSpec>, FixtureSpecError> make(
      const DMXFeatureSpecInputs& inputs) const override {
    if constexpr (std::is_constructible_v<Spec, const DMXFeatureSpecInputs&>)
      return makeDMXFeatureSpec<Spec>(inputs);
    else
      return std::unexpected(FixtureSpecError::internalInconsistency("Subclasses must override this!"));
  }

  void writeDefaultPayload(FPCNode& node) const override {
    if constexpr (requires { Spec::writeDefaultPayload(node); }) Spec::writeDefaultPayload(node);
  }
};

// The one type object of a spec class.
template <class Spec>
const DMXFeatureSpecType& dmxFeatureSpecClass() {
  static const DMXFeatureSpecClass<Spec> type;
  return type;
}

}  // namespace tarnovel
