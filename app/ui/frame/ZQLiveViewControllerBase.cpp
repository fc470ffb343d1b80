#include "app/ui/frame/ZQLiveViewControllerBase.h"

#include "app/ui/frame/FrameAnimation.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Appearance.h"

#include <QtGui/QPainter>

namespace tarnovel {

using platform::ui::AnimatableValue;
using platform::ui::Transaction;

// -- ZQLiveViewControllerBase

void ZQLiveViewControllerBase::setBPMDisplayValue(double bpm) {
  LiveBeatWidget* widget = beatWidget();
  if (widget == nullptr) return;
  // The widget may go while the value animates: the setter asks for it again.
  animateWithCurrentTransaction(this, widget->bpmDisplayValue(), bpm, [this](const AnimatableValue& value) {
    if (LiveBeatWidget* current = beatWidget()) current->setBPMDisplayValue(std::get<double>(value));
  });
}

platform::ui::Responder* ZQLiveViewControllerBase::forwardingTargetForAction(std::string_view action) const {
  if (respondsToAction(action)) return nullptr;
  return forwardingTargetForUnhandledAction(action);
}

// -- ZQMasterIntensitySlider

namespace {
ZQSliderTraits masterSliderTraits() {
  ZQSliderTraits traits;
  traits.wantsConstraintsForKnobAndFill = true;
  return traits;
}
constexpr const char* kGeometryKeys[] = {"position", "bounds"};
}  // namespace

ZQMasterIntensitySlider::ZQMasterIntensitySlider(QRect frame, QWidget* parent)
    : ZQLinearSlider(frame, parent, masterSliderTraits()) {}

void ZQMasterIntensitySlider::setEnablesTrackAndFillAnimation(bool enables) {
  if (enablesTrackAndFillAnimation_ == enables) return;
  enablesTrackAndFillAnimation_ = enables;
  // The linear slider switches the geometry actions of these layers off;
  // while the flag is set the layers ask this slider instead.
  for (const auto& layer : {trackLayer1(), fillLayer()})
    for (const char* key : kGeometryKeys) layer->setActionForKey(key, enables);
}

std::optional<std::shared_ptr<platform::ui::Animation>> ZQMasterIntensitySlider::actionForLayer(
    platform::ui::Layer& layer, const std::string& key) {
  const bool trackOrFill = &layer == trackLayer1().get() || &layer == fillLayer().get();
  if (!enablesTrackAndFillAnimation_ || !trackOrFill) return ZQLinearSlider::actionForLayer(layer, key);
  auto animation = platform::ui::BasicAnimation::make(key);
  animation->duration = Transaction::animationDuration();
  animation->timingFunction = Transaction::animationTimingFunction();
  return animation;
}

// -- ZQNavigationMatrixCell

QColor ZQNavigationMatrixCell::dotColor() const {
  if (platform::ui::isDarkish(controlView())) return QColor(255, 255, 255, 153);
  return QColor(Qt::darkGray);
}

void ZQNavigationMatrixCell::drawWithFrame(QPainter& painter, const QRectF& frame) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor color = dotColor();
  if (state() != 0 || isHighlighted()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(frame.adjusted(2, 2, -2, -2));
  } else {
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(frame.adjusted(2.5, 2.5, -2.5, -2.5));
  }
  painter.restore();
}

}  // namespace tarnovel
