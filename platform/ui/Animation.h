#pragma once

// Animations of the user interface, timed by one clock: the animation
// engine's display link (a real one on its own thread, or a manual one in
// tests). Values are computed for the time the next frame shows, so that a
// test ticking the manual link at an instant sees the value of that instant.
//
// - Transactions group layer changes: inside one with a duration, changes of
//   animatable layer properties animate from the old to the new value
//   (implicit animations); outside one, or with actions disabled, they take
//   effect at once. The completion runs when every animation begun in the
//   transaction has ended.
//     Transaction::run([&] {
//       Transaction::setAnimationDuration(0.3);
//       bezel->setBackgroundColor(pressed);
//     }, [] { done(); });
//     Transaction::withActionsDisabled([&] { bezel->setOpacity(0.5); });
// - Explicit layer animations (Layer::addAnimation): basic (from, to, by),
//   key-frame, spring and groups, with timing functions, repeat counts,
//   auto-reverse and begin times (seconds after being added).
// - Value animations drive anything else (a widget's frame or opacity,
//   AnimationContext's animators, view transitions) through a setter.
// - setAnimationsEnabled(false) ends every animation at once (tests, and
//   the user's reduced motion): end values show at once and completions run.
//
// Main thread only.

#include "platform/dispatch/Scheduler.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QColor>
#include <QtGui/QTransform>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarnovel::platform::ui {

class DisplayLink;
class Layer;

// What an animatable property holds.
using AnimatableValue = std::variant<double, QPointF, QSizeF, QRectF, QColor, QTransform>;
// The value between a and b at fraction t (t outside 0...1 extrapolates;
// springs overshoot). Values of different kinds give b.
AnimatableValue interpolate(const AnimatableValue& a, const AnimatableValue& b, double t);
AnimatableValue addValues(const AnimatableValue& a, const AnimatableValue& b);

// A cubic Bézier easing from (0, 0) to (1, 1).
struct TimingFunction {
  double c1x = 0, c1y = 0, c2x = 1, c2y = 1;

  static TimingFunction linear() { return {0, 0, 1, 1}; }
  static TimingFunction easeIn() { return {0.42, 0, 1, 1}; }
  static TimingFunction easeOut() { return {0, 0, 0.58, 1}; }
  static TimingFunction easeInEaseOut() { return {0.42, 0, 0.58, 1}; }
  // The default of implicit animations.
  static TimingFunction standard() { return {0.25, 0.1, 0.25, 1}; }

  double apply(double t) const;
  friend bool operator==(const TimingFunction&, const TimingFunction&) = default;
};

class Animation {
 public:
  enum class FillMode { removed, forwards, backwards, both };

  virtual ~Animation() = default;

  // The layer property animated ("opacity", "position", ...); groups have none.
  std::string keyPath;
  double duration = 0.25;
  // Seconds after the animation is added.
  double beginTime = 0;
  TimingFunction timingFunction = TimingFunction::linear();
  double repeatCount = 1;  // infinity: for ever
  bool autoreverses = false;
  FillMode fillMode = FillMode::removed;
  bool removedOnCompletion = true;
  // Called once: finished is false when the animation was removed first.
  std::function<void(bool finished)> completion;

  // The length of one run, and of all runs with repeats and reverses.
  virtual double activeDuration() const;
  // The value at `elapsed` seconds after the begin time, over the model value.
  virtual std::optional<AnimatableValue> valueAt(double elapsed, const AnimatableValue& model) const = 0;
  // The fraction of one run at `elapsed`, after repeats, reverses and timing.
  double progressAt(double elapsed) const;

  virtual std::shared_ptr<Animation> clone() const = 0;
};

class BasicAnimation : public Animation {
 public:
  static std::shared_ptr<BasicAnimation> make(std::string keyPath);
  // None: the model value (from), the model value plus byValue (to).
  std::optional<AnimatableValue> fromValue, toValue, byValue;

  std::optional<AnimatableValue> valueAt(double elapsed, const AnimatableValue& model) const override;
  std::shared_ptr<Animation> clone() const override { return std::make_shared<BasicAnimation>(*this); }

 protected:
  std::pair<AnimatableValue, AnimatableValue> endpoints(const AnimatableValue& model) const;
};

class KeyframeAnimation final : public Animation {
 public:
  static std::shared_ptr<KeyframeAnimation> make(std::string keyPath);
  std::vector<AnimatableValue> values;
  // Fractions 0...1 of the duration, one per value (empty: evenly spaced).
  std::vector<double> keyTimes;
  // One per segment (empty: linear).
  std::vector<TimingFunction> timingFunctions;
  bool discrete = false;

  std::optional<AnimatableValue> valueAt(double elapsed, const AnimatableValue& model) const override;
  std::shared_ptr<Animation> clone() const override { return std::make_shared<KeyframeAnimation>(*this); }
};

// A damped spring from the from value to the to value; its duration is the
// settling time unless set.
class SpringAnimation final : public BasicAnimation {
 public:
  static std::shared_ptr<SpringAnimation> make(std::string keyPath);
  double mass = 1;
  double stiffness = 100;
  double damping = 10;
  double initialVelocity = 0;

  // The time after which the spring stays within 0.1 % of its target.
  double settlingDuration() const;
  // The position (0 at from, 1 at to) after t seconds.
  double position(double t) const;
  std::optional<AnimatableValue> valueAt(double elapsed, const AnimatableValue& model) const override;
  std::shared_ptr<Animation> clone() const override { return std::make_shared<SpringAnimation>(*this); }
};

// Animations of several properties of one layer on one time line.
class AnimationGroup final : public Animation {
 public:
  static std::shared_ptr<AnimationGroup> make();
  std::vector<std::shared_ptr<Animation>> animations;

  std::optional<AnimatableValue> valueAt(double elapsed, const AnimatableValue& model) const override;
  std::shared_ptr<Animation> clone() const override;
};

class Transaction {
 public:
  static void begin();
  static void commit();
  // begin, changes, commit; the completion runs when the transaction's
  // animations have ended (at once when there are none).
  static void run(const std::function<void()>& changes, std::function<void()> completion = {});
  static void withActionsDisabled(const std::function<void()>& changes);

  // Of the innermost open transaction (outside any: no duration, actions on).
  static void setAnimationDuration(double seconds);
  static double animationDuration();
  static void setDisableActions(bool disable);
  static bool disableActions();
  static void setAnimationTimingFunction(TimingFunction function);
  static TimingFunction animationTimingFunction();
  static void setCompletionBlock(std::function<void()> completion);

  // Internal: an animation begins inside the open transaction; the closure
  // is called when it ends (none outside a transaction).
  static std::function<void()> completionForAnimation();
};

// Runs the animations the engine knows; ticked by its display link.
class AnimationEngine {
 public:
  static AnimationEngine& shared();

  // The engine's clock: host time from the UI scheduler, in seconds.
  double now() const;
  // The time the values are computed for (the last frame's target).
  double frameTime() const { return frameTime_; }

  // Uses a link of the caller (a ManualDisplayLink in tests); null goes back
  // to the engine's own real link.
  void setDisplayLink(std::shared_ptr<DisplayLink> link);
  // One frame shown at the target time (host time): what the link calls.
  void tick(HostTime targetTimestamp);

  void setAnimationsEnabled(bool enabled);
  bool animationsEnabled() const { return enabled_; }

  // A value animation: the setter gets the value at each frame, the end
  // value last; the completion runs after it.
  using Setter = std::function<void(const AnimatableValue&)>;
  std::uint64_t animateValue(AnimatableValue from, AnimatableValue to, double duration, TimingFunction timing,
                             Setter setter, std::function<void(bool finished)> completion = {},
                             const void* owner = nullptr);
  void cancelValueAnimations(const void* owner);
  std::size_t activeCount() const;

  // Internal: layers with animations register for frames.
  void layerAnimationsChanged(const std::shared_ptr<Layer>& layer);
  void layerDestroyed(const Layer* layer);

 private:
  AnimationEngine();
  void ensureRunning();
  void finishAll();

  struct ValueAnimation;
  std::vector<std::shared_ptr<ValueAnimation>> values_;
  std::vector<std::weak_ptr<Layer>> layers_;
  std::shared_ptr<DisplayLink> link_;
  bool ownLink_ = true;
  bool enabled_ = true;
  double frameTime_ = 0;
  std::uint64_t nextId_ = 1;
};

}  // namespace tarnovel::platform::ui
