#pragma once

// The controller of the main window's content while it shows the base
// view: the stage fills the content and the split view floats three panes
// over it (preset list column top right, context area bottom left,
// shortcuts bottom right); what no pane covers is the stage preview.
//
//   BaseViewController::Services services{&mainWindow, &stage, &contextArea, &panes, &output};
//   BaseViewController base(services);
//   window->setContentViewController(&base);                 // builds the view tree
//   base.setShowsPreview(defaults.boolForKey("PreviewVisible"));
//   base.performAction("togglePresetList:", toolbarItem);    // what the dispatcher forwards
//
// It owns the three pane switches (stored in the user defaults), keeps the
// split view, the stage and the context tab consistent with them, carries
// the base view's commands and their validation, layout mode, and the
// handlers of what happens elsewhere (a new project, another screen, the
// app lock, blind mode). Refusals beep and change nothing; commands that
// the app lock guards ask for the unlock and run again after it.
//
// Effect editing, the view options menu, the stage reveal and the keyboard
// handling complete this class later; where the steps here need them they
// call editedEffect/setEditedEffect and revealStageItems, which do the
// part that exists now.
//
// Main thread only.

#include "app/ui/frame/BaseSplitView.h"
#include "app/ui/frame/BaseViewServices.h"
#include "app/ui/frame/BaseViews.h"
#include "app/ui/support/ZQActionDispatcher.h"
#include "platform/defaults/Defaults.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace tarnovel {

class Effect;

inline constexpr std::string_view kLayoutModeChangedNotification = "layoutModeChanged";
inline constexpr std::string_view kEditedEffectChangedNotification = "editedEffectChanged";
inline constexpr std::string_view kPreviewDidShowOrHideNotification = "previewDidShowOrHide";
inline constexpr std::string_view kPresetListDidShowOrHideNotification = "presetListDidShowOrHide";
inline constexpr std::string_view kClosePopoversNotification = "closePopovers";
inline constexpr std::string_view kHUDsAdjustmentNotification = "hudsAdjustment";

inline constexpr std::string_view kPreviewVisibleKey = "PreviewVisible";
inline constexpr std::string_view kPresetListVisibleKey = "PresetListVisible";
inline constexpr std::string_view kShortcutsVisibleKey = "ShortcutsVisible";
inline constexpr std::string_view kBaseViewSelectedTabKey = "BaseViewSelectedTab";
inline constexpr std::string_view kLocksDesignViewAndPresetListKey = "LocksDesignViewAndPresetList";

class BaseViewController final : public platform::ui::ViewController,
                                 public BaseSplitViewOwner,
                                 public ZQActionDispatcherBaseView {
 public:
  // The screens around the base view; none is owned, any may be null.
  struct Services {
    BaseViewMainWindow* mainWindow = nullptr;
    BaseViewStage* stage = nullptr;
    BaseViewContextArea* contextArea = nullptr;
    BaseViewPanes* panes = nullptr;
    BaseViewOutput* output = nullptr;
    // Where the dispatcher forwards the stage's, the preset list's and the
    // live view's commands.
    platform::ui::Responder* stageResponder = nullptr;
    platform::ui::Responder* presetListResponder = nullptr;
    platform::ui::Responder* liveViewResponder = nullptr;
  };

  explicit BaseViewController(Services services);
  ~BaseViewController() override;

  // -- views (after view())
  BaseSplitView* splitView() const { return splitView_; }
  BaseViewInvisibleSplitView* invisibleSplitViewForToolbar() const { return invisibleSplitView_; }
  BaseOverlayView* topRightPane() const { return topRightPane_; }
  BaseOverlayView* bottomLeftPane() const { return bottomLeftPane_; }
  BaseOverlayView* bottomRightPane() const { return bottomRightPane_; }

  // -- pane switches: a change is stored, applied and announced; setting
  // the current value does nothing.
  bool showsPreview() const { return showsPreview_; }
  void setShowsPreview(bool shows);
  bool showsPresetList() const override { return showsPresetList_; }
  // Refused (stays false, nothing stored or posted) while the app lock
  // guards the preset list.
  void setShowsPresetList(bool shows);
  bool showsShortcuts() const { return showsShortcuts_; }
  void setShowsShortcuts(bool shows);
  // The preset list column shows during an intro step that wants it, else
  // in layout mode or with the preset list switch on.
  void updateRightPaneVisibility(bool animated);
  // Keeps the invisible splitter's divider where the right column begins.
  void layoutInvisibleSplitView();

  bool wantsSlowAnimation() const override { return wantsSlowAnimation_; }
  void setWantsSlowAnimation(bool slow) { wantsSlowAnimation_ = slow; }

  // -- the main window's hooks around showing and hiding the base view
  void viewWillShow();
  void viewDidShow();
  void viewWillHide();
  void viewDidHide();

  // -- layout mode
  bool isInLayoutMode() const override { return isInLayoutMode_; }
  void setInLayoutMode(bool enter, bool animated);
  bool isTogglingLayoutMode() const { return isTogglingLayoutMode_; }

  // -- effect editing (completed by the effect editing modes): the edited
  // effect, announced on a change.
  const std::shared_ptr<Effect>& editedEffect() const { return editedEffect_; }
  void setEditedEffect(std::shared_ptr<Effect> effect);
  bool isSelectingEffectFixtures() const { return isSelectingEffectFixtures_; }
  // The effect's fixtures changed (its extent): editing ends when it names
  // no fixture and the user is not picking fixtures with changes made.
  void editedEffectExtentDidChange(bool extentIsEmpty, bool effectFixturesChanged);
  // Reveals the stage's selected items (completed by the stage reveal).
  void revealStageItems(bool animated);

  // The stage pulse's preflight, called on the pulse's own thread: on the
  // main queue the stage advances its running animations to the pulse time,
  // then the completion runs. Exactly once either way: at once when the
  // controller is gone. The stage pulse controller installs it.
  using PreflightCallback = std::function<void(double time, std::function<void()> completion)>;
  PreflightCallback preflightCallback();

  // -- event hooks
  // Whether the stage may show a feature's HUD (the user's preferences).
  bool isHUDEnabled(const Feature& feature) const;
  // A left mouse-down in the base view, before the window dispatches it;
  // true when it was consumed (it closed the HUD it landed outside).
  bool handleMouseDown(const platform::ui::Event& event, QWidget* hitView);

  // -- BaseSplitViewOwner
  void splitViewLayoutDidChange(bool animated) override;
  void splitViewWillStartLiveResize() override;
  void splitViewDidEndLiveResize() override;

  // -- ZQActionDispatcherBaseView
  platform::ui::Responder* responder() override { return this; }
  platform::ui::Responder* stageViewController() override { return services_.stageResponder; }
  platform::ui::Responder* presetListController() override { return services_.presetListResponder; }
  platform::ui::Responder* liveViewController() override { return services_.liveViewResponder; }

  // -- Responder: the commands and their validation
  std::optional<bool> validateUserInterfaceItem(platform::ui::UserInterfaceItem& item) override;
  std::string responderDescription() const override { return "BaseViewController"; }

 protected:
  QWidget* makeView() override;
  void viewDidLoad() override;

 private:
  // The commands (BaseViewCommands.cpp).
  void registerCommands();
  void changeContextTab(platform::ui::UserInterfaceItem* sender);
  void togglePreview(platform::ui::UserInterfaceItem* sender);
  void togglePresetList(platform::ui::UserInterfaceItem* sender);
  void toggleDesignEditMode(platform::ui::UserInterfaceItem* sender);
  void toggleLiveEditMode(platform::ui::UserInterfaceItem* sender);
  void toggleLayoutMode(platform::ui::UserInterfaceItem* sender);
  void showEffectChooser(platform::ui::UserInterfaceItem* sender);
  void editFixtureProfile(platform::ui::UserInterfaceItem* sender);
  void newPresetOrCueFamily(platform::ui::UserInterfaceItem* sender, int which);
  void manageLivePages(platform::ui::UserInterfaceItem* sender);
  void focusSearchField(platform::ui::UserInterfaceItem* sender);
  bool itemRule(const std::string& action, platform::ui::UserInterfaceItem& item);
  bool validateMenuItem(platform::ui::MenuItem& item);

  // The handlers of what happens elsewhere (BaseViewEvents.cpp).
  void registerObservers();
  void resetContextForNewState();
  void contextViewTabChanged(const platform::Notification& notification);
  void presetEditingDidEnd();
  void bouncerDidLock();
  void hudPreferencesDidChange();

  // Shared steps.
  bool isLocked() const;
  bool isDesignLocked() const;
  // Asks the app lock to unlock and runs the command again after it; false
  // when the application is not locked (the command goes on).
  bool unlockFirst(std::string_view action, platform::ui::UserInterfaceItem* sender);
  bool hasOpenHUDs() const;
  bool hasIntroStep() const;
  bool isInDualWindowMode() const;
  bool viewIsInWindow() const;
  void makeWindowKey();
  void endOutputBlindModeAndFreeze();
  // The tab stored under "BaseViewSelectedTab"; none when it names no tab.
  std::optional<ContextViewTab> storedTab() const;
  void leaveEffectChooserForStoredTab();
  void post(std::string_view name);

  Services services_;
  QPointer<BaseSplitView> splitView_;
  QPointer<BaseViewInvisibleSplitView> invisibleSplitView_;
  QPointer<BaseOverlayView> topRightPane_;
  QPointer<BaseOverlayView> bottomLeftPane_;
  QPointer<BaseOverlayView> bottomRightPane_;
  bool showsPreview_ = true;
  bool showsPresetList_ = true;
  bool showsShortcuts_ = true;
  bool isInLayoutMode_ = false;
  bool isTogglingLayoutMode_ = false;
  bool wantsSlowAnimation_ = false;
  std::shared_ptr<Effect> editedEffect_;
  bool isSelectingEffectFixtures_ = false;
  std::vector<platform::NotificationObserver> observers_;
  std::vector<platform::DefaultsObservation> defaultsObservations_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnovel
