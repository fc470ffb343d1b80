#include "app/excon/actions/ShiftAction.h"

#include "app/excon/bindings/TriggerTransceiver.h"
#include "app/excon/midi/MIDICenter.h"
#include "app/excon/model/Action.h"
#include "app/excon/model/ExconTables.h"

namespace tarnovel {

ShiftActionImpl::ShiftActionImpl(const Action& action, FeedbackChangeHandler,
                                 std::shared_ptr<MIDICenter> center)
    : center_(std::move(center)) {
  if (action.actionType() != "Shift") throw ActionImplException{ActionImplError::unsupportedActionType};
}

std::string ShiftActionImpl::description() const {
  return displayNameForActionType("Shift");
}

MIDICenter& ShiftActionImpl::center() {
  if (!center_) center_ = MIDICenter::sharedMIDICenter();
  return *center_;
}

bool ShiftActionImpl::activate(double) {
  center().setIsShiftPressed(true);
  exconShiftStateDidChange();
  return true;
}

bool ShiftActionImpl::deactivate(double) {
  center().setIsShiftPressed(false);
  exconShiftStateDidChange();
  return true;
}

}  // namespace tarnovel
