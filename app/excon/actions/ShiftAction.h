#pragma once

// A button bound to "Shift" is the MIDI controllers' shift key: held, the
// MIDI centre's shift state is on, and MIDI bindings made with shift held
// take the controls' events and feedback instead of the others. Several
// Shift buttons share the one state: releasing any turns shift off.
//
// Threads: main thread.

#include "app/excon/bindings/ActionImpl.h"

#include <memory>

namespace tarnovel {

class Action;
class MIDICenter;

class ShiftActionImpl final : public ActionImpl {
 public:
  // Throws ActionImplException for any type but "Shift" (exact case). The
  // centre is the shared one unless given.
  ShiftActionImpl(const Action& action, FeedbackChangeHandler handler,
                  std::shared_ptr<MIDICenter> center = nullptr);
  std::string description() const override;
  bool activate(double timestamp) override;
  bool deactivate(double timestamp) override;
  bool setValue(double, double) override { return false; }
  double feedbackState() const override { return 0.0; }
  std::optional<TriggerFeedbackAuxData> feedbackAuxData() const override { return std::nullopt; }
  bool isInapplicable() const override { return false; }
  void invalidate() override {}
  bool isShiftAction() const override { return true; }

 private:
  MIDICenter& center();
  std::shared_ptr<MIDICenter> center_;
};

}  // namespace tarnovel
