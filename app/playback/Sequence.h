#pragma once

// A sequence: a group of the preset tree (archived as "ZQSequence") whose
// child presets are played one after another as steps, in order, backwards,
// back and forth or at random, a number of passes or without end, timed by
// the clock (hold and fade times) or by the beat (lengths in units of the
// beat multiplier, started on a quantised grid). The sequence holds only the
// options of the run; its output controller steps through it.
//
//   auto sequence = Sequence::make();        // defaults from "DefaultSequenceStep..." settings
//   sequence->insertChildNode(Preset::make(), 0);
//   sequence->setRepeatCount(4);              // undoable ("UndoAction-SequenceOptions")
//   sequence->setIsBeatControlled(true);      // re-times an active controller at once
//   sequence->metaModifiers()->setValue(2.0, MetaModifier::speed);
//
// Observable keys (each undoable through the parent's observation): the
// option keys of keysToObserveForUndo ("reversed", "autoreversing",
// "random" and "beatControlled" name isReversed, isAutoreversing, isRandom
// and isBeatControlled), "isLocked" (follows "controllerForPreview.isActive"
// where the controller is observable) and "fadeCurves", announced when the
// fade curves change, which every step forwards as its own.
//
// Values the runners cannot use are held in range where they enter (setters
// and archives), with a warning: a beat multiplier within 2 ... 288 ticks, a
// quantum within 0 ... 4096 units, an offset within 0 ... 1,000,000 beats.
//
// Threads: every edit on the main thread; the controller references sit in
// atomic boxes and the meta modifiers behind their own lock, for the output.

#include "app/document/Outputable.h"
#include "app/document/PresetInterfaces.h"
#include "app/document/ZQPresetListNode.h"
#include "app/playback/OutputableMetaModifiers.h"
#include "app/playback/SequencePlaybackView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class FadeConfiguration;
class Preset;

// What a sequence tells its controllers beyond switching them (the engine's
// sequence controller implements it).
class SequenceOutputControllerInterface : public OutputController {
 public:
  // The beat multiplier or the beat-controlled flag changed: an active
  // controller re-times its runner, an inactive one does nothing.
  virtual void sequenceBeatTimingDidChange() = 0;
  // The steps changed: stop observing the former steps' hold and fade times
  // and observe those of the current ones.
  virtual void sequenceStepsDidChange(const ZQTreeNode::Children& formerSteps,
                                      const ZQTreeNode::Children& currentSteps) = 0;
};

// The picture of a sequence in the preset list: a named image, with a badge
// for repeat counts other than 0 and 1 (the count up to 9, then "N").
struct SequenceIcon {
  std::string imageName;
  std::optional<std::string> badge;
  // The badge sits one point lower (autoreversing, not random).
  bool badgeLowered = false;
  friend bool operator==(const SequenceIcon&, const SequenceIcon&) = default;
};

class Sequence : public ZQPresetGroup,
                 public SequenceInterface,
                 public ModifiersHost,
                 public SequencePlaybackView {
 public:
  static constexpr std::uint64_t kMinimumBeatMultiplier = 2;
  static constexpr std::uint64_t kMaximumBeatMultiplier = 288;
  static constexpr std::uint64_t kMaximumBeatQuantum = 4096;
  static constexpr std::int64_t kMaximumBeatOffset = 1'000'000;

  static std::shared_ptr<Sequence> make(const CopyOptions& options = {});

  Sequence();
  ~Sequence() override;

  // ---- Options

  // 0 without end, 1 once.
  std::int64_t repeatCount() const override { return repeatCount_; }
  void setRepeatCount(std::int64_t count) { changeProperty("repeatCount", repeatCount_, count); }
  bool freezesAtEnd() const override { return freezesAtEnd_; }
  void setFreezesAtEnd(bool freezes) { changeProperty("freezesAtEnd", freezesAtEnd_, freezes); }
  bool isReversed() const override { return isReversed_; }
  void setIsReversed(bool reversed) { changeProperty("reversed", isReversed_, reversed); }
  bool isAutoreversing() const override { return isAutoreversing_; }
  void setIsAutoreversing(bool autoreversing) {
    changeProperty("autoreversing", isAutoreversing_, autoreversing);
  }
  bool isRandom() const override { return isRandom_; }
  void setIsRandom(bool random) { changeProperty("random", isRandom_, random); }
  // Ticks of the beat clock (24 a beat); re-times the controllers.
  std::uint64_t beatMultiplier() const { return beatMultiplier_; }
  void setBeatMultiplier(std::uint64_t ticks);
  // Units of the start grid; 0 starts at once. Read at the next re-timing.
  std::uint64_t beatQuantum() const { return beatQuantum_; }
  void setBeatQuantum(std::uint64_t units);
  // Beats of shift of the step and start grids. Read at the next re-timing.
  std::int64_t beatOffset() const { return beatOffset_; }
  void setBeatOffset(std::int64_t beats);
  // Seconds, for steps without their own.
  double holdDuration() const { return holdDuration_; }
  void setHoldDuration(double seconds) { changeProperty("holdDuration", holdDuration_, seconds); }
  double fadeDuration() const { return fadeDuration_; }
  void setFadeDuration(double seconds) { changeProperty("fadeDuration", fadeDuration_, seconds); }
  bool allowsIndividualFadeTimes() const { return allowsIndividualFadeTimes_; }
  void setAllowsIndividualFadeTimes(bool allows) {
    changeProperty("allowsIndividualFadeTimes", allowsIndividualFadeTimes_, allows);
  }
  bool isBeatControlled() const { return isBeatControlled_; }
  // Re-times the controllers.
  void setIsBeatControlled(bool beatControlled);
  bool smoothesFixtureMovements() const { return smoothesFixtureMovements_; }
  void setSmoothesFixtureMovements(bool smoothes) {
    changeProperty("smoothesFixtureMovements", smoothesFixtureMovements_, smoothes);
  }
  bool usesConstantFixtureMovementVelocity() const { return usesConstantFixtureMovementVelocity_; }
  void setUsesConstantFixtureMovementVelocity(bool constant) {
    changeProperty("usesConstantFixtureMovementVelocity", usesConstantFixtureMovementVelocity_, constant);
  }
  // The crossfade curves; never none.
  const std::shared_ptr<FadeConfiguration>& fadeConfiguration() const { return fadeConfiguration_; }
  // ModifiersHost: speed and the other meta modifiers.
  const std::shared_ptr<OutputableMetaModifiers>& metaModifiers() const override { return metaModifiers_; }
  void endMetaModifierUndoCoalescing() override { metaModifiers_->endUndoCoalescing(); }

  // ---- Derived

  // Runs in the preview (its preview controller is active).
  bool isLocked() const;
  SequenceIcon icon() const;
  std::optional<std::string> iconImageName() const override { return icon().imageName; }
  std::int64_t numberOfSteps() const override { return static_cast<std::int64_t>(childNodes().size()); }
  // The presets that are its steps, in order.
  std::vector<std::shared_ptr<Preset>> steps() const;
  // Tells the controllers which steps to observe.
  void noteChildNodesChanged() override;

  // ---- Active state of a throwaway copy ("active" in archives)

  bool isActive() const { return isActive_; }
  void setIsActive(bool active) { isActive_ = active; }
  bool archivedActiveState() const;

  // ---- Remote switching (OSC), behind the app lock; fade < 0: the sequence's own

  void remoteActivate(double activationTime, double fadeDuration);
  void remoteDeactivate(double activationTime, double fadeDuration);
  void remoteToggle(double activationTime, double fadeDuration);

  // ---- Outputable

  std::shared_ptr<OutputController> controllerForOutput() const override { return controllers_.output(); }
  std::shared_ptr<OutputController> controllerForPreview() const override { return controllers_.preview(); }
  void setControllerForOutput(std::shared_ptr<OutputController> controller);
  void setControllerForPreview(std::shared_ptr<OutputController> controller) override;
  std::shared_ptr<Outputable> parentOutputable() const override;
  // The fixtures with a container in a step's store. A child that is no
  // preset is a programming error.
  std::unordered_set<platform::UUID> affectedFixtureIDs() const override;

  // ---- Undo and key-based access

  std::vector<std::string> keysToObserveForUndo() const override;
  // "UndoAction-SequenceOptions" for every key.
  std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view keyPath) const override;
  // An empty value: repeat count 0, hold 1 s, fade 0 s.
  std::expected<void, platform::Error> setNilValueForKey(std::string_view key) override;

  // ---- Archive ("ZQSequence"; see SequenceArchive.cpp)

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  void setUp(const CopyOptions& options) override;
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<Sequence>(); }
  void copyFieldsTo(ZQTreeNode& copy, const CopyOptions& options) const override;

 private:
  void finishSetUp(const CopyOptions& options);
  void hookFadeConfiguration();
  void setFadeConfiguration(std::shared_ptr<FadeConfiguration> configuration);
  void retimeControllers();
  void tellControllersAboutSteps();
  void remoteSwitch(int operation, double activationTime, double fadeDuration);
  std::shared_ptr<Sequence> sharedSequence() const;

  std::int64_t repeatCount_ = 0;
  bool freezesAtEnd_ = false;
  bool isReversed_ = false;
  bool isAutoreversing_ = false;
  bool isRandom_ = false;
  std::shared_ptr<OutputableMetaModifiers> metaModifiers_ = OutputableMetaModifiers::make();
  std::uint64_t beatMultiplier_ = 24;
  std::uint64_t beatQuantum_ = 1;
  std::int64_t beatOffset_ = 0;
  double holdDuration_ = 1;
  double fadeDuration_ = 0;
  std::shared_ptr<FadeConfiguration> fadeConfiguration_;
  bool allowsIndividualFadeTimes_ = false;
  bool isBeatControlled_ = false;
  bool smoothesFixtureMovements_ = false;
  bool usesConstantFixtureMovementVelocity_ = false;
  OutputControllerBoxes controllers_;
  bool isActive_ = false;
  bool isObservingSelf_ = false;
  platform::Observation documentObservation_;
  // The steps the controllers were last told of.
  std::vector<std::weak_ptr<ZQTreeNode>> observedSteps_;
};

}  // namespace tarnovel
