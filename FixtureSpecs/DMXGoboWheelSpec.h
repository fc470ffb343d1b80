#pragma once

// One gobo wheel of a fixture mode (wheels 0 ... 2): the wheel capability's
// settings are its slots (a gobo, possibly turning, shaking or indexed by
// itself, or a cycle of the whole wheel), and up to five companion
// capabilities of the same wheel add a rotation channel (with a fine one),
// an indexing channel (with a fine one) and a shake channel. Companions on
// one DMX channel share one output byte, so the order of the writes decides
// what such a shared channel carries. Angles are degrees.

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFeatureSpecChannelsManager.h"
#include "FixtureSpecs/ScalarValueTransformer.h"
#include "FixtureSpecs/WheelRotation.h"
#include "TarnovelBase/Gobo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class ZQGobo;

class DMXGoboWheelSpec final : public DMXFeatureSpec, public GoboWheelSpec {
 public:
  static constexpr std::string_view className = "DMXGoboWheelSpec";

  // Which payload value a slot's own DMX range expresses.
  enum class InlineProperty : std::uint8_t { none, rotationSpeed, angle, shakeSpeed, goboCycleSpeed };

  struct GoboSlotSpec {
    std::shared_ptr<const ZQGobo> gobo;
    // The gobo as payloads name it; none for a gobo no payload can name.
    std::optional<Gobo> goboValue;
    // GoboRotationMode and GoboShakeMode raw values the slot produces.
    std::uint8_t rotMode = 0;
    std::uint8_t shakeMode = 0;
    InlineProperty inlineProperty = InlineProperty::none;
    ScalarValueTransformer valueTransformer;
    std::int64_t direction = 0;
  };

  // Throws FixtureSpecError::featureNotSupported when the mode has no wheel
  // capability for this wheel, or none of its settings is a slot.
  explicit DMXGoboWheelSpec(const DMXFeatureSpecInputs& inputs);

  int wheelIndex() const override { return wheelIndex_; }
  // The distinct gobos of the slots, in slot order.
  const std::vector<std::shared_ptr<const ZQGobo>>& gobos() const override { return gobos_; }
  // One name per entry of gobos(): the "goboName" of its first slot.
  const std::vector<std::string>& goboNames() const { return goboNames_; }
  // The first open gobo in gobos(); 0 when there is none.
  std::size_t openSlotIndex() const override { return openSlotIndex_; }
  bool supportsRotation() const { return supportsRotation_; }
  bool supportsCWRotation() const { return supportsCWRotation_; }
  bool supportsCCWRotation() const { return supportsCCWRotation_; }
  bool supportsBouncingRotation() const { return supportsBouncingRotation_; }
  bool supportsRotationSpeed() const override { return supportsRotationSpeed_; }
  ClosedRange<double> rotationSpeedRange() const override { return rotationSpeedRange_; }
  bool supportsIndexing() const { return supportsIndexing_; }
  ClosedRange<double> angleRange() const { return angleRange_; }
  bool supportsShake() const { return supportsShake_; }
  bool supportsShakeSpeed() const override { return supportsShakeSpeed_; }
  ClosedRange<double> shakeSpeedRange() const override { return shakeSpeedRange_; }
  bool supportsCWCycleSpeed() const { return supportsCWCycleSpeed_; }
  bool supportsCCWCycleSpeed() const { return supportsCCWCycleSpeed_; }
  bool supportsCycleSpeed() const { return supportsCWCycleSpeed_ || supportsCCWCycleSpeed_; }
  ClosedRange<double> cycleSpeedRange() const { return cycleSpeedRange_; }
  const std::vector<GoboSlotSpec>& slotSpecs() const { return slotSpecs_; }

  // Whether a slot shows the gobo; the rotation and shake modes
  // (GoboRotationMode, GoboShakeMode raw values) come back as the wheel
  // would show them.
  bool matchGobo(const ZQGobo& gobo, std::int8_t& rotationMode, std::int8_t& shakeMode) const;

  void writeChannelValues(FixtureStateInterface& fixtureState) const override;
  // Both: the open gobo (or the first gobo), stopped, not shaking, angle 0.
  void writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  void writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const override;
  // badParameter for a gobo the wheel does not have; otherwise the modes as
  // the wheel shows them and every value clamped into its range.
  std::expected<void, TarnovelError> constrainPayload(AnyFeaturePayload& payload) const override;

 private:
  // The slot that shows a gobo with the requested modes, by the passes of
  // exact, compatible, by-channel and any match; the modes come back as
  // used. `isGobo` tells whether a slot shows the gobo.
  template <class IsGobo>
  const GoboSlotSpec* findSlot(IsGobo&& isGobo, bool isOpenOrCycle, std::int8_t& rotationMode,
                               std::int8_t& shakeMode) const;

  int wheelIndex_ = 0;
  std::vector<std::shared_ptr<const ZQGobo>> gobos_;
  std::vector<std::string> goboNames_;
  std::size_t openSlotIndex_ = 0;
  Gobo highlightGobo_ = Gobo::open;
  bool supportsRotation_ = false;
  bool supportsCWRotation_ = false;
  bool supportsCCWRotation_ = false;
  bool supportsBouncingRotation_ = false;
  bool supportsRotationSpeed_ = false;
  ClosedRange<double> rotationSpeedRange_{0, 2};
  bool supportsIndexing_ = false;
  ClosedRange<double> angleRange_{0, 360};
  bool supportsShake_ = false;
  bool supportsShakeSpeed_ = false;
  ClosedRange<double> shakeSpeedRange_{1, 3};
  bool supportsCWCycleSpeed_ = false;
  bool supportsCCWCycleSpeed_ = false;
  ClosedRange<double> cycleSpeedRange_{0, 0};

  std::vector<GoboSlotSpec> slotSpecs_;
  ChannelHandlesPair goboChH_;
  ChannelHandlesPair rotChH_;
  std::uint8_t noRotValue_ = 0;
  wheel_rotation::RotationSpeeds rotationSpeeds_;
  ChannelHandlesPair angChH_;
  std::optional<ScalarValueTransformer> angle_;
  ChannelHandlesPair shakeChH_;
  std::uint8_t noShakeValue_ = 0;
  std::optional<ScalarValueTransformer> shakeSpeed_;
  bool rotationCompetesWithAngle_ = false;
  bool rotationCompetesWithShake_ = false;
  bool angleCompetesWithShake_ = false;
};

}  // namespace tarnovel
