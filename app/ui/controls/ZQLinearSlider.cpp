#include "app/ui/controls/ZQLinearSlider.h"

#include "app/ui/controls/ZQSliderFunction.h"
#include "app/ui/controls/ZQSliderTickMarks.h"
#include "app/ui/controls/ZQSmallViews.h"
#include "app/ui/controls/ZQTransactionExtensions.h"
#include "app/ui/controls/ZQUIColors.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/LayerView.h"
#include "platform/ui/PaintHelpers.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>

#include <algorithm>
#include <cmath>

namespace tarnovel {

using platform::ui::Layer;
using platform::ui::ModifierFlags;

namespace {

constexpr double kTickMarksThickness = 10;
constexpr double kTickMarksInset = 4;
constexpr double kLabelAndValueHeight = 18;
constexpr double kLabelAndValueInset = 7;
constexpr double kLabelAndValueBottom = 2;
constexpr double kTextBaselineOffset = 4;
constexpr double kSnapDistance = 3;

QFont sliderLabelFont() {
  QFont font = QGuiApplication::font();
  font.setPixelSize(platform::ui::kSystemFontSize);
  font.setWeight(QFont::Normal);
  return font;
}

// Bold, with digits of one width (our UI font's digits are tabular).
QFont sliderValueFont() {
  QFont font = sliderLabelFont();
  font.setWeight(QFont::Bold);
  return font;
}

QColor sliderLabelColor() {
  return zq_white(0.4, 1);
}

void withoutLayerAnimations(Layer& layer, std::initializer_list<const char*> keys) {
  for (const char* key : keys) layer.setActionForKey(key, false);
}

}  // namespace

ZQLinearSlider::ZQLinearSlider(QRect frame, QWidget* parent, ZQSliderTraits traits)
    : ZQSlider(parent, traits), vertical_(frame.width() < frame.height()) {
  setGeometry(frame);
  auto makeClipLayer = [this](const char* name) {
    auto clip = Layer::make();
    clip->setName(name);
    clip->setFrame(QRectF(rect()));
    clip->setCornerRadius(sliderCornerRadius());
    clip->setMasksToBounds(true);
    return clip;
  };
  bgClipLayer_ = makeClipLayer("bgClip");
  fgClipLayer_ = makeClipLayer("fgClip");
  platform::ui::LayerView* foregroundHost =
      vibrantSubview() != nullptr ? vibrantSubview() : nonvibrantSubview();
  foregroundHost->rootLayer()->addSublayer(fgClipLayer_);
  nonvibrantSubview()->rootLayer()->addSublayer(bgClipLayer_);

  auto makeBackground = [](const char* name, QRectF frame) {
    auto layer = Layer::make();
    layer->setName(name);
    layer->setFrame(frame);
    withoutLayerAnimations(*layer, {"position", "bounds"});
    return layer;
  };
  bgLayer1_ = makeBackground("bg1", QRectF(rect()));
  bgLayer2_ = makeBackground("bg2", QRectF());
  bgClipLayer_->addSublayer(bgLayer1_);
  bgClipLayer_->addSublayer(bgLayer2_);
  for (auto* track : {&trackLayer1_, &trackLayer2_}) {
    *track = Layer::make();
    (*track)->setName(track == &trackLayer1_ ? "track1" : "track2");
    (*track)->setDelegate(this);
    withoutLayerAnimations(**track, {"position", "bounds"});
    fgClipLayer_->addSublayer(*track);
  }
  fillLayer_ = Layer::make();
  fillLayer_->setName("fill");
  fillLayer_->setDelegate(this);
  fillLayer_->setAnchorPoint(QPointF(0, 0));
  withoutLayerAnimations(*fillLayer_, {"position", "bounds", "hidden"});
  fgClipLayer_->addSublayer(fillLayer_);
  built_ = true;

  updateTrackingAreas();
  zq_doWithActionsDisabled([this] {
    updateLayer();
    updateKnobLocationAndVisibility();
  });
}

ZQLinearSlider::~ZQLinearSlider() {
  for (const auto& layer : {trackLayer1_, trackLayer2_, fillLayer_, tickMarksLayer_, labelAndValueLayer_})
    if (layer) layer->setDelegate(nullptr);
}

QSize ZQLinearSlider::sizeHint() const {
  return vertical_ ? QSize(22, 120) : QSize(160, 22);
}

void ZQLinearSlider::installKnobLayer(std::shared_ptr<Layer> knob) {
  if (knobLayer_) knobLayer_->removeFromSuperlayer();
  knobLayer_ = std::move(knob);
  if (knobLayer_) fgClipLayer_->addSublayer(knobLayer_);
  updateKnobLocationAndVisibility();
}

// ---- look and shape

void ZQLinearSlider::setVertical(bool vertical) {
  if (vertical == vertical_) return;
  vertical_ = vertical;
  updateKnobLocationAndVisibility();
  layoutOverlayLayers();
  if (tickMarksLayer_) tickMarksLayer_->setNeedsDisplay();
  update();
}

unsigned ZQLinearSlider::roundedCorners() const {
  return fgClipLayer_->maskedCorners();
}

void ZQLinearSlider::setRoundedCorners(unsigned corners) {
  fgClipLayer_->setMaskedCorners(corners);
  bgClipLayer_->setMaskedCorners(corners);
}

double ZQLinearSlider::sliderCornerRadius() const {
  return ZQCornerRadiusForInsetLevel(insetLevel());
}

void ZQLinearSlider::setInsetLevel(std::int64_t level) {
  ZQSlider::setInsetLevel(level);
  if (!built_) return;
  fgClipLayer_->setCornerRadius(sliderCornerRadius());
  bgClipLayer_->setCornerRadius(sliderCornerRadius());
}

void ZQLinearSlider::setFunction(std::shared_ptr<const ZQSliderFunction> function) {
  ZQSlider::setFunction(std::move(function));
  if (tickMarksLayer_) tickMarksLayer_->setNeedsDisplay();
}

void ZQLinearSlider::setMajorTickMarkValues(std::vector<double> values) {
  ZQSlider::setMajorTickMarkValues(std::move(values));
  if (tickMarksLayer_) tickMarksLayer_->setNeedsDisplay();
}

void ZQLinearSlider::setMedialTickMarkValues(std::vector<double> values) {
  ZQSlider::setMedialTickMarkValues(std::move(values));
  if (tickMarksLayer_) tickMarksLayer_->setNeedsDisplay();
}

void ZQLinearSlider::setMinorTickMarkValues(std::vector<double> values) {
  ZQSlider::setMinorTickMarkValues(std::move(values));
  if (tickMarksLayer_) tickMarksLayer_->setNeedsDisplay();
}

void ZQLinearSlider::setLabel(std::string label) {
  ZQSlider::setLabel(std::move(label));
  ensureLabelAndValueLayerExists();
  labelAndValueLayer_->setNeedsDisplay();
}

void ZQLinearSlider::setEnabled(bool enabled) {
  ZQSlider::setEnabled(enabled);
  if (labelAndValueLayer_) labelAndValueLayer_->setOpacity(enabled ? 1 : 0);
}

void ZQLinearSlider::setShowsContextMenuHighlight(bool value) {
  ZQSlider::setShowsContextMenuHighlight(value);
  platform::ui::Transaction::begin();
  if (value) {
    platform::ui::Transaction::setDisableActions(true);
  } else {
    platform::ui::Transaction::setAnimationDuration(0.25);  // the ring fades
  }
  fgClipLayer_->setBorderWidth(2);
  fgClipLayer_->setBorderColor(value ? QColor(Qt::white) : QColor(255, 255, 255, 0));
  platform::ui::Transaction::commit();
}

void ZQLinearSlider::updateLayer() {
  if (!built_) return;
  const bool inBox = bezelStyle() == 2;
  const bool enabled = isEnabled();
  const QColor boxColor =
      enabled ? zq_controlBackgroundColorInsideBox() : zq_disabledControlBackgroundColorInsideBox();
  const QColor trackColor = enabled ? zq_controlBackgroundColor() : zq_disabledControlBackgroundColor();
  for (const auto& layer : {bgLayer1_, bgLayer2_})
    layer->setBackgroundColor(inBox ? boxColor : Qt::transparent);
  for (const auto& layer : {trackLayer1_, trackLayer2_})
    layer->setBackgroundColor(inBox ? Qt::transparent : trackColor);
  QColor fill = inBox ? zq_selectedControlBackgroundColorInsideBox() : zq_selectedControlBackgroundColor();
  if (!enabled) fill.setAlphaF(0);
  fillLayer_->setBackgroundColor(fill);
  if (knobLayer_) {
    const double T = traits().knobThickness;
    knobLayer_->setBounds(vertical_ ? QRectF(0, 0, width(), T) : QRectF(0, 0, T, height()));
  }
  const bool marksVisible = !showsTickMarksOnlyWhileMouseInside() || (isMouseInside() && enabled);
  if (marksVisible) {
    ensureTickMarksLayerExists();
    tickMarksLayer_->setOpacity(enabled ? 1.0 : 0.5);
  } else if (tickMarksLayer_) {
    tickMarksLayer_->setOpacity(0);
  }
}

// ---- geometry

double ZQLinearSlider::axisLength() const {
  return vertical_ ? height() : width();
}

double ZQLinearSlider::axisCoordinate(QPointF point) const {
  return vertical_ ? height() - point.y() : point.x();
}

QRectF ZQLinearSlider::axisRect(double from, double length) const {
  if (vertical_) return {0, height() - from - length, static_cast<double>(width()), length};
  return {from, 0, length, static_cast<double>(height())};
}

std::pair<double, double> ZQLinearSlider::knobLocationRange() const {
  const double T = traits().knobThickness;
  return {T / 2, axisLength() - T / 2};
}

double ZQLinearSlider::locationForValue(double value, double minLoc, double maxLoc) const {
  return minLoc + (maxLoc - minLoc) * function()->unitValueForDoubleValue(value);
}

double ZQLinearSlider::valueForLocation(double location, double minLoc, double maxLoc) const {
  if (!(maxLoc > minLoc)) return function()->doubleValueForUnitValue(0);
  return function()->doubleValueForUnitValue((std::clamp(location, minLoc, maxLoc) - minLoc) /
                                             (maxLoc - minLoc));
}

double ZQLinearSlider::locationForValue(double value) const {
  const auto [lo, hi] = knobLocationRange();
  return locationForValue(value, lo, hi);
}

double ZQLinearSlider::valueForLocation(double location) const {
  const auto [lo, hi] = knobLocationRange();
  return valueForLocation(location, lo, hi);
}

void ZQLinearSlider::updateKnobLocationAndVisibility() {
  if (!built_) return;
  const double W = axisLength();
  const double T = traits().knobThickness;
  const double u1 = effectiveUnitValue(), u2 = effectiveUnitValue2();
  const bool doubleEnded = isDoubleEnded();
  const bool visible = isEnabled() && u1 >= 0;
  // Along the axis: the track before the fill (A), the fill (B), the track after it (C).
  double aLength = W, bFrom = 0, bLength = W, cFrom = 0, cLength = 0;
  double knob = 0;
  if (visible && !traits().wantsConstraintsForKnobAndFill) {
    const double lo = function()->minValue(), hi = function()->maxValue();
    const double zero = std::clamp(0.0, std::min(lo, hi), std::max(lo, hi));
    const double zeroLoc = std::round(locationForValue(zero, 0, W));
    const double gap = doubleEnded || zeroLoc > 0 ? 1 : 0;
    const double k1 = std::round(u1 * (W - T));
    const double h = std::floor(T / 2);
    double fillStart = 0, fillEnd = 0;
    if (!doubleEnded) {
      if (zeroLoc <= k1) {
        fillStart = zeroLoc;
        fillEnd = k1 + h;
      } else {
        fillStart = k1 - h;
        fillEnd = zeroLoc;
      }
    } else {
      const double k2 = std::round(u2 * (W - T));
      fillStart = std::min(k1, k2) - h;
      fillEnd = std::max(k1, k2) + h;
    }
    // A fill that does not start at the edge is at least one point wide.
    fillStart = std::min(fillStart, fillEnd - gap);
    aLength = std::clamp(fillStart, 0.0, W);
    bFrom = aLength;
    bLength = std::clamp(fillEnd - bFrom, 0.0, W - aLength);
    cFrom = bFrom + bLength;
    cLength = W - cFrom;
    knob = k1;
    if (!fillLayer_) {
      aLength = W;
      cLength = 0;
    }
  } else if (visible) {
    // Proportions of the track: the fill from the start, the rest after it.
    bFrom = 0;
    bLength = W * u1;
    cFrom = bLength;
    cLength = W - bLength;
    aLength = 0;
    knob = std::round(u1 * (W - T));
  }
  if (tickMarksLayer_) tickMarksLayer_->setNeedsDisplay();

  platform::ui::Transaction::begin();
  if (platform::ui::Transaction::animationDuration() > 0)
    platform::ui::Transaction::setAnimationDuration(0.2);
  const bool wasHidden = fillLayer_->isHidden();
  fillLayer_->setHidden(!visible);
  if (knobLayer_) knobLayer_->setHidden(!visible);
  platform::ui::Transaction::begin();
  if (wasHidden != !visible) platform::ui::Transaction::setAnimationDuration(0);
  if (visible) {
    if (knobLayer_) {
      const QRectF knobFrame = axisRect(knob, T);
      knobLayer_->setFrame(knobFrame);
    }
    fillLayer_->setFrame(axisRect(bFrom, bLength));
  }
  if (traits().wantsConstraintsForKnobAndFill) {
    const QRectF remainder = visible ? axisRect(cFrom, cLength) : QRectF();
    trackLayer1_->setFrame(remainder);
    bgLayer1_->setFrame(remainder);
  } else {
    trackLayer1_->setFrame(axisRect(0, aLength));
    bgLayer1_->setFrame(axisRect(0, aLength));
    trackLayer2_->setFrame(cLength > 0 ? axisRect(cFrom, cLength) : QRectF());
    bgLayer2_->setFrame(cLength > 0 ? axisRect(cFrom, cLength) : QRectF());
  }
  platform::ui::Transaction::commit();
  platform::ui::Transaction::commit();
  if (labelAndValueLayer_) labelAndValueLayer_->setNeedsDisplay();
}

void ZQLinearSlider::resizeEvent(QResizeEvent* event) {
  ZQSlider::resizeEvent(event);
  if (!built_) return;
  zq_doWithActionsDisabled([this] {
    fgClipLayer_->setFrame(QRectF(rect()));
    bgClipLayer_->setFrame(QRectF(rect()));
    layoutOverlayLayers();
    updateKnobLocationAndVisibility();
  });
}

// ---- tick marks, label and value

void ZQLinearSlider::ensureTickMarksLayerExists() {
  if (tickMarksLayer_) return;
  tickMarksLayer_ = Layer::make();
  tickMarksLayer_->setName("tickMarks");
  tickMarksLayer_->setDelegate(this);
  tickMarksLayer_->setAnchorPoint(QPointF(0, 0));
  withoutLayerAnimations(*tickMarksLayer_, {"position", "bounds", "contents"});
  fgClipLayer_->addSublayer(tickMarksLayer_);
  layoutOverlayLayers();
}

void ZQLinearSlider::ensureLabelAndValueLayerExists() {
  if (labelAndValueLayer_) return;
  labelAndValueLayer_ = Layer::make();
  labelAndValueLayer_->setName("labelAndValue");
  labelAndValueLayer_->setDelegate(this);
  withoutLayerAnimations(*labelAndValueLayer_, {"position", "bounds", "opacity", "contents"});
  labelAndValueLayer_->setOpacity(isEnabled() ? 1 : 0);
  fgClipLayer_->addSublayer(labelAndValueLayer_);
  layoutOverlayLayers();
}

void ZQLinearSlider::layoutOverlayLayers() {
  const double W = width(), H = height();
  if (tickMarksLayer_) {
    // Hanging from the top edge (horizontal), or from the left edge (vertical).
    const QRectF frame = vertical_ ? QRectF(kTickMarksInset, 0, kTickMarksThickness, H)
                                   : QRectF(0, kTickMarksInset, W, kTickMarksThickness);
    if (frame.size() != tickMarksLayer_->bounds().size()) tickMarksLayer_->setNeedsDisplay();
    tickMarksLayer_->setFrame(frame);
  }
  if (labelAndValueLayer_) {
    const QRectF frame(kLabelAndValueInset, H - kLabelAndValueBottom - kLabelAndValueHeight,
                       std::max(0.0, W - 2 * kLabelAndValueInset), kLabelAndValueHeight);
    if (frame.size() != labelAndValueLayer_->bounds().size()) labelAndValueLayer_->setNeedsDisplay();
    labelAndValueLayer_->setFrame(frame);
  }
}

void ZQLinearSlider::updateValue() {
  ensureLabelAndValueLayerExists();
  labelAndValueLayer_->setNeedsDisplay();
}

QRectF ZQLinearSlider::fillRectIn(const Layer& layer) const {
  if (fillLayer_->isHidden()) return {};
  // Both are sublayers of the foreground clip layer.
  return fillLayer_->frame().translated(-layer.frame().topLeft());
}

void ZQLinearSlider::drawLayer(Layer& layer, QPainter& painter) {
  if (&layer == tickMarksLayer_.get())
    drawTickMarks(painter, layer.bounds());
  else if (&layer == labelAndValueLayer_.get())
    drawLabelAndValue(painter, layer.bounds());
}

void ZQLinearSlider::drawTickMarks(QPainter& painter, const QRectF& bounds) {
  static const QColor major = Qt::white, medial = Qt::white, minor = zq_white(1, 0.4);
  painter.save();
  // Marks hang from the top edge; a vertical slider turns them to stand out
  // from the left edge, counted from the bottom.
  const double length = vertical_ ? bounds.height() : bounds.width();
  if (vertical_) {
    painter.translate(bounds.left(), bounds.bottom());
    painter.rotate(-90);
  } else {
    painter.translate(bounds.left(), bounds.top());
  }
  auto locations = [&](const std::vector<double>& values) {
    std::vector<double> out;
    out.reserve(values.size());
    for (double value : values) out.push_back(locationForValue(value, -0.5, length + 0.5));
    return out;
  };
  ZQDrawLinearTickMarks({&painter, major, locations(majorTickMarkValues()), 10, 1, true});
  ZQDrawLinearTickMarks({&painter, medial, locations(medialTickMarkValues()), 6, 1, true});
  ZQDrawLinearTickMarks({&painter, minor, locations(minorTickMarkValues()), 6, 1, false});
  painter.restore();
  // Marks over the fill turn black.
  if (const QRectF fill = fillRectIn(*tickMarksLayer_); !fill.isEmpty())
    platform::ui::fillSourceAtop(painter, fill, Qt::black);
}

std::optional<std::string> ZQLinearSlider::displayedValue() const {
  if (unitValue() < 0) return std::nullopt;
  std::string text = formattedValueString();
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> ZQLinearSlider::displayedLabel() const {
  if (label().empty()) return std::nullopt;
  const double width = labelAndValueLayer_
                           ? labelAndValueLayer_->bounds().width()
                           : std::max(0.0, static_cast<double>(this->width()) - 2 * kLabelAndValueInset);
  double valueWidth = 0;
  if (auto value = displayedValue())
    valueWidth = QFontMetricsF(sliderValueFont()).boundingRect(QString::fromStdString(*value)).width();
  const double room = width - valueWidth;
  if (!(room > 10)) return std::nullopt;
  return QFontMetricsF(sliderLabelFont())
      .elidedText(QString::fromStdString(label()), Qt::ElideRight, room)
      .toStdString();
}

void ZQLinearSlider::drawLabelAndValue(QPainter& painter, const QRectF& bounds) {
  const std::optional<std::string> value = displayedValue();
  const std::optional<std::string> label = displayedLabel();
  if (!value && !label) return;
  painter.save();
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  // The text stands 4 points above the bottom edge.
  auto baseline = [&](const QFont& font) {
    return bounds.bottom() - kTextBaselineOffset - QFontMetricsF(font).descent();
  };
  if (label) {
    painter.setFont(sliderLabelFont());
    painter.setPen(sliderLabelColor());
    painter.drawText(QPointF(bounds.left(), baseline(sliderLabelFont())), QString::fromStdString(*label));
  }
  if (value) {
    const QString text = QString::fromStdString(*value);
    const double valueWidth = QFontMetricsF(sliderValueFont()).boundingRect(text).width();
    painter.setFont(sliderValueFont());
    painter.setPen(Qt::white);
    painter.drawText(QPointF(bounds.right() - valueWidth, baseline(sliderValueFont())), text);
  }
  painter.restore();
  // Text over the fill turns black.
  if (const QRectF fill = fillRectIn(*labelAndValueLayer_); !fill.isEmpty())
    platform::ui::fillSourceAtop(painter, fill, Qt::black);
}

// ---- mouse tracking

int ZQLinearSlider::endpointToTrackForMouseDownAtPoint(QPointF point) const {
  if (!isDoubleEnded()) return 0;
  const double l1 = locationForValue(doubleValue()), l2 = locationForValue(doubleValue2());
  const double p = axisCoordinate(point);
  if (l1 != l2) return std::abs(p - l2) <= std::abs(p - l1) ? 1 : 0;
  return p >= l1 ? 1 : 0;
}

void ZQLinearSlider::beginMouseTracking(QPointF point) {
  TrackingContext context;
  if (knobLayer_ && !knobLayer_->isHidden() && knobLayer_->frame().contains(point)) {
    const QPointF centre = knobLayer_->frame().center();
    context.grabOffset = axisCoordinate(point) - axisCoordinate(centre);
  }
  std::tie(context.minKnobLoc, context.maxKnobLoc) = knobLocationRange();
  const double lo = function()->minValue(), hi = function()->maxValue();
  std::vector<double> values;
  for (const auto* rank : {&majorTickMarkValues(), &medialTickMarkValues(), &minorTickMarkValues()})
    values.insert(values.end(), rank->begin(), rank->end());
  if (std::find(values.begin(), values.end(), lo) == values.end()) values.insert(values.begin(), lo);
  if (std::find(values.begin(), values.end(), hi) == values.end()) values.push_back(hi);
  for (double value : values) context.allStops.push_back(locationForValue(value));
  for (const auto* rank : {&majorTickMarkValues(), &medialTickMarkValues()})
    for (double value : *rank)
      if (value != lo && value != hi) context.snapStops.push_back(locationForValue(value));
  tracking_ = std::move(context);
  setTrackingMouse(true);
}

double ZQLinearSlider::updateMouseTracking(int endpoint, QPointF point, std::uint64_t modifiers,
                                           bool* didSnap) {
  if (!tracking_) beginMouseTracking(point);
  const TrackingContext& context = *tracking_;
  if (didSnap != nullptr) *didSnap = false;
  double loc = axisCoordinate(point) - context.grabOffset;
  if ((modifiers & ModifierFlags::shift) != 0 || allowsTickMarkValuesOnly()) {
    double best = loc, distance = INFINITY;
    for (double stop : context.allStops)
      if (std::abs(stop - loc) < distance) {
        distance = std::abs(stop - loc);
        best = stop;
      }
    loc = best;
  } else if ((modifiers & ModifierFlags::command) == 0 && didSnap != nullptr) {
    *didSnap = ZQSnapDouble(&loc, context.snapStops.size(), context.snapStops.data(), kSnapDistance);
  }
  loc = std::clamp(loc, context.minKnobLoc, std::max(context.minKnobLoc, context.maxKnobLoc));
  const double span = context.maxKnobLoc - context.minKnobLoc;
  double u = span > 0 ? (loc - context.minKnobLoc) / span : 0;
  if (isDoubleEnded()) {
    const double m = function()->unitValueForDoubleValue(function()->minValue() + minDelta());
    if (endpoint == 1)
      u = std::max(u, unitValue() + m);
    else
      u = std::min(u, unitValue2() - m);
  }
  return u;
}

void ZQLinearSlider::endMouseTracking() {
  setTrackingMouse(false);
  tracking_.reset();
}

bool ZQLinearSlider::ignoresScrollWheelEventsForAxis(int axis) const {
  return vertical_ && axis == 1;
}

QPainterPath ZQLinearSlider::focusRingMask() const {
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), sliderCornerRadius(), sliderCornerRadius());
  return path;
}

}  // namespace tarnovel
