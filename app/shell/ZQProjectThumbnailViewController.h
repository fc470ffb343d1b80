#pragma once

// A tile of the welcome screen's strip: one project file (recent or demo)
// with its picture from the snapshot store, or, without a file, the tile
// that makes a new project. It shows the project's name under the picture,
// optionally a header text and a header pull-down above it, a selection
// look, a pressed look (new-project tile) and a busy look while its project
// opens.
//
// Main thread only.

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QtGui/QImage>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QToolButton;

namespace tarnovel {

class ZQWelcomeViewController;
class ZQProjectThumbnailViewController;

class ZQProjectThumbnailView final : public platform::ui::View {
 public:
  static constexpr double kThumbnailCornerRadius = 10;
  static constexpr int kTileWidth = 188;
  static constexpr int kTileHeight = 160;

  explicit ZQProjectThumbnailView(ZQProjectThumbnailViewController& controller);

  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  bool tracksMouse() const { return tracksMouse_; }
  void setTracksMouse(bool tracks);
  bool showsSpinner() const { return showsSpinner_; }
  void setShowsSpinner(bool shows);
  bool showsLightOverlay() const { return showsLightOverlay_; }
  void setHeaderString(std::string header);
  // How far below its place the tile is drawn (the launch animation).
  void setRiseOffset(double offset);
  QToolButton* headerMenuButton() const { return headerButton_; }

  // The picture's area (top-left origin), and the title's.
  QRectF pictureRect() const;
  QRectF titleRect() const;

  QSize sizeHint() const override { return {kTileWidth, kTileHeight}; }
  void mouseDown(const platform::ui::Event& event) override;
  void mouseDragged(const platform::ui::Event& event) override;
  void mouseUp(const platform::ui::Event& event) override;
  std::shared_ptr<platform::ui::Menu> menuForEvent(const platform::ui::Event& event) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ZQProjectThumbnailViewController& controller_;
  std::string title_;
  std::string header_;
  QToolButton* headerButton_ = nullptr;
  bool selected_ = false;
  bool tracksMouse_ = false;
  bool showsSpinner_ = false;
  bool showsLightOverlay_ = false;
  bool trackingPress_ = false;
  double riseOffset_ = 0;
};

class ZQProjectThumbnailViewController final : public platform::ui::ViewController {
 public:
  explicit ZQProjectThumbnailViewController(ZQWelcomeViewController* welcome);
  ~ZQProjectThumbnailViewController() override;

  const std::optional<std::filesystem::path>& representedObject() const { return url_; }
  // An equal path changes nothing; another one clears the picture and asks
  // the snapshot store for its own.
  void setRepresentedObject(std::optional<std::filesystem::path> url);
  void reloadImage();
  // The picture, or the placeholder.
  QImage image() const;
  bool hasLoadedImage() const { return image_.has_value(); }
  int imageReloads() const { return imageReloads_; }

  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  const std::string& headerString() const { return headerString_; }
  void setHeaderString(std::string header);
  const std::string& overrideLabel() const { return overrideLabel_; }
  void setOverrideLabel(std::string label);
  // The override, else the file's name without the project extension.
  std::string label() const;
  const std::shared_ptr<platform::ui::Menu>& headerMenu() const { return headerMenu_; }
  void setHeaderMenu(std::shared_ptr<platform::ui::Menu> menu);

  // A press or double click on the tile: open, or make a new project.
  void thumbnailViewAction();
  // Opens the project (the spinner shows meanwhile); beeps without one.
  void open();
  void showInFinder();
  // The context menu: empty for the new-project tile.
  std::shared_ptr<platform::ui::Menu> menuForProjectThumbnailView();
  void prepareForAnimation();
  void animateWithDelay(double seconds);

  ZQWelcomeViewController* welcomeViewController() const { return welcome_; }
  ZQProjectThumbnailView* thumbnailView();

 protected:
  QWidget* makeView() override;
  void viewDidLoad() override;

 private:
  void labelChanged();

  ZQWelcomeViewController* welcome_;
  std::optional<std::filesystem::path> url_;
  std::optional<QImage> image_;
  std::string headerString_;
  std::string overrideLabel_;
  std::shared_ptr<platform::ui::Menu> headerMenu_;
  bool selected_ = false;
  int imageReloads_ = 0;
  // Answers for a path that has since changed are dropped.
  std::uint64_t imageGeneration_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnovel
