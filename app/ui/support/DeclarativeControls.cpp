#include "app/ui/support/DeclarativeControls.h"

#include "platform/dispatch/Scheduler.h"
#include "platform/ui/MainLoop.h"
#include "platform/ui/UiServices.h"

#include <QtGui/QPainter>
#include <QtGui/QTransform>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnovel {

namespace {

// Rounds the corner C between the current point and D with an arc of the
// radius tangent to both lines (drawn as a curve through the tangent points).
void cornerToward(QPainterPath& path, QPointF corner, QPointF toward, double radius) {
  const QPointF from = path.currentPosition();
  const QPointF a = from - corner;
  const QPointF b = toward - corner;
  const double la = std::hypot(a.x(), a.y());
  const double lb = std::hypot(b.x(), b.y());
  if (radius <= 0 || la <= 0 || lb <= 0) {
    path.lineTo(corner);
    return;
  }
  const double cosine = std::clamp((a.x() * b.x() + a.y() * b.y()) / (la * lb), -1.0, 1.0);
  const double angle = std::acos(cosine);
  if (angle <= 1e-6 || angle >= std::numbers::pi - 1e-6) {
    path.lineTo(corner);
    return;
  }
  const double distance = std::min({radius / std::tan(angle / 2), la, lb});
  const QPointF start = corner + a * (distance / la);
  const QPointF end = corner + b * (distance / lb);
  path.lineTo(start);
  path.quadTo(corner, end);
}

constexpr const char* kSpinnerFrame = "capturingSpinnerFrame";

}  // namespace

bool BubbleShape::usesCompactArrow(const QRectF& given) const {
  if (!arrowEdge) return false;
  QRectF rect = given;
  double body = bodyCornerRadius, thickness = arrowThickness;
  if (isForFocusRing) rect.adjust(-1, -1, 1, 1), body += 1, thickness += 1;
  // The arrow's edge, turned to the left: its length is the body's height there.
  const bool sideways = *arrowEdge == kBubbleEdgeMinY || *arrowEdge == kBubbleEdgeMaxY;
  const double h = sideways ? rect.width() : rect.height();
  const double R = std::min(body, std::min(rect.width(), rect.height()) / 2);
  return h < 2 * R + thickness;
}

QPainterPath BubbleShape::path(const QRectF& given) const {
  QRectF rect = given;
  double body = bodyCornerRadius, tip = tipCornerRadius, thickness = arrowThickness, length = arrowLength;
  if (isForFocusRing) {
    rect.adjust(-1, -1, 1, 1);
    body += 1, tip += 1, thickness += 1, length += 0.5;
  }
  if (!arrowEdge) {
    QPainterPath path;
    const double radius = std::min(body, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, radius, radius);
    return path;
  }
  double angle = 0;
  switch (*arrowEdge) {
    case kBubbleEdgeMinY:
      angle = 3 * std::numbers::pi / 2;
      break;
    case kBubbleEdgeMaxX:
      angle = std::numbers::pi;
      break;
    case kBubbleEdgeMaxY:
      angle = std::numbers::pi / 2;
      break;
    default:
      break;
  }
  QTransform rotation;
  rotation.rotateRadians(angle);
  const QRectF r = rotation.mapRect(rect);
  const double minX = r.left(), minY = r.top(), maxX = r.right(), maxY = r.bottom(), midY = r.center().y();
  const double h = r.height();
  const double R = std::min(body, std::min(r.width(), r.height()) / 2);
  const double small = std::min(R, 5.0);
  const double L = length, T = thickness;
  QPainterPath path;
  path.moveTo(maxX - R, minY);
  cornerToward(path, {maxX, minY}, {maxX, maxY}, R);
  cornerToward(path, {maxX, maxY}, {minX, maxY}, R);
  if (h >= 2 * R + T) {
    cornerToward(path, {minX, maxY}, {minX, minY}, R);
    cornerToward(path, {minX, midY + T / 2}, {minX - L, midY}, small);
    cornerToward(path, {minX - L, midY}, {minX, midY - T / 2}, tip);
    cornerToward(path, {minX, midY - T / 2}, {minX, minY}, small);
    cornerToward(path, {minX, minY}, {maxX, minY}, R);
  } else {
    cornerToward(path, {minX - L + h / 2, maxY}, {minX - L, midY}, R);
    cornerToward(path, {minX - L, midY}, {minX - L + h / 2, minY}, tip);
    cornerToward(path, {minX - L + h / 2, minY}, {maxX, minY}, R);
  }
  path.closeSubpath();
  return rotation.inverted().map(path);
}

void paintCapturingSpinner(QPainter& painter, const QRectF& rect, bool showsCheckmark, double lineWidth,
                           double turns, double scale) {
  const double size = std::min(rect.width(), rect.height());
  const QPointF centre = rect.center();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(painter.pen().color(), lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  pen.setColor(painter.pen().color());
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  {
    painter.save();
    painter.translate(centre);
    painter.rotate(turns * 360);
    painter.scale(scale, scale);
    const double ring = std::max(0.0, size - lineWidth);
    const QRectF circle(-ring / 2, -ring / 2, ring, ring);
    const double span = showsCheckmark ? 1.0 / 3 : 1.0 / 3 - 0.07;
    for (int i = 0; i < 3; ++i) {
      // Qt counts degrees anticlockwise in 1/16ths; the arcs run clockwise from their start.
      const int start = static_cast<int>(std::lround(-(i * 120.0) * 16));
      const int length = static_cast<int>(std::lround(-(span * 360) * 16));
      painter.drawArc(circle, start, length);
    }
    painter.restore();
  }
  if (showsCheckmark) {
    const double k = size / 100;
    const QPointF points[] = {centre + QPointF(-17, 6) * k, centre + QPointF(-5, 20) * k,
                              centre + QPointF(18, -15) * k};
    painter.drawPolyline(points, 3);
  }
  painter.restore();
}

// ---- CapturingSpinner

CapturingSpinner::CapturingSpinner(double lineWidth, QWidget* parent)
    : QWidget(parent), lineWidth_(lineWidth) {}

CapturingSpinner::~CapturingSpinner() {
  platform::ui::DelayedPerforms::cancelAll(this);
}

void CapturingSpinner::setShowsCheckmark(bool value) {
  showsCheckmark_ = value;
  update();
}

void CapturingSpinner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  visible_ = true;
  const platform::Scheduler* scheduler = platform::ui::uiServices().scheduler;
  appearedAt_ = scheduler != nullptr ? scheduler->now() : 0;
  update();
}

void CapturingSpinner::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  visible_ = false;
  platform::ui::DelayedPerforms::cancelAll(this);
}

void CapturingSpinner::paintEvent(QPaintEvent*) {
  const platform::Scheduler* scheduler = platform::ui::uiServices().scheduler;
  const double elapsed = scheduler != nullptr ? static_cast<double>(scheduler->now() - appearedAt_) / 1e9 : 0;
  // Grows in over 0.3 s (ease out) and turns once every 6 s.
  const double grow = std::clamp(elapsed / 0.3, 0.0, 1.0);
  const double scale = visible_ ? 0.1 + 0.9 * (1 - (1 - grow) * (1 - grow)) : 0.1;
  const double turns = std::fmod(elapsed / 6, 1.0);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  paintCapturingSpinner(painter, QRectF(rect()), showsCheckmark_, lineWidth_, turns, scale);
  if (visible_) platform::ui::DelayedPerforms::perform(this, kSpinnerFrame, 1.0 / 30, [this] { update(); });
}

// ---- HelpButtonView

HelpButtonView::HelpButtonView(std::function<void()> onClicked, QWidget* parent)
    : QAbstractButton(parent), onClicked_(std::move(onClicked)) {
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (onClicked_) onClicked_();
  });
}

void HelpButtonView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
  painter.setPen(QPen(palette().color(QPalette::Mid), 1));
  painter.setBrush(isDown() ? palette().color(QPalette::Midlight) : palette().color(QPalette::Button));
  painter.drawEllipse(circle);
  painter.setPen(palette().color(QPalette::ButtonText));
  QFont font = this->font();
  font.setBold(true);
  font.setPixelSize(static_cast<int>(circle.height() * 0.6));
  painter.setFont(font);
  painter.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
}

// ---- LimitedTextField

LimitedTextField::LimitedTextField(TextBinding text, std::uint64_t maxTextLength, Qt::Alignment alignment,
                                   std::function<void()> onCommit, QWidget* parent)
    : ZQLimitedTextField(parent), text_(std::move(text)), onCommit_(std::move(onCommit)) {
  setMaxTextLength(maxTextLength);
  setAlignment(alignment);
  reloadText();
  connect(this, &QLineEdit::textChanged, this, [this](const QString& value) {
    if (text_.set) text_.set(value.toStdString());
  });
  connect(this, &QLineEdit::editingFinished, this, [this] {
    if (onCommit_) onCommit_();
  });
}

void LimitedTextField::reloadText() {
  const QString bound = text_.get ? QString::fromStdString(text_.get()) : QString();
  if (bound != text()) setText(bound);
}

}  // namespace tarnovel
