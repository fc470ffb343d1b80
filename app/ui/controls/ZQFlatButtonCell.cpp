#include "app/ui/controls/ZQFlatButtonCell.h"

#include "app/ui/controls/ZQLocalizeNibTitle.h"
#include "app/ui/controls/ZQUIColors.h"
#include "platform/log/Assert.h"
#include "platform/ui/PaintHelpers.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace tarnovel {

namespace {

constexpr QColor kSystemBlue{0, 122, 255};
constexpr QColor kPlatformGray{128, 128, 128};

}  // namespace

ZQFlatButtonCell::ZQFlatButtonCell() {
  setPushOnPushOff(true);
}

bool ZQFlatButtonCell::isLit() const {
  return isHighlighted() || (state() != 0 && showsStateByChangingBackground());
}

bool ZQFlatButtonCell::showsDefaultTint() const {
  return showsDefaultButtonState_ && isDefaultButton() && isEnabled();
}

platform::ui::BackgroundStyle ZQFlatButtonCell::interiorBackgroundStyle() const {
  return isLit() ? platform::ui::BackgroundStyle::emphasized : backgroundStyle();
}

QPainterPath ZQFlatButtonCell::outlinePath(const QRectF& frame, bool flipped) const {
  // Built y up: (min x, min y) is the lower left corner on screen. A flipped
  // space mirrors it about the frame's middle so that each bit names the
  // same corner on screen either way.
  const double left = frame.left();
  const double right = frame.right();
  const double low = frame.top();
  const double high = frame.bottom();
  const double radius = std::max(0.0, std::min(cornerRadius_, std::min(frame.width(), frame.height()) / 2));
  QPainterPath path;
  path.moveTo(left, (low + high) / 2);
  const auto corner = [&](std::uint64_t bit, QPointF at, QPointF from, QPointF to) {
    if ((roundedCornerMask_ & bit) == 0 || radius <= 0) {
      path.lineTo(at);
      return;
    }
    path.lineTo(from);
    path.quadTo(at, to);
  };
  corner(kZQFlatCornerBottomLeft, {left, low}, {left, low + radius}, {left + radius, low});
  corner(kZQFlatCornerBottomRight, {right, low}, {right - radius, low}, {right, low + radius});
  corner(kZQFlatCornerTopRight, {right, high}, {right, high - radius}, {right - radius, high});
  corner(kZQFlatCornerTopLeft, {left, high}, {left + radius, high}, {left, high - radius});
  path.closeSubpath();
  if (!flipped) return path;
  QTransform mirror;
  mirror.translate(0, low + high);
  mirror.scale(1, -1);
  return mirror.map(path);
}

QColor ZQFlatButtonCell::fillColor() const {
  if (!isLit())
    return showsDefaultTint()
               ? QColor::fromRgbF(kSystemBlue.redF(), kSystemBlue.greenF(), kSystemBlue.blueF(), 0.4f)
               : QColor(Qt::transparent);
  if (ZQWindowIsInactive(controlView())) return kPlatformGray;
  return backgroundStyle() == platform::ui::BackgroundStyle::emphasized ? zq_UIAccentColorDark()
                                                                        : zq_UIAccentColorLight();
}

QColor ZQFlatButtonCell::borderColor() const {
  if (!isLit()) return zq_strongBoxColor(controlView());
  const QColor fill = fillColor();
  if (isDarkish() || backgroundStyle() == platform::ui::BackgroundStyle::emphasized)
    return zq_highlightWithLevel(fill, 0.5);
  return zq_shadowWithLevel(fill, 0.3);
}

std::vector<QRectF> ZQFlatButtonCell::borderLineRects(const QRectF& frame) const {
  std::vector<QRectF> lines;
  const double x = frame.x(), y = frame.y(), width = frame.width(), height = frame.height();
  if ((borderMask_ & kZQFlatBorderMinY) != 0) lines.emplace_back(x, y, width, 1);
  if ((borderMask_ & kZQFlatBorderMaxY) != 0) lines.emplace_back(x, y + height - 1, width, 1);
  if ((borderMask_ & kZQFlatBorderLeft) != 0) lines.emplace_back(x, y + 1, 1, height - 2);
  if ((borderMask_ & kZQFlatBorderRight) != 0) lines.emplace_back(x + width - 1, y + 1, 1, height - 2);
  return lines;
}

void ZQFlatButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame) {
  drawBezelWithFrame(painter, frame);
  drawInteriorWithFrame(painter, frame);
}

void ZQFlatButtonCell::drawBezelWithFrame(QPainter& painter, const QRectF& frame) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipPath(outlinePath(frame, true), Qt::IntersectClip);
  const QColor fill = fillColor();
  if (fill.alpha() > 0) painter.fillRect(frame, fill);
  const QColor border = borderColor();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  for (const QRectF& line : borderLineRects(frame)) painter.fillRect(line, border);
  if (isHighlighted()) {
    const bool light = isDarkish() || backgroundStyle() == platform::ui::BackgroundStyle::emphasized;
    painter.fillRect(frame, light ? zq_white(1, 0.1) : zq_white(0, 0.1));
  }
  painter.restore();
}

void ZQFlatButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame) {
  if (!isLit() && !isDarkish()) {
    ZQBaseButtonCell::drawInteriorWithFrame(painter, frame);
    return;
  }
  platform::ui::drawInTransparencyLayer(painter, frame, [&](QPainter& layer) {
    ZQBaseButtonCell::drawInteriorWithFrame(layer, frame);
    platform::ui::fillSourceAtop(layer, frame, Qt::white);
  });
}

ZQCellTitle ZQFlatButtonCell::attributedTitle() const {
  ZQCellTitle title = ZQBaseButtonCell::attributedTitle();
  if (showsDefaultButtonState_ && isDefaultButton()) title.font.setBold(true);
  return title;
}

QRectF ZQFlatButtonCell::imageRectForBounds(const QRectF& bounds) const {
  return ZQBaseButtonCell::imageRectForBounds(bounds).translated(0, 2);
}

QRectF ZQFlatButtonCell::titleRectForBounds(const QRectF& bounds) const {
  return ZQBaseButtonCell::titleRectForBounds(bounds).translated(0, image() ? 1 : -1);
}

void ZQFlatButtonCell::performClick() {
  ZQBaseButtonCell::performClick();
  redisplay();
}

// ---- ZQFlatButtonMatrix

ZQFlatButtonMatrix::ZQFlatButtonMatrix(int rows, int columns, QWidget* parent)
    : QWidget(parent), rows_(std::max(0, rows)), columns_(std::max(0, columns)) {
  cells_.reserve(static_cast<std::size_t>(rows_ * columns_));
  for (int i = 0; i < rows_ * columns_; ++i) {
    auto cell = std::make_unique<ZQFlatButtonCell>();
    cell->setControlView(this);
    cells_.push_back(std::move(cell));
  }
}

ZQFlatButtonMatrix::~ZQFlatButtonMatrix() = default;

ZQFlatButtonCell& ZQFlatButtonMatrix::cellAt(int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_)
    platform::fatal("ZQFlatButtonMatrix: no cell at row " + std::to_string(row) + ", column " +
                    std::to_string(column));
  return *cells_[static_cast<std::size_t>(row * columns_ + column)];
}

void ZQFlatButtonMatrix::setTitles(const std::vector<QString>& titles) {
  for (std::size_t i = 0; i < titles.size() && i < cells_.size(); ++i) cells_[i]->setTitle(titles[i]);
  update();
}

void ZQFlatButtonMatrix::setRadioMode(bool radio) {
  radio_ = radio;
  for (auto& cell : cells_) cell->setPushOnPushOff(!radio);
}

QRectF ZQFlatButtonMatrix::cellFrame(int row, int column) const {
  if (rows_ == 0 || columns_ == 0) return {};
  const double width = static_cast<double>(this->width()) / columns_;
  const double height = static_cast<double>(this->height()) / rows_;
  return {std::round(column * width), std::round(row * height),
          std::round((column + 1) * width) - std::round(column * width),
          std::round((row + 1) * height) - std::round(row * height)};
}

void ZQFlatButtonMatrix::awakeFromNib() {
  for (auto& cell : cells_)
    if (std::optional<std::string> title = ZQLocalizedNibTitle(cell->title().toStdString(), false))
      cell->setTitle(QString::fromStdString(*title));
  update();
}

void ZQFlatButtonMatrix::windowKeyOrMainStateChanged() {
  update();
}

QSize ZQFlatButtonMatrix::sizeHint() const {
  double width = 0, height = 0;
  for (const auto& cell : cells_) {
    const QSizeF size = cell->cellSizeForBounds({});
    width = std::max(width, size.width());
    height = std::max(height, size.height());
  }
  return {static_cast<int>(std::ceil(width + 8)) * columns_, static_cast<int>(std::ceil(height + 6)) * rows_};
}

bool ZQFlatButtonMatrix::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
      observeWindow();
      break;
    case QEvent::EnabledChange:
      for (auto& cell : cells_) cell->setEnabled(isEnabled());
      update();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void ZQFlatButtonMatrix::observeWindow() {
  QWidget* window = this->window();
  if (window == observedWindow_.data()) return;
  windowObservers_.clear();
  observedWindow_ = window;
  auto* ours = dynamic_cast<platform::ui::Window*>(window);
  platform::NotificationCenter* center = platform::ui::uiServices().notifications;
  if (ours == nullptr || center == nullptr) return;
  for (const char* name :
       {platform::ui::kWindowDidBecomeKeyNotification, platform::ui::kWindowDidResignKeyNotification,
        platform::ui::kWindowDidBecomeMainNotification, platform::ui::kWindowDidResignMainNotification})
    windowObservers_.push_back(center->addObserver(
        name, ours, [this](const platform::Notification&) { windowKeyOrMainStateChanged(); }));
}

void ZQFlatButtonMatrix::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int row = 0; row < rows_; ++row)
    for (int column = 0; column < columns_; ++column)
      cellAt(row, column).drawWithFrame(painter, cellFrame(row, column));
}

std::pair<int, int> ZQFlatButtonMatrix::cellAtPoint(QPointF point) const {
  for (int row = 0; row < rows_; ++row)
    for (int column = 0; column < columns_; ++column)
      if (cellFrame(row, column).contains(point)) return {row, column};
  return {-1, -1};
}

void ZQFlatButtonMatrix::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return QWidget::mousePressEvent(event);
  pressed_ = cellAtPoint(event->position());
  if (pressed_.first < 0) return;
  cellAt(pressed_.first, pressed_.second).setHighlighted(true);
  update();
}

void ZQFlatButtonMatrix::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_.first < 0) return QWidget::mouseMoveEvent(event);
  const bool inside = cellFrame(pressed_.first, pressed_.second).contains(event->position());
  ZQFlatButtonCell& cell = cellAt(pressed_.first, pressed_.second);
  if (cell.isHighlighted() != inside) {
    cell.setHighlighted(inside);
    update();
  }
}

void ZQFlatButtonMatrix::mouseReleaseEvent(QMouseEvent* event) {
  if (pressed_.first < 0) return QWidget::mouseReleaseEvent(event);
  const auto [row, column] = pressed_;
  pressed_ = {-1, -1};
  ZQFlatButtonCell& cell = cellAt(row, column);
  cell.setHighlighted(false);
  if (cellFrame(row, column).contains(event->position())) {
    if (radio_) {
      for (auto& other : cells_) other->setState(0);
      cell.setState(1);
    }
    cell.performClick();
    if (onAction) onAction(row, column);
  }
  update();
}

}  // namespace tarnovel
