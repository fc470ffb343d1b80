#pragma once

// The application's on/off switch: a rounded track and a round knob that
// slides between its ends. A click toggles it; the knob can be dragged and
// settles at the nearer end on release. It sends its action through the
// application object and reports its value to the binding "on".
//
//   auto* output = new ZQSwitch();
//   output->setAction("toggleOutput:");
//   output->bindings().bind("on", settings, "outputEnabled");
//   output->setOn(true);                 // moves the knob, sends nothing
//
// The knob takes the height of the switch when the switch is first given a
// size and keeps it. Main thread only.

#include "platform/notify/PropertyValue.h"
#include "platform/ui/Binding.h"
#include "platform/ui/LayerView.h"
#include "platform/ui/Responder.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tarnovel {

namespace platform::ui {
class Layer;
class TrackingSession;
}  // namespace platform::ui

class ZQSwitch : public platform::ui::LayerView, public platform::ui::UserInterfaceItem {
 public:
  explicit ZQSwitch(QWidget* parent = nullptr);
  ~ZQSwitch() override;

  bool isOn() const { return on_; }
  // Moves the knob to its end (sliding) and recolours; sends nothing.
  void setOn(bool on);
  // 0 at the left end, 1 at the right; between while dragged.
  double relativeKnobPosition() const { return relativeKnobPosition_; }
  void setRelativeKnobPosition(double position);
  // A disabled switch ignores the mouse; it looks the same.
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

  std::int64_t tag() const override { return tag_.load(); }
  void setTag(std::int64_t tag) { tag_ = tag; }
  platform::ui::Responder* target() const { return target_.get(); }
  void setTarget(platform::ui::Responder* target);
  std::string action() const override { return action_; }
  void setAction(std::string action) { action_ = std::move(action); }
  const platform::PropertyValue& representedObject() const { return representedObject_; }
  void setRepresentedObject(platform::PropertyValue object) { representedObject_ = std::move(object); }
  // The binding "on" (none turns the switch off).
  platform::ui::Bindings& bindings() { return bindings_; }

  // Toggles, reports the new value to "on", sends the action (enabled or not).
  void performClick();
  void sendAction();

  const std::shared_ptr<platform::ui::Layer>& trackLayer() const { return track_; }
  const std::shared_ptr<platform::ui::Layer>& knobLayer() const { return knob_; }
  void updateAppearance();
  void updateKnobLocation();

  void mouseDown(const platform::ui::Event& event) override;
  QSize sizeHint() const override { return {38, 22}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void settle(double knobX, double range);
  // Animated like an implicit change of the layers.
  void animated(const std::function<void()>& changes);

  bool on_ = false;
  double relativeKnobPosition_ = 0;
  bool enabled_ = true;
  bool highlighted_ = false;
  std::atomic<std::int64_t> tag_{0};
  platform::ui::ResponderRef target_;
  std::string action_;
  platform::PropertyValue representedObject_;
  std::shared_ptr<platform::ui::Layer> track_;
  std::shared_ptr<platform::ui::Layer> knob_;
  bool knobSized_ = false;
  std::shared_ptr<platform::ui::TrackingSession> session_;
  platform::ui::Bindings bindings_;
};

}  // namespace tarnovel
