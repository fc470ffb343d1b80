#pragma once

// One prism wheel of a fixture mode (wheels 0 and 1): the wheel capability's
// settings are its slots (a prism type, 0 for none, possibly turning by
// itself), and two companion capabilities of the same wheel may add a
// rotation channel and an indexing channel (with a fine one). Companions on
// one DMX channel share one output byte. Angles are degrees.

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFeatureSpecChannelsManager.h"
#include "FixtureSpecs/ScalarValueTransformer.h"
#include "FixtureSpecs/WheelRotation.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace tarnovel {

class DMXPrismWheelSpec final : public DMXFeatureSpec, public PrismWheelSpec {
 public:
  static constexpr std::string_view className = "DMXPrismWheelSpec";

  struct PrismSlotSpec {
    // A prism type code; 0: no prism.
    std::int64_t prismType = 0;
    // PrismRotationMode raw value: 0 not turning, 1 clockwise, 2
    // counter-clockwise, 3 bouncing.
    std::uint8_t rotMode = 0;
    // The slot's DMX range expresses the rotation speed.
    bool isContinuous = false;
    ScalarValueTransformer valueTransformer;
  };

  // Throws FixtureSpecError::featureNotSupported when the mode has no wheel
  // capability for this wheel, or it has no setting.
  explicit DMXPrismWheelSpec(const DMXFeatureSpecInputs& inputs);

  int wheelIndex() const override { return wheelIndex_; }
  // The prism type codes of all slots.
  const std::set<std::int64_t>& prismTypes() const { return prismTypes_; }
  bool supportsRotation() const { return supportsRotation_; }
  bool supportsCWRotation() const { return supportsCWRotation_; }
  bool supportsCCWRotation() const { return supportsCCWRotation_; }
  bool supportsBouncingRotation() const { return supportsBouncingRotation_; }
  bool supportsRotationSpeed() const { return supportsRotationSpeed_; }
  ClosedRange<double> rotationSpeedRange() const override { return rotationSpeedRange_; }
  bool supportsIndexing() const { return supportsIndexing_; }
  // The angles as the profile gives them.
  ClosedRange<double> angleRange() const { return angleRange_; }
  const std::vector<PrismSlotSpec>& slotSpecs() const { return slotSpecs_; }
  // The indexing channel's transformer; its input range is the profile's
  // angle range with each end first reduced into [0, 360).
  const std::optional<ScalarValueTransformer>& angleTransformer() const { return angle_; }

  // Whether a slot inserts the prism type; the rotation mode comes back as
  // the wheel would show it.
  bool matchPrismType(std::int64_t prismType, std::int8_t& rotationMode) const;
  // The slot type numerically nearest to the code (the first slot on a tie);
  // 0 for a wheel without slots.
  std::int64_t nearestPrismType(std::int64_t prismType) const;

  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  // Both: no prism, stopped, the slowest rotation speed, angle 0.
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  // The nearest prism type the wheel has, the rotation as the wheel shows it,
  // speed and angle clamped; badParameter when no slot has that type.
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

 private:
  const PrismSlotSpec* findSlot(std::int64_t prismType, std::int8_t& rotationMode) const;

  int wheelIndex_ = 0;
  std::set<std::int64_t> prismTypes_;
  bool supportsRotation_ = false;
  bool supportsCWRotation_ = false;
  bool supportsCCWRotation_ = false;
  bool supportsBouncingRotation_ = false;
  bool supportsRotationSpeed_ = false;
  ClosedRange<double> rotationSpeedRange_{0, 2};
  bool supportsIndexing_ = false;
  ClosedRange<double> angleRange_{0, 360};

  std::vector<PrismSlotSpec> slotSpecs_;
  ChannelHandlesPair prismChH_;
  ChannelHandlesPair rotChH_;
  std::optional<ScalarValueTransformer> noRot_;
  wheel_rotation::RotationSpeeds rotationSpeeds_;
  ChannelHandlesPair angChH_;
  std::optional<ScalarValueTransformer> angle_;
  bool rotationCompetesWithAngle_ = false;
};

}  // namespace tarnovel
