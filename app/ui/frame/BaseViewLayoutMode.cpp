// Layout mode: the quiet state of the base view in which the user arranges
// the stage plan.

#include "app/document/CurrentProject.h"
#include "app/document/Document.h"
#include "app/document/OutputSession.h"
#include "app/document/ServiceSlot.h"
#include "app/playback/PresetServices.h"
#include "app/ui/frame/BaseViewController.h"
#include "platform/log/Log.h"
#include "platform/log/Signpost.h"
#include "platform/ui/Animation.h"
#include "platform/ui/UiServices.h"
#include "platform/undo/UndoManager.h"

namespace tarnovel {

namespace {

// The preparatory step of the toggle lasts as long as a default animation group.
constexpr double kToggleGroupDuration = 0.25;

// Runs the completion after the duration on the animation clock (at once
// without animation).
void afterAnimationGroup(double duration, const void* owner, std::function<void()> completion) {
  platform::ui::AnimationEngine::shared().animateValue(
      0.0, 1.0, duration, platform::ui::TimingFunction::linear(), [](const platform::ui::AnimatableValue&) {},
      [completion = std::move(completion)](bool) { completion(); }, owner);
}

}  // namespace

void BaseViewController::setInLayoutMode(bool enter, bool animated) {
  if (enter == isInLayoutMode_) return;
  platform::Signposter::uiEvents().emitEvent(enter ? "enter_layout_mode" : "exit_layout_mode");
  setShowsPreview(true);
  makeWindowKey();
  endOutputBlindModeAndFreeze();
  if (services_.panes != nullptr) {
    services_.panes->setDesignInEditMode(false);
    services_.panes->setLiveInEditMode(false);
  }
  setEditedEffect(nullptr);
  leaveEffectChooserForStoredTab();
  isInLayoutMode_ = enter;

  if (!enter) {
    if (auto project = currentProject()) {
      // The output is rebuilt from the arranged stage.
      if (outputSessionIsResetting())
        platform::Logger::named("Main").notice(
            "reset(with:updateClosure:) was called during a reset. Ignored.");
      else
        resetOutputSession(project);
      if (auto* undo = project->undoManager()) undo->removeAllActions();
      project->updateChangeCount();
    }
  }
  auto* stage = services_.stage;
  if (stage != nullptr) {
    stage->refreshFixtureSelectionMode();
    if (!enter) stage->setHighlightMode(false);
    const double duration = wantsSlowAnimation_ ? 2.0 : 0.4;
    stage->setEditMode(enter, animated, duration);
    std::weak_ptr<bool> alive = alive_;
    const auto completion = [this, alive, stage] {
      if (alive.expired() || !isInLayoutMode_) return;
      auto* store = platform::ui::uiServices().defaults;
      stage->setHighlightMode(store != nullptr && store->boolForKey("HighlightModeEnabled"));
    };
    if (animated)
      afterAnimationGroup(duration, this, completion);
    else
      completion();
  }
  updateRightPaneVisibility(animated);
  if (services_.contextArea != nullptr) {
    services_.contextArea->updateSidebarSelectedTab();
    services_.contextArea->setSelectedTab(enter ? ContextViewTab::empty
                                                : storedTab().value_or(ContextViewTab::design));
  }
  post(kLayoutModeChangedNotification);
}

void BaseViewController::toggleLayoutMode(platform::ui::UserInterfaceItem* sender) {
  if (hasIntroStep() || isTogglingLayoutMode_ ||
      (services_.stage != nullptr && services_.stage->isGeometryAnimating())) {
    platform::ui::uiServices().beep();
    return;
  }
  if (unlockFirst("toggleLayoutMode:", sender)) return;
  isTogglingLayoutMode_ = true;
  if (services_.stage != nullptr) services_.stage->closeFirstOpenHUD();
  std::weak_ptr<bool> alive = alive_;
  afterAnimationGroup(kToggleGroupDuration, this, [this, alive] {
    if (alive.expired()) return;
    isTogglingLayoutMode_ = false;
    auto* mainWindow = services_.mainWindow;
    const bool onBaseView =
        mainWindow != nullptr && mainWindow->displayMode() == BaseViewMainWindow::kBaseViewDisplayMode;
    if (!hasOpenHUDs() && onBaseView && !hasIntroStep())
      setInLayoutMode(!isInLayoutMode_, true);
    else
      platform::ui::uiServices().beep();
  });
}

}  // namespace tarnovel
