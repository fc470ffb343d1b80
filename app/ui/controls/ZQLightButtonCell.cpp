#include "app/ui/controls/ZQLightButtonCell.h"

#include "app/ui/controls/ZQUIColors.h"
#include "platform/ui/PaintHelpers.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace tarnovel {

namespace {

// The platform's light grey and its disabled control text.
constexpr QColor kLightGray{170, 170, 170};
QColor disabledControlTextColor() {
  return zq_white(0, 0.25);
}

// The accent darkened as a pressed system control darkens.
QColor pressedAccent() {
  return zq_shadowWithLevel(zq_UIAccentColorLight(), 0.2);
}

}  // namespace

// ---- ZQLightBox

ZQLightBox::ZQLightBox(QWidget* parent) : QWidget(parent) {}

void ZQLightBox::setBoxType(BoxType type) {
  boxType_ = type;
  update();
}

void ZQLightBox::setStyle(std::int32_t style) {
  style_ = style;
  update();
}

QRectF ZQLightBox::separatorLineRect() const {
  const QRectF bounds(rect());
  if (bounds.width() > bounds.height())
    return {bounds.x(), bounds.y() + std::floor((bounds.height() - 1) / 2), bounds.width(), 1};
  return {bounds.x() + std::floor((bounds.width() - 1) / 2), bounds.y(), 1, bounds.height()};
}

QColor ZQLightBox::lineColor() const {
  if (style_ == styleStrong) return zq_strongBoxColor(this);
  if (style_ != styleDefault) return zq_mediumBoxColor(this);
  return zq_white(0.9, 1);
}

void ZQLightBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (boxType_ == separator) {
    painter.fillRect(separatorLineRect(), lineColor());
    return;
  }
  // A plain box: a light rounded panel with a hairline.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(zq_white(0, 0.1));
  painter.setBrush(zq_white(0, 0.04));
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

// ---- ZQLightButtonCell

bool ZQLightButtonCell::onDarkBackground() const {
  return backgroundStyle() == platform::ui::BackgroundStyle::emphasized || isDarkish();
}

QColor ZQLightButtonCell::bezelFillColor() const {
  switch (bezelStyle()) {
    case ZQBezelStyleSmallSquare:
      return isHighlighted() ? zq_white(0, 0.08) : zq_white(1, 0.5);
    case ZQBezelStyleRoundRect:
      if (onDarkBackground()) return isHighlighted() ? zq_white(1, 0.2) : zq_white(1, 0.1);
      return isHighlighted() ? zq_white(0, 0.15) : zq_white(0, 0.08);
    default:
      return {};
  }
}

void ZQLightButtonCell::drawBezelWithFrame(QPainter& painter, const QRectF& frame) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  switch (bezelStyle()) {
    case ZQBezelStyleSmallSquare:
      painter.setPen(QPen(zq_white(0.7, 1), 1));
      painter.setBrush(bezelFillColor());
      painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
      break;
    case ZQBezelStyleRoundRect:
      painter.setPen(Qt::NoPen);
      painter.setBrush(bezelFillColor());
      painter.drawRoundedRect(QRectF(frame.x(), frame.y(), frame.width(), frame.height() - 1), 3, 3);
      break;
    default:
      ZQButtonCell::drawBezelWithFrame(painter, frame);
      break;
  }
  painter.restore();
}

std::vector<QColor> ZQLightButtonCell::contentTints() const {
  if (stateTogglesContentColor()) {
    std::vector<QColor> tints{state() != 0 ? zq_UIAccentColorLight() : zq_white(0.6, 1)};
    if (isHighlighted()) tints.push_back(zq_white(0, 0.3));
    return tints;
  }
  if (isHighlighted()) {
    if (isDarkish()) return {zq_highlightWithLevel(zq_UIAccentColorLight(), 0.5)};
    return {pressedAccent()};
  }
  if (isEnabled()) return {zq_UIAccentColorLight()};
  return {};
}

void ZQLightButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame) {
  if (isBordered()) {
    ZQButtonCell::drawWithFrame(painter, frame);
    return;
  }
  const std::vector<QColor> tints = contentTints();
  platform::ui::drawInTransparencyLayer(painter, frame, [&](QPainter& layer) {
    layer.setRenderHint(QPainter::TextAntialiasing, false);
    ZQButtonCell::drawWithFrame(layer, frame);
    for (const QColor& tint : tints) platform::ui::fillSourceAtop(layer, frame, tint);
  });
}

ZQCellTitle ZQLightButtonCell::attributedTitle() const {
  ZQCellTitle title = ZQButtonCell::attributedTitle();
  if (!isBordered()) title.color = isEnabled() ? QColor(Qt::black) : disabledControlTextColor();
  return title;
}

void ZQLightButtonCell::drawImage(QPainter& painter, const platform::ui::Image& image, const QRectF& frame) {
  const bool whiteGlyph = bezelStyle() == ZQBezelStyleRoundRect && image.isTemplate() && onDarkBackground();
  if (!whiteGlyph) {
    ZQButtonCell::drawImage(painter, image, frame);
    return;
  }
  platform::ui::drawInTransparencyLayer(painter, frame, [&](QPainter& layer) {
    ZQButtonCell::drawImage(layer, image, frame);
    platform::ui::fillSourceAtop(layer, frame, Qt::white);
  });
}

// ---- ZQLightTabButtonCell

ZQLightTabButtonCell::ZQLightTabButtonCell() {
  setShowsBorderOnlyWhileMouseInside(true);
  setPushOnPushOff(true);
}

QColor ZQLightTabButtonCell::selectedPlateColor() const {
  if (state() == 0) return {};
  return ZQWindowIsInactive(controlView()) ? kLightGray : zq_UIAccentColorLight();
}

QColor ZQLightTabButtonCell::hoverPlateColor() const {
  if (state() != 0 || !isMouseInside()) return {};
  return zq_white(0, 0.05);
}

QSizeF ZQLightTabButtonCell::cellSizeForBounds(const QRectF& bounds) const {
  return ZQBaseButtonCell::cellSizeForBounds(bounds) + QSizeF(16, 4);
}

void ZQLightTabButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (const QColor plate = selectedPlateColor(); plate.isValid())
    painter.fillPath(platform::ui::roundedRectPath(frame, cornerRadius()), plate);
  ZQBaseButtonCell::drawWithFrame(painter, frame);
  if (isHighlighted())
    painter.fillPath(platform::ui::roundedRectPath(frame, cornerRadius()), zq_white(0, 0.05));
  painter.restore();
}

void ZQLightTabButtonCell::drawBezelWithFrame(QPainter& painter, const QRectF& frame) {
  const QColor hover = hoverPlateColor();
  if (!hover.isValid()) return;
  painter.fillPath(platform::ui::roundedRectPath(frame, cornerRadius()), hover);
}

ZQCellTitle ZQLightTabButtonCell::attributedTitle() const {
  ZQCellTitle title = ZQBaseButtonCell::attributedTitle();
  title.color = state() != 0 ? QColor(Qt::white) : QColor(Qt::black);
  return title;
}

// ---- ZQLightTabButton

ZQLightTabButton::ZQLightTabButton(QWidget* parent)
    : ZQCellButton(std::make_unique<ZQLightTabButtonCell>(), parent) {}

void ZQLightTabButton::windowKeyOrMainStateChanged() {
  update();
}

bool ZQLightTabButton::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) observeWindow();
  return ZQCellButton::event(event);
}

void ZQLightTabButton::observeWindow() {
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

}  // namespace tarnovel
