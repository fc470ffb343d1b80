#include "app/shell/ZQUserGuideWindowController.h"

#include "app/shell/ShellText.h"

#include "platform/files/Files.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QStandardItemModel>
#include <QtPdf/QPdfBookmarkModel>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfPageNavigator>
#include <QtPdf/QPdfSearchModel>
#include <QtPdfWidgets/QPdfView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace tarnovel {

using platform::ui::uiServices;

namespace {

const platform::Logger& log() {
  return platform::Logger::main();
}

// Case and accents left out, as the standard comparison of titles does.
QString folded(const QString& text) {
  QString decomposed = text.normalized(QString::NormalizationForm_KD);
  QString result;
  for (QChar c : decomposed)
    if (c.category() != QChar::Mark_NonSpacing) result += c;
  return result.toCaseFolded();
}

bool atOrBefore(int page, double y, int targetPage, double targetY) {
  return page < targetPage || (page == targetPage && y <= targetY);
}

void buildOutline(const QPdfBookmarkModel& model, const QModelIndex& parent, int level,
                  ZQUserGuideWindowController::OutlineItem& into) {
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    ZQUserGuideWindowController::OutlineItem item;
    item.label = model.data(index, static_cast<int>(QPdfBookmarkModel::Role::Title)).toString().toStdString();
    item.level = level;
    item.page = model.data(index, static_cast<int>(QPdfBookmarkModel::Role::Page)).toInt();
    item.location = model.data(index, static_cast<int>(QPdfBookmarkModel::Role::Location)).toPointF();
    buildOutline(model, index, level + 1, item);
    into.children.push_back(std::move(item));
  }
}

constexpr double kFindBannerHeight = 30;
constexpr double kZoomStep = 1.25;
constexpr double kMinimumZoom = 0.25;
constexpr double kMaximumZoom = 4.0;

}  // namespace

// The strip of the find banner: a hairline along its bottom edge, black on
// a dark look, else grey, lighter while the window is not key.
class ZQUserGuideFindBannerView final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QColor line = platform::ui::isDarkish(this) ? QColor(Qt::black)
                        : isActiveWindow()            ? QColor::fromRgbF(0.65f, 0.65f, 0.65f)
                                                      : QColor::fromRgbF(0.78f, 0.78f, 0.78f);
    painter.fillRect(QRect(0, height() - 1, width(), 1), line);
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::ActivationChange) update();
    QWidget::changeEvent(event);
  }
};

// The page view, with the search's matches painted over the pages.
class ZQUserGuidePdfView final : public QPdfView {
 public:
  explicit ZQUserGuidePdfView(ZQUserGuideWindowController& controller)
      : QPdfView(nullptr), controller_(controller) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPdfView::paintEvent(event);
    QPdfDocument* pdf = document();
    QPdfSearchModel* search = controller_.searchModel();
    if (!pdf || !search || !controller_.searchString()) return;
    const double scale = logicalDpiY() / 72.0 * zoomFactor();
    const QMargins margins = documentMargins();
    double maxWidth = 0;
    for (int page = 0; page < pdf->pageCount(); ++page)
      maxWidth = std::max(maxWidth, std::round(pdf->pagePointSize(page).width() * scale));
    const double documentWidth = maxWidth + margins.left() + margins.right();
    const double left =
        std::max(0.0, (viewport()->width() - documentWidth) / 2) - horizontalScrollBar()->value();
    QPainter painter(viewport());
    double top = margins.top() - verticalScrollBar()->value();
    int index = 0;
    for (int page = 0; page < pdf->pageCount(); ++page) {
      const QSizeF size = pdf->pagePointSize(page) * scale;
      const double x = left + margins.left() + (maxWidth - std::round(size.width())) / 2;
      for (const QPdfLink& match : search->resultsOnPage(page)) {
        const bool selected = index++ == controller_.selectedSearchResultIndex();
        for (const QRectF& box : match.rectangles()) {
          const QRectF shown(x + box.x() * scale, top + box.y() * scale, box.width() * scale,
                             box.height() * scale);
          painter.fillRect(shown.adjusted(-1, -1, 1, 1),
                           selected ? QColor(255, 200, 0, 150) : QColor(255, 235, 0, 80));
        }
      }
      top += std::round(size.height()) + pageSpacing();
    }
  }

 private:
  ZQUserGuideWindowController& controller_;
};

ZQUserGuideWindowController& ZQUserGuideWindowController::sharedWindowController() {
  static ZQUserGuideWindowController* controller = new ZQUserGuideWindowController();
  return *controller;
}

std::optional<std::filesystem::path> ZQUserGuideWindowController::userGuideURL() {
  static const std::optional<std::filesystem::path> url = []() -> std::optional<std::filesystem::path> {
    const auto path = platform::findResource("Tarnovel User Guide.pdf");
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return path;
    log().error("ERROR: Could not find Tarnovel User Guide.pdf!");
    return std::nullopt;
  }();
  return url;
}

ZQUserGuideWindowController::ZQUserGuideWindowController() = default;
ZQUserGuideWindowController::~ZQUserGuideWindowController() = default;

platform::ui::Window* ZQUserGuideWindowController::makeWindow() {
  auto* window = new platform::ui::Window(platform::ui::Window::Style{.hasMenuBar = false});
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget();
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 6, 8, 6);
  previousPageButton_ = new QToolButton();
  previousPageButton_->setArrowType(Qt::UpArrow);
  previousPageButton_->setToolTip(localizedText("UserGuideWindow-PrevPageButtonToolTip"));
  nextPageButton_ = new QToolButton();
  nextPageButton_->setArrowType(Qt::DownArrow);
  nextPageButton_->setToolTip(localizedText("UserGuideWindow-NextPageButtonToolTip"));
  QObject::connect(previousPageButton_, &QToolButton::clicked, bar, [this] { navigationAction(0); });
  QObject::connect(nextPageButton_, &QToolButton::clicked, bar, [this] { navigationAction(1); });
  pageNumberField_ = new QLineEdit();
  pageNumberField_->setFixedWidth(50);
  pageNumberField_->setAlignment(Qt::AlignCenter);
  pageNumberField_->setToolTip(localizedText("UserGuideWindow-PageNumberFieldToolTip"));
  QObject::connect(pageNumberField_, &QLineEdit::returnPressed, bar,
                   [this] { goToPage(pageNumberField_->text().trimmed().toInt()); });
  outlinePopUpButton_ = new QComboBox();
  outlinePopUpButton_->setMinimumContentsLength(18);
  outlinePopUpButton_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  QObject::connect(outlinePopUpButton_, &QComboBox::activated, bar,
                   [this](int index) { goToSection(index); });
  zoomOutButton_ = new QToolButton();
  auto* zoomOutButton = zoomOutButton_;
  zoomOutButton->setIcon(platform::ui::ImageCatalog::shared().symbol("minus.magnifyingglass"));
  QObject::connect(zoomOutButton, &QToolButton::clicked, bar, [this] { zoomOut(); });
  zoomInButton_ = new QToolButton();
  auto* zoomInButton = zoomInButton_;
  zoomInButton->setIcon(platform::ui::ImageCatalog::shared().symbol("plus.magnifyingglass"));
  QObject::connect(zoomInButton, &QToolButton::clicked, bar, [this] { zoomIn(); });
  auto* openButton = new QToolButton();
  openButton->setText(localizedText("UserGuideWindow-OpenInPreview"));
  QObject::connect(openButton, &QToolButton::clicked, bar, [this] { openInPreview(); });
  searchField_ = new QLineEdit();
  searchField_->setPlaceholderText(localizedText("UserGuideWindow-SearchPlaceholder"));
  searchField_->setClearButtonEnabled(true);
  searchField_->setFixedWidth(180);
  QObject::connect(searchField_, &QLineEdit::textEdited, bar, [this] { searchFieldAction(false, false); });
  QObject::connect(searchField_, &QLineEdit::returnPressed, bar, [this] {
    searchFieldAction(true, QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
  });
  row->addWidget(previousPageButton_);
  row->addWidget(nextPageButton_);
  row->addWidget(pageNumberField_);
  row->addStretch();
  row->addWidget(outlinePopUpButton_);
  row->addStretch();
  row->addWidget(zoomOutButton);
  row->addWidget(zoomInButton);
  row->addWidget(openButton);
  row->addWidget(searchField_);
  column->addWidget(bar);

  findBanner_ = new ZQUserGuideFindBannerView();
  auto* banner = new QHBoxLayout(findBanner_);
  banner->setContentsMargins(8, 2, 8, 2);
  auto* previousMatch = new QToolButton();
  previousMatch->setArrowType(Qt::LeftArrow);
  auto* nextMatch = new QToolButton();
  nextMatch->setArrowType(Qt::RightArrow);
  QObject::connect(previousMatch, &QToolButton::clicked, findBanner_, [this] { findPreviousOrNext(0); });
  QObject::connect(nextMatch, &QToolButton::clicked, findBanner_, [this] { findPreviousOrNext(1); });
  resultsCountField_ = new QLabel();
  auto* done = new QToolButton();
  done->setText(localizedText("UserGuideWindow-Done"));
  QObject::connect(done, &QToolButton::clicked, findBanner_, [this] { clearSearch(); });
  banner->addWidget(previousMatch);
  banner->addWidget(nextMatch);
  banner->addWidget(resultsCountField_);
  banner->addStretch();
  banner->addWidget(done);
  column->addWidget(findBanner_);

  pdfView_ = new ZQUserGuidePdfView(*this);
  pdfView_->setPageMode(QPdfView::PageMode::MultiPage);
  pdfView_->setZoomMode(QPdfView::ZoomMode::Custom);
  pdfView_->setBackgroundRole(QPalette::Dark);
  column->addWidget(pdfView_, 1);
  window->setContentView(content);
  window->resize(880, 900);
  return window;
}

void ZQUserGuideWindowController::windowDidLoad() {
  platform::ui::Window* guide = window();
  guide->setTitle(userGuideURL() ? userGuideURL()->stem().string() : "Tarnovel User Guide");
  setShowsFindBanner(false);
  document_ = new QPdfDocument(guide);
  searchModel_ = new QPdfSearchModel(guide);
  searchModel_->setDocument(document_);
  // Matches arrive page by page: count them, and show the first.
  auto matchesChanged = [this] {
    if (!searchString_) return;
    updateResultsCount();
    pdfView_->viewport()->update();
    if (selectedSearchResultIndex_ == -1 && searchResultCount() > 0) setSelectedSearchResultIndex(0);
  };
  QObject::connect(searchModel_, &QAbstractItemModel::rowsInserted, guide, matchesChanged);
  QObject::connect(searchModel_, &QAbstractItemModel::modelReset, guide, matchesChanged);
  QObject::connect(pdfView_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, guide,
                   [this] { updatePage(); });
  QObject::connect(pdfView_->verticalScrollBar(), &QScrollBar::valueChanged, guide, [this] {
    updatePage();
    updateOutlineMenuSelection();
  });
  loadDocument();
  populateOutlineMenu();
  updatePage();
  updateOutlineMenuSelection();
}

void ZQUserGuideWindowController::loadDocument() {
  const auto url = userGuideURL();
  if (!url) {
    uiServices().beep();
    return;
  }
  if (document_->load(QString::fromStdString(url->string())) != QPdfDocument::Error::None) {
    log().error("ERROR: Unable to load Tarnovel User Guide.pdf!");
    uiServices().beep();
    return;
  }
  pdfView_->setDocument(document_);
}

void ZQUserGuideWindowController::populateOutlineMenu() {
  outline_ = OutlineItem{};
  if (document_->status() == QPdfDocument::Status::Ready) {
    QPdfBookmarkModel model;
    model.setDocument(document_);
    buildOutline(model, QModelIndex(), 0, outline_);
  }
  outlinePopUpButton_->clear();
  menuItems_.clear();
  outlinePopUpButton_->addItem(localizedText("UserGuideWindow-JumpTo"));
  if (auto* items = qobject_cast<QStandardItemModel*>(outlinePopUpButton_->model()))
    items->item(0)->setEnabled(false);
  auto add = [this](auto& self, const OutlineItem& item) -> void {
    if (!item.label.empty()) {
      if (item.level == 0) outlinePopUpButton_->insertSeparator(outlinePopUpButton_->count());
      const QString indent(item.level * 3, QLatin1Char(' '));
      outlinePopUpButton_->addItem(indent + QString::fromStdString(item.label),
                                   QVariant::fromValue(static_cast<qulonglong>(menuItems_.size())));
      if (item.level == 0) {
        QFont bold = outlinePopUpButton_->font();
        bold.setBold(true);
        outlinePopUpButton_->setItemData(outlinePopUpButton_->count() - 1, bold, Qt::FontRole);
      }
      menuItems_.push_back(&item);
    }
    for (const OutlineItem& child : item.children) self(self, child);
  };
  add(add, outline_);
}

int ZQUserGuideWindowController::pageCount() const {
  return document_ ? document_->pageCount() : 0;
}

int ZQUserGuideWindowController::currentPage() const {
  return visiblePosition().first;
}

std::pair<int, double> ZQUserGuideWindowController::visiblePosition() const {
  if (!pdfView_ || pageCount() == 0) return {0, 0};
  const double scale = pdfView_->logicalDpiY() / 72.0 * pdfView_->zoomFactor();
  double top = pdfView_->documentMargins().top();
  const double y = pdfView_->verticalScrollBar()->value() + 20;
  for (int page = 0; page < pageCount(); ++page) {
    const double height = std::round(document_->pagePointSize(page).height() * scale);
    if (y < top + height + pdfView_->pageSpacing() || page == pageCount() - 1)
      return {page, std::max(0.0, (y - top) / scale)};
    top += height + pdfView_->pageSpacing();
  }
  return {0, 0};
}

void ZQUserGuideWindowController::goTo(int page, QPointF location) {
  if (pageCount() == 0) return;
  page = std::clamp(page, 0, pageCount() - 1);
  const double scale = pdfView_->logicalDpiY() / 72.0 * pdfView_->zoomFactor();
  double top = pdfView_->documentMargins().top();
  for (int before = 0; before < page; ++before)
    top += std::round(document_->pagePointSize(before).height() * scale) + pdfView_->pageSpacing();
  pdfView_->pageNavigator()->jump(page, location);
  pdfView_->verticalScrollBar()->setValue(static_cast<int>(top + location.y() * scale) - 12);
  updatePage();
  updateOutlineMenuSelection();
}

void ZQUserGuideWindowController::updatePage() {
  if (!pageNumberField_) return;
  const int page = currentPage();
  previousPageButton_->setEnabled(page > 0);
  nextPageButton_->setEnabled(page + 1 < pageCount());
  pageNumberField_->setText(QString::number(page + 1));
}

const ZQUserGuideWindowController::OutlineItem* ZQUserGuideWindowController::findOutlineItemAtOrBefore(
    int page, double y, const OutlineItem& start) {
  if (start.page >= 0 && !atOrBefore(start.page, start.location.y(), page, y)) return nullptr;
  const OutlineItem* result = start.page >= 0 ? &start : nullptr;
  const OutlineItem* last = nullptr;
  for (const OutlineItem& child : start.children) {
    if (!atOrBefore(child.page, child.location.y(), page, y)) {
      if (last) {
        const OutlineItem* inside = findOutlineItemAtOrBefore(page, y, *last);
        return inside ? inside : last;
      }
      return result;
    }
    last = &child;
  }
  if (last) {
    const OutlineItem* inside = findOutlineItemAtOrBefore(page, y, *last);
    return inside ? inside : last;
  }
  return result;
}

void ZQUserGuideWindowController::updateOutlineMenuSelection() {
  if (!outlinePopUpButton_ || updatingOutlineSelection_) return;
  const auto [page, y] = visiblePosition();
  const OutlineItem* found = findOutlineItemAtOrBefore(page, y, outline_);
  int index = 0;
  for (int i = 0; i < outlinePopUpButton_->count(); ++i) {
    const QVariant entry = outlinePopUpButton_->itemData(i);
    if (entry.isValid() && found && menuItems_[entry.toULongLong()] == found) index = i;
  }
  outlinePopUpButton_->setCurrentIndex(index);
}

void ZQUserGuideWindowController::navigationAction(int segment) {
  window();
  goTo(currentPage() + (segment == 1 ? 1 : -1), QPointF(0, 0));
}

void ZQUserGuideWindowController::goToPage(int pageNumber) {
  window();
  if (pageNumber < 1 || pageNumber > pageCount()) {
    uiServices().beep();
    updatePage();
    return;
  }
  goTo(pageNumber - 1, QPointF(0, 0));
}

void ZQUserGuideWindowController::goToSection(int menuIndex) {
  window();
  const QVariant entry = outlinePopUpButton_->itemData(menuIndex);
  if (menuIndex <= 0 || !entry.isValid()) {
    uiServices().beep();
    updateOutlineMenuSelection();
    return;
  }
  const OutlineItem* item = menuItems_[entry.toULongLong()];
  updatingOutlineSelection_ = true;
  goTo(item->page, item->location);
  updatingOutlineSelection_ = false;
  outlinePopUpButton_->setCurrentIndex(menuIndex);
}

void ZQUserGuideWindowController::zoomIn() {
  if (!canZoomIn()) {
    uiServices().beep();
    return;
  }
  pdfView_->setZoomFactor(std::min(pdfView_->zoomFactor() * kZoomStep, kMaximumZoom));
  updateZoomButtons();
}

void ZQUserGuideWindowController::zoomOut() {
  if (!canZoomOut()) {
    uiServices().beep();
    return;
  }
  pdfView_->setZoomFactor(std::max(pdfView_->zoomFactor() / kZoomStep, kMinimumZoom));
  updateZoomButtons();
}

bool ZQUserGuideWindowController::canZoomIn() const {
  return pdfView_ && pdfView_->zoomFactor() < kMaximumZoom;
}
bool ZQUserGuideWindowController::canZoomOut() const {
  return pdfView_ && pdfView_->zoomFactor() > kMinimumZoom;
}

void ZQUserGuideWindowController::updateZoomButtons() {
  zoomInButton_->setEnabled(canZoomIn());
  zoomOutButton_->setEnabled(canZoomOut());
}

void ZQUserGuideWindowController::openInPreview() {
  const auto url = userGuideURL();
  if (!url || !uiServices().urlOpener->openUrl(
                  QUrl::fromLocalFile(QString::fromStdString(url->string())).toString().toStdString())) {
    log().error("ERROR: Could not open Tarnovel User Guide.pdf!");
    uiServices().beep();
  }
}

void ZQUserGuideWindowController::focusSearchField() {
  window()->makeKeyAndOrderFront();
  searchField_->setFocus(Qt::ShortcutFocusReason);
}

void ZQUserGuideWindowController::searchFieldAction(bool returnPressed, bool shift) {
  const std::string typed = searchField_->text().toStdString();
  if (typed.empty()) {
    clearSearch();
    if (returnPressed) pdfView_->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (returnPressed && searchString_ == typed) {
    if (shift)
      selectPreviousSearchResult();
    else
      selectNextSearchResult();
    return;
  }
  beginSearchForString(typed);
}

void ZQUserGuideWindowController::beginSearchForString(const std::string& typed) {
  selectedSearchResultIndex_ = -1;
  setShowsFindBanner(true);
  searchString_ = typed;
  // A new search string restarts the search (case is ignored).
  searchModel_->setSearchString(QString::fromStdString(typed));
  updateResultsCount();
}

int ZQUserGuideWindowController::searchResultCount() const {
  return searchModel_ && searchString_ ? searchModel_->rowCount(QModelIndex()) : 0;
}

void ZQUserGuideWindowController::updateResultsCount() {
  resultsCountField_->setText(
      QString::fromStdString(platform::formatString(platform::localizedString("UserGuideWindow-FoundResults"),
                                                    {static_cast<std::int64_t>(searchResultCount())})));
}

void ZQUserGuideWindowController::setSelectedSearchResultIndex(long index) {
  selectedSearchResultIndex_ = index;
  if (index >= 0 && index < searchResultCount()) {
    const QPdfLink match = searchModel_->resultAtIndex(static_cast<int>(index));
    // A little of what comes before the match stays in view.
    goTo(match.page(), match.location() - QPointF(0, 40));
  }
  pdfView_->viewport()->update();
}

bool ZQUserGuideWindowController::selectNextSearchResult() {
  const int count = searchResultCount();
  if (count == 0) return false;
  setSelectedSearchResultIndex(selectedSearchResultIndex_ + 1 >= count ? 0 : selectedSearchResultIndex_ + 1);
  return true;
}

bool ZQUserGuideWindowController::selectPreviousSearchResult() {
  const int count = searchResultCount();
  if (count == 0) return false;
  setSelectedSearchResultIndex(selectedSearchResultIndex_ <= 0 ? count - 1 : selectedSearchResultIndex_ - 1);
  return true;
}

void ZQUserGuideWindowController::findPreviousOrNext(int segment) {
  const bool moved = segment == 1 ? selectNextSearchResult() : selectPreviousSearchResult();
  if (!moved) uiServices().beep();
}

void ZQUserGuideWindowController::clearSearch() {
  if (!searchModel_) return;
  searchString_.reset();
  selectedSearchResultIndex_ = -1;
  searchModel_->setSearchString(QString());
  pdfView_->viewport()->update();
  setShowsFindBanner(false);
  searchField_->clear();
}

void ZQUserGuideWindowController::setShowsFindBanner(bool shows) {
  if (shows == showsFindBanner_) return;
  showsFindBanner_ = shows;
  findBanner_->setFixedHeight(shows ? static_cast<int>(kFindBannerHeight) : 0);
  findBanner_->setVisible(shows);
}

void ZQUserGuideWindowController::showWindow(platform::ui::UserInterfaceItem* sender) {
  window();
  clearSearch();
  WindowController::showWindow(sender);
}

const ZQUserGuideWindowController::OutlineItem* ZQUserGuideWindowController::findOutlineItemWithString(
    const std::string& title, const OutlineItem& start) {
  const QString wanted = folded(QString::fromStdString(title));
  if (!start.label.empty() && folded(QString::fromStdString(start.label)).contains(wanted)) return &start;
  for (const OutlineItem& child : start.children)
    if (const OutlineItem* found = findOutlineItemWithString(title, child)) return found;
  return nullptr;
}

bool ZQUserGuideWindowController::jumpToSection(const std::string& sectionTitle) {
  if (!platform::softAssert(!sectionTitle.empty(), "No section of the user guide was named")) return false;
  window();
  const OutlineItem* found = findOutlineItemWithString(sectionTitle, outline_);
  if (!found) return false;
  showWindow(nullptr);
  goTo(found->page, found->location);
  return true;
}

}  // namespace tarnovel
