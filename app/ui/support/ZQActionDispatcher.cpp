#include "app/ui/support/ZQActionDispatcher.h"

#include "platform/log/Assert.h"
#include "platform/ui/UiServices.h"

#include <fmt/core.h>

#include <initializer_list>

namespace tarnovel {

namespace {

using platform::ui::Responder;

constexpr std::initializer_list<const char*> kMainWindowActions = {"manageFixtures:"};

constexpr std::initializer_list<const char*> kBaseViewActions = {
    "changeContextTab:",      "showViewOptionsMenu:", "togglePreview:",        "togglePresetList:",
    "toggleShortcuts:",       "toggleLayoutMode:",    "toggleDesignEditMode:", "toggleLiveEditMode:",
    "toggleBeatControls:",    "showEffectChooser:",   "newPresetOrCue:",       "newGroup:",
    "newGroupFromSelection:", "manageLivePages:"};

constexpr std::initializer_list<const char*> kStageActions = {"selectAll:",
                                                              "selectNone:",
                                                              "selectSimilarFixtures:",
                                                              "toggleBlindMode:",
                                                              "toggleFreeze:",
                                                              "cancelBlindMode:",
                                                              "zoomCanvas:",
                                                              "zoomToSelection:",
                                                              "flipItems:",
                                                              "editShape:",
                                                              "bringForward:",
                                                              "bringToFront:",
                                                              "groupOrUngroup:",
                                                              "sendBackward:",
                                                              "sendToBack:",
                                                              "alignItems:",
                                                              "distributeItems:",
                                                              "changeDirection:",
                                                              "changeBeamColor:",
                                                              "toggleHighlightMode:",
                                                              "selectProperty:",
                                                              "showAdHocProperties:",
                                                              "clearProperties:",
                                                              "clearPropertiesForAllFixtures:",
                                                              "selectBeams:",
                                                              "showBeamSelectionPanel:",
                                                              "lampOnOff:",
                                                              "sendCommand:",
                                                              "editFixtureProfile:",
                                                              "showOrderMenu:",
                                                              "showAlignMenu:",
                                                              "showFixtureActionMenu:",
                                                              "showAddEffectMenu:",
                                                              "changeChangeMode:",
                                                              "setAsDefaultValue:",
                                                              "resetDefaultValues:",
                                                              "loadDefault:",
                                                              "changeMergeMode:",
                                                              "hideProperty:",
                                                              "takeStageSnapshot:",
                                                              "takeStageItemsSnapshot:",
                                                              "takeHUDSnapshot:",
                                                              "resizeToDefaultSize:"};

constexpr std::initializer_list<const char*> kPresetListActions = {"newPreset:",
                                                                   "newPresetWithSnapshot:",
                                                                   "newPresetGroup:",
                                                                   "newPresetGroupFromSelection:",
                                                                   "newSequence:",
                                                                   "newSequenceFromSelection:",
                                                                   "toggleSequence:",
                                                                   "togglePresetOrSequenceProperties:",
                                                                   "applyPreset:",
                                                                   "editPreset:",
                                                                   "addOverridesToPreset:",
                                                                   "reversePresets:",
                                                                   "shufflePresets:",
                                                                   "exportPresets:",
                                                                   "importPresets:",
                                                                   "searchFieldAction:"};

constexpr std::initializer_list<const char*> kLiveViewActions = {"arrangeItems:",
                                                                 "newButton:",
                                                                 "newFrame:",
                                                                 "newCue:",
                                                                 "newCueGroup:",
                                                                 "newCueGroupFromSelection:",
                                                                 "getInfoInLiveView:",
                                                                 "startOrStop:",
                                                                 "pauseOrResume:",
                                                                 "nextCue:",
                                                                 "previousCue:",
                                                                 "goToCue:",
                                                                 "toggleCueProperties:",
                                                                 "editAdHocPreset:",
                                                                 "addOverridesToCue:",
                                                                 "renumberCues:",
                                                                 "removeFromFrame:",
                                                                 "shrinkWrap:"};

constexpr std::initializer_list<const char*> kSetupViewActions = {
    "exportPatching:", "importPatching:", "printPatching:"};

template <typename T>
T* required(T* controller, std::string_view name) {
  if (controller == nullptr) platform::fatal(fmt::format("The action dispatcher found no {}", name));
  return controller;
}

}  // namespace

ZQActionDispatcher::ZQActionDispatcher(std::string name, ZQActionDispatcherMainWindow* mainWindow)
    : name_(std::move(name)), mainWindow_(mainWindow) {}

void ZQActionDispatcher::mainWindowDidLoad() {
  if (!table_) buildForwardingTable();
}

void ZQActionDispatcher::buildForwardingTable() {
  // Checked in this order, so that the message names the first one missing.
  auto* mainWindow = required(mainWindow_, "mainWindowController");
  auto* baseView = required(mainWindow->baseViewController(), "baseViewController");
  Responder* stage = required(baseView->stageViewController(), "stageViewController");
  Responder* presetList = required(baseView->presetListController(), "presetListController");
  Responder* liveView = required(baseView->liveViewController(), "liveViewController");
  Responder* setup = required(mainWindow->setupViewController(), "setupViewController");
  Responder* mainResponder = required(mainWindow->responder(), "mainWindowController");
  Responder* baseResponder = required(baseView->responder(), "baseViewController");

  std::map<std::string, platform::ui::ResponderRef, std::less<>> table;
  const auto enter = [&table](std::initializer_list<const char*> actions, Responder* target) {
    for (const char* action : actions) table.emplace(action, target->ref());
  };
  enter(kMainWindowActions, mainResponder);
  enter(kBaseViewActions, baseResponder);
  enter(kStageActions, stage);
  enter(kPresetListActions, presetList);
  enter(kLiveViewActions, liveView);
  enter(kSetupViewActions, setup);
  table_ = std::move(table);
}

Responder* ZQActionDispatcher::targetForForwardedAction(std::string_view action) const {
  if (!table_) return nullptr;
  const auto found = table_->find(action);
  return found != table_->end() ? found->second.get() : nullptr;
}

bool ZQActionDispatcher::canForwardActionToTarget(const Responder* target) const {
  if (target == nullptr || mainWindow_ == nullptr) return false;
  if (target == mainWindow_->responder()) return true;
  auto* baseView = mainWindow_->baseViewController();
  const int mode = mainWindow_->displayMode();
  const bool baseShown = mode == ZQActionDispatcherMainWindow::kBaseViewDisplayMode;
  if (baseView != nullptr) {
    if (target == baseView->responder() || target == baseView->stageViewController()) return baseShown;
    if (target == baseView->presetListController())
      return baseShown && baseView->showsPresetList() && !baseView->isInLayoutMode();
    if (target == baseView->liveViewController()) return baseShown && !baseView->isInLayoutMode();
  }
  if (target == mainWindow_->setupViewController())
    return mode == ZQActionDispatcherMainWindow::kSetupViewDisplayMode;
  return false;
}

bool ZQActionDispatcher::respondsToAction(std::string_view action) const {
  // Claimed whatever is shown, so that a hidden screen's key equivalent ends
  // here (with a beep) rather than somewhere else down the chain.
  return targetForForwardedAction(action) != nullptr || Responder::respondsToAction(action);
}

void ZQActionDispatcher::performAction(std::string_view action, platform::ui::UserInterfaceItem* sender) {
  Responder* target = targetForForwardedAction(action);
  if (target == nullptr) {
    Responder::performAction(action, sender);
    return;
  }
  if (!canForwardActionToTarget(target)) {
    platform::ui::uiServices().beep();
    return;
  }
  target->performAction(action, sender);
}

std::optional<bool> ZQActionDispatcher::validateUserInterfaceItem(platform::ui::UserInterfaceItem& item) {
  Responder* target = targetForForwardedAction(item.action());
  if (target == nullptr) return true;
  if (!canForwardActionToTarget(target)) return false;
  return target->validateUserInterfaceItem(item).value_or(true);
}

std::string ZQActionDispatcher::responderDescription() const {
  return fmt::format("<ZQActionDispatcher name=\"{}\">", name_);
}

}  // namespace tarnovel
