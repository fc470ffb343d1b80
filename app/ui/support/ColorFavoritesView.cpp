#include "app/ui/support/ColorFavoritesView.h"

#include "TarnovelBase/TarnovelError.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "app/document/Document.h"
#include "app/ui/controls/ZQButton.h"
#include "platform/coding/CodingError.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Image.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Popover.h"
#include "platform/ui/UiServices.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>

namespace tarnovel {

namespace {

constexpr int kCellSize = 28;
constexpr int kSpacing = 3;
constexpr int kEllipsisWidth = 16;
constexpr int kPopoverColumns = 5;
constexpr int kPopoverRows = 5;
constexpr int kPopoverPadding = 10;

struct DocumentProvider {
  std::function<std::shared_ptr<Document>()> current;
  const void* controller = nullptr;
};

DocumentProvider& documentProvider() {
  static DocumentProvider provider;
  return provider;
}

std::shared_ptr<Document> currentDocument() {
  return documentProvider().current ? documentProvider().current() : nullptr;
}

// Before a drag's end is known, the swatch that began it; a drop back onto
// it is refused. Process-wide, as only one drag runs at a time.
std::optional<std::uint64_t>& dragSourceIdentifier() {
  static std::optional<std::uint64_t> identifier;
  return identifier;
}

std::uint64_t nextViewID() {
  static std::uint64_t next = 0;
  return ++next;
}

QColor opaque(const ComponentColor& color) {
  QColor qt = color.convertedToRGB().displayColor();
  qt.setAlphaF(1);
  return qt;
}

}  // namespace

// ---- model

ColorFavoritesViewModel::ColorFavoritesViewModel() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // Both are posted before the change is stored: the swatches read the list
  // again when they are next painted, which comes after.
  documentChanged_ = center.addObserver(std::string(kCurrentDocumentWillChangeNotification),
                                        documentProvider().controller, [this](const auto&) { changed(); });
  colorsChanged_ = center.addObserver(std::string(kDocumentColorFavoritesWillChangeNotification), nullptr,
                                      [this](const auto&) { changed(); });
}

void ColorFavoritesViewModel::setCurrentDocumentProvider(std::function<std::shared_ptr<Document>()> provider,
                                                         const void* documentController) {
  documentProvider() = {std::move(provider), documentController};
}

ExtendedComponentColor ColorFavoritesViewModel::favoriteAt(std::int64_t index) const {
  const auto document = currentDocument();
  if (!document || index < 0) return ExtendedComponentColor::white();
  const auto& favorites = document->colorFavorites();
  return index < static_cast<std::int64_t>(favorites.size()) ? favorites[static_cast<std::size_t>(index)]
                                                             : ExtendedComponentColor::white();
}

void ColorFavoritesViewModel::writeFavorite(std::int64_t index, const ExtendedComponentColor& color) {
  const auto document = currentDocument();
  if (!document || index < 0) return;
  auto favorites = document->colorFavorites();
  if (favorites.size() < static_cast<std::size_t>(index) + 1)
    favorites.resize(static_cast<std::size_t>(index) + 1, ExtendedComponentColor::white());
  favorites[static_cast<std::size_t>(index)] = color;
  document->setColorFavorites(std::move(favorites));
}

std::shared_ptr<void> ColorFavoritesViewModel::observeChanges(std::function<void()> handler) {
  auto shared = std::make_shared<std::function<void()>>(std::move(handler));
  observers_.push_back(shared);
  return shared;
}

void ColorFavoritesViewModel::changed() {
  std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
  for (const auto& weak : std::vector(observers_))
    if (auto handler = weak.lock()) (*handler)();
}

// ---- grid

ColorsGrid::ColorsGrid(ColorFavoritesViewModel& model, int numColumns, int numRows,
                       std::function<void(std::int64_t)> onClick,
                       std::function<void(std::int64_t)> onDoubleClick, QWidget* parent)
    : QWidget(parent),
      model_(model),
      numColumns_(std::max(0, numColumns)),
      numRows_(std::max(0, numRows)),
      onClick_(std::move(onClick)),
      onDoubleClick_(std::move(onDoubleClick)) {
  rebuild();
}

void ColorsGrid::setNumColumns(int columns) {
  columns = std::max(0, columns);
  if (columns == numColumns_) return;
  numColumns_ = columns;
  rebuild();
}

void ColorsGrid::rebuild() {
  for (ColorCell* cell : cells_) delete cell;
  cells_.clear();
  for (int i = 0; i < numColumns_ * numRows_; ++i) {
    const std::int64_t index = i;
    auto* cell = new ColorCell(
        model_, index, model_.selectedColor, model_.selectedColorIndex == index,
        [this, index] {
          if (onClick_) onClick_(index);
        },
        [this, index] {
          if (onDoubleClick_) onDoubleClick_(index);
        },
        this);
    cell->setGeometry((i % numColumns_) * (kCellSize + kSpacing), (i / numColumns_) * (kCellSize + kSpacing),
                      kCellSize, kCellSize);
    cell->show();
    cells_.push_back(cell);
  }
  updateGeometry();
}

ColorCell* ColorsGrid::cellAt(std::int64_t index) const {
  return index >= 0 && index < static_cast<std::int64_t>(cells_.size())
             ? cells_[static_cast<std::size_t>(index)]
             : nullptr;
}

QSize ColorsGrid::sizeHint() const {
  const auto span = [](int n) { return n > 0 ? n * kCellSize + (n - 1) * kSpacing : 0; };
  return {span(numColumns_), span(numRows_)};
}

// ---- cell

ColorCell::ColorCell(ColorFavoritesViewModel& model, std::int64_t index,
                     std::optional<ExtendedComponentColor> selectedColor, bool isSelected,
                     std::function<void()> onClick, std::function<void()> onDoubleClick, QWidget* parent)
    : QWidget(parent),
      model_(model),
      index_(index),
      selectedColor_(selectedColor),
      isSelected_(isSelected),
      onClick_(std::move(onClick)),
      onDoubleClick_(std::move(onDoubleClick)),
      viewID_(nextViewID()) {
  setFixedSize(kCellSize, kCellSize);
  platform::ui::registerForDraggedTypes(
      this, {ExtendedComponentColor::pasteboardType(), platform::kPasteboardTypeColor}, this);
}

ColorCell::~ColorCell() {
  platform::ui::registerForDraggedTypes(this, {}, nullptr);
}

QColor ColorCell::displayColor() const {
  const ComponentColor rgb = color().approximateRGB();
  if (!isTargeted_) return opaque(rgb);
  // Darkened 30 % toward black in the colour's own model while a drop hovers.
  return opaque(rgb.blended(0.3, ComponentColor::black()));
}

void ColorCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QColor fill = displayColor();
  const QRectF swatch = QRectF(rect()).adjusted(1, 1, -1, -1);
  painter.setBrush(fill);
  painter.drawEllipse(swatch);
  if (isSelected_) {
    QColor halo = fill;
    halo.setAlphaF(2.0 / 3.0);
    painter.setBrush(halo);
    painter.drawEllipse(swatch.adjusted(-3, -3, 3, 3));
  }
}

void ColorCell::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  pressed_ = true;
  pressAt_ = event->position().toPoint();
  // A double click runs the single click as well: the first press does not wait.
  if (onClick_) onClick_();
}

void ColorCell::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onDoubleClick_) onDoubleClick_();
}

void ColorCell::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
  if ((event->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
  pressed_ = false;
  // The preview: the colour as it is (not darkened) with a thin dark ring.
  QPixmap preview(20, 20);
  preview.fill(Qt::transparent);
  {
    QPainter painter(&preview);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(opaque(color().approximateRGB()));
    painter.drawEllipse(QRectF(0, 0, 20, 20));
    QPen ring(QColor(0, 0, 0, 128), 1);
    ring.setCapStyle(Qt::FlatCap);
    ring.setJoinStyle(Qt::MiterJoin);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(0.5, 0.5, 19, 19));
  }
  platform::ui::beginDraggingSession(this, pasteboardItemsForDrag(), preview, QPoint(10, 10),
                                     platform::ui::DragOperation::copy | platform::ui::DragOperation::move);
}

std::vector<platform::PasteboardItem> ColorCell::pasteboardItemsForDrag() {
  dragSourceIdentifier() = viewID_;
  platform::PasteboardItem item;
  const ExtendedComponentColor current = color();
  if (auto data = current.pasteboardData()) item.setData(ExtendedComponentColor::pasteboardType(), *data);
  if (auto plain = current.systemColorPasteboardData()) item.setData(platform::kPasteboardTypeColor, *plain);
  return {item};
}

bool ColorCell::isDropFromSelf(const platform::ui::DraggingInfo& info) const {
  return info.pasteboard.canReadType(ExtendedComponentColor::pasteboardType()) &&
         dragSourceIdentifier() == viewID_;
}

unsigned ColorCell::draggingEntered(const platform::ui::DraggingInfo& info) {
  if (isDropFromSelf(info)) return platform::ui::DragOperation::none;
  isTargeted_ = true;
  update();
  return platform::ui::DragOperation::move | platform::ui::DragOperation::copy;
}

unsigned ColorCell::draggingUpdated(const platform::ui::DraggingInfo& info) {
  if (isDropFromSelf(info)) return platform::ui::DragOperation::none;
  return (info.sourceOperationMask & platform::ui::DragOperation::move) != 0
             ? platform::ui::DragOperation::move
             : platform::ui::DragOperation::copy;
}

void ColorCell::draggingExited() {
  isTargeted_ = false;
  update();
}

bool ColorCell::performDragOperation(const platform::ui::DraggingInfo& info) {
  isTargeted_ = false;
  update();
  if (isDropFromSelf(info)) return false;
  const auto& pasteboard = info.pasteboard;
  std::optional<ExtendedComponentColor> dropped;
  if (auto data = pasteboard.data(ExtendedComponentColor::pasteboardType())) {
    if (auto color = ExtendedComponentColor::initFromPasteboardData(*data)) dropped = *color;
  } else if (auto plain = pasteboard.data(platform::kPasteboardTypeColor)) {
    if (auto color = ExtendedComponentColor::initFromSystemColorPasteboardData(*plain)) dropped = *color;
  } else {
    return false;
  }
  // A colour that cannot be read is ignored; the drop itself went through.
  if (dropped) setColor(*dropped);
  return true;
}

bool ColorCell::canSetToCurrentColor() const {
  return selectedColor_.has_value() && *selectedColor_ != color();
}

void ColorCell::setToCurrentColor() {
  if (canSetToCurrentColor()) setColor(*selectedColor_);
}

void ColorCell::copy() {
  auto& pasteboard = platform::Pasteboard::general();
  pasteboard.clearContents();
  auto data = color().pasteboardData();
  if (!data) return;
  platform::PasteboardItem item;
  item.setData(ExtendedComponentColor::pasteboardType(), *data);
  pasteboard.writeItems({item});
}

void ColorCell::paste() {
  const auto& pasteboard = platform::Pasteboard::general();
  if (auto data = pasteboard.data(ExtendedComponentColor::pasteboardType())) {
    if (auto color = ExtendedComponentColor::initFromPasteboardData(*data))
      setColor(*color);
    else
      platform::ui::uiServices().beep();
    return;
  }
  if (auto plain = pasteboard.data(platform::kPasteboardTypeColor)) {
    if (auto color = ExtendedComponentColor::initFromSystemColorPasteboardData(*plain)) {
      setColor(*color);
      return;
    }
  }
  platform::ui::uiServices().beep();
}

void ColorCell::contextMenuEvent(QContextMenuEvent* event) {
  auto menu = platform::ui::Menu::make();
  menu->setAutoenablesItems(false);
  auto setToCurrent =
      menu->addItem(platform::ui::MenuItem::make(platform::localizedString("MenuItem-SetToCurrentColor")));
  setToCurrent->setEnabled(canSetToCurrentColor());
  menu->addItem(platform::ui::MenuItem::separator());
  auto copyItem = menu->addItem(platform::ui::MenuItem::make(platform::localizedString("Action-Copy")));
  auto pasteItem = menu->addItem(platform::ui::MenuItem::make(platform::localizedString("Action-Paste")));
  const platform::ui::MenuItem* setPtr = setToCurrent.get();
  const platform::ui::MenuItem* copyPtr = copyItem.get();
  const platform::ui::MenuItem* pastePtr = pasteItem.get();
  QPointer<ColorCell> self = this;
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(event->pos()), QPointF(event->globalPos()),
                    Qt::RightButton, Qt::RightButton, event->modifiers());
  menu->popUpContextMenu(platform::ui::Event::fromQt(press, this), this,
                         [self, setPtr, copyPtr, pastePtr](platform::ui::MenuItem* chosen) {
                           if (self == nullptr || chosen == nullptr) return;
                           if (chosen == setPtr) self->setToCurrentColor();
                           if (chosen == copyPtr) self->copy();
                           if (chosen == pastePtr) self->paste();
                         });
}

// ---- the view

namespace {

platform::ui::Image ellipsisImage() {
  return platform::ui::Image::withDrawingHandler(
      {12, 4},
      [](QPainter& painter, const QRectF& rect) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const double d = rect.height();
        for (int i = 0; i < 3; ++i)
          painter.drawEllipse(QRectF(rect.left() + i * (rect.width() - d) / 2, rect.top(), d, d));
      },
      true);
}

class ButtonTarget final : public platform::ui::Responder {
 public:
  explicit ButtonTarget(std::function<void()> toggle) {
    registerAction("toggleColorFavoritesPopover:", [toggle](platform::ui::UserInterfaceItem*) { toggle(); });
  }
};

// A click outside or Escape closes the popover by itself; the state follows.
class PopoverCloseFollower final : public platform::ui::PopoverDelegate {
 public:
  explicit PopoverCloseFollower(std::function<void()> closed) : closed_(std::move(closed)) {}
  void popoverDidClose(platform::ui::Popover&) override { closed_(); }

 private:
  std::function<void()> closed_;
};

class GridPopoverContent final : public QWidget {
 public:
  GridPopoverContent(ColorsGrid* grid, std::function<void()> close) : close_(std::move(close)) {
    grid->setParent(this);
    grid->move(kPopoverPadding, kPopoverPadding);
    setFixedSize(grid->sizeHint() + QSize(2 * kPopoverPadding, 2 * kPopoverPadding));
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      close_();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  std::function<void()> close_;
};

}  // namespace

ColorFavoritesView::ColorFavoritesView(QWidget* parent) : QWidget(parent) {
  row_ = new ColorsGrid(
      model_, 0, 1, [this](std::int64_t index) { handleClick(index); }, {}, this);
  popoverDelegate_ = std::make_unique<PopoverCloseFollower>([this] {
    showsPopover_ = false;
    popoverGrid_ = nullptr;
  });
  buttonTarget_ = std::make_unique<ButtonTarget>([this] { setShowsPopover(!showsPopover_); });
  ellipsis_ = new ZQButton(this);
  ellipsis_->setImage(ellipsisImage());
  ellipsis_->setBezelStyle(ZQButtonBezelStyleNoneWhite);
  ellipsis_->setTarget(buttonTarget_.get());
  ellipsis_->setAction("toggleColorFavoritesPopover:");
  ellipsis_->setFixedSize(kEllipsisWidth, kCellSize);
  setMinimumHeight(kCellSize);
  changes_ = model_.observeChanges([this] {
    update();
    for (QWidget* child : findChildren<ColorCell*>()) child->update();
    if (popoverGrid_ != nullptr)
      for (QWidget* child : popoverGrid_->findChildren<ColorCell*>()) child->update();
  });
}

ColorFavoritesView::~ColorFavoritesView() {
  if (auto popover = std::move(popover_)) {
    popover->setDelegate(nullptr);
    popover->close();
  }
}

std::shared_ptr<ZQExtendedColor> ColorFavoritesView::selectedExtendedColor() const {
  if (!model_.selectedColor) return nullptr;
  return model_.selectedColor->makeZQExtendedColor();
}

void ColorFavoritesView::setSelectedExtendedColor(const ZQExtendedColor* color) {
  model_.selectedColor =
      color != nullptr ? ExtendedComponentColor::initFromZQExtendedColor(*color) : std::nullopt;
}

void ColorFavoritesView::setTarget(platform::ui::Responder* target) {
  target_ = target != nullptr ? target->ref() : platform::ui::ResponderRef();
}

int ColorFavoritesView::columnsForWidth(double width) {
  if (width < kCellSize) return 0;
  return static_cast<int>(std::floor((width + kSpacing) / (kCellSize + kSpacing)));
}

void ColorFavoritesView::resizeEvent(QResizeEvent*) {
  const int gridWidth = std::max(0, width() - kSpacing - kEllipsisWidth);
  row_->setNumColumns(columnsForWidth(gridWidth));
  const int top = (height() - kCellSize) / 2;
  row_->setGeometry(0, top, gridWidth, kCellSize);
  ellipsis_->move(width() - kEllipsisWidth, top);
}

ColorsGrid* ColorFavoritesView::popoverGrid() const {
  return popover_ && popover_->isShown() ? popoverGrid_.data() : nullptr;
}

void ColorFavoritesView::setShowsPopover(bool shows) {
  if (shows == showsPopover_) return;
  showsPopover_ = shows;
  if (!shows) {
    if (auto popover = std::move(popover_)) {
      popover->close();
      // A double click on a swatch closes from inside that swatch's handler:
      // the popover (owning the swatches) goes only after the event.
      QMetaObject::invokeMethod(
          qApp, [popover] {}, Qt::QueuedConnection);
    }
    return;
  }
  auto* grid = new ColorsGrid(
      model_, kPopoverColumns, kPopoverRows, [this](std::int64_t index) { handleClick(index); },
      [this](std::int64_t) { setShowsPopover(false); });
  popoverGrid_ = grid;
  auto* content = new GridPopoverContent(grid, [this] { setShowsPopover(false); });
  popover_ = platform::ui::Popover::make();
  popover_->setBehavior(platform::ui::Popover::Behavior::transient);
  popover_->setDelegate(popoverDelegate_.get());
  popover_->setContentView(content);
  popover_->setContentSize(content->size());
  popover_->show(ellipsis_->rect(), ellipsis_, platform::ui::Popover::Edge::right);
  content->setFocus();
}

void ColorFavoritesView::handleClick(std::int64_t index) {
  if (action_.empty()) return;
  clickedIndex_ = index;
  if (auto* app = platform::ui::Application::shared()) app->sendAction(action_, target_.get(), this);
}

}  // namespace tarnovel
