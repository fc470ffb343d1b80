#pragma once

// Three small pieces the live screen builds on:
// - ZQLiveViewControllerBase: the base of the live view's controller. It
//   gives the rest of the application one entry for showing a tempo on the
//   live view's beat widget, and passes actions the controller does not
//   take itself on to the object its subclass names;
// - ZQMasterIntensitySlider: the live view's master intensity slider, whose
//   knob and fill follow proportions of the track, and whose track and
//   fill can animate along with a surrounding layout animation;
// - ZQNavigationMatrixCell: the dot of a navigation matrix, filled when
//   selected or pressed, outlined otherwise.
//
//   class LiveViewController : public ZQLiveViewControllerBase {
//     LiveBeatWidget* beatWidget() override { return left_.beatWidget(); }
//     platform::ui::Responder* forwardingTargetForUnhandledAction(std::string_view) const override {
//       return cuelists_.get();
//     }
//   };
//   AnimationContext::runAnimationGroup([&](AnimationContext& c) {
//     c.setDuration(0.15);
//     live.setBPMDisplayValue(128);           // animates from the value shown
//   });
//
// Main thread only.

#include "app/ui/controls/ZQButtonCell.h"
#include "app/ui/controls/ZQLinearSlider.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <string_view>

namespace tarnovel {

// The live view's beat widget, as far as the base needs it.
class LiveBeatWidget {
 public:
  virtual ~LiveBeatWidget() = default;
  virtual double bpmDisplayValue() const = 0;
  virtual void setBPMDisplayValue(double bpm) = 0;
};

class ZQLiveViewControllerBase : public platform::ui::ViewController {
 public:
  // Shows the tempo on the beat widget of the left pane; inside an
  // animation group (or a transaction with a duration) the change animates
  // from the value shown with the group's duration and timing. Nothing
  // without a beat widget.
  void setBPMDisplayValue(double bpm);

  // Actions this controller does not take go to the subclass's target.
  platform::ui::Responder* forwardingTargetForAction(std::string_view action) const override;

 protected:
  // The beat widget of the left pane, null when it has none (yet).
  virtual LiveBeatWidget* beatWidget() { return nullptr; }
  // The object that takes an action the controller does not; null for none
  // (the action then goes on along the chain).
  virtual platform::ui::Responder* forwardingTargetForUnhandledAction(std::string_view action) const {
    (void)action;
    return nullptr;
  }

 private:
  std::uint64_t bpmAnimation_ = 0;
};

class ZQMasterIntensitySlider final : public ZQLinearSlider {
 public:
  explicit ZQMasterIntensitySlider(QRect frame, QWidget* parent = nullptr);

  // While set, changes of the track's and the fill's geometry animate with
  // the duration of the transaction around them; clear, they take the
  // linear slider's actions (none).
  bool enablesTrackAndFillAnimation() const { return enablesTrackAndFillAnimation_; }
  void setEnablesTrackAndFillAnimation(bool enables);

  std::optional<std::shared_ptr<platform::ui::Animation>> actionForLayer(platform::ui::Layer& layer,
                                                                         const std::string& key) override;

 private:
  bool enablesTrackAndFillAnimation_ = false;
};

class ZQNavigationMatrixCell final : public ZQBaseButtonCell {
 public:
  // A circle 2 points in from the frame: filled when on or pressed,
  // otherwise outlined (1 point, half a point further in). No title or image.
  void drawWithFrame(QPainter& painter, const QRectF& frame) override;
  // The dot's colour for the look of the control view.
  QColor dotColor() const;
};

}  // namespace tarnovel
