#pragma once

// The transparent view laid over the stage while the user sets the
// direction an effect travels in. The user presses where the effect starts
// and drags towards where it goes: the overlay draws the arrow with a dot at
// each end and guide lines across the whole view that show the wave fronts,
// puts the angle in a tag beyond the arrow's tip, snaps to 15° steps while
// Shift is held (pressing or releasing Shift re-snaps at once), and on
// release hands the angle to its owner. Drags shorter than 20 points set
// nothing.
//
//   auto* overlay = new EffectDirectionOverlayView(stageView);
//   overlay->setGeometry(stageView->rect());
//   overlay->setCallback([effect](double radians) { effect->setDirection(radians); });
//
// Angles are in radians, in (−π, π], counter-clockwise from the view's
// positive x axis as the user sees it (0 to the right, π/2 upwards), even
// though the view's own coordinates grow downwards.
//
// Main thread only.

#include "app/ui/controls/ZQSlider.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerView.h"

#include <QtCore/QPointF>
#include <QtGui/QPainterPath>

#include <functional>
#include <memory>
#include <vector>

namespace tarnovel {

class ZQHelpTagController;
namespace platform::ui {
class TrackingSession;
}
class NumberFormatter;

class EffectDirectionOverlayView final : public platform::ui::LayerView, public ZQShortcutsProvider {
 public:
  static constexpr double kMinimumDragLength = 20;
  static constexpr double kDotDiameter = 10;
  static constexpr double kArrowWidth = 4;
  static constexpr double kGuideSpacing = 100;

  explicit EffectDirectionOverlayView(QWidget* parent = nullptr);
  ~EffectDirectionOverlayView() override;

  // Called once per accepted drag with its angle.
  using Callback = std::function<void(double radians)>;
  void setCallback(Callback callback) { callback_ = std::move(callback); }

  bool isTrackingMouse() const { return isTrackingMouse_; }
  // In the view's coordinates; the end is the snapped one while Shift is held.
  QPointF startLocation() const { return startLocation_; }
  QPointF endLocation() const { return endLocation_; }

  // The arrow (dots and shaft) and the guide lines, in the view's coordinates.
  QPainterPath arrowPath() const;
  QPainterPath guideLinesPath() const;
  // The x of each guide line in the frame turned to the drag's direction,
  // with the start at 0.
  std::vector<double> guideLineOffsets() const;
  const std::shared_ptr<platform::ui::ShapeLayer>& arrowLayer() const { return arrowLayer_; }
  const std::shared_ptr<platform::ui::ShapeLayer>& guideLayer() const { return guideLayer_; }
  // The angle tag (null before the first tag was shown).
  ZQHelpTagController* angleTag() const { return tagController_.get(); }

  // The edge of the tag for an angle: 0 left, 1 below, 2 right, 3 above
  // (edges with y up, as help tags take them).
  static int tagEdgeForAngle(double radians);
  // The end point while Shift is held: the angle brought to the nearest 15°
  // step, at the mouse's distance from the start (view coordinates).
  static QPointF snappedEnd(QPointF start, QPointF mouse);

  // ---- ZQShortcutsProvider
  std::vector<ZQShortcut> shortcuts() const override;

  // ---- Responder
  void mouseDown(const platform::ui::Event& event) override;
  void cursorUpdate(const platform::ui::Event& event) override;

 private:
  // The angle from start to end as the user sees it.
  double dragAngle() const;
  double dragLength() const;
  void setTracking(bool tracking);
  void setStartLocation(QPointF point);
  void setEndLocation(QPointF point);
  void trackingEvent(const platform::ui::Event& event);
  void endTracking();
  void updateLayers();
  void showAngleTag();
  void hideAngleTag();

  Callback callback_;
  bool isTrackingMouse_ = false;
  QPointF startLocation_;
  QPointF endLocation_;
  QPointF lastMouse_;
  bool shift_ = false;
  std::shared_ptr<platform::ui::ShapeLayer> arrowLayer_;
  std::shared_ptr<platform::ui::ShapeLayer> guideLayer_;
  std::unique_ptr<ZQHelpTagController> tagController_;
  std::shared_ptr<platform::ui::TrackingSession> session_;
};

}  // namespace tarnovel
