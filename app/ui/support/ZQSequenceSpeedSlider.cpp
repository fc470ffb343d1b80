#include "app/ui/support/ZQSequenceSpeedSlider.h"

#include "TarnovelBase/BaseFunctions.h"
#include "platform/defaults/Defaults.h"
#include "platform/ui/UiServices.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace tarnovel {

namespace {

constexpr int kSteps = 1000;
constexpr const char* kTagProperty = "zqTag";
constexpr QSizeF kTickSize{2, 5};

}  // namespace

ZQSequenceSpeedSlider::ZQSequenceSpeedSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  QSlider::setRange(0, kSteps);
  setTickPosition(QSlider::NoTicks);  // ours are drawn, one of them moved
  setMinimumHeight(24);
  setProperty(kTagProperty, 1);
}

void ZQSequenceSpeedSlider::setRange(double minValue, double maxValue) {
  minValue_ = minValue;
  maxValue_ = maxValue;
  update();
}

std::string ZQSequenceSpeedSlider::translationFunctionName() const {
  const platform::Defaults* defaults = platform::ui::uiServices().defaults;
  if (defaults == nullptr) return {};
  return defaults->stringForKey(translation_function_keys::sequenceSpeed).value_or(std::string());
}

QRectF ZQSequenceSpeedSlider::evenTickMarkRect(int index) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  // The knob's centre runs from half a knob in at the left to half a knob in at the right.
  const double first = handle.width() / 2.0;
  const double last = width() - handle.width() / 2.0;
  const double x = first + (last - first) * index / (kNumberOfTickMarks - 1);
  return {x - kTickSize.width() / 2, height() - kTickSize.height(), kTickSize.width(), kTickSize.height()};
}

QRectF ZQSequenceSpeedSlider::rectOfTickMarkAtIndex(int index) const {
  QRectF rect = evenTickMarkRect(index);
  if (index != 1) return rect;
  const double range = maxValue_ - minValue_;
  if (!(range > 0)) return rect;
  const double position =
      ZQDisplayValueForRealValueInRange(translationFunctionName(), 1, minValue_, maxValue_);
  const double fraction = (std::clamp(position, minValue_, maxValue_) - minValue_) / range;
  const double c0 = evenTickMarkRect(0).center().x();
  const double c2 = evenTickMarkRect(kNumberOfTickMarks - 1).center().x();
  rect.moveLeft(std::round(c0 + (c2 - c0) * fraction - rect.width() / 2));
  return rect;
}

void ZQSequenceSpeedSlider::paintEvent(QPaintEvent* event) {
  QSlider::paintEvent(event);
  QPainter painter(this);
  const QColor tick = palette().color(QPalette::WindowText);
  for (int index = 0; index < kNumberOfTickMarks; ++index)
    painter.fillRect(rectOfTickMarkAtIndex(index), tick);
}

ZQSequenceInspectorSpeedSliderContainer::ZQSequenceInspectorSpeedSliderContainer(QWidget* parent)
    : QWidget(parent) {}

void ZQSequenceInspectorSpeedSliderContainer::setTaggedView(int tag, QWidget* view) {
  if (view == nullptr) return;
  view->setParent(this);
  view->setProperty(kTagProperty, tag);
  view->show();
  layoutSubviews();
}

QWidget* ZQSequenceInspectorSpeedSliderContainer::viewWithTag(int tag) const {
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->property(kTagProperty).toInt() == tag) return child;
  return nullptr;
}

void ZQSequenceInspectorSpeedSliderContainer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutSubviews();
}

void ZQSequenceInspectorSpeedSliderContainer::layoutSubviews() {
  const QRect bounds = rect();
  auto* slider = dynamic_cast<ZQSequenceSpeedSlider*>(viewWithTag(1));
  std::array<QRectF, ZQSequenceSpeedSlider::kNumberOfTickMarks> ticks{};
  if (slider != nullptr) {
    slider->setGeometry(bounds.left() + 20, slider->y(), std::max(0, bounds.width() - 40), slider->height());
    for (int index = 0; index < ZQSequenceSpeedSlider::kNumberOfTickMarks; ++index)
      ticks[static_cast<std::size_t>(index)] = slider->rectOfTickMarkAtIndex(index).translated(slider->pos());
  }
  if (QWidget* left = viewWithTag(2)) left->move(bounds.left() + 15, left->y());
  if (QWidget* middle = viewWithTag(3))
    middle->move(static_cast<int>(std::floor(ticks[1].center().x() - middle->width() / 2.0)), middle->y());
  if (QWidget* right = viewWithTag(4)) right->move(bounds.right() + 1 - 15 - right->width(), right->y());
}

}  // namespace tarnovel
