#include "app/ui/support/SmallViews.h"

#include "app/ui/controls/ZQDarkTableTextField.h"
#include "app/ui/controls/ZQUIColors.h"
#include "platform/log/Signpost.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Image.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tarnovel {

using platform::ui::BackgroundStyle;

// ---- ZQFadeCurveButton

ZQFadeCurveButton::ZQFadeCurveButton(QWidget* parent) : ZQButton(parent) {
  updateForegroundColor();
}

void ZQFadeCurveButton::setBackgroundStyle(BackgroundStyle style) {
  backgroundStyle_ = style;
  updateForegroundColor();
}

void ZQFadeCurveButton::updateForegroundColor() {
  setForegroundColor(foregroundColorForBackgroundStyle(backgroundStyle_));
}

QColor ZQFadeCurveButton::foregroundColorForBackgroundStyle(BackgroundStyle style) {
  const QColor accent = zq_UIAccentColorLight();
  if (style == BackgroundStyle::emphasized)
    return ZQDarkTableNumericTextField::darkerColor(accent).value_or(QColor(Qt::black));
  return ZQDarkTableNumericTextField::lighterColor(accent).value_or(QColor(Qt::white));
}

void ZQFadeCurveButton::changeEvent(QEvent* event) {
  // The accent follows the application's palette: a new palette is the
  // desktop's colours changing.
  if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
    updateForegroundColor();
  ZQButton::changeEvent(event);
}

// ---- ZQFontPanel

namespace {

std::once_flag fontPanelPrepared;
int fontPanelPreparations = 0;

}  // namespace

QFontDialog* ZQFontPanel::sharedFontPanel() {
  std::call_once(fontPanelPrepared, [] { willLoadFontPanel(); });
  static QPointer<QFontDialog> panel;
  if (!panel) panel = new QFontDialog();
  return panel;
}

int ZQFontPanel::preparations() {
  return fontPanelPreparations;
}

void ZQFontPanel::willLoadFontPanel() {
  // Qt's font dialog lists the system font's family already; the interval
  // stays so that traces show where start-up spends its time as before.
  const platform::SignpostInterval interval =
      platform::Signposter::general().beginInterval("add_system_font_to_collection");
  ++fontPanelPreparations;
  platform::Signposter::general().endInterval(interval);
}

// ---- ChannelBorderView

std::vector<QPointF> ChannelBorderView::cornerPointsForSize(QSizeF size) {
  const double w = size.width(), h = size.height(), t = h / 3;
  return {{w - 0.5 - t, 0.5}, {w - 0.5, h / 2}, {w - 0.5 - t, h - 0.5},
          {t + 0.5, h - 0.5}, {0.5, h / 2},     {t + 0.5, 0.5}};
}

QPainterPath ChannelBorderView::outlineForSize(QSizeF size) {
  constexpr double kRadius = 2;
  const std::vector<QPointF> corners = cornerPointsForSize(size);
  const QPointF start(size.width() / 2, 0.5);
  QPainterPath path(start);
  const auto toward = [](QPointF from, QPointF to, double distance) {
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    return length > 0 ? from + d * (std::min(distance, length / 2) / length) : from;
  };
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const QPointF previous = i == 0 ? start : corners[i - 1];
    const QPointF next = i + 1 < corners.size() ? corners[i + 1] : start;
    path.lineTo(toward(corners[i], previous, kRadius));
    path.quadTo(corners[i], toward(corners[i], next, kRadius));
  }
  path.lineTo(start);
  return path;
}

void ChannelBorderView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(zq_white(0.8, 1), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(outlineForSize(QSizeF(size())));
}

// ---- HorizontalScrollView

HorizontalScrollView::HorizontalScrollView(QWidget* parent) : QScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
}

QRect HorizontalScrollView::clipRect() const {
  return viewport()->geometry();
}

void HorizontalScrollView::installArrowButtons() {
  if (left_ != nullptr) return;
  const auto make = [this](const char* symbol, void (HorizontalScrollView::*scroll)()) {
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    const platform::ui::Image image = platform::ui::Image::symbol(symbol);
    if (image) button->setIcon(QIcon(QPixmap::fromImage(image.render(image.size()))));
    // Acts on the press and again while held.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(300);
    button->setAutoRepeatInterval(50);
    connect(button, &QToolButton::pressed, this, scroll);
    return button;
  };
  left_ = make("chevron.left", &HorizontalScrollView::scrollLeft);
  right_ = make("chevron.right", &HorizontalScrollView::scrollRight);
}

void HorizontalScrollView::tile() {
  const QRect bounds = rect();
  QWidget* document = widget();
  if (document != nullptr && document->width() > bounds.width()) {
    setViewportMargins(0, 0, 2 * kArrowWidth, 0);
    installArrowButtons();
    const int x = bounds.width() - 2 * kArrowWidth;
    left_->setGeometry(x, bounds.y(), kArrowWidth, bounds.height());
    right_->setGeometry(x + kArrowWidth, bounds.y(), kArrowWidth, bounds.height());
    left_->show();
    right_->show();
    updateArrowButtons();
  } else {
    setViewportMargins(0, 0, 0, 0);
    if (left_ != nullptr) {
      left_->hide();
      right_->hide();
    }
  }
}

void HorizontalScrollView::updateArrowButtons() {
  if (left_ == nullptr) return;
  const int offset = horizontalScrollBar()->value();
  QWidget* document = widget();
  left_->setEnabled(offset > 0);
  right_->setEnabled(document != nullptr && document->width() > offset + viewport()->width());
}

void HorizontalScrollView::scrollLeft() {
  if (widget() == nullptr) return;
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() - lineScroll_);
}

void HorizontalScrollView::scrollRight() {
  if (widget() == nullptr) return;
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() + lineScroll_);
}

void HorizontalScrollView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  if (widget() != nullptr) widget()->removeEventFilter(this), widget()->installEventFilter(this);
  tile();
}

bool HorizontalScrollView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget() && event->type() == QEvent::Resize) tile();
  return QScrollArea::eventFilter(watched, event);
}

void HorizontalScrollView::scrollContentsBy(int dx, int dy) {
  QScrollArea::scrollContentsBy(dx, dy);
  updateArrowButtons();
}

// ---- MouseAgnosticTextField

MouseAgnosticTextField::MouseAgnosticTextField(QWidget* parent) : QLineEdit(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

// ---- NonScrollingScrollView

void NonScrollingScrollView::wheelEvent(QWheelEvent* event) {
  // Passed on to the views around it, as the next responder would get it:
  // the first that takes it scrolls.
  event->ignore();
  for (QWidget* outer = parentWidget(); outer != nullptr; outer = outer->parentWidget()) {
    QWheelEvent passed(outer->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                       event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(),
                       event->phase(), event->inverted(), event->source());
    passed.setAccepted(false);
    QApplication::sendEvent(outer, &passed);
    if (passed.isAccepted()) {
      event->accept();
      return;
    }
  }
}

bool NonScrollingScrollView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QScrollArea::viewportEvent(event);
}

// ---- ScrollViewWithBorderFixForSequoia

QColor ScrollViewWithBorderFixForSequoia::backgroundColor() const {
  return platform::ui::isDarkish(this) ? zq_white(1, 0.04) : QColor();
}

void ScrollViewWithBorderFixForSequoia::paintEvent(QPaintEvent* event) {
  QScrollArea::paintEvent(event);
  if (const QColor colour = backgroundColor(); colour.isValid()) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), colour);
  }
}

// ---- EqualWidthButtons

EqualWidthButtons::EqualWidthButtons(QWidget* parent) : QLayout(parent) {
  setContentsMargins(0, 0, 0, 0);
}

EqualWidthButtons::~EqualWidthButtons() {
  for (QLayoutItem* item : items_) delete item;
}

void EqualWidthButtons::addSpacer() {
  addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void EqualWidthButtons::setSpacingAfter(int index, int points) {
  if (index < 0) return;
  if (static_cast<std::size_t>(index) >= spacings_.size())
    spacings_.resize(static_cast<std::size_t>(index) + 1);
  spacings_[static_cast<std::size_t>(index)] = points;
  invalidate();
}

void EqualWidthButtons::addItem(QLayoutItem* item) {
  items_.push_back(item);
  invalidate();
}

QLayoutItem* EqualWidthButtons::itemAt(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < items_.size()
             ? items_[static_cast<std::size_t>(index)]
             : nullptr;
}

QLayoutItem* EqualWidthButtons::takeAt(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return nullptr;
  QLayoutItem* item = items_[static_cast<std::size_t>(index)];
  items_.erase(items_.begin() + index);
  invalidate();
  return item;
}

bool EqualWidthButtons::isFlexible(const QLayoutItem* item) const {
  return const_cast<QLayoutItem*>(item)->spacerItem() != nullptr &&
         (item->expandingDirections() & Qt::Horizontal) != 0;
}

int EqualWidthButtons::spacingAfter(std::size_t index) const {
  if (index + 1 >= items_.size()) return 0;  // none after the last
  if (index < spacings_.size() && spacings_[index]) return *spacings_[index];
  return std::max(0, spacing());
}

QSize EqualWidthButtons::cellSize() const {
  QSize cell(0, 0);
  for (const QLayoutItem* item : items_)
    if (!isFlexible(item) && !item->isEmpty()) cell = cell.expandedTo(item->sizeHint());
  return cell;
}

QSize EqualWidthButtons::sizeHint() const {
  const QSize cell = cellSize();
  int width = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    width += spacingAfter(i);
    if (!isFlexible(items_[i])) width += cell.width();
  }
  return {width, cell.height()};
}

QSize EqualWidthButtons::minimumSize() const {
  return sizeHint();
}

void EqualWidthButtons::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QSize cell = cellSize();
  int fixed = 0, flexible = 0, spacings = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    isFlexible(items_[i]) ? ++flexible : ++fixed;
    spacings += spacingAfter(i);
  }
  const int share =
      flexible > 0 ? std::max(0, (rect.width() - cell.width() * fixed - spacings) / flexible) : 0;
  int x = rect.left();
  const int middle = rect.top() + rect.height() / 2;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const int width = isFlexible(items_[i]) ? share : cell.width();
    const int height = std::min(rect.height(), std::max(cell.height(), items_[i]->sizeHint().height()));
    items_[i]->setGeometry(QRect(x, middle - height / 2, width, height));
    x += width + spacingAfter(i);
  }
}

}  // namespace tarnovel
