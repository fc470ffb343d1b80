#include "app/excon/bindings/ActionImpl.h"

#include "app/excon/model/Action.h"

#include <array>
#include <cassert>
#include <map>
#include <utility>

namespace tarnovel {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 33> kImplementationClasses{{
    {"TogglePreset", "TogglePresetActionImpl"},
    {"DeactivateAllPresets", "DeactivateAllPresetsActionImpl"},
    {"ToggleSequence", "ToggleSequenceActionImpl"},
    {"StopAllSequences", "StopAllSequencesActionImpl"},
    {"ToggleCue", "ToggleCueActionImpl"},
    {"PreviousNextCue", "CpanFrameNavigationActionImpl"},
    {"StartStopCuelist", "CuelistActionImpl"},
    {"PauseResumeCuelist", "CuelistActionImpl"},
    {"NextCue", "CuelistActionImpl"},
    {"PreviousCue", "CuelistActionImpl"},
    {"XfadeCuelist", "CuelistXfadeActionImpl"},
    {"ChangeCueIntensity", "ChangeCueIntensityActionImpl"},
    {"ChangeCueModifier", "ChangeCueModifierActionImpl"},
    {"ResetCueModifier", "ResetCueModifierActionImpl"},
    {"ChangeFrameModifier", "ChangeCpanFrameModifierActionImpl"},
    {"ResetFrameModifier", "ResetCpanFrameModifierActionImpl"},
    {"DeactivateCuesInFrame", "DeactivateCuesInFrameActionImpl"},
    {"DeactivateAllCues", "DeactivateAllCuesActionImpl"},
    {"SelectLivePage", "SelectLivePageActionImpl"},
    {"SelectFixtures", "SelectFixturesActionImpl"},
    {"ChangeFixtureProperty", "ChangeFixturePropertyActionImpl"},
    {"ClearOverrides", "ClearOverridesActionImpl"},
    {"BlindMode", "BlindModeActionImpl"},
    {"FreezeOutput", "FreezeOutputActionImpl"},
    {"MasterIntensity", "MasterIntensityActionImpl"},
    {"TapBeat", "BeatActionImpl"},
    {"SyncBeat", "BeatActionImpl"},
    {"SyncDownbeat", "BeatActionImpl"},
    {"SetBeat", "BeatActionImpl"},
    {"HalveBeat", "BeatActionImpl"},
    {"DoubleBeat", "BeatActionImpl"},
    {"SelectConfiguration", "SelectConfigurationActionImpl"},
    {"Shift", "ShiftActionImpl"},
}};

constexpr std::string_view kNoActionImpl = "NoActionImpl";

std::map<std::string, ActionImplFactory::Maker, std::less<>>& makers() {
  static std::map<std::string, ActionImplFactory::Maker, std::less<>> registered;
  return registered;
}

}  // namespace

bool ActionImpl::hasAction() const {
  return dynamic_cast<const NoActionImpl*>(this) == nullptr;
}

std::string_view ActionImplFactory::makeActionImplType(std::string_view actionType) {
  for (const auto& [type, className] : kImplementationClasses)
    if (type == actionType) return className;
  return kNoActionImpl;
}

std::unique_ptr<ActionImpl> ActionImplFactory::makeActionImpl(const Action& action,
                                                              FeedbackChangeHandler handler) {
  const auto className = makeActionImplType(action.actionType().value_or("None"));
  const auto maker = makers().find(className);
  if (maker == makers().end()) return std::make_unique<NoActionImpl>();
  try {
    if (auto impl = maker->second(action, std::move(handler))) return impl;
  } catch (const ActionImplException&) {
    // The binding stays and does nothing, as an unknown action does.
  }
  return std::make_unique<NoActionImpl>();
}

void ActionImplFactory::registerImplementation(std::string_view className, Maker maker) {
  [[maybe_unused]] bool known = false;
  for (const auto& entry : kImplementationClasses) known = known || entry.second == className;
  assert(known && "an implementation class the factory does not know");
  makers().insert_or_assign(std::string(className), std::move(maker));
}

void ActionImplFactory::unregisterImplementation(std::string_view className) {
  if (auto found = makers().find(className); found != makers().end()) makers().erase(found);
}

}  // namespace tarnovel
