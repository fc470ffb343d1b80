#pragma once

// Bindings that switch one preset or sequence on and off, by the action's
// activation behaviour: toggle, flash (on while held), activate, deactivate.
// Presses go through the object's remote switching, so the user's app lock
// holds for them; a flash release switches the preview controller off
// directly. The feedback is whether the preview controller is active.
//
//   registerExconActions();  // at start, before the bindings tracker runs
//
// Threads: main thread.

#include "app/excon/bindings/ActionImpl.h"
#include "app/excon/model/Action.h"
#include "platform/notify/NotificationCenter.h"

#include <memory>

namespace tarnovel {

class Outputable;
class Preset;
class Sequence;

// The shared press and release of the toggle actions; the target supplies
// its remote switching.
class ToggleActionImplBase : public ActionImpl {
 public:
  bool activate(double timestamp) override;
  bool deactivate(double timestamp) override;
  bool setValue(double, double) override { return false; }
  double feedbackState() const override;
  std::optional<TriggerFeedbackAuxData> feedbackAuxData() const override { return std::nullopt; }
  bool isInapplicable() const override { return false; }
  void invalidate() override { observer_ = {}; }
  ActivationBehavior activationBehavior() const { return behavior_; }

 protected:
  ToggleActionImplBase(ActivationBehavior behavior, std::shared_ptr<Outputable> target,
                       FeedbackChangeHandler handler);
  enum class Press { toggle, activate, deactivate };
  virtual void press(Press press, double timestamp) = 0;

 private:
  ActivationBehavior behavior_;
  std::shared_ptr<Outputable> target_;
  platform::NotificationObserver observer_;
};

class TogglePresetActionImpl final : public ToggleActionImplBase {
 public:
  // Throws ActionImplException for another type, a binding without a
  // project, or a preset that is not in it.
  TogglePresetActionImpl(const Action& action, FeedbackChangeHandler handler);
  std::string description() const override;

 private:
  TogglePresetActionImpl(const Action& action, std::shared_ptr<Preset> preset, FeedbackChangeHandler handler);
  void press(Press press, double timestamp) override;
  std::shared_ptr<Preset> preset_;
};

class ToggleSequenceActionImpl final : public ToggleActionImplBase {
 public:
  ToggleSequenceActionImpl(const Action& action, FeedbackChangeHandler handler);
  std::string description() const override;

 private:
  ToggleSequenceActionImpl(const Action& action, std::shared_ptr<Sequence> sequence,
                           FeedbackChangeHandler handler);
  void press(Press press, double timestamp) override;
  std::shared_ptr<Sequence> sequence_;
};

// Installs the makers of this module's actions in ActionImplFactory.
void registerExconActions();

}  // namespace tarnovel
