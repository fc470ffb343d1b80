// What the base view does about events elsewhere: a new project, another
// screen, a new context tab, preset editing ending, blind mode, the app
// lock, the HUD preferences; and the mouse-down hook of the main window.

#include "app/document/CurrentProject.h"
#include "app/document/Document.h"
#include "app/document/ServiceSlot.h"
#include "app/playback/PresetServices.h"
#include "app/playback/PresetVariants.h"
#include "app/ui/frame/BaseViewController.h"
#include "platform/ui/UiServices.h"
#include "platform/undo/UndoManager.h"

namespace tarnovel {

namespace {

constexpr std::string_view kEnablePositionHUDKey = "EnablePositionHUD";
constexpr std::string_view kEnableFocusZoomIrisHUDsKey = "EnableFocusZoomIrisHUDs";

}  // namespace

void BaseViewController::registerObservers() {
  auto* center = platform::ui::uiServices().notifications;
  if (center == nullptr) return;
  std::weak_ptr<bool> alive = alive_;
  const auto handler = [this, alive](void (BaseViewController::*method)(const platform::Notification&)) {
    return [this, alive, method](const platform::Notification& notification) {
      if (!alive.expired()) (this->*method)(notification);
    };
  };
  const auto reset = [this, alive](const platform::Notification&) {
    if (!alive.expired()) resetContextForNewState();
  };
  observers_.push_back(center->addObserver("currentDocumentWillChange", nullptr, reset));
  observers_.push_back(center->addObserver("mainWindowDisplayModeDidChange", nullptr, reset));
  observers_.push_back(center->addObserver("contextViewTabChanged", nullptr,
                                           handler(&BaseViewController::contextViewTabChanged)));
  observers_.push_back(
      center->addObserver("presetEditingDidEnd", nullptr, [this, alive](const platform::Notification&) {
        if (!alive.expired()) presetEditingDidEnd();
      }));
  observers_.push_back(center->addObserver("outputSessionBlindModeWillChange", nullptr,
                                           [this, alive](const platform::Notification&) {
                                             if (!alive.expired()) setEditedEffect(nullptr);
                                           }));
  observers_.push_back(
      center->addObserver("bouncerDidLock", nullptr, [this, alive](const platform::Notification&) {
        if (!alive.expired()) bouncerDidLock();
      }));
  if (auto* store = platform::ui::uiServices().defaults)
    for (std::string_view key : {kEnablePositionHUDKey, kEnableFocusZoomIrisHUDsKey})
      defaultsObservations_.push_back(store->observe(std::string(key), [this, alive](std::string_view) {
        if (!alive.expired()) hudPreferencesDidChange();
      }));
}

void BaseViewController::resetContextForNewState() {
  setEditedEffect(nullptr);
  leaveEffectChooserForStoredTab();
}

void BaseViewController::contextViewTabChanged(const platform::Notification& notification) {
  const auto previous = notification.value<std::int64_t>("PreviousTab");
  if (previous && contextViewTabFromRawValue(*previous) == ContextViewTab::effectChooser && !editedEffect_ &&
      services_.stage != nullptr)
    services_.stage->updateGeometry(0.25);  // the stage centres again
}

void BaseViewController::presetEditingDidEnd() {
  if (!editedEffect_) return;
  // An effect of the overrides stays edited: the overrides are not a preset being edited.
  if (auto overrides = OverridesPreset::current())
    if (auto store = overrides->fpStore())
      for (const auto& effect : store->effects())
        if (effect == editedEffect_) return;
  setEditedEffect(nullptr);
}

void BaseViewController::bouncerDidLock() {
  setInLayoutMode(false, true);
  if (isDesignLocked()) {
    auto* context = services_.contextArea;
    if (context != nullptr && context->selectedTab() == ContextViewTab::design)
      context->setSelectedTab(context->showsLiveTabButton() ? ContextViewTab::live : ContextViewTab::empty);
    if (services_.stage != nullptr) services_.stage->closeFirstOpenHUD();
    // No overrides outlive the lock.
    if (auto overrides = OverridesPreset::current())
      if (auto store = overrides->fpStore(); store && store->isMutable()) {
        store->clear();
        store->setEffects({});
      }
  }
  if (services_.mainWindow != nullptr)
    if (auto* undo = services_.mainWindow->undoManager()) undo->removeAllActions();
  if (auto project = currentProject()) project->updateChangeCount();
}

void BaseViewController::hudPreferencesDidChange() {
  auto* stage = services_.stage;
  if (stage == nullptr || !stage->hasOpenHUDs()) return;
  for (const Feature& feature : {Feature::panTilt, Feature::focus, Feature::zoom, Feature::iris})
    if (!isHUDEnabled(feature)) stage->closeHUD(feature);
}

bool BaseViewController::isHUDEnabled(const Feature& feature) const {
  auto* store = platform::ui::uiServices().defaults;
  if (store == nullptr) return false;
  if (feature == Feature::panTilt) return store->boolForKey(kEnablePositionHUDKey);
  if (feature == Feature::focus || feature == Feature::zoom || feature == Feature::iris)
    return store->boolForKey(kEnableFocusZoomIrisHUDsKey);
  return false;
}

void BaseViewController::editedEffectExtentDidChange(bool extentIsEmpty, bool effectFixturesChanged) {
  if (!isSelectingEffectFixtures_ && services_.stage != nullptr)
    services_.stage->refreshFixtureSelectionMode();
  const bool pending = isSelectingEffectFixtures_ && effectFixturesChanged;
  if (extentIsEmpty && !pending) setEditedEffect(nullptr);
}

bool BaseViewController::handleMouseDown(const platform::ui::Event& event, QWidget* hitView) {
  (void)event;
  auto* stage = services_.stage;
  if (stage != nullptr && stage->hasOpenHUDs() && stage->closeHUDForClickOutside(hitView)) return true;
  if (services_.panes != nullptr) services_.panes->focusDesignPaneUnderMouse(hitView);
  return false;
}

}  // namespace tarnovel
