#include "app/ui/support/HUDPieces.h"

#include "app/ui/controls/ZQUIColors.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PaintHelpers.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <string>

namespace tarnovel {

namespace {

constexpr double kDotSize = 12;
// Drawn at twice the points, for sharp dots on dense screens.
constexpr double kPixelsPerPoint = 2;

QTransform scaleAboutCentre(double factor) {
  QTransform transform;
  transform.scale(factor, factor);
  return transform;
}

}  // namespace

// ---- ZQHUDMothballButton

ZQHUDMothballButton::ZQHUDMothballButton(QWidget* parent) : ZQButton(parent) {
  setBezelStyle(ZQButtonBezelStyleNone);
  mothball_ = platform::ui::Layer::make();
  mothball_->setName("mothball");
  mothball_->setBounds(QRectF(0, 0, kDotSize, kDotSize));
  mothball_->setPosition(QRectF(rect()).center());
  mothball_->setContentsGravity(platform::ui::Layer::Gravity::resize);
  mothball_->setActionForKey("contentsScale", false);
  mothball_->setContentsScale(kPixelsPerPoint);
  rootLayer()->addSublayer(mothball_);
  setMouseTracking(true);
  updateMothballImage();
}

QImage ZQHUDMothballButton::makeMothballImageWithState(std::int64_t state, bool rollover, bool highlighted) {
  const double k = highlighted ? 4.0 / 3 : 1;
  const double side = kDotSize * k;
  const int pixels = static_cast<int>(std::lround(side * kPixelsPerPoint));
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(kPixelsPerPoint, kPixelsPerPoint);
  QColor colour = state == -1 ? QColor(Qt::gray) : zq_mothballColor();
  if (rollover) colour = zq_highlightWithLevel(colour, 0.15);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(0, 0, side, side));
  if (highlighted)
    if (const platform::ui::Image xmark = platform::ui::Image::symbol("xmark"))
      xmark.draw(painter, QRectF(0, 0, side, side).adjusted(2 * k, 2 * k, -2 * k, -2 * k));
  return image;
}

QImage ZQHUDMothballButton::mothballImageWithState(std::int64_t state, bool rollover, bool highlighted) {
  static std::mutex lock;
  static std::map<std::string, QImage> images;
  const std::string key =
      std::to_string(state) + "-" + (rollover ? "1" : "0") + "-" + (highlighted ? "1" : "0");
  std::lock_guard guard(lock);
  auto found = images.find(key);
  if (found == images.end())
    found = images.emplace(key, makeMothballImageWithState(state, rollover, highlighted)).first;
  return found->second;
}

void ZQHUDMothballButton::updateMothballImage() {
  mothball_->setContents(mothballImageWithState(state(), rolloverInside_ && isEnabled(), isHighlighted()));
}

void ZQHUDMothballButton::setEnabled(bool enabled) {
  ZQButton::setEnabled(enabled);
  updateMothballImage();
  mothball_->setOpacity(enabled ? 1 : 0.5);
}

void ZQHUDMothballButton::setHighlighted(bool highlighted) {
  ZQButton::setHighlighted(highlighted);
  platform::ui::Transaction::begin();
  platform::ui::Transaction::setAnimationDuration(highlighted ? 0.15 : 0.3);
  mothball_->setTransform(highlighted ? scaleAboutCentre(4.0 / 3) : QTransform());
  updateMothballImage();
  platform::ui::Transaction::commit();
}

void ZQHUDMothballButton::setState(std::int64_t state) {
  ZQButton::setState(state);
  updateMothballImage();
}

void ZQHUDMothballButton::mouseEntered(const platform::ui::Event& event) {
  ZQButton::mouseEntered(event);
  rolloverInside_ = true;
  updateMothballImage();
}

void ZQHUDMothballButton::mouseExited(const platform::ui::Event& event) {
  ZQButton::mouseExited(event);
  rolloverInside_ = false;
  updateMothballImage();
}

void ZQHUDMothballButton::resizeEvent(QResizeEvent* event) {
  ZQButton::resizeEvent(event);
  platform::ui::Transaction::withActionsDisabled([this] { mothball_->setPosition(QRectF(rect()).center()); });
}

void ZQHUDMothballButton::hideEvent(QHideEvent* event) {
  ZQButton::hideEvent(event);
  rolloverInside_ = false;
  updateMothballImage();
}

// ---- ZQHUDTitleButton

ZQHUDTitleButton::ZQHUDTitleButton(QWidget* parent) : ZQButton(parent) {
  setIsMenuButton(true);
  updateLayer();
}

void ZQHUDTitleButton::setShowsArrow(bool value) {
  if (value == showsArrow_) return;
  showsArrow_ = value;
  updateLayer();
}

void ZQHUDTitleButton::updateLayer() {
  ZQButton::updateLayer();
  // The menu arrow is the image layer; it shows only when asked.
  if (imageLayer()) imageLayer()->setHidden(!showsArrow_);
}

// ---- ZQCalibrationHUDDotsAnimationView

ZQCalibrationHUDDotsAnimationView::ZQCalibrationHUDDotsAnimationView(QWidget* parent) : LayerView(parent) {
  rootLayer()->setActionForKey("hidden", false);
  const QPointF centre = QRectF(rect()).center();
  for (std::size_t i = 0; i < dots_.size(); ++i) {
    auto dot = platform::ui::ShapeLayer::make();
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, 10, 10));
    dot->setBounds(QRectF(0, 0, 10, 10));
    dot->setPath(circle);
    dot->setFillColor(zq_UIAccentColorDark());
    dot->setPosition(centre + QPointF((static_cast<double>(i) - 1) * 30, 0));
    rootLayer()->addSublayer(dot);
    dots_[i] = dot;
  }
}

void ZQCalibrationHUDDotsAnimationView::startPulse() {
  for (std::size_t i = 0; i < dots_.size(); ++i) {
    auto grow = platform::ui::BasicAnimation::make("transform");
    grow->fromValue = QTransform();
    grow->toValue = scaleAboutCentre(2);
    grow->duration = 0.5;
    grow->autoreverses = true;
    auto pulse = platform::ui::AnimationGroup::make();
    pulse->animations = {grow};
    pulse->duration = 1.5;
    pulse->repeatCount = std::numeric_limits<double>::infinity();
    pulse->beginTime = 0.2 * static_cast<double>(i);
    dots_[i]->addAnimation(pulse, kDotAnimationKey);
  }
}

void ZQCalibrationHUDDotsAnimationView::systemColorsDidChange() {
  for (const auto& dot : dots_)
    static_cast<platform::ui::ShapeLayer&>(*dot).setFillColor(zq_UIAccentColorDark());
}

void ZQCalibrationHUDDotsAnimationView::showEvent(QShowEvent* event) {
  LayerView::showEvent(event);
  startPulse();
}

void ZQCalibrationHUDDotsAnimationView::hideEvent(QHideEvent* event) {
  LayerView::hideEvent(event);
  for (const auto& dot : dots_) dot->removeAnimation(kDotAnimationKey);
}

void ZQCalibrationHUDDotsAnimationView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ApplicationPaletteChange) systemColorsDidChange();
  LayerView::changeEvent(event);
}

// ---- ZQCalibrationHUDPerspectiveButtonCell

ZQCalibrationHUDPerspectiveButtonCell::ZQCalibrationHUDPerspectiveButtonCell() {
  setBackgroundStyle(platform::ui::BackgroundStyle::emphasized);
}

QSizeF ZQCalibrationHUDPerspectiveButtonCell::cellSizeForBounds(const QRectF& bounds) const {
  return ZQBaseButtonCell::cellSizeForBounds(bounds) + QSizeF(12, 0);
}

QColor ZQCalibrationHUDPerspectiveButtonCell::plateColor() const {
  return state() != 0 ? zq_UIAccentColorDark() : zq_white(1, 0.15);
}

QColor ZQCalibrationHUDPerspectiveButtonCell::pressColor() const {
  return isHighlighted() ? zq_white(1, 0.1) : QColor();
}

void ZQCalibrationHUDPerspectiveButtonCell::drawBezelWithFrame(QPainter& painter, const QRectF& frame) {
  const QPainterPath plate = platform::ui::roundedRectPath(frame, cornerRadius());
  painter.fillPath(plate, plateColor());
  if (const QColor press = pressColor(); press.isValid()) painter.fillPath(plate, press);
}

ZQCellTitle ZQCalibrationHUDPerspectiveButtonCell::attributedTitle() const {
  ZQCellTitle title = ZQBaseButtonCell::attributedTitle();
  // Light text on the dark plate.
  title.color = isEnabled() ? QColor(Qt::white) : zq_white(1, 0.4);
  return title;
}

}  // namespace tarnovel
