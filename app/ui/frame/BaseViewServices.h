#pragma once

// What the main window's frame asks of the screens around it. The main
// window shell, the stage, the window content (context area, sidebar,
// background), the design view, the preset list, the live view and the
// search state are built above this module; each implements its interface
// here and hands it to the base view controller (BaseViewController::
// Services). Every member has the answer of an absent object as its
// default, so that a screen that does not exist yet, or a test's recording
// fake, implements only what it has.
//
// Main thread only.

#include "TarnovelBase/Feature.h"

#include <QtCore/QRectF>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace tarnovel {

class DMXFixture;
class Fixture;

namespace platform {
class UndoManager;
}
namespace platform::ui {
class Event;
class Window;
class UserInterfaceItem;
class MenuItem;
}  // namespace platform::ui

// The tabs of the context area; stored under "BaseViewSelectedTab".
enum class ContextViewTab : std::int64_t {
  design = 0,
  live = 1,
  effect = 2,
  effectChooser = 3,
  fixtureStorage = 4,
  empty = 5,
};
// The tab of a stored or sent raw value, none for a value that is no tab.
std::optional<ContextViewTab> contextViewTabFromRawValue(std::int64_t raw);

// The main window shell.
class BaseViewMainWindow {
 public:
  static constexpr int kBaseViewDisplayMode = 2;

  virtual ~BaseViewMainWindow() = default;
  virtual platform::ui::Window* window() { return nullptr; }
  // The screen the window shows (2: the base view); none before one shows.
  virtual std::optional<int> displayMode() const { return std::nullopt; }
  // How far the toolbar reaches into the content (0 when it sits above it).
  virtual std::optional<double> toolbarHeight() const { return std::nullopt; }
  virtual bool isFullScreen() const { return false; }
  virtual void updateToolbarLayout() {}
  // The intro tour: whether it runs a step, and whether that step wants
  // the right-hand pane shown.
  virtual bool hasIntroStep() const { return false; }
  virtual bool introStepWantsRightPane() const { return false; }
  // The application delegate's dual-window mode; setting it moves the live
  // view and shows or closes the live window.
  virtual bool isInDualWindowMode() const { return false; }
  virtual void setInDualWindowMode(bool dual) { (void)dual; }
  virtual void showLiveWindow(platform::ui::UserInterfaceItem* sender) { (void)sender; }
  virtual bool isLiveWindowKey() const { return false; }
  virtual void showLivePagesPanel(platform::ui::UserInterfaceItem* sender) { (void)sender; }
  virtual platform::UndoManager* undoManager() { return nullptr; }
  // The toolbar's search item: none when the toolbar shows none.
  virtual bool hasSearchItem() const { return false; }
  virtual bool isSearchItemExpanded() const { return false; }
  virtual void setSearchItemExpanded(bool expanded) { (void)expanded; }
  virtual bool isSearchFieldBeingEdited() const { return false; }
  virtual void selectSearchFieldText() {}
  // The toolbar's Edit buttons ("Done" while the mode is on).
  virtual void setLayoutEditButtonDone(bool done) { (void)done; }
  virtual void setLiveEditButtonDone(bool done) { (void)done; }
  // Opens the DMX fixture's profile in the setup screen's editor, scrolled
  // to the channel (4711: none).
  virtual void openFixtureProfileInEditor(const std::shared_ptr<DMXFixture>& fixture, int channelIndex) {
    (void)fixture;
    (void)channelIndex;
  }
};

// The stage: its view, selection, HUDs, feature bubbles and geometry.
class BaseViewStage {
 public:
  virtual ~BaseViewStage() = default;
  virtual QWidget* view() { return nullptr; }
  // The visible area, in the stage view's coordinates.
  virtual void updateUnobscuredRect(QRectF rect, bool animated) {
    (void)rect;
    (void)animated;
  }
  virtual void setKnockoutMaskNeedsUpdate() {}
  virtual void updateRendererGeometry() {}
  virtual void advanceAnimations(double time) { (void)time; }
  virtual void clearSelectedItems() {}
  virtual bool hasFixtureSelection() const { return false; }
  // Whether a selected fixture takes an effect of some class on the feature.
  virtual bool fixtureSelectionSupportsEffects(const Feature& feature) const {
    (void)feature;
    return false;
  }
  virtual void clearFixtureSelection() {}
  // The fixture whose profile a command from the sender edits: that of a
  // fixture item view, of a menu item's stage item, or (without either) of
  // the one selected stage item (the fixture storage's while it is active);
  // null when there is none.
  virtual std::shared_ptr<Fixture> fixtureForProfileEditing(platform::ui::UserInterfaceItem* sender) {
    (void)sender;
    return nullptr;
  }
  // Moves the feature bubbles to where their fixtures are now.
  virtual void updateFeatureBubbleAnchors() {}
  virtual void hideFeatureBubbles() {}
  virtual void setFeatureBubblesLiveResizing(bool resizing) { (void)resizing; }
  virtual bool hasOpenHUDs() const { return false; }
  virtual void closeFirstOpenHUD() {}
  virtual bool isHUDOpen(const Feature& feature) const {
    (void)feature;
    return false;
  }
  virtual void closeHUD(const Feature& feature) { (void)feature; }
  // A click elsewhere than the most recent HUD: true when that HUD closed
  // for it (the click is then consumed).
  virtual bool closeHUDForClickOutside(QWidget* hitView) {
    (void)hitView;
    return false;
  }
  virtual void viewWillHide() {}
  virtual void setInLiveResizingOfViewport(bool resizing) { (void)resizing; }
  virtual void beginSloppyPhase() {}
  virtual void endSloppyPhase() {}
  virtual void magnify(const platform::ui::Event& event) { (void)event; }
  virtual bool isDuringRubberbandSelection() const { return false; }
  virtual bool isGeometryAnimating() const { return false; }
  virtual void updateGeometry(double duration) { (void)duration; }
  virtual void refreshFixtureSelectionMode() {}
  virtual void setHighlightMode(bool on) { (void)on; }
  // The stage's editing appearance (icons fade over the duration).
  virtual void setEditMode(bool on, bool animated, double duration) {
    (void)on;
    (void)animated;
    (void)duration;
  }
};

// The window content: the context area, the sidebar (the preset list
// column), the shortcuts overview and the background.
class BaseViewContextArea {
 public:
  virtual ~BaseViewContextArea() = default;
  // The views of the three panes.
  virtual QWidget* view() { return nullptr; }
  virtual QWidget* sidebarView() { return nullptr; }
  virtual QWidget* shortcutsView() { return nullptr; }
  virtual ContextViewTab selectedTab() const { return ContextViewTab::design; }
  // The context area applies its own rules (no design tab without the preview ...).
  virtual void setSelectedTab(ContextViewTab tab) { (void)tab; }
  virtual bool showsLiveTabButton() const { return true; }
  virtual void setDesignButtonEnabled(bool enabled) { (void)enabled; }
  // The hooks of the shown tab's controller.
  virtual void visibleViewWillShow() {}
  virtual void visibleViewDidShow() {}
  virtual void visibleViewWillHide() {}
  virtual void visibleViewDidHide() {}
  virtual void updateSidebarSelectedTab() {}
  virtual void updateBackgroundTimer() {}
  // The effect chooser: whether it shows its template tab, showing its
  // templates (for a feature), and scrolling its gallery to a feature
  // (false when the gallery has no such section).
  virtual bool effectChooserShowsTemplates() const { return false; }
  virtual void showEffectTemplates(std::optional<Feature> feature) { (void)feature; }
  virtual bool scrollEffectTemplatesToFeature(const Feature& feature, bool animated) {
    (void)feature;
    (void)animated;
    return false;
  }
  virtual void scrollEffectChooserToOrigin() {}
  // The current effect view controller's spreading commands; false without one.
  virtual bool spreadEffect(const std::string& action, platform::ui::UserInterfaceItem* sender) {
    (void)action;
    (void)sender;
    return false;
  }
};

// The design view, the preset list, the live view and the search state.
class BaseViewPanes {
 public:
  virtual ~BaseViewPanes() = default;
  virtual bool isDesignInEditMode() const { return false; }
  virtual void setDesignInEditMode(bool on) { (void)on; }
  virtual bool designShowsPanes() const { return false; }
  virtual void focusDesignPaneUnderMouse(QWidget* hitView) { (void)hitView; }
  virtual bool isLiveInEditMode() const { return false; }
  virtual void setLiveInEditMode(bool on) { (void)on; }
  virtual void revealLiveView() {}
  virtual void toggleBeatControls(platform::ui::UserInterfaceItem* sender) { (void)sender; }
  virtual bool hasPresetList() const { return false; }
  virtual void cancelEditingPreset() {}
  virtual void clearPresetListSelection() {}
  // "newPreset:" and the like, sent to the preset list or the cuelist.
  virtual void performPresetListAction(const std::string& action, platform::ui::UserInterfaceItem* sender) {
    (void)action;
    (void)sender;
  }
  virtual bool validatePresetListItem(platform::ui::MenuItem& item) {
    (void)item;
    return false;
  }
  virtual bool hasCuelist() const { return false; }
  virtual void performCuelistAction(const std::string& action, platform::ui::UserInterfaceItem* sender) {
    (void)action;
    (void)sender;
  }
  virtual bool validateCuelistItem(platform::ui::MenuItem& item) {
    (void)item;
    return false;
  }
  virtual bool searchScopeIsPresetList() const { return false; }
  virtual void resetSearch() {}
};

// The output session's switches that leaving the base view and layout mode end.
class BaseViewOutput {
 public:
  virtual ~BaseViewOutput() = default;
  virtual bool isInBlindMode() const { return false; }
  virtual void endBlindMode() {}
  virtual bool isFrozen() const { return false; }
  virtual void unfreeze() {}
};

}  // namespace tarnovel
