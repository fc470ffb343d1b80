#pragma once

// Animating widgets: groups of animated changes with one duration, timing
// and completion, and transitions between two states of a view.
//
//   AnimationContext::runAnimationGroup([&](AnimationContext& context) {
//     context.setDuration(0.3);
//     context.setTimingFunction(TimingFunction::easeInEaseOut());
//     context.animateFrame(sidebar, QRect(0, 0, 240, height));
//     context.animateOpacity(hint, 0);
//     bezel->setOpacity(1);               // layer changes in the group animate too
//   }, [] { sidebarDidOpen(); });
//
//   runTransition(content, {ViewTransition::push, ViewTransition::fromRight}, [&] { showSetupScreen(); });
//
// Timed by the animation engine (Animation.h): ticked by its display link,
// ended at once when animations are off. Main thread only.

#include "platform/ui/Animation.h"

#include <QtCore/QRect>

#include <functional>
#include <memory>

class QWidget;

namespace tarnovel::platform::ui {

class AnimationContext {
 public:
  // Runs the changes with the group's settings; the completion runs when
  // every animation begun in it has ended.
  static void runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                std::function<void()> completion = {});

  double duration() const { return duration_; }
  void setDuration(double seconds);
  const TimingFunction& timingFunction() const { return timing_; }
  void setTimingFunction(TimingFunction timing);

  // The widget's geometry to the rectangle (in its parent).
  void animateFrame(QWidget* widget, QRect to);
  // The widget's opacity (through an opacity effect) to the value.
  void animateOpacity(QWidget* widget, double to);
  // Any value, through the setter.
  void animateValue(AnimatableValue from, AnimatableValue to, AnimationEngine::Setter setter);

  struct Group;

 private:
  explicit AnimationContext(std::shared_ptr<Group> group) : group_(std::move(group)) {}
  std::function<void(bool)> ended();

  std::shared_ptr<Group> group_;
  double duration_ = 0.25;
  TimingFunction timing_ = TimingFunction::standard();
};

struct ViewTransition {
  enum Type { fade, push, reveal, moveIn };
  enum Direction { fromRight, fromLeft, fromTop, fromBottom };
  Type type = fade;
  Direction direction = fromRight;
  double duration = 0.25;
  TimingFunction timing = TimingFunction::easeInEaseOut();
};

// Shows the container as it was, runs the change, then animates from the
// old picture to the new one; the completion runs at the end.
void runTransition(QWidget* container, const ViewTransition& transition, const std::function<void()>& change,
                   std::function<void()> completion = {});

}  // namespace tarnovel::platform::ui
