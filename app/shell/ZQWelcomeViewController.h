#pragma once

// The welcome screen: what the main window shows while no project is open.
// One horizontally scrolling strip holds the recent projects with their
// pictures, a tile that makes a new project and the demo projects; an Open
// button takes any project file; a project file dropped on the screen
// opens; the keyboard moves the selection (Left, Right) and opens it
// (Return, Ctrl+Down). A pull-down on the first recent tile chooses how
// many recent projects are listed ("MaxRecentProjects", 0 or less: all).
//
// Main thread only.

#include "platform/core/Error.h"
#include "platform/ui/DragAndDrop.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace tarnovel {

class ZQProjectSnapshotStore;
class ZQProjectThumbnailViewController;
class ZQStackView;
class ZQWelcomeViewController;

inline constexpr const char* kMaxRecentProjectsKey = "MaxRecentProjects";

// The screen's root view: a radial gradient, and the target of dropped
// project files.
class ZQWelcomeView final : public platform::ui::View, public platform::ui::DraggingDestination {
 public:
  explicit ZQWelcomeView(ZQWelcomeViewController& controller);
  ~ZQWelcomeView() override;

  bool showsDropHighlight() const { return showsDropHighlight_; }
  void setShowsDropHighlight(bool shows);
  bool acceptsFirstResponder() const override { return true; }
  bool acceptsFirstMouseFocus() const override { return true; }

  // The project files a drag carries (file URLs with the project extension
  // naming regular files); everything else is left out.
  static std::vector<std::filesystem::path> projectFiles(const platform::Pasteboard& pasteboard);

  unsigned draggingEntered(const platform::ui::DraggingInfo& info) override;
  void draggingExited() override;
  bool prepareForDragOperation(const platform::ui::DraggingInfo& info) override;
  bool performDragOperation(const platform::ui::DraggingInfo& info) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ZQWelcomeViewController& controller_;
  bool showsDropHighlight_ = false;
};

class ZQWelcomeViewController final : public platform::ui::ViewController {
 public:
  ZQWelcomeViewController();
  ~ZQWelcomeViewController() override;

  // Registers "MaxRecentProjects" = 3 (once per defaults).
  static void registerDefaults();

  // Where the tiles' pictures come from (the shared store unless set).
  ZQProjectSnapshotStore* snapshotStore() const { return snapshotStore_; }
  void setSnapshotStore(ZQProjectSnapshotStore* store) { snapshotStore_ = store; }
  // The window errors are shown on (the view's window).
  platform::ui::Window* mainWindow();

  void viewDidShow();
  void updateDocuments();
  void animateThumbnails();
  void openDocument();
  bool openDraggedProjectWithURL(const std::filesystem::path& url);
  void mouseDownOnThumbnailView(ZQProjectThumbnailViewController* tile);
  // The count menu's action (0 beeps).
  void changeNumberOfRecentItems(std::int64_t count);
  void clearRecentProjects();
  void resetDemoProjects();
  void openSelectedThumbnail();
  // A new menu: the pull-down's title item, then 1, 3, 5 and 8.
  static std::shared_ptr<platform::ui::Menu> numberOfRecentItemsMenu();

  const std::vector<ZQProjectThumbnailViewController*>& thumbnailViewControllers() const { return tiles_; }
  std::int64_t selectedThumbnailIndex() const { return selectedIndex_; }
  void setSelectedThumbnailIndex(std::int64_t index);
  ZQProjectThumbnailViewController* selectedThumbnailViewController() const;
  void setSelectedThumbnailViewController(ZQProjectThumbnailViewController* tile);
  ZQProjectThumbnailViewController* newProjectThumbnailViewController();

  void keyDown(const platform::ui::Event& event) override;
  std::optional<bool> validateUserInterfaceItem(platform::ui::UserInterfaceItem& item) override;

  QPushButton* openButton() const { return openButton_; }
  ZQWelcomeView* welcomeView();

 protected:
  QWidget* makeView() override;
  void viewDidLoad() override;

 private:
  ZQProjectThumbnailViewController* findThumbnailViewControllerWithURL(
      const std::filesystem::path& url) const;
  std::unique_ptr<ZQProjectThumbnailViewController> makeThumbnailViewControllerForURL(
      const std::filesystem::path& url);
  void presentOpeningError(const std::optional<platform::Error>& error);

  std::vector<std::unique_ptr<ZQProjectThumbnailViewController>> owned_;
  std::vector<ZQProjectThumbnailViewController*> tiles_;
  std::int64_t selectedIndex_ = -1;
  ZQProjectSnapshotStore* snapshotStore_ = nullptr;
  ZQStackView* stackView_ = nullptr;
  QScrollArea* scrollView_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QPushButton* openUserGuideButton_ = nullptr;
  std::vector<QWidget*> textContainers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnovel
