#include "app/ui/frame/ToolbarControls.h"

#include "app/ui/frame/FrameAnimation.h"

#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Animation.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/ViewAnimation.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <QtCore/QPointer>

#include <cmath>

namespace tarnovel {

using platform::ui::AnimatableValue;
using platform::ui::AnimationEngine;
using platform::ui::AnimationGroup;
using platform::ui::BasicAnimation;

// -- ZQMainWindowFieldEditor

std::optional<std::string> ZQMainWindowFieldEditor::shortcutsTitle() const {
  return delegate_ != nullptr ? delegate_->shortcutsTitle() : std::nullopt;
}

std::vector<ZQShortcut> ZQMainWindowFieldEditor::shortcuts() const {
  std::vector<ZQShortcut> list;
  if (delegate_ != nullptr)
    if (auto own = delegate_->fieldShortcuts()) list = std::move(*own);
  list.push_back(ZQShortcut{"\r", 0, platform::localizedString("Done")});
  return list;
}

// -- ZQToolbarClearEditedPresetButton

QTransform collapsedTransformForLayer(const platform::ui::Layer& layer) {
  const QRectF bounds = layer.bounds();
  const QPointF anchor(bounds.x() + layer.anchorPoint().x() * bounds.width(),
                       bounds.y() + layer.anchorPoint().y() * bounds.height());
  const QPointF offset = bounds.center() - anchor;
  QTransform transform;
  transform.translate(offset.x(), offset.y());
  transform.scale(0.001, 0.001);
  transform.translate(-offset.x(), -offset.y());
  return transform;
}

ZQToolbarClearEditedPresetButton::ZQToolbarClearEditedPresetButton(QWidget* parent) : ZQButton(parent) {
  setObjectName("ClearEditedPresetButton");
}

void ZQToolbarClearEditedPresetButton::drawLayer(platform::ui::Layer& layer, QPainter& painter) {
  if (&layer != imageLayer().get()) {
    ZQButton::drawLayer(layer, painter);
    return;
  }
  // One transparency for the whole picture, so overlapping strokes do not darken.
  painter.save();
  painter.setOpacity(painter.opacity() * kImageAlpha);
  ZQButton::drawLayer(layer, painter);
  painter.restore();
}

void addPopAnimation(ZQButton& button, bool hiding, const std::string& key, const ZQPopAnimationStyle& style,
                     std::function<bool()> stillHidden) {
  const auto& layer = button.rootLayer();
  layer->removeAnimation(key);
  if (!AnimationEngine::shared().animationsEnabled()) {
    button.setVisible(!hiding);
    return;
  }
  button.setVisible(true);
  const QTransform collapsed = collapsedTransformForLayer(*layer);
  std::shared_ptr<BasicAnimation> transform;
  if (style.springs) {
    // A spring that settles in about the duration with a fifth of a bounce.
    auto spring = platform::ui::SpringAnimation::make("transform");
    const double omega = 2 * M_PI / style.duration;
    spring->stiffness = omega * omega;
    spring->damping = 4 * M_PI * (1 - 0.2) / style.duration;
    transform = spring;
  } else {
    transform = BasicAnimation::make("transform");
  }
  transform->fromValue = hiding ? QTransform() : collapsed;
  transform->toValue = hiding ? collapsed : QTransform();
  auto opacity = BasicAnimation::make("opacity");
  opacity->fromValue = hiding ? 1.0 : 0.0;
  opacity->toValue = hiding ? 0.0 : 1.0;
  opacity->timingFunction = hiding ? style.hidingTiming : style.showingTiming;
  auto group = AnimationGroup::make();
  group->duration = style.duration;
  for (const auto& animation : {transform, opacity}) {
    animation->duration = style.duration;
    group->animations.push_back(animation);
  }
  if (hiding)
    group->completion = [target = QPointer<ZQButton>(&button), stillHidden = std::move(stillHidden)](bool) {
      if (target && (!stillHidden || stillHidden())) target->setVisible(false);
    };
  layer->addAnimation(group, key);
}

void ZQToolbarClearEditedPresetButton::setButtonHidden(bool hidden) {
  if (buttonHidden_ == hidden) return;
  buttonHidden_ = hidden;
  addPopAnimation(*this, hidden, "hidden", ZQPopAnimationStyle{kPopDuration},
                  [this] { return buttonHidden_; });
}

// -- ZQToolbarFlexibleView

ZQToolbarFlexibleView::ZQToolbarFlexibleView(QSize size, QWidget* parent) : View(parent) {
  hold(QSizeF(size));
}

QSize ZQToolbarFlexibleView::sizeHint() const {
  return QSize(static_cast<int>(std::lround(held_.width())), static_cast<int>(std::lround(held_.height())));
}

void ZQToolbarFlexibleView::hold(QSizeF size) {
  held_ = size;
  setFixedSize(sizeHint());
}

void ZQToolbarFlexibleView::setViewSize(QSizeF size) {
  if (size == viewSize_) return;
  viewSize_ = size;
  animateWithCurrentTransaction(
      this, held_, size, [this](const AnimatableValue& value) { hold(std::get<QSizeF>(value)); },
      platform::ui::TimingFunction::easeInEaseOut());
}

// -- ZQToolbarPopUpButton

ZQToolbarPopUpButton::ZQToolbarPopUpButton(std::unique_ptr<ZQBasePopUpButtonCell> cell, QWidget* parent)
    : ZQCellPopUpButton(std::move(cell), parent) {}

void ZQToolbarPopUpButton::keyPressEvent(QKeyEvent* event) {
  event->ignore();
}

void ZQToolbarPopUpButton::keyReleaseEvent(QKeyEvent* event) {
  event->ignore();
}

// -- ZQToolbarSearchField

ZQToolbarSearchField::ZQToolbarSearchField(QWidget* parent) : QLineEdit(parent) {
  setObjectName("ToolbarSearchField");
  setFrame(false);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  setTextMargins(6, 0, 6, 0);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::transparent);
  colours.setColor(QPalette::Text, Qt::white);
  colours.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 110));
  setPalette(colours);
}

void ZQToolbarSearchField::setFrameOrigin(QPointF origin) {
  if (std::isnan(firstY_)) {
    firstY_ = y();
    applyingFirstChange_ = true;
    move(origin.toPoint());
    applyingFirstChange_ = false;
  } else {
    move(QPoint(static_cast<int>(std::lround(origin.x())), static_cast<int>(firstY_)));
  }
}

void ZQToolbarSearchField::setFrameSize(QSizeF size) {
  if (std::isnan(firstHeight_)) {
    firstHeight_ = height();
    applyingFirstChange_ = true;
    resize(size.toSize());
    applyingFirstChange_ = false;
  } else {
    resize(QSize(static_cast<int>(std::lround(size.width())), static_cast<int>(firstHeight_)));
  }
}

void ZQToolbarSearchField::moveEvent(QMoveEvent* event) {
  QLineEdit::moveEvent(event);
  // A widget shown for the first time gets its place with no move at all.
  if (applyingFirstChange_ || event->oldPos() == event->pos()) return;
  if (std::isnan(firstY_))
    firstY_ = event->oldPos().y();
  else if (y() != static_cast<int>(firstY_))
    move(x(), static_cast<int>(firstY_));
}

void ZQToolbarSearchField::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  if (applyingFirstChange_) return;
  if (std::isnan(firstHeight_)) {
    // The first size a widget gets comes with no old one.
    if (event->oldSize().isValid()) firstHeight_ = event->oldSize().height();
  } else if (height() != static_cast<int>(firstHeight_)) {
    resize(width(), static_cast<int>(firstHeight_));
  }
}

QPainterPath ZQToolbarSearchField::outline() const {
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
  return path;
}

void ZQToolbarSearchField::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 51), 1));
    painter.setBrush(QColor(255, 255, 255, 26));
    painter.drawPath(outline());
  }
  QLineEdit::paintEvent(event);
}

void ZQToolbarSearchField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (auto* center = platform::ui::uiServices().notifications)
    center->post(std::string(kZQToolbarSearchFieldDidBeginEditingNotification), this);
}

}  // namespace tarnovel
