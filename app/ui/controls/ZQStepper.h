#pragma once

// The small up/down stepper at the right end of a numeric field or slider.
// It holds no value: each step asks its control (a ZQStepperTarget) to step
// its own value by one unit of the granularity the modifier keys choose
// (Shift coarse, Option fine). Holding the mouse on a half steps at once,
// then repeats after the platform's spin-box delay at its repeat interval.
//
//   auto* stepper = new ZQStepper(QRect(0, 0, 13, 22), parent);   // made at its final size
//   stepper->setControl(field);                                    // field: a ZQStepperTarget
//   stepper->setBordered(true);
//
// The geometry is fixed when the stepper is made. Main thread only.

#include "app/ui/controls/ZQUIUtilities.h"
#include "platform/ui/LayerView.h"

#include <cstdint>
#include <memory>

namespace tarnovel {

namespace platform::ui {
class Layer;
class ShapeLayer;
class TrackingSession;
}  // namespace platform::ui

class ZQStepper;

class ZQStepperTarget {
 public:
  virtual ~ZQStepperTarget() = default;
  // Step the value by one unit; whether it changed.
  virtual bool stepperIncrementWithGranularity(ZQStepper& stepper, ZQIncrementGranularity granularity) = 0;
  virtual bool stepperDecrementWithGranularity(ZQStepper& stepper, ZQIncrementGranularity granularity) = 0;
  // Whether the control shows a stepper now.
  virtual bool hasStepper() const { return false; }
};

class ZQStepper : public platform::ui::LayerView {
 public:
  enum Part : std::int64_t { none = 0, lower = 1, upper = 2 };

  // The halves and arrows are built for the frame's size.
  explicit ZQStepper(QRect frame, QWidget* parent = nullptr);
  ~ZQStepper() override;

  // Not owned; the control outlives the stepper or clears itself first.
  ZQStepperTarget* control() const { return control_; }
  void setControl(ZQStepperTarget* control) { control_ = control; }
  bool isBordered() const { return bordered_; }
  void setBordered(bool bordered);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  Part highlightedPart() const { return highlightedPart_; }
  void setHighlightedPart(Part part);

  // Highlights the part, steps, and takes the highlight away 0.1 s later
  // (also when disabled).
  void performClickOnPart(Part part);
  // One step of the part, by the granularity of the modifiers held now.
  void sendActionForPart(Part part);

  // The platform's spin-box delay before repeating and repeat interval (s).
  static double repeatDelay();
  static double repeatInterval();

  const std::shared_ptr<platform::ui::ShapeLayer>& lowerHalfLayer() const { return lowerHalf_; }
  const std::shared_ptr<platform::ui::ShapeLayer>& upperHalfLayer() const { return upperHalf_; }
  const std::shared_ptr<platform::ui::Layer>& lowerArrowLayer() const { return lowerArrow_; }
  const std::shared_ptr<platform::ui::Layer>& upperArrowLayer() const { return upperArrow_; }

  void mouseDown(const platform::ui::Event& event) override;
  QSize sizeHint() const override { return fixedSize_; }

 private:
  void buildLayers(QSizeF size);
  void updateLayers();

  ZQStepperTarget* control_ = nullptr;
  bool bordered_ = false;
  bool enabled_ = true;
  Part highlightedPart_ = none;
  QSize fixedSize_;
  std::shared_ptr<platform::ui::ShapeLayer> lowerHalf_;
  std::shared_ptr<platform::ui::ShapeLayer> upperHalf_;
  std::shared_ptr<platform::ui::Layer> lowerArrow_;
  std::shared_ptr<platform::ui::Layer> upperArrow_;
  std::shared_ptr<platform::ui::TrackingSession> session_;
};

}  // namespace tarnovel
