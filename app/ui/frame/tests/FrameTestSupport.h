#pragma once

// Recording stand-ins for the screens around the base view, and a window
// that shows the base view over a placeholder stage.

#include "app/ui/frame/BaseViewController.h"
#include "app/ui/frame/BaseViewServices.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/undo/UndoManager.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <functional>
#include <string>
#include <vector>

namespace tarnovel::frame_test_support {

// Joined for one comparison: "a b c".
inline std::string joined(const std::vector<std::string>& calls) {
  std::string text;
  for (const auto& call : calls) text += (text.empty() ? "" : " ") + call;
  return text;
}

// A placeholder stage: a dark floor with a grid, counting the clicks it gets.
class PlaceholderStageView final : public platform::ui::View {
 public:
  PlaceholderStageView() { setObjectName("PlaceholderStage"); }
  void mouseDown(const platform::ui::Event&) override { ++clicks; }
  int clicks = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(18, 20, 24));
    painter.setPen(QColor(40, 44, 52));
    for (int x = 0; x < width(); x += 40) painter.drawLine(x, 0, x, height());
    for (int y = 0; y < height(); y += 40) painter.drawLine(0, y, width(), y);
    painter.setBrush(QColor(255, 200, 90, 150));
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) painter.drawEllipse(QPointF(120 + i * 90, 160), 14, 14);
  }
};

class RecordingMainWindow final : public BaseViewMainWindow {
 public:
  platform::ui::Window* window() override { return window_; }
  std::optional<int> displayMode() const override { return mode; }
  std::optional<double> toolbarHeight() const override { return toolbar; }
  bool hasIntroStep() const override { return introStep; }
  bool introStepWantsRightPane() const override { return introWantsPane; }
  bool isInDualWindowMode() const override { return dualWindow; }
  void setInDualWindowMode(bool dual) override {
    if (dual == dualWindow) return;
    dualWindow = dual;
    if (onDualWindowModeChange) onDualWindowModeChange(dual);
  }
  void showLiveWindow(platform::ui::UserInterfaceItem*) override { calls.push_back("showLiveWindow"); }
  bool isLiveWindowKey() const override { return liveWindowKey; }
  void showLivePagesPanel(platform::ui::UserInterfaceItem*) override {
    calls.push_back("showLivePagesPanel");
  }
  platform::UndoManager* undoManager() override { return &undo; }
  bool hasSearchItem() const override { return searchItem; }
  bool isSearchItemExpanded() const override { return searchExpanded; }
  void setSearchItemExpanded(bool expanded) override {
    searchExpanded = expanded;
    calls.push_back(expanded ? "expandSearch" : "collapseSearch");
  }
  bool isSearchFieldBeingEdited() const override { return searchEditing; }
  void selectSearchFieldText() override { calls.push_back("selectSearchText"); }
  void setLayoutEditButtonDone(bool done) override { layoutButtonDone = done; }
  void setLiveEditButtonDone(bool done) override { liveButtonDone = done; }
  void openFixtureProfileInEditor(const std::shared_ptr<DMXFixture>&, int channel) override {
    calls.push_back("openProfile " + std::to_string(channel));
  }
  void updateToolbarLayout() override { calls.push_back("updateToolbarLayout"); }

  platform::ui::Window* window_ = nullptr;
  std::optional<int> mode = BaseViewMainWindow::kBaseViewDisplayMode;
  std::optional<double> toolbar = 0.0;
  bool introStep = false;
  bool introWantsPane = false;
  bool dualWindow = false;
  bool liveWindowKey = false;
  bool searchItem = true;
  bool searchExpanded = false;
  bool searchEditing = false;
  bool layoutButtonDone = false;
  bool liveButtonDone = false;
  platform::UndoManager undo;
  std::vector<std::string> calls;
  // What the application delegate does on a change of the mode.
  std::function<void(bool dual)> onDualWindowModeChange;
};

class RecordingStage final : public BaseViewStage {
 public:
  QWidget* view() override { return stageView; }
  void updateUnobscuredRect(QRectF rect, bool animated) override {
    visibleArea = rect;
    lastAnimated = animated;
    ++visibleAreaUpdates;
  }
  void setKnockoutMaskNeedsUpdate() override { calls.push_back("knockout"); }
  void updateRendererGeometry() override { calls.push_back("rendererGeometry"); }
  void advanceAnimations(double time) override { advancedTo.push_back(time); }
  void clearSelectedItems() override { calls.push_back("clearSelectedItems"); }
  bool hasFixtureSelection() const override { return fixtureSelection; }
  bool fixtureSelectionSupportsEffects(const Feature& feature) const override {
    return fixtureSelection && feature == Feature::panTilt;
  }
  std::shared_ptr<Fixture> fixtureForProfileEditing(platform::ui::UserInterfaceItem*) override {
    return fixture;
  }
  void hideFeatureBubbles() override { calls.push_back("hideBubbles"); }
  void setFeatureBubblesLiveResizing(bool resizing) override {
    calls.push_back(resizing ? "bubblesResizing" : "bubblesResized");
  }
  bool hasOpenHUDs() const override { return !openHUDs.empty(); }
  void closeFirstOpenHUD() override {
    if (!openHUDs.empty()) openHUDs.erase(openHUDs.begin());
  }
  bool isHUDOpen(const Feature& feature) const override {
    return std::find(openHUDs.begin(), openHUDs.end(), feature) != openHUDs.end();
  }
  void closeHUD(const Feature& feature) override { std::erase(openHUDs, feature); }
  bool closeHUDForClickOutside(QWidget*) override {
    if (!hudClosesOnClickOutside || openHUDs.empty()) return false;
    openHUDs.pop_back();
    return true;
  }
  void viewWillHide() override { calls.push_back("stageWillHide"); }
  void setInLiveResizingOfViewport(bool resizing) override {
    calls.push_back(resizing ? "viewportResizing" : "viewportResized");
  }
  void beginSloppyPhase() override { calls.push_back("beginSloppy"); }
  void endSloppyPhase() override { calls.push_back("endSloppy"); }
  void magnify(const platform::ui::Event&) override { ++magnifications; }
  bool isGeometryAnimating() const override { return geometryAnimating; }
  void updateGeometry(double duration) override {
    calls.push_back("updateGeometry " + std::to_string(duration).substr(0, 4));
  }
  void refreshFixtureSelectionMode() override { calls.push_back("refreshSelectionMode"); }
  void setHighlightMode(bool on) override { highlight = on; }
  void setEditMode(bool on, bool animated, double duration) override {
    editMode = on;
    calls.push_back(std::string("editMode ") + (on ? "on" : "off") + (animated ? " animated " : " ") +
                    std::to_string(duration).substr(0, 3));
  }

  PlaceholderStageView* stageView = new PlaceholderStageView();
  std::vector<double> advancedTo;
  QRectF visibleArea;
  bool lastAnimated = false;
  int visibleAreaUpdates = 0;
  bool fixtureSelection = true;
  std::shared_ptr<Fixture> fixture;
  std::vector<Feature> openHUDs;
  bool hudClosesOnClickOutside = true;
  int magnifications = 0;
  bool geometryAnimating = false;
  bool highlight = false;
  bool editMode = false;
  std::vector<std::string> calls;
};

// A pane's placeholder content: its name on the pane.
inline QWidget* paneContent(const char* name) {
  auto* content = new QWidget();
  auto* layout = new QVBoxLayout(content);
  auto* label = new QLabel(name);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet("color: rgba(255, 255, 255, 150); font-size: 15px;");
  layout->addWidget(label);
  return content;
}

class RecordingContextArea final : public BaseViewContextArea {
 public:
  QWidget* view() override { return context; }
  QWidget* sidebarView() override { return sidebar; }
  QWidget* shortcutsView() override { return shortcuts; }
  ContextViewTab selectedTab() const override { return tab; }
  void setSelectedTab(ContextViewTab next) override {
    tab = next;
    calls.push_back("tab " + std::to_string(static_cast<int>(next)));
  }
  bool showsLiveTabButton() const override { return liveTabButton; }
  void setDesignButtonEnabled(bool enabled) override { designButtonEnabled = enabled; }
  void visibleViewWillShow() override { calls.push_back("willShow"); }
  void visibleViewDidShow() override { calls.push_back("didShow"); }
  void visibleViewWillHide() override { calls.push_back("willHide"); }
  void visibleViewDidHide() override { calls.push_back("didHide"); }
  void updateSidebarSelectedTab() override { calls.push_back("sidebarTab"); }
  bool effectChooserShowsTemplates() const override { return chooserOnTemplates; }
  void showEffectTemplates(std::optional<Feature> feature) override {
    calls.push_back("templates " + (feature ? feature->stringValue() : std::string("all")));
  }
  bool scrollEffectTemplatesToFeature(const Feature& feature, bool animated) override {
    calls.push_back("scroll " + feature.stringValue() + (animated ? " animated" : ""));
    return galleryHasFeature;
  }
  void scrollEffectChooserToOrigin() override { calls.push_back("origin"); }
  void updateBackgroundTimer() override { calls.push_back("backgroundTimer"); }

  QWidget* context = paneContent("Design · Live · Effect");
  QWidget* sidebar = paneContent("Preset list");
  QWidget* shortcuts = paneContent("Shortcuts");
  ContextViewTab tab = ContextViewTab::design;
  bool liveTabButton = true;
  bool designButtonEnabled = true;
  bool chooserOnTemplates = true;
  bool galleryHasFeature = true;
  std::vector<std::string> calls;
};

class RecordingPanes final : public BaseViewPanes {
 public:
  bool isDesignInEditMode() const override { return designEditing; }
  void setDesignInEditMode(bool on) override { designEditing = on; }
  bool designShowsPanes() const override { return designPanes; }
  bool isLiveInEditMode() const override { return liveEditing; }
  void setLiveInEditMode(bool on) override { liveEditing = on; }
  void revealLiveView() override { calls.push_back("revealLiveView"); }
  void toggleBeatControls(platform::ui::UserInterfaceItem*) override {
    calls.push_back("toggleBeatControls");
  }
  bool hasPresetList() const override { return true; }
  void cancelEditingPreset() override { calls.push_back("cancelEditingPreset"); }
  void clearPresetListSelection() override { calls.push_back("clearPresetListSelection"); }
  void performPresetListAction(const std::string& action, platform::ui::UserInterfaceItem*) override {
    calls.push_back(action);
  }
  bool validatePresetListItem(platform::ui::MenuItem&) override { return true; }
  bool hasCuelist() const override { return cuelist; }
  void performCuelistAction(const std::string& action, platform::ui::UserInterfaceItem*) override {
    calls.push_back(action);
  }
  bool validateCuelistItem(platform::ui::MenuItem&) override { return true; }
  bool searchScopeIsPresetList() const override { return searchInPresetList; }
  void resetSearch() override { calls.push_back("resetSearch"); }

  bool designEditing = false;
  bool designPanes = true;
  bool liveEditing = false;
  bool cuelist = true;
  bool searchInPresetList = false;
  std::vector<std::string> calls;
};

class RecordingOutput final : public BaseViewOutput {
 public:
  bool isInBlindMode() const override { return blind; }
  void endBlindMode() override { blind = false; }
  bool isFrozen() const override { return frozen; }
  void unfreeze() override { frozen = false; }
  bool blind = false;
  bool frozen = false;
};

// A base view controller over the recording screens, shown in a window of
// 1200 by 800 points.
class BaseViewFixture : public test::UiTest {
 protected:
  void SetUp() override {
    window = makeWindow(QSize(1200, 800), "Base view");
    mainWindow.window_ = window;
    showController();
  }
  // A new controller as the window's content (the responders the
  // dispatcher forwards to are optional).
  void showController(platform::ui::Responder* stageResponder = nullptr,
                      platform::ui::Responder* presetListResponder = nullptr,
                      platform::ui::Responder* liveViewResponder = nullptr) {
    controller = std::make_unique<BaseViewController>(
        BaseViewController::Services{&mainWindow, &stage, &context, &panes, &output, stageResponder,
                                     presetListResponder, liveViewResponder});
    window->setContentViewController(controller.get());
    processEvents();
  }

  platform::ui::Window* window = nullptr;
  RecordingMainWindow mainWindow;
  RecordingStage stage;
  RecordingContextArea context;
  RecordingPanes panes;
  RecordingOutput output;
  std::unique_ptr<BaseViewController> controller;
};

}  // namespace tarnovel::frame_test_support
