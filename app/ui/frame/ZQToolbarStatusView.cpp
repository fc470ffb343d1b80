#include "app/ui/frame/ZQToolbarStatusView.h"

#include "app/ui/controls/ZQUIColors.h"
#include "app/ui/frame/FrameAnimation.h"
#include "app/ui/frame/ToolbarControls.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace tarnovel {

using platform::ui::AnimatableValue;
using platform::ui::BasicAnimation;
using platform::ui::Transaction;

namespace {

// Applies a frame through the widget's animator: inside an animation group
// it moves there with the group's duration and timing, else at once.
void setFrameAnimated(QWidget* widget, QRectF frame) {
  animateWithCurrentTransaction(widget, QRectF(widget->geometry()), frame,
                                [target = QPointer<QWidget>(widget)](const AnimatableValue& value) {
                                  if (target) target->setGeometry(std::get<QRectF>(value).toRect());
                                });
}

}  // namespace

// -- ZQToolbarStatusViewBezelButton

ZQToolbarStatusViewBezelButton::ZQToolbarStatusViewBezelButton(QWidget* parent) : ZQButton(parent) {
  setObjectName("StatusBezel");
  setBezelStyle(ZQButtonBezelStyleCustomColors);
  setHighlightStyle(ZQButtonHighlightStyleLighten);
  // The strip's rounded corners are the bezel's own: a child widget cannot
  // be clipped by its parent's rounded outline.
  setRoundedCornerMask(kZQCornerLowerLeft | kZQCornerLowerRight | kZQCornerUpperLeft | kZQCornerUpperRight);
  setBackgroundColor(QColor());
}

bool ZQToolbarStatusViewBezelButton::isWindowActive() const {
  auto* ours = dynamic_cast<platform::ui::Window*>(window());
  return ours != nullptr && (ours->isKeyWindow() || ours->isMainWindow());
}

void ZQToolbarStatusViewBezelButton::setBackgroundColor(QColor color) {
  if (color.isValid()) {
    hasSelfAssignedBackgroundColor_ = false;
  } else {
    color = QColor(255, 255, 255, isWindowActive() ? 26 : 13);
    hasSelfAssignedBackgroundColor_ = true;
  }
  ZQButton::setBackgroundColor(color);
  updatePulse();
}

void ZQToolbarStatusViewBezelButton::updateBackgroundColor() {
  if (hasSelfAssignedBackgroundColor_) setBackgroundColor(QColor());
}

void ZQToolbarStatusViewBezelButton::noteWindowActiveStateChanged() {
  ZQButton::noteWindowActiveStateChanged();
  Transaction::withActionsDisabled([this] { updateBackgroundColor(); });
}

bool ZQToolbarStatusViewBezelButton::event(QEvent* event) {
  // Its own colour depends on the window it shows in.
  if (event->type() == QEvent::Show) Transaction::withActionsDisabled([this] { updateBackgroundColor(); });
  return ZQButton::event(event);
}

QPainterPath ZQToolbarStatusViewBezelButton::focusRingMask() const {
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), ZQToolbarStatusView::kCornerRadius, ZQToolbarStatusView::kCornerRadius);
  return path;
}

void ZQToolbarStatusViewBezelButton::setPulsates(bool pulsates) {
  if (pulsates_ == pulsates) return;
  pulsates_ = pulsates;
  updatePulse();
}

void ZQToolbarStatusViewBezelButton::updatePulse() {
  ensureBezelLayer();
  const auto& bezel = bezelLayer();
  const QColor colour = backgroundColor();
  if (!pulsates_ || !colour.isValid()) {
    bezel->removeAnimation(kPulseAnimationKey);
    return;
  }
  // The bezel's fill is its layer's background colour.
  auto pulse = BasicAnimation::make("backgroundColor");
  pulse->fromValue = zq_shadowWithLevel(colour, 0.5);
  pulse->toValue = zq_highlightWithLevel(colour, 0.2);
  pulse->duration = 1;
  pulse->repeatCount = std::numeric_limits<double>::infinity();
  pulse->autoreverses = true;
  bezel->addAnimation(pulse, kPulseAnimationKey);
}

// -- ZQToolbarStatusViewIconButton

ZQToolbarStatusViewIconButton::ZQToolbarStatusViewIconButton(QWidget* parent) : ZQButton(parent) {
  setObjectName("StatusIcon");
  setBezelStyle(ZQButtonBezelStyleNoneWhite);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

platform::ui::View* ZQToolbarStatusViewIconButton::hitTest(QPointF) {
  return nullptr;
}

void ZQToolbarStatusViewIconButton::mouseDown(const platform::ui::Event&) {}

// -- ZQToolbarStatusTextField

ZQToolbarStatusTextField::ZQToolbarStatusTextField(QWidget* parent) : QLabel(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setTextFormat(Qt::PlainText);
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, QColor(255, 255, 255, 230));
  setPalette(colours);
}

// -- ZQToolbarStatusView

ZQToolbarStatusView::ZQToolbarStatusView(QSize size, QWidget* parent) : View(parent) {
  setObjectName("ToolbarStatusView");
  resize(size);
  const double height = size.height();
  bezelButton_ = new ZQToolbarStatusViewBezelButton(this);
  bezelButton_->setGeometry(0, 0, size.width(), size.height());
  iconButton_ = new ZQToolbarStatusViewIconButton(this);
  iconButton_->setGeometry(6, static_cast<int>((height - 16) / 2), 16, 16);
  iconButton_->setVisible(false);
  textFieldsContainer_ = new QWidget(this);
  textFieldsContainer_->setAttribute(Qt::WA_TransparentForMouseEvents);
  textFieldsContainer_->setGeometry(8, 0, size.width() - 8, size.height());
  for (auto* field : {&textField1_, &textField2_}) {
    *field = new ZQToolbarStatusTextField(textFieldsContainer_);
    (*field)->setGeometry(0, static_cast<int>((height - 16) / 2), size.width() - 8, 16);
  }
  textField2_->setVisible(false);
  clearButton_ = new ZQButton(this);
  clearButton_->setObjectName("StatusClear");
  clearButton_->setBezelStyle(ZQButtonBezelStyleNoneWhite);
  clearButton_->setImage(platform::ui::Image::symbol("xmark.circle.fill"));
  clearButton_->setImageSize(QSizeF(12, 12));
  clearButton_->setGeometry(size.width() - 24, 0, 24, size.height());
  clearButton_->setVisible(false);
  updateButton_ = new ZQButton(this);
  updateButton_->setObjectName("StatusUpdate");
  updateButton_->setBezelStyle(ZQButtonBezelStyleRoundedWhite);
  updateButton_->setGeometry(size.width() - 60, static_cast<int>((height - 18) / 2), 52, 18);
  updateButton_->setVisible(false);
  bezelButton_->lower();
  layout();
}

void ZQToolbarStatusView::setBackgroundColor(QColor color) {
  if (color == backgroundColor_ && color.isValid() == backgroundColor_.isValid()) return;
  backgroundColor_ = color;
  bezelButton_->setBackgroundColor(color);
}

platform::ui::Image ZQToolbarStatusView::iconImage() const {
  return iconButton_->image();
}

void ZQToolbarStatusView::setIconImage(platform::ui::Image image) {
  if (image == iconButton_->image()) return;
  iconButton_->setImage(image);
  iconButton_->setVisible(!image.isNull());
  setNeedsLayout();
}

void ZQToolbarStatusView::setShowsClearButton(bool shows) {
  if (showsClearButton_ == shows) return;
  showsClearButton_ = shows;
  clearButton_->setVisible(shows);
  setNeedsLayout();
}

void ZQToolbarStatusView::setShowsUpdateButton(bool shows) {
  if (showsUpdateButton_ == shows) return;
  showsUpdateButton_ = shows;
  setNeedsLayout();
  ZQPopAnimationStyle style;
  style.duration = kRevealDuration;
  style.springs = true;
  style.showingTiming = platform::ui::TimingFunction::easeOut();
  style.hidingTiming = platform::ui::TimingFunction::easeIn();
  addPopAnimation(*updateButton_, !shows, kRevealAnimationKey, style, [this] { return !showsUpdateButton_; });
}

void ZQToolbarStatusView::setNeedsLayout() {
  if (layoutPending_) return;
  layoutPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (layoutPending_) layout();
      },
      Qt::QueuedConnection);
}

void ZQToolbarStatusView::resizeEvent(QResizeEvent* event) {
  View::resizeEvent(event);
  layout();
}

void ZQToolbarStatusView::layout() {
  layoutPending_ = false;
  ++layoutPasses_;
  const double width = this->width();
  QRectF bezel(bezelButton_->geometry());
  QRectF icon(iconButton_->geometry());
  QRectF container(textFieldsContainer_->geometry());
  QRectF clear(clearButton_->geometry());
  QRectF update(updateButton_->geometry());
  const double bx = bezel.x();
  bezel.setWidth(width);
  icon.moveLeft(bx + 6);
  container.setX(8);
  container.setWidth(width - 8);
  if (!iconButton_->isHidden()) {
    container.setX(container.x() + icon.width());
    container.setWidth(width - 8 - icon.width());
  }
  clear.moveLeft(width + bx - clear.width());
  const double updateWidth = std::ceil(std::max(0.0, updateButton_->intrinsicContentSize().width()));
  update.setWidth(updateWidth);
  update.moveLeft(width + bx - 8 - updateWidth);
  if (showsClearButton_)
    container.setWidth(container.width() - clear.width());
  else if (showsUpdateButton_)
    container.setWidth(container.width() - (updateWidth + 8 + 6));
  Transaction::withActionsDisabled([&] { bezelButton_->setGeometry(bezel.toRect()); });
  setFrameAnimated(iconButton_, icon);
  setFrameAnimated(textFieldsContainer_, container);
  setFrameAnimated(clearButton_, clear);
  updateButton_->setGeometry(update.toRect());
  for (auto* field : {textField1_.data(), textField2_.data()}) {
    QRect frame = field->geometry();
    frame.setX(0);
    frame.setWidth(static_cast<int>(container.width()));
    field->setGeometry(frame);
  }
}

}  // namespace tarnovel
