#include "app/ui/frame/BaseViewController.h"

#include "app/document/ServiceSlot.h"
#include "app/playback/PresetServices.h"
#include "app/ui/frame/BaseViews.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtGui/QResizeEvent>

namespace tarnovel {

std::optional<ContextViewTab> contextViewTabFromRawValue(std::int64_t raw) {
  if (raw < 0 || raw > 5) return std::nullopt;
  return static_cast<ContextViewTab>(raw);
}

namespace {

platform::Defaults* defaults() {
  return platform::ui::uiServices().defaults;
}

}  // namespace

BaseViewController::BaseViewController(Services services) : services_(services) {
  if (auto* store = defaults())
    store->registerDefaults({{std::string(kPreviewVisibleKey), true},
                             {std::string(kPresetListVisibleKey), true},
                             {std::string(kShortcutsVisibleKey), true}});
  registerCommands();
}

BaseViewController::~BaseViewController() {
  // Registrations go first, so that nothing reaches a controller that is
  // being torn down.
  observers_.clear();
  defaultsObservations_.clear();
  *alive_ = false;
  setEditedEffect(nullptr);
  if (splitView_) splitView_->setBaseViewController(nullptr);
}

void BaseViewController::post(std::string_view name) {
  if (auto* center = platform::ui::uiServices().notifications) center->post(std::string(name), this);
}

// -- the view tree

QWidget* BaseViewController::makeView() {
  auto* base = new BaseView();
  base->setPalette(platform::ui::darkPalette());
  base->setAutoFillBackground(true);
  // The stage at the bottom, filling the content.
  if (QWidget* stage = services_.stage != nullptr ? services_.stage->view() : nullptr) {
    stage->setParent(base);
    stage->setObjectName(stage->objectName().isEmpty() ? QString("stageViewContainer") : stage->objectName());
    stage->show();
  }
  auto* split = new BaseSplitView(base);
  splitView_ = split;
  split->setBaseViewController(this);
  split->setMainWindow(services_.mainWindow);
  split->setStage(services_.stage);
  topRightPane_ = new BaseOverlayView();
  topRightPane_->setObjectName("BaseTopRightPane");
  bottomLeftPane_ = new BaseOverlayView();
  bottomLeftPane_->setObjectName("BaseBottomLeftPane");
  bottomRightPane_ = new BaseOverlayView();
  bottomRightPane_->setObjectName("BaseBottomRightPane");
  if (services_.contextArea != nullptr) {
    bottomLeftPane_->setContentView(services_.contextArea->view());
    topRightPane_->setContentView(services_.contextArea->sidebarView());
    bottomRightPane_->setContentView(services_.contextArea->shortcutsView());
  }
  split->setPanes(topRightPane_, bottomLeftPane_, bottomRightPane_);
  split->show();
  // The toolbar aligns an item with this splitter's divider.
  auto* invisible = new BaseViewInvisibleSplitView(base);
  invisible->addWidget(new QWidget());
  invisible->addWidget(new QWidget());
  invisibleSplitView_ = invisible;
  return base;
}

void BaseViewController::viewDidLoad() {
  if (services_.mainWindow != nullptr) services_.mainWindow->updateToolbarLayout();
  if (splitView_ && services_.stage != nullptr)
    services_.stage->updateUnobscuredRect(splitView_->unobscuredRect(), false);
  registerObservers();
  // The tab the user chose last; a stored value that names no tab keeps
  // the context area's current tab.
  if (services_.contextArea != nullptr) {
    const std::int64_t raw = defaults() != nullptr ? defaults()->integerForKey(kBaseViewSelectedTabKey) : 0;
    if (auto tab = contextViewTabFromRawValue(raw)) services_.contextArea->setSelectedTab(*tab);
  }
}

// -- shared steps

bool BaseViewController::isLocked() const {
  auto lock = ServiceSlot<AppLock>::current();
  return lock && lock->isLocked();
}

bool BaseViewController::isDesignLocked() const {
  return isLocked() && defaults() != nullptr && defaults()->boolForKey(kLocksDesignViewAndPresetListKey);
}

bool BaseViewController::hasOpenHUDs() const {
  return services_.stage != nullptr && services_.stage->hasOpenHUDs();
}

bool BaseViewController::hasIntroStep() const {
  return services_.mainWindow != nullptr && services_.mainWindow->hasIntroStep();
}

bool BaseViewController::isInDualWindowMode() const {
  return services_.mainWindow != nullptr && services_.mainWindow->isInDualWindowMode();
}

bool BaseViewController::viewIsInWindow() const {
  return isViewLoaded() && const_cast<BaseViewController*>(this)->view()->window() != nullptr &&
         const_cast<BaseViewController*>(this)->view()->window()->isVisible();
}

void BaseViewController::makeWindowKey() {
  if (!isViewLoaded()) return;
  if (auto* window = dynamic_cast<platform::ui::Window*>(view()->window())) window->makeKeyAndOrderFront();
}

void BaseViewController::endOutputBlindModeAndFreeze() {
  if (services_.output == nullptr) return;
  if (services_.output->isInBlindMode()) services_.output->endBlindMode();
  if (services_.output->isFrozen()) services_.output->unfreeze();
}

std::optional<ContextViewTab> BaseViewController::storedTab() const {
  return contextViewTabFromRawValue(defaults() != nullptr ? defaults()->integerForKey(kBaseViewSelectedTabKey)
                                                          : 0);
}

void BaseViewController::leaveEffectChooserForStoredTab() {
  auto* context = services_.contextArea;
  if (context == nullptr || context->selectedTab() != ContextViewTab::effectChooser) return;
  if (auto tab = storedTab()) context->setSelectedTab(*tab);
}

// -- pane switches

void BaseViewController::setShowsPreview(bool shows) {
  if (shows == showsPreview_) return;
  showsPreview_ = shows;
  if (splitView_) splitView_->setTopLeftViewHidden(!shows, viewIsInWindow());
  if (auto* store = defaults()) store->setBool(kPreviewVisibleKey, shows);
  auto* context = services_.contextArea;
  auto* stage = services_.stage;
  if (stage != nullptr) stage->setKnockoutMaskNeedsUpdate();
  if (context != nullptr && context->selectedTab() == ContextViewTab::design)
    context->setSelectedTab(context->showsLiveTabButton() ? ContextViewTab::live : ContextViewTab::empty);
  if (context != nullptr) context->setDesignButtonEnabled(shows);
  if (stage != nullptr) stage->clearSelectedItems();
  if (services_.panes != nullptr) services_.panes->cancelEditingPreset();
  if (stage != nullptr) stage->hideFeatureBubbles();
  leaveEffectChooserForStoredTab();
  post(kPreviewDidShowOrHideNotification);
}

void BaseViewController::setShowsPresetList(bool shows) {
  if (shows == showsPresetList_) return;
  if (shows && isDesignLocked()) return;  // the lock guards the list: it stays hidden
  showsPresetList_ = shows;
  auto* mainWindow = services_.mainWindow;
  if (!shows && mainWindow != nullptr && mainWindow->hasSearchItem())
    mainWindow->setSearchItemExpanded(false);
  if (services_.stage != nullptr) services_.stage->hideFeatureBubbles();
  updateRightPaneVisibility(viewIsInWindow());
  if (auto* store = defaults()) store->setBool(kPresetListVisibleKey, shows);
  auto* panes = services_.panes;
  if (!shows && panes != nullptr && panes->hasPresetList()) {
    panes->clearPresetListSelection();
    if (panes->searchScopeIsPresetList()) panes->resetSearch();
  }
  post(kPresetListDidShowOrHideNotification);
}

void BaseViewController::setShowsShortcuts(bool shows) {
  if (shows == showsShortcuts_) return;
  showsShortcuts_ = shows;
  if (splitView_) splitView_->setBottomRightViewHidden(!shows, viewIsInWindow());
  if (auto* store = defaults()) store->setBool(kShortcutsVisibleKey, shows);
}

void BaseViewController::updateRightPaneVisibility(bool animated) {
  auto* mainWindow = services_.mainWindow;
  const bool shown =
      hasIntroStep() ? mainWindow->introStepWantsRightPane() : (isInLayoutMode_ || showsPresetList_);
  const bool onBaseView =
      mainWindow != nullptr && mainWindow->displayMode() == BaseViewMainWindow::kBaseViewDisplayMode;
  if (splitView_) splitView_->setTopRightViewHidden(!shown, animated && onBaseView);
}

void BaseViewController::splitViewLayoutDidChange(bool animated) {
  auto* stage = services_.stage;
  QWidget* stageView = stage != nullptr ? stage->view() : nullptr;
  if (stageView == nullptr) return;
  stageView->setVisible(showsPreview_);
  if (splitView_) {
    const QRectF visible = splitView_->unobscuredRect().translated(
        -QPointF(stageView->mapTo(splitView_->parentWidget(), QPoint(0, 0))));
    stage->updateUnobscuredRect(visible, animated);
  }
  layoutInvisibleSplitView();
  if (auto* center = platform::ui::uiServices().notifications)
    center->post(std::string(kHUDsAdjustmentNotification), static_cast<const void*>(stageView));
}

void BaseViewController::layoutInvisibleSplitView() {
  if (!splitView_ || !invisibleSplitView_) return;
  const double rightWidth = splitView_->isTopRightViewHidden() ? 0 : splitView_->rightWidth();
  const int width = splitView_->width();
  const int divider = static_cast<int>(width - rightWidth);
  invisibleSplitView_->setGeometry(0, 0, width, 100);
  invisibleSplitView_->setSizes({divider, std::max(0, width - divider - invisibleSplitView_->handleWidth())});
  invisibleSplitView_->setPosition(divider, 0);
}

BaseViewController::PreflightCallback BaseViewController::preflightCallback() {
  // Taken here, on the main thread: the pulse's thread reads nothing of the
  // controller but the weak reference.
  std::shared_ptr<platform::Queue> mainQueue = platform::ui::uiServices().mainScheduler().mainQueue();
  std::weak_ptr<bool> alive = alive_;
  BaseViewStage* stage = services_.stage;
  return [mainQueue, alive, stage](double time, std::function<void()> completion) {
    if (alive.expired() || !mainQueue) {
      if (completion) completion();
      return;
    }
    mainQueue->async([alive, stage, time, completion = std::move(completion)] {
      if (!alive.expired() && stage != nullptr) stage->advanceAnimations(time);
      if (completion) completion();
    });
  };
}

// -- hooks of the main window

void BaseViewController::viewWillShow() {
  if (services_.contextArea != nullptr) services_.contextArea->visibleViewWillShow();
}

void BaseViewController::viewDidShow() {
  if (isViewLoaded()) view()->updateGeometry();
  if (services_.contextArea != nullptr) services_.contextArea->updateBackgroundTimer();
  if (services_.stage != nullptr) services_.stage->updateRendererGeometry();
  if (services_.contextArea != nullptr) services_.contextArea->visibleViewDidShow();
  if (isViewLoaded())
    if (auto* window = dynamic_cast<platform::ui::Window*>(view()->window()))
      window->makeFirstResponder(nullptr);
}

void BaseViewController::viewWillHide() {
  endOutputBlindModeAndFreeze();
  if (services_.stage != nullptr) services_.stage->viewWillHide();
  if (services_.contextArea != nullptr) services_.contextArea->visibleViewWillHide();
  if (services_.panes != nullptr) services_.panes->setLiveInEditMode(false);
}

void BaseViewController::viewDidHide() {
  if (services_.contextArea != nullptr) {
    services_.contextArea->updateBackgroundTimer();
    services_.contextArea->visibleViewDidHide();
  }
}

// -- effect editing and the stage reveal, as far as they exist

void BaseViewController::setEditedEffect(std::shared_ptr<Effect> effect) {
  if (effect == editedEffect_) return;
  editedEffect_ = std::move(effect);
  isSelectingEffectFixtures_ = false;
  post(kEditedEffectChangedNotification);
}

void BaseViewController::revealStageItems(bool animated) {
  (void)animated;  // the stage reveal moves the stage to them; until it exists they stay where they are
}

void BaseViewController::splitViewWillStartLiveResize() {
  if (services_.stage != nullptr) services_.stage->setFeatureBubblesLiveResizing(true);
}

void BaseViewController::splitViewDidEndLiveResize() {
  if (services_.stage != nullptr) services_.stage->setFeatureBubblesLiveResizing(false);
}

}  // namespace tarnovel
