#include "app/ui/controls/ZQStepper.h"

#include "app/ui/controls/ZQTransactionExtensions.h"
#include "app/ui/controls/ZQUIColors.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/MainLoop.h"
#include "platform/ui/PaintHelpers.h"
#include "platform/ui/QtGeometry.h"
#include "platform/ui/TrackingSession.h"
#include "platform/ui/UiServices.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include <cmath>

namespace tarnovel {

using platform::ui::Event;
using platform::ui::EventType;
using platform::ui::Layer;
using platform::ui::Mirror;
using platform::ui::ShapeLayer;
using platform::ui::TrackingSession;

namespace {

constexpr double kStepperCornerRadius = 8;
constexpr double kStepperArrowWidth = 8;

struct StepperTiming {
  double delay = 0.5;
  double interval = 0.1;
};

// Read once: the platform's spin boxes repeat after this delay at this interval.
const StepperTiming& stepperTiming() {
  static const StepperTiming timing = [] {
    StepperTiming t;
    if (QStyle* style = QApplication::style()) {
      t.delay = style->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold) / 1000.0;
      t.interval = style->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate) / 1000.0;
      if (!(t.delay > 0)) t.delay = 0.5;
      if (!(t.interval > 0)) t.interval = 0.1;
    }
    return t;
  }();
  return timing;
}

// The arrow in white, 8 points wide.
QImage stepperArrowPicture(double& height) {
  const platform::ui::Image arrow = platform::ui::Image::named("PullDownArrowYTemplate");
  const QSizeF own = arrow.size();
  height = own.width() > 0 ? std::round(kStepperArrowWidth * own.height() / own.width()) : kStepperArrowWidth;
  QImage picture(QSize(static_cast<int>(kStepperArrowWidth) * 2, static_cast<int>(height) * 2),
                 QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(2);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF rect(0, 0, kStepperArrowWidth, height);
  arrow.draw(painter, rect);
  platform::ui::fillSourceAtop(painter, rect, Qt::white);
  return picture;
}

}  // namespace

ZQStepper::ZQStepper(QRect frame, QWidget* parent) : LayerView(parent), fixedSize_(frame.size()) {
  setGeometry(frame);
  buildLayers(QSizeF(frame.size()));
  zq_doWithActionsDisabled([this] { updateLayers(); });
}

ZQStepper::~ZQStepper() {
  platform::ui::DelayedPerforms::cancelAll(this);
  if (session_) session_->end();
}

double ZQStepper::repeatDelay() {
  return stepperTiming().delay;
}

double ZQStepper::repeatInterval() {
  return stepperTiming().interval;
}

void ZQStepper::buildLayers(QSizeF size) {
  // Geometry with y up, as the halves are named: the lower half is the bottom one.
  const double w = size.width(), h = size.height();
  const Mirror mirror{h};
  const QRectF lower(0, 0, w, h / 2), upper(0, h / 2, w, h - h / 2);
  const double r = kStepperCornerRadius;

  // Only the lower-right corner of the lower half and the upper-right corner
  // of the upper half are round (drawn here in each half's own y-down bounds).
  auto halfPath = [&](QSizeF half, bool lowerHalf) {
    const double x1 = half.width(), y1 = half.height();
    const double radius = std::min({r, x1, y1});
    QPainterPath path;
    if (lowerHalf) {
      path.moveTo(0, 0);
      path.lineTo(0, y1);
      path.lineTo(x1 - radius, y1);
      path.arcTo(QRectF(x1 - 2 * radius, y1 - 2 * radius, 2 * radius, 2 * radius), 270, 90);
      path.lineTo(x1, 0);
    } else {
      path.moveTo(x1, y1);
      path.lineTo(x1, radius);
      path.arcTo(QRectF(x1 - 2 * radius, 0, 2 * radius, 2 * radius), 0, 90);
      path.lineTo(0, 0);
      path.lineTo(0, y1);
    }
    path.closeSubpath();
    return path;
  };
  lowerHalf_ = ShapeLayer::make();
  lowerHalf_->setName("lowerHalf");
  lowerHalf_->setFrame(mirror.rect(lower));
  lowerHalf_->setPath(halfPath(lower.size(), true));
  upperHalf_ = ShapeLayer::make();
  upperHalf_->setName("upperHalf");
  upperHalf_->setFrame(mirror.rect(upper));
  upperHalf_->setPath(halfPath(upper.size(), false));

  double arrowHeight = 0;
  const QImage picture = stepperArrowPicture(arrowHeight);
  auto arrowFrame = [&](const QRectF& half, double nudge) {
    return QRectF(half.x() + std::floor((half.width() - kStepperArrowWidth) / 2),
                  half.y() + std::floor((half.height() - arrowHeight) / 2) + nudge, kStepperArrowWidth,
                  arrowHeight);
  };
  lowerArrow_ = Layer::make();
  lowerArrow_->setName("lowerArrow");
  lowerArrow_->setFrame(mirror.rect(arrowFrame(lower, 1)));
  lowerArrow_->setContents(picture);
  upperArrow_ = Layer::make();
  upperArrow_->setName("upperArrow");
  upperArrow_->setFrame(mirror.rect(arrowFrame(upper, -1)));
  upperArrow_->setContents(picture);
  upperArrow_->setTransform(QTransform::fromScale(1, -1));  // points up

  for (const auto& layer :
       std::initializer_list<std::shared_ptr<Layer>>{lowerHalf_, upperHalf_, lowerArrow_, upperArrow_})
    rootLayer()->addSublayer(layer);
}

void ZQStepper::updateLayers() {
  auto fill = [this](Part part) {
    if (!bordered_) return QColor(Qt::transparent);
    if (highlightedPart_ == part) return zq_highlightedControlBackgroundColor();
    return enabled_ ? zq_controlBackgroundColor() : zq_disabledControlBackgroundColor();
  };
  lowerHalf_->setFillColor(fill(lower));
  upperHalf_->setFillColor(fill(upper));
  auto arrowOpacity = [this](Part part) {
    if (!bordered_ && highlightedPart_ == part) return 0.7;
    return enabled_ ? 1.0 : 0.5;
  };
  lowerArrow_->setOpacity(arrowOpacity(lower));
  upperArrow_->setOpacity(arrowOpacity(upper));
}

void ZQStepper::setBordered(bool bordered) {
  if (bordered == bordered_) return;
  bordered_ = bordered;
  zq_doWithActionsDisabled([this] { updateLayers(); });
}

void ZQStepper::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  zq_doWithActionsDisabled([this] { updateLayers(); });
}

void ZQStepper::setHighlightedPart(Part part) {
  if (part == highlightedPart_) return;
  highlightedPart_ = part;
  if (part == none) {
    // The highlight fades out.
    platform::ui::Transaction::begin();
    platform::ui::Transaction::setAnimationDuration(0.25);
    updateLayers();
    platform::ui::Transaction::commit();
  } else {
    zq_doWithActionsDisabled([this] { updateLayers(); });
  }
}

void ZQStepper::performClickOnPart(Part part) {
  if (part != lower && part != upper) return;
  setHighlightedPart(part);
  sendActionForPart(part);
  platform::ui::DelayedPerforms::perform(this, "unhighlight", 0.1, [this] { setHighlightedPart(none); });
}

void ZQStepper::sendActionForPart(Part part) {
  if (control_ == nullptr) return;
  const auto& keyboard = platform::ui::uiServices().keyboard;
  const ZQIncrementGranularity granularity =
      ZQIncrementGranularityForModifierFlags(keyboard ? keyboard->currentModifierFlags() : 0);
  if (part == lower)
    control_->stepperDecrementWithGranularity(*this, granularity);
  else if (part == upper)
    control_->stepperIncrementWithGranularity(*this, granularity);
}

void ZQStepper::mouseDown(const Event& event) {
  if (!enabled_) return;
  const QPointF point = locationOf(event);
  // y down here: the upper half is the top one.
  const double half = height() / 2.0;
  const Part part = point.y() < half ? upper : lower;
  const QRectF active =
      part == upper ? QRectF(0, 0, width(), half) : QRectF(0, half, width(), height() - half);
  auto inside = std::make_shared<bool>(true);
  session_ = TrackingSession::begin(
      this, event,
      platform::ui::eventMask(EventType::leftMouseUp) | platform::ui::eventMask(EventType::leftMouseDragged) |
          platform::ui::eventMask(EventType::periodic),
      [this, part, active, inside](const Event& next) {
        if (next.type == EventType::periodic) {
          if (*inside) sendActionForPart(part);
          return TrackingSession::keepTracking;
        }
        const bool now = active.contains(locationOf(next));
        if (now != *inside) {
          *inside = now;
          if (now) {
            session_->startPeriodicEvents(repeatDelay(), repeatInterval());
            sendActionForPart(part);
          } else {
            session_->stopPeriodicEvents();
          }
        }
        setHighlightedPart(now ? part : none);
        if (next.type != EventType::leftMouseUp) return TrackingSession::keepTracking;
        if (*inside) {
          setHighlightedPart(none);
          session_->stopPeriodicEvents();
        }
        return TrackingSession::stop;
      },
      [this] { session_.reset(); });
  // The press itself: inside its half, one step at once and the repetition armed.
  setHighlightedPart(part);
  session_->startPeriodicEvents(repeatDelay(), repeatInterval());
  sendActionForPart(part);
}

}  // namespace tarnovel
