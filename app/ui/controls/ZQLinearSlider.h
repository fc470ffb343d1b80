#pragma once

// The straight slider of the application: a rounded bar, horizontal or
// vertical, filled from the value zero (or the start of the range) to the
// value, with tick marks hanging from one edge, a label at the start and
// the value at the end, all drawn in layers. It has no knob of its own;
// sliders built on it may add one (installKnobLayer, with a knob thickness
// in their traits).
//
//   auto* fade = new ZQLinearSlider(QRect(0, 0, 220, 22), panel);   // wider than high: horizontal
//   fade->setFunction(ZQSliderFunction::make(-1, 1));                // bipolar: filled from 0
//   fade->setLabel("Balance");
//   fade->setTickMarksWithIntervals(0.5, 0.1, 0);
//
// Geometry along the axis is given from the start of the track: the left
// edge of a horizontal slider, the bottom edge of a vertical one. Dragging
// snaps onto major and medial marks within 3 points (with the platform's
// alignment feedback); Shift moves to the nearest mark of any rank or an
// end; Command drags without snapping.
//
// Main thread only.

#include "app/ui/controls/ZQSlider.h"
#include "platform/ui/Layer.h"

#include <optional>

namespace tarnovel {

class ZQLinearSlider : public ZQSlider, public platform::ui::LayerDelegate {
 public:
  explicit ZQLinearSlider(QRect frame, QWidget* parent = nullptr, ZQSliderTraits traits = {});
  ~ZQLinearSlider() override;

  bool isVertical() const { return vertical_; }
  void setVertical(bool vertical);
  // The rounded corners of the bar (layer corner bits, Layer.h).
  unsigned roundedCorners() const;
  void setRoundedCorners(unsigned corners);
  double sliderCornerRadius() const;

  const std::shared_ptr<platform::ui::Layer>& bgClipLayer() const { return bgClipLayer_; }
  const std::shared_ptr<platform::ui::Layer>& fgClipLayer() const { return fgClipLayer_; }
  const std::shared_ptr<platform::ui::Layer>& bgLayer1() const { return bgLayer1_; }
  const std::shared_ptr<platform::ui::Layer>& bgLayer2() const { return bgLayer2_; }
  const std::shared_ptr<platform::ui::Layer>& trackLayer1() const { return trackLayer1_; }
  const std::shared_ptr<platform::ui::Layer>& trackLayer2() const { return trackLayer2_; }
  const std::shared_ptr<platform::ui::Layer>& fillLayer() const { return fillLayer_; }
  const std::shared_ptr<platform::ui::Layer>& tickMarksLayer() const { return tickMarksLayer_; }
  const std::shared_ptr<platform::ui::Layer>& knobLayer() const { return knobLayer_; }
  const std::shared_ptr<platform::ui::Layer>& labelAndValueLayer() const { return labelAndValueLayer_; }

  // Knob locations along the axis: the ends of the track less half the knob.
  std::pair<double, double> knobLocationRange() const;
  double locationForValue(double value, double minLoc, double maxLoc) const;
  double valueForLocation(double location, double minLoc, double maxLoc) const;
  double locationForValue(double value) const;
  double valueForLocation(double location) const;

  // The texts as drawn (the label cut with "…" to the room the value leaves;
  // none when that room is 10 points or less).
  std::optional<std::string> displayedLabel() const;
  std::optional<std::string> displayedValue() const;

  // ---- ZQSlider
  void setFunction(std::shared_ptr<const ZQSliderFunction> function) override;
  void setMajorTickMarkValues(std::vector<double> values) override;
  void setMedialTickMarkValues(std::vector<double> values) override;
  void setMinorTickMarkValues(std::vector<double> values) override;
  void setInsetLevel(std::int64_t level) override;
  void setLabel(std::string label) override;
  void setEnabled(bool enabled) override;
  void setShowsContextMenuHighlight(bool value) override;
  void updateKnobLocationAndVisibility() override;
  void updateValue() override;
  void updateLayer() override;
  int endpointToTrackForMouseDownAtPoint(QPointF point) const override;
  void beginMouseTracking(QPointF point) override;
  double updateMouseTracking(int endpoint, QPointF point, std::uint64_t modifiers, bool* didSnap) override;
  void endMouseTracking() override;
  bool ignoresScrollWheelEventsForAxis(int axis) const override;

  // ---- LayerDelegate
  void drawLayer(platform::ui::Layer& layer, QPainter& painter) override;

  QSize sizeHint() const override;

 protected:
  // A subclass's knob, put into the foreground clip layer.
  void installKnobLayer(std::shared_ptr<platform::ui::Layer> knob);
  QPainterPath focusRingMask() const override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct TrackingContext {
    double grabOffset = 0;
    double minKnobLoc = 0;
    double maxKnobLoc = 0;
    std::vector<double> allStops;
    std::vector<double> snapStops;
  };

  // Along the axis: the point's coordinate from the start of the track.
  double axisCoordinate(QPointF point) const;
  double axisLength() const;
  // A rectangle given along the axis (from, length) as a Qt frame of the bar.
  QRectF axisRect(double from, double length) const;
  void ensureTickMarksLayerExists();
  void ensureLabelAndValueLayerExists();
  void layoutOverlayLayers();
  void drawTickMarks(QPainter& painter, const QRectF& bounds);
  void drawLabelAndValue(QPainter& painter, const QRectF& bounds);
  // The fill's rectangle in the coordinates of a sibling layer (empty while hidden).
  QRectF fillRectIn(const platform::ui::Layer& layer) const;

  bool vertical_ = false;
  std::shared_ptr<platform::ui::Layer> bgClipLayer_;
  std::shared_ptr<platform::ui::Layer> fgClipLayer_;
  std::shared_ptr<platform::ui::Layer> bgLayer1_;
  std::shared_ptr<platform::ui::Layer> bgLayer2_;
  std::shared_ptr<platform::ui::Layer> trackLayer1_;
  std::shared_ptr<platform::ui::Layer> trackLayer2_;
  std::shared_ptr<platform::ui::Layer> fillLayer_;
  std::shared_ptr<platform::ui::Layer> knobLayer_;
  std::shared_ptr<platform::ui::Layer> tickMarksLayer_;
  std::shared_ptr<platform::ui::Layer> labelAndValueLayer_;
  std::optional<TrackingContext> tracking_;
  bool built_ = false;
};

}  // namespace tarnovel
