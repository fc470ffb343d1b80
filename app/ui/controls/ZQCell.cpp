#include "app/ui/controls/ZQCell.h"

#include "app/ui/controls/ZQUIColors.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PaintHelpers.h"
#include "platform/ui/Window.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>

namespace tarnovel {

QRectF ZQImageRectForScaling(QSizeF imageSize, const QRectF& frame, std::int64_t scaling) {
  if (imageSize.width() <= 0 || imageSize.height() <= 0) return {};
  const auto centred = [&](QSizeF size) {
    return QRectF(frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2, size.width(),
                  size.height());
  };
  switch (scaling) {
    case ZQImageScaleAxesIndependently:
      return frame;
    case ZQImageScaleNone:
      return centred(imageSize);
    case ZQImageScaleProportionallyDown:
    case ZQImageScaleProportionallyUpOrDown: {
      double scale = std::min(frame.width() / imageSize.width(), frame.height() / imageSize.height());
      if (scaling == ZQImageScaleProportionallyDown) scale = std::min(scale, 1.0);
      return centred(imageSize * scale);
    }
    default:
      return {};
  }
}

QRectF ZQAlignRectToPixels(const QRectF& rect, double devicePixelRatio) {
  const double scale = devicePixelRatio > 0 ? devicePixelRatio : 1;
  const auto snap = [scale](double value) { return std::round(value * scale) / scale; };
  const double left = snap(rect.left());
  const double top = snap(rect.top());
  return {left, top, snap(rect.right()) - left, snap(rect.bottom()) - top};
}

bool ZQWindowIsInactive(const QWidget* control) {
  if (control == nullptr) return false;
  const platform::ui::Window* window = platform::ui::Window::of(control);
  if (window == nullptr) return false;
  return !window->isKeyWindow() && !window->isMainWindow();
}

// ---- ZQCell

ZQCell::ZQCell() {
  font_ = QApplication::font();
  font_.setPixelSize(platform::ui::kSystemFontSize);
}

ZQCell::~ZQCell() = default;

bool ZQCell::isDarkish() const {
  return platform::ui::isDarkish(controlView_.data());
}

void ZQCell::redisplay() const {
  if (controlView_) controlView_->update();
}

void ZQCell::drawWithFrame(QPainter& painter, const QRectF& frame) {
  drawInteriorWithFrame(painter, frame);
}

void ZQCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame) {
  if (!title_.isEmpty()) drawTitle(painter, attributedTitle(), titleRectForBounds(frame));
}

ZQCellTitle ZQCell::attributedTitle() const {
  QColor color = isDarkish() ? QColor(Qt::white) : QColor(Qt::black);
  if (!enabled_) color.setAlphaF(0.35f);
  return {title_, font_, color};
}

void ZQCell::drawTitle(QPainter& painter, const ZQCellTitle& title, const QRectF& frame) {
  painter.save();
  painter.setFont(title.font);
  painter.setPen(title.color);
  const QFontMetricsF metrics(title.font);
  const QString text = metrics.elidedText(title.text, Qt::ElideRight, std::max(0.0, frame.width()));
  painter.drawText(frame, static_cast<int>(Qt::AlignVCenter | (alignment_ & Qt::AlignHorizontal_Mask)), text);
  painter.restore();
}

QRectF ZQCell::titleRectForBounds(const QRectF& bounds) const {
  return bounds.adjusted(4, 0, -4, 0);
}

QPainterPath ZQCell::focusRingMaskWithFrame(const QRectF& frame) const {
  QPainterPath path;
  path.addRoundedRect(frame, 4, 4);
  return path;
}

QSizeF ZQCell::cellSizeForBounds(const QRectF& bounds) const {
  (void)bounds;
  const QFontMetricsF metrics(font_);
  return {std::ceil(metrics.horizontalAdvance(title_)) + 8, std::ceil(metrics.height()) + 4};
}

bool ZQCell::trackMouse(QPointF location, const QRectF& frame) {
  (void)location, (void)frame;
  return false;
}

// ---- ZQBaseButtonCell

void ZQBaseButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame) {
  const bool bezel = showsBorderOnlyWhileMouseInside() ? isMouseInside() : isBordered();
  if (bezel) drawBezelWithFrame(painter, frame);
  drawInteriorWithFrame(painter, frame);
}

void ZQBaseButtonCell::drawBezelWithFrame(QPainter& painter, const QRectF& frame) {
  const bool dark = isDarkish() || backgroundStyle() == platform::ui::BackgroundStyle::emphasized;
  const bool lit = isHighlighted() || (state() != 0 && showsStateByChangingBackground());
  QColor fill = dark ? zq_white(1, lit ? 0.2 : 0.1) : zq_white(0, lit ? 0.15 : 0.06);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(dark ? zq_white(1, 0.15) : zq_white(0, 0.2));
  painter.setBrush(fill);
  painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  painter.restore();
}

void ZQBaseButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame) {
  if (!image()) {
    if (!title().isEmpty()) drawTitle(painter, attributedTitle(), titleRectForBounds(frame));
    return;
  }
  drawImage(painter, image(), imageRectForBounds(frame));
  if (!title().isEmpty()) drawTitle(painter, attributedTitle(), titleRectForBounds(frame));
}

void ZQBaseButtonCell::drawImage(QPainter& painter, const platform::ui::Image& image, const QRectF& frame) {
  const QRectF rect = ZQImageRectForScaling(image.size(), frame, imageScaling());
  if (rect.isEmpty()) return;
  const double opacity = isEnabled() ? 1 : 0.5;
  if (!image.isTemplate()) {
    image.draw(painter, rect, opacity);
    return;
  }
  const QColor colour = attributedTitle().color;
  platform::ui::drawInTransparencyLayer(
      painter, rect,
      [&](QPainter& layer) {
        image.draw(layer, rect);
        platform::ui::fillSourceAtop(layer, rect, colour);
      },
      opacity);
}

QRectF ZQBaseButtonCell::imageRectForBounds(const QRectF& bounds) const {
  if (!image()) return {};
  const QRectF inner = bounds.adjusted(4, 2, -4, -2);
  if (title().isEmpty()) return inner;
  const QSizeF size = image().size().boundedTo(inner.size());
  return {inner.left(), inner.center().y() - size.height() / 2, size.width(), size.height()};
}

QRectF ZQBaseButtonCell::titleRectForBounds(const QRectF& bounds) const {
  QRectF rect = bounds.adjusted(6, 0, -6, 0);
  if (image()) rect.setLeft(imageRectForBounds(bounds).right() + 4);
  return rect;
}

QSizeF ZQBaseButtonCell::cellSizeForBounds(const QRectF& bounds) const {
  QSizeF size = ZQCell::cellSizeForBounds(bounds);
  size.rwidth() += 4;
  if (image()) {
    size.rwidth() += image().size().width() + (title().isEmpty() ? 0 : 4);
    size.setHeight(std::max(size.height(), image().size().height() + 4));
  }
  return size;
}

void ZQBaseButtonCell::performClick() {
  if (pushOnPushOff_) setState(state() == 0 ? 1 : 0);
  redisplay();
}

// ---- ZQBasePopUpButtonCell

ZQBasePopUpButtonCell::ZQBasePopUpButtonCell() {
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void ZQBasePopUpButtonCell::setItemTitles(std::vector<QString> titles) {
  items_ = std::move(titles);
  selectItemAtIndex(items_.empty() ? -1 : 0);
}

void ZQBasePopUpButtonCell::selectItemAtIndex(int index) {
  selected_ = index >= 0 && static_cast<std::size_t>(index) < items_.size() ? index : -1;
  if (pullsDown_) {
    setTitle(items_.empty() ? QString() : items_.front());
  } else {
    setTitle(selected_ >= 0 ? items_[static_cast<std::size_t>(selected_)] : QString());
  }
  redisplay();
}

void ZQBasePopUpButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame) {
  ZQBaseButtonCell::drawInteriorWithFrame(painter, frame);
  if (arrowPosition_ != noArrow) drawArrowWithFrame(painter, frame);
}

void ZQBasePopUpButtonCell::drawArrowWithFrame(QPainter& painter, const QRectF& frame) {
  const platform::ui::Image arrow = platform::ui::Image::named("PullDownArrowYTemplate");
  if (!arrow) return;
  const double width = 7;
  const double height = std::round(width * arrow.size().height() / arrow.size().width());
  const QRectF rect(frame.right() - 16, frame.center().y() - height / 2, width, height);
  const QColor colour = attributedTitle().color;
  platform::ui::drawInTransparencyLayer(painter, rect, [&](QPainter& layer) {
    arrow.draw(layer, rect);
    platform::ui::fillSourceAtop(layer, rect, colour);
  });
}

QRectF ZQBasePopUpButtonCell::titleRectForBounds(const QRectF& bounds) const {
  QRectF rect = ZQBaseButtonCell::titleRectForBounds(bounds);
  if (arrowPosition_ != noArrow) rect.setRight(rect.right() - 14);
  return rect;
}

// ---- ZQBaseTextFieldCell

ZQBaseTextFieldCell::ZQBaseTextFieldCell() {
  setBordered(false);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void ZQBaseTextFieldCell::drawWithFrame(QPainter& painter, const QRectF& frame) {
  if (bezeled_) {
    painter.save();
    painter.setPen(zq_white(0, 0.25));
    painter.setBrush(isDarkish() ? zq_white(0, 0.3) : QColor(Qt::white));
    painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
  }
  drawInteriorWithFrame(painter, frame);
}

void ZQBaseTextFieldCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame) {
  if (editing_) return;
  ZQCellTitle title = attributedTitle();
  if (title.text.isEmpty()) {
    if (placeholder_.isEmpty()) return;
    title.text = placeholder_;
    title.color.setAlphaF(title.color.alphaF() * 0.4f);
  }
  drawTitle(painter, title, titleRectForBounds(frame));
}

ZQCellTitle ZQBaseTextFieldCell::attributedTitle() const {
  ZQCellTitle title = ZQCell::attributedTitle();
  if (textColor_.isValid()) {
    title.color = textColor_;
    if (!isEnabled()) title.color.setAlphaF(title.color.alphaF() * 0.35f);
  }
  return title;
}

QRectF ZQBaseTextFieldCell::titleRectForBounds(const QRectF& bounds) const {
  return bounds.adjusted(2, 0, -2, 0);
}

QRectF ZQBaseTextFieldCell::editingFrameForFrame(const QRectF& frame) const {
  return frame;
}

// ---- ZQBaseComboBoxCell

ZQBaseComboBoxCell::ZQBaseComboBoxCell() {
  setBezeled(true);
}

void ZQBaseComboBoxCell::drawWithFrame(QPainter& painter, const QRectF& frame) {
  ZQBaseTextFieldCell::drawWithFrame(painter, frame);
  if (!buttonBordered_) return;
  const QRectF button = buttonRectForFrame(frame);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(isHighlighted() ? zq_shadowWithLevel(zq_UIAccentColorLight(), 0.2)
                                   : zq_UIAccentColorLight());
  painter.drawRoundedRect(button.adjusted(1, 1, -1, -1), 3, 3);
  const platform::ui::Image arrow = platform::ui::Image::named("PullDownArrowYTemplate");
  if (arrow) {
    const double height = std::round(7 * arrow.size().height() / arrow.size().width());
    const QRectF rect(button.center().x() - 3.5, button.center().y() - height / 2, 7, height);
    platform::ui::drawInTransparencyLayer(painter, rect, [&](QPainter& layer) {
      arrow.draw(layer, rect);
      platform::ui::fillSourceAtop(layer, rect, Qt::white);
    });
  }
  painter.restore();
}

QRectF ZQBaseComboBoxCell::editingFrameForFrame(const QRectF& frame) const {
  QRectF rect = frame.adjusted(2, 0, -2, 0);
  if (buttonBordered_) rect.setRight(buttonRectForFrame(frame).left());
  return rect;
}

QRectF ZQBaseComboBoxCell::buttonRectForFrame(const QRectF& frame) const {
  const double width = std::min(frame.width(), frame.height());
  return {frame.right() - width, frame.top(), width, frame.height()};
}

bool ZQBaseComboBoxCell::trackMouse(QPointF location, const QRectF& frame) {
  if (!buttonRectForFrame(frame).contains(location) || items_.empty() || controlView() == nullptr)
    return false;
  auto menu = platform::ui::Menu::make();
  menu->setAutoenablesItems(false);
  for (const QString& title : items_) menu->addItem(platform::ui::MenuItem::make(title.toStdString()));
  setMenu(menu);
  QPointer<QWidget> view = controlView();
  menu->popUp(nullptr, QPoint(static_cast<int>(frame.left()), static_cast<int>(frame.bottom()) + 2), view,
              [this, view](platform::ui::MenuItem* item) {
                if (item == nullptr || !view) return;
                if (onChoose) onChoose(QString::fromStdString(item->title()));
              });
  return true;
}

// ---- ZQCellButton

ZQCellButton::ZQCellButton(std::unique_ptr<ZQBaseButtonCell> cell, QWidget* parent)
    : QWidget(parent), cell_(std::move(cell)) {
  cell_->setControlView(this);
  setAttribute(Qt::WA_Hover);
}

ZQCellButton::~ZQCellButton() = default;

QSize ZQCellButton::sizeHint() const {
  const QSizeF size = cell_->cellSizeForBounds(QRectF(rect()));
  return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void ZQCellButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  cell_->setEnabled(isEnabled());
  cell_->drawWithFrame(painter, QRectF(rect()));
}

void ZQCellButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return QWidget::mousePressEvent(event);
  const QPointF location = event->position();
  if (cell_->trackMouse(location, QRectF(rect()))) return;
  if (pressAt(location)) return;
  tracking_ = true;
  cell_->setHighlighted(true);
  update();
}

void ZQCellButton::mouseMoveEvent(QMouseEvent* event) {
  if (!tracking_) return QWidget::mouseMoveEvent(event);
  const bool inside = rect().contains(event->position().toPoint());
  if (inside != cell_->isHighlighted()) {
    cell_->setHighlighted(inside);
    update();
  }
}

void ZQCellButton::mouseReleaseEvent(QMouseEvent* event) {
  if (!tracking_) return QWidget::mouseReleaseEvent(event);
  tracking_ = false;
  const bool inside = rect().contains(event->position().toPoint());
  cell_->setHighlighted(false);
  if (inside) {
    cell_->performClick();
    if (onAction) onAction();
  }
  update();
}

void ZQCellButton::enterEvent(QEnterEvent* event) {
  cell_->setMouseInside(true);
  update();
  QWidget::enterEvent(event);
}

void ZQCellButton::leaveEvent(QEvent* event) {
  cell_->setMouseInside(false);
  update();
  QWidget::leaveEvent(event);
}

void ZQCellButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(event);
}

bool ZQCellButton::pressAt(QPointF location) {
  (void)location;
  return false;
}

// ---- ZQCellPopUpButton

ZQCellPopUpButton::ZQCellPopUpButton(std::unique_ptr<ZQBasePopUpButtonCell> cell, QWidget* parent)
    : ZQCellButton(std::move(cell), parent) {}

ZQBasePopUpButtonCell& ZQCellPopUpButton::popUpCell() const {
  return static_cast<ZQBasePopUpButtonCell&>(cell());
}

platform::ui::Menu* ZQCellPopUpButton::openMenu() const {
  return open_ != nullptr && open_->isOpen() ? open_.get() : nullptr;
}

bool ZQCellPopUpButton::pressAt(QPointF location) {
  ZQBasePopUpButtonCell& cell = popUpCell();
  const QRectF frame(rect());
  // Outside the tracking frame a press does nothing (and is taken).
  if (!cell.trackingFrameForFrame(frame).contains(location) || cell.itemTitles().empty()) return true;
  auto menu = platform::ui::Menu::make();
  menu->setAutoenablesItems(false);
  for (const QString& title : cell.itemTitles())
    menu->addItem(platform::ui::MenuItem::make(title.toStdString()));
  open_ = menu;
  cell.setHighlighted(true);
  update();
  const platform::ui::MenuItem* positioning = nullptr;
  QPoint at(0, height());
  if (!cell.pullsDown() && cell.indexOfSelectedItem() >= 0) {
    positioning = menu->itemAtIndex(static_cast<std::size_t>(cell.indexOfSelectedItem())).get();
    at = QPoint(0, 0);
  }
  QPointer<ZQCellPopUpButton> self = this;
  menu->popUp(positioning, at, this, [self, menu](platform::ui::MenuItem* item) {
    if (!self) return;
    self->popUpCell().setHighlighted(false);
    self->update();
    if (item == nullptr) return;
    const std::optional<std::size_t> index = menu->indexOfItem(item);
    if (!index) return;
    self->popUpCell().selectItemAtIndex(static_cast<int>(*index));
    if (self->onAction) self->onAction();
  });
  return true;
}

// ---- ZQCellTextField

ZQCellTextField::ZQCellTextField(std::unique_ptr<ZQBaseTextFieldCell> cell, QWidget* parent)
    : QLineEdit(parent), cell_(std::move(cell)) {
  cell_->setControlView(this);
  setFrame(false);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  setPalette(palette);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  // The press decides (an arrow press must not start editing), not Qt.
  setFocusPolicy(Qt::TabFocus);
  placeEditor();
}

ZQCellTextField::~ZQCellTextField() = default;

void ZQCellTextField::syncCell() {
  cell_->setTitle(text());
  cell_->setEnabled(isEnabled());
  cell_->setEditing(hasFocus());
  if (cell_->placeholderString() != placeholderText()) cell_->setPlaceholderString(placeholderText());
}

void ZQCellTextField::placeEditor() {
  const QRectF frame(rect());
  const QRectF editing = cell_->editingFrameForFrame(frame);
  setTextMargins(static_cast<int>(std::round(editing.left() - frame.left())),
                 static_cast<int>(std::round(editing.top() - frame.top())),
                 static_cast<int>(std::round(frame.right() - editing.right())),
                 static_cast<int>(std::round(frame.bottom() - editing.bottom())));
}

void ZQCellTextField::paintEvent(QPaintEvent* event) {
  syncCell();
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    cell_->drawWithFrame(painter, QRectF(rect()));
    if (hasFocus() && cell_->showsFirstResponder()) {
      QColor ring = zq_UIAccentColorLight();
      ring.setAlphaF(0.6f);
      painter.setPen(QPen(ring, 2));
      painter.setBrush(Qt::NoBrush);
      painter.setClipRect(cell_->focusRingMaskBoundsForFrame(QRectF(rect())));
      painter.drawPath(cell_->focusRingMaskWithFrame(QRectF(rect())));
    }
  }
  if (hasFocus()) QLineEdit::paintEvent(event);
}

void ZQCellTextField::mousePressEvent(QMouseEvent* event) {
  syncCell();
  if (event->button() == Qt::LeftButton && cell_->trackMouse(event->position(), QRectF(rect()))) return;
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  QLineEdit::mousePressEvent(event);
}

void ZQCellTextField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  update();
}

void ZQCellTextField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  update();
}

void ZQCellTextField::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  placeEditor();
}

void ZQCellTextField::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) cell_->setFont(font());
  placeEditor();
}

// ---- ZQCellComboBox

ZQCellComboBox::ZQCellComboBox(std::unique_ptr<ZQBaseComboBoxCell> cell, QWidget* parent)
    : ZQCellTextField(std::move(cell), parent) {
  comboCell().onChoose = [this](const QString& title) {
    setText(title);
    update();
  };
}

}  // namespace tarnovel
