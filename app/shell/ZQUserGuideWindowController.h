#pragma once

// The user guide window: our PDF guide in a page view with page navigation,
// a menu of the guide's outline that follows the scrolling, zoom, a search
// field with a find banner that counts and steps through the matches, and a
// button that opens the file in the user's PDF application. Other windows
// open it at a named section (jumpToSection).
//
//   ZQUserGuideWindowController::sharedWindowController().jumpToSection("MIDI routing");
//
// Main thread only.

#include "platform/ui/ViewController.h"

#include <QtCore/QPointF>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPdfDocument;
class QPdfSearchModel;
class QPdfView;
class QToolButton;
class QWidget;

namespace tarnovel {

class ZQUserGuideWindowController final : public platform::ui::WindowController {
 public:
  // An entry of the guide's outline: where it leads, in page and points
  // from the page's top.
  struct OutlineItem {
    std::string label;
    int level = -1;
    int page = -1;
    QPointF location;
    std::vector<OutlineItem> children;
  };

  static ZQUserGuideWindowController& sharedWindowController();
  // "Tarnovel User Guide.pdf" among the resources; none (logged once) when missing.
  static std::optional<std::filesystem::path> userGuideURL();

  ZQUserGuideWindowController();
  ~ZQUserGuideWindowController() override;

  // Shows the first outline entry whose label contains the title (case and
  // accents ignored, parents before children); false when none does.
  bool jumpToSection(const std::string& sectionTitle);

  void showWindow(platform::ui::UserInterfaceItem* sender) override;
  // Segment 1 next page, else previous.
  void navigationAction(int segment);
  // The page field's number: 1 to the page count, else a beep.
  void goToPage(int pageNumber);
  // The outline menu's entry (0 is the "Jump to" title: a beep).
  void goToSection(int menuIndex);
  // Within a quarter and four times the natural size; beyond, a beep.
  void zoomIn();
  void zoomOut();
  bool canZoomIn() const;
  bool canZoomOut() const;
  void openInPreview();
  void focusSearchField();
  // The search field's action: a new search, or with Return on the same
  // text the next match (shift: the previous one); empty text clears.
  void searchFieldAction(bool returnPressed, bool shift);
  // The find banner's control: segment 1 next, else previous.
  void findPreviousOrNext(int segment);
  void clearSearch();
  bool selectNextSearchResult();
  bool selectPreviousSearchResult();

  // State, for the tests and the menus.
  const OutlineItem& outlineRoot() const { return outline_; }
  int currentPage() const;
  int pageCount() const;
  bool showsFindBanner() const { return showsFindBanner_; }
  const std::optional<std::string>& searchString() const { return searchString_; }
  int searchResultCount() const;
  long selectedSearchResultIndex() const { return selectedSearchResultIndex_; }
  QLineEdit* pageNumberField() const { return pageNumberField_; }
  QLineEdit* searchField() const { return searchField_; }
  QComboBox* outlinePopUpButton() const { return outlinePopUpButton_; }
  QLabel* resultsCountField() const { return resultsCountField_; }
  QPdfView* pdfView() const { return pdfView_; }
  QPdfSearchModel* searchModel() const { return searchModel_; }

  // The outline entry at or before the position (page, points from the top).
  static const OutlineItem* findOutlineItemAtOrBefore(int page, double y, const OutlineItem& start);
  static const OutlineItem* findOutlineItemWithString(const std::string& title, const OutlineItem& start);

 protected:
  platform::ui::Window* makeWindow() override;
  void windowDidLoad() override;

 private:
  void loadDocument();
  void populateOutlineMenu();
  void updatePage();
  void updateOutlineMenuSelection();
  void updateResultsCount();
  void beginSearchForString(const std::string& text);
  void setSelectedSearchResultIndex(long index);
  void setShowsFindBanner(bool shows);
  void updateZoomButtons();
  void goTo(int page, QPointF location);
  // The position at the view's top (20 points inside it).
  std::pair<int, double> visiblePosition() const;

  QPdfDocument* document_ = nullptr;
  QPdfSearchModel* searchModel_ = nullptr;
  QPdfView* pdfView_ = nullptr;
  QToolButton* previousPageButton_ = nullptr;
  QToolButton* nextPageButton_ = nullptr;
  QToolButton* zoomInButton_ = nullptr;
  QToolButton* zoomOutButton_ = nullptr;
  QLineEdit* pageNumberField_ = nullptr;
  QComboBox* outlinePopUpButton_ = nullptr;
  QLineEdit* searchField_ = nullptr;
  QWidget* findBanner_ = nullptr;
  QLabel* resultsCountField_ = nullptr;
  OutlineItem outline_;
  // The outline menu's entries after the title, in menu order (separators left out).
  std::vector<const OutlineItem*> menuItems_;
  std::optional<std::string> searchString_;
  long selectedSearchResultIndex_ = -1;
  bool showsFindBanner_ = true;
  bool updatingOutlineSelection_ = false;
};

}  // namespace tarnovel
