#include "platform/ui/Animation.h"

#include "platform/dispatch/Queue.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/Layer.h"
#include "platform/ui/UiServices.h"

#include <algorithm>
#include <cmath>

namespace tarnovel::platform::ui {

// -- values

namespace {

QColor mixColors(const QColor& a, const QColor& b, double t) {
  const QColor ca = a.toRgb(), cb = b.toRgb();
  auto mix = [t](double x, double y) { return std::clamp(x + (y - x) * t, 0.0, 1.0); };
  return QColor::fromRgbF(
      static_cast<float>(mix(ca.redF(), cb.redF())), static_cast<float>(mix(ca.greenF(), cb.greenF())),
      static_cast<float>(mix(ca.blueF(), cb.blueF())), static_cast<float>(mix(ca.alphaF(), cb.alphaF())));
}

}  // namespace

AnimatableValue interpolate(const AnimatableValue& a, const AnimatableValue& b, double t) {
  if (a.index() != b.index()) return b;
  auto lerp = [t](double x, double y) { return x + (y - x) * t; };
  switch (a.index()) {
    case 0:
      return lerp(std::get<double>(a), std::get<double>(b));
    case 1: {
      const auto &p = std::get<QPointF>(a), &q = std::get<QPointF>(b);
      return QPointF(lerp(p.x(), q.x()), lerp(p.y(), q.y()));
    }
    case 2: {
      const auto &p = std::get<QSizeF>(a), &q = std::get<QSizeF>(b);
      return QSizeF(lerp(p.width(), q.width()), lerp(p.height(), q.height()));
    }
    case 3: {
      const auto &p = std::get<QRectF>(a), &q = std::get<QRectF>(b);
      return QRectF(lerp(p.x(), q.x()), lerp(p.y(), q.y()), lerp(p.width(), q.width()),
                    lerp(p.height(), q.height()));
    }
    case 4:
      return mixColors(std::get<QColor>(a), std::get<QColor>(b), t);
    case 5: {
      // Element by element: exact for translations and scales, close enough
      // for the small rotations of the interface.
      const auto &p = std::get<QTransform>(a), &q = std::get<QTransform>(b);
      return QTransform(lerp(p.m11(), q.m11()), lerp(p.m12(), q.m12()), lerp(p.m13(), q.m13()),
                        lerp(p.m21(), q.m21()), lerp(p.m22(), q.m22()), lerp(p.m23(), q.m23()),
                        lerp(p.m31(), q.m31()), lerp(p.m32(), q.m32()), lerp(p.m33(), q.m33()));
    }
  }
  return b;
}

AnimatableValue addValues(const AnimatableValue& a, const AnimatableValue& b) {
  if (a.index() != b.index()) return a;
  switch (a.index()) {
    case 0:
      return std::get<double>(a) + std::get<double>(b);
    case 1:
      return std::get<QPointF>(a) + std::get<QPointF>(b);
    case 2:
      return std::get<QSizeF>(a) + std::get<QSizeF>(b);
    case 3: {
      const auto &p = std::get<QRectF>(a), &q = std::get<QRectF>(b);
      return QRectF(p.x() + q.x(), p.y() + q.y(), p.width() + q.width(), p.height() + q.height());
    }
    case 5:
      return std::get<QTransform>(a) * std::get<QTransform>(b);
    default:
      return b;
  }
}

// -- timing

double TimingFunction::apply(double t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  if (c1x == c1y && c2x == c2y) return t;
  auto bezier = [](double u, double p1, double p2) {
    const double v = 1 - u;
    return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
  };
  // x(u) rises from 0 to 1: bisection finds u for t.
  double lo = 0, hi = 1, u = t;
  for (int i = 0; i < 60; ++i) {
    u = (lo + hi) / 2;
    if (bezier(u, c1x, c2x) < t)
      lo = u;
    else
      hi = u;
  }
  return bezier(u, c1y, c2y);
}

double Animation::activeDuration() const {
  if (std::isinf(repeatCount)) return std::numeric_limits<double>::infinity();
  return std::max(0.0, duration) * (autoreverses ? 2 : 1) * std::max(0.0, repeatCount);
}

double Animation::progressAt(double elapsed) const {
  if (duration <= 0) return timingFunction.apply(autoreverses ? 0 : 1);
  const double cycle = duration * (autoreverses ? 2 : 1);
  double p;
  if (elapsed >= activeDuration()) {
    // The end of the last run: back at the start after a reverse.
    const double runs = repeatCount - std::floor(repeatCount);
    p = autoreverses ? 0 : (runs > 0 ? runs : 1);
  } else {
    const double local = std::fmod(std::max(0.0, elapsed), cycle);
    p = autoreverses && local > duration ? (cycle - local) / duration : local / duration;
  }
  return timingFunction.apply(std::clamp(p, 0.0, 1.0));
}

std::shared_ptr<BasicAnimation> BasicAnimation::make(std::string keyPath) {
  auto animation = std::make_shared<BasicAnimation>();
  animation->keyPath = std::move(keyPath);
  return animation;
}

std::pair<AnimatableValue, AnimatableValue> BasicAnimation::endpoints(const AnimatableValue& model) const {
  AnimatableValue from = model, to = model;
  if (fromValue)
    from = *fromValue;
  else if (toValue && byValue)
    from = interpolate(*toValue, addValues(*toValue, *byValue), -1);
  if (toValue)
    to = *toValue;
  else if (byValue)
    to = addValues(from, *byValue);
  return {from, to};
}

std::optional<AnimatableValue> BasicAnimation::valueAt(double elapsed, const AnimatableValue& model) const {
  const auto [from, to] = endpoints(model);
  return interpolate(from, to, progressAt(elapsed));
}

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::make(std::string keyPath) {
  auto animation = std::make_shared<KeyframeAnimation>();
  animation->keyPath = std::move(keyPath);
  return animation;
}

std::optional<AnimatableValue> KeyframeAnimation::valueAt(double elapsed, const AnimatableValue&) const {
  if (values.empty()) return std::nullopt;
  if (values.size() == 1) return values.front();
  const double p = progressAt(elapsed);
  const std::size_t n = values.size();
  auto timeOf = [&](std::size_t i) {
    return keyTimes.size() == n ? keyTimes[i] : static_cast<double>(i) / static_cast<double>(n - 1);
  };
  std::size_t segment = 0;
  while (segment + 2 < n && p > timeOf(segment + 1)) ++segment;
  const double start = timeOf(segment), end = timeOf(segment + 1);
  double local = end > start ? std::clamp((p - start) / (end - start), 0.0, 1.0) : 1.0;
  if (discrete) return values[local >= 1 ? segment + 1 : segment];
  if (segment < timingFunctions.size()) local = timingFunctions[segment].apply(local);
  return interpolate(values[segment], values[segment + 1], local);
}

std::shared_ptr<SpringAnimation> SpringAnimation::make(std::string keyPath) {
  auto animation = std::make_shared<SpringAnimation>();
  animation->keyPath = std::move(keyPath);
  animation->duration = -1;  // the settling time
  return animation;
}

double SpringAnimation::position(double t) const {
  const double m = std::max(mass, 1e-6), k = std::max(stiffness, 1e-6), c = std::max(damping, 0.0);
  const double w0 = std::sqrt(k / m);
  const double zeta = c / (2 * std::sqrt(k * m));
  const double x0 = -1, v0 = initialVelocity;
  double x;
  if (zeta < 1) {
    const double wd = w0 * std::sqrt(1 - zeta * zeta);
    const double b = (v0 + zeta * w0 * x0) / wd;
    x = std::exp(-zeta * w0 * t) * (x0 * std::cos(wd * t) + b * std::sin(wd * t));
  } else if (zeta == 1) {
    x = std::exp(-w0 * t) * (x0 + (v0 + w0 * x0) * t);
  } else {
    const double root = std::sqrt(zeta * zeta - 1);
    const double r1 = -w0 * (zeta - root), r2 = -w0 * (zeta + root);
    const double c2 = (v0 - r1 * x0) / (r2 - r1), c1 = x0 - c2;
    x = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
  }
  return 1 + x;
}

double SpringAnimation::settlingDuration() const {
  double last = 0;
  for (double t = 0; t <= 60; t += 1.0 / 240)
    if (std::abs(1 - position(t)) >= 0.001) last = t;
  return last + 1.0 / 240;
}

std::optional<AnimatableValue> SpringAnimation::valueAt(double elapsed, const AnimatableValue& model) const {
  const double length = duration > 0 ? duration : settlingDuration();
  const auto [from, to] = endpoints(model);
  if (elapsed >= length) return to;
  return interpolate(from, to, position(std::max(0.0, elapsed)));
}

std::shared_ptr<AnimationGroup> AnimationGroup::make() {
  return std::make_shared<AnimationGroup>();
}

std::optional<AnimatableValue> AnimationGroup::valueAt(double, const AnimatableValue&) const {
  return std::nullopt;
}

std::shared_ptr<Animation> AnimationGroup::clone() const {
  auto copy = std::make_shared<AnimationGroup>(*this);
  for (auto& animation : copy->animations) animation = animation->clone();
  return copy;
}

// -- transactions

namespace {

// The animations a transaction began, and its completion, which runs when
// the transaction is committed and every one of them has ended.
struct TransactionGroup {
  int running = 0;
  bool committed = false;
  std::function<void()> completion;

  static void fireIfDone(const std::shared_ptr<TransactionGroup>& group) {
    if (!group->committed || group->running > 0 || !group->completion) return;
    auto completion = std::move(group->completion);
    group->completion = nullptr;
    completion();
  }
};

struct TransactionState {
  std::optional<double> duration;
  bool disableActions = false;
  std::optional<TimingFunction> timing;
  std::shared_ptr<TransactionGroup> group = std::make_shared<TransactionGroup>();
};

std::vector<TransactionState>& transactions() {
  static std::vector<TransactionState> stack;
  return stack;
}

}  // namespace

void Transaction::begin() {
  transactions().emplace_back();
}

void Transaction::commit() {
  auto& stack = transactions();
  if (stack.empty()) return;
  auto group = stack.back().group;
  stack.pop_back();
  group->committed = true;
  TransactionGroup::fireIfDone(group);
}

void Transaction::run(const std::function<void()>& changes, std::function<void()> completion) {
  begin();
  setCompletionBlock(std::move(completion));
  if (changes) changes();
  commit();
}

void Transaction::withActionsDisabled(const std::function<void()>& changes) {
  begin();
  setDisableActions(true);
  if (changes) changes();
  commit();
}

void Transaction::setAnimationDuration(double seconds) {
  if (!transactions().empty()) transactions().back().duration = seconds;
}

double Transaction::animationDuration() {
  for (auto it = transactions().rbegin(); it != transactions().rend(); ++it)
    if (it->duration) return *it->duration;
  return 0;
}

void Transaction::setDisableActions(bool disable) {
  if (!transactions().empty()) transactions().back().disableActions = disable;
}

bool Transaction::disableActions() {
  for (const auto& state : transactions())
    if (state.disableActions) return true;
  return false;
}

void Transaction::setAnimationTimingFunction(TimingFunction function) {
  if (!transactions().empty()) transactions().back().timing = function;
}

TimingFunction Transaction::animationTimingFunction() {
  for (auto it = transactions().rbegin(); it != transactions().rend(); ++it)
    if (it->timing) return *it->timing;
  return TimingFunction::standard();
}

void Transaction::setCompletionBlock(std::function<void()> completion) {
  if (!transactions().empty()) transactions().back().group->completion = std::move(completion);
}

std::function<void()> Transaction::completionForAnimation() {
  if (transactions().empty()) return {};
  auto group = transactions().back().group;
  ++group->running;
  return [group] {
    --group->running;
    TransactionGroup::fireIfDone(group);
  };
}

// -- engine

struct AnimationEngine::ValueAnimation {
  std::uint64_t id;
  const void* owner;
  AnimatableValue from, to;
  double start, duration;
  TimingFunction timing;
  Setter setter;
  std::function<void(bool)> completion;
};

AnimationEngine::AnimationEngine() = default;

AnimationEngine& AnimationEngine::shared() {
  static AnimationEngine engine;
  return engine;
}

double AnimationEngine::now() const {
  return static_cast<double>(uiServices().mainScheduler().now()) / 1e9;
}

void AnimationEngine::setDisplayLink(std::shared_ptr<DisplayLink> link) {
  if (link_ && ownLink_) link_->invalidate();
  link_ = std::move(link);
  ownLink_ = link_ == nullptr;
  if (link_ && !ownLink_) {
    if (auto* manual = dynamic_cast<ManualDisplayLink*>(link_.get()))
      manual->setCallback([this](const DisplayLinkFrame& frame) { tick(frame.targetTimestamp); });
  }
  frameTime_ = now();
}

void AnimationEngine::ensureRunning() {
  if (activeCount() == 0) frameTime_ = now();
  if (!link_ && ownLink_) {
    Scheduler* scheduler = &uiServices().mainScheduler();
    link_ = DisplayLink::make("UIAnimation", [this, scheduler](const DisplayLinkFrame& frame) {
      scheduler->mainQueue()->async([this, target = frame.targetTimestamp] { tick(target); });
    });
  }
  if (link_) link_->setPaused(false);
}

std::size_t AnimationEngine::activeCount() const {
  std::size_t layers = 0;
  for (const auto& weak : layers_)
    if (auto layer = weak.lock(); layer && layer->hasAnimations()) ++layers;
  return values_.size() + layers;
}

void AnimationEngine::tick(HostTime targetTimestamp) {
  frameTime_ = static_cast<double>(targetTimestamp) / 1e9;
  const auto values = values_;
  for (const auto& animation : values) {
    const double elapsed = frameTime_ - animation->start;
    const bool done = elapsed >= animation->duration;
    const double t = done ? 1 : animation->timing.apply(std::clamp(elapsed / animation->duration, 0.0, 1.0));
    if (animation->setter)
      animation->setter(done ? animation->to : interpolate(animation->from, animation->to, t));
    if (done) {
      std::erase(values_, animation);
      if (animation->completion) animation->completion(true);
    }
  }
  const auto layers = layers_;
  for (const auto& weak : layers)
    if (auto layer = weak.lock()) layer->advanceAnimations(frameTime_);
  std::erase_if(layers_, [](const auto& weak) {
    auto layer = weak.lock();
    return !layer || !layer->hasAnimations();
  });
  if (values_.empty() && layers_.empty() && link_) link_->setPaused(true);
}

void AnimationEngine::setAnimationsEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) finishAll();
}

void AnimationEngine::finishAll() {
  auto values = std::move(values_);
  values_.clear();
  for (const auto& animation : values) {
    if (animation->setter) animation->setter(animation->to);
    if (animation->completion) animation->completion(true);
  }
  auto layers = std::move(layers_);
  layers_.clear();
  for (const auto& weak : layers)
    if (auto layer = weak.lock()) layer->finishAnimations();
}

std::uint64_t AnimationEngine::animateValue(AnimatableValue from, AnimatableValue to, double duration,
                                            TimingFunction timing, Setter setter,
                                            std::function<void(bool)> completion, const void* owner) {
  if (!enabled_ || duration <= 0) {
    if (setter) setter(to);
    if (completion) completion(true);
    return 0;
  }
  ensureRunning();
  auto animation = std::make_shared<ValueAnimation>(ValueAnimation{nextId_++, owner, from, std::move(to),
                                                                   frameTime_, duration, timing,
                                                                   std::move(setter), std::move(completion)});
  if (animation->setter) animation->setter(from);
  values_.push_back(animation);
  return animation->id;
}

void AnimationEngine::cancelValueAnimations(const void* owner) {
  std::vector<std::shared_ptr<ValueAnimation>> cancelled;
  std::erase_if(values_, [&](const auto& animation) {
    if (animation->owner != owner) return false;
    cancelled.push_back(animation);
    return true;
  });
  for (const auto& animation : cancelled)
    if (animation->completion) animation->completion(false);
}

void AnimationEngine::layerAnimationsChanged(const std::shared_ptr<Layer>& layer) {
  if (!enabled_) {
    layer->finishAnimations();
    return;
  }
  for (const auto& weak : layers_)
    if (weak.lock() == layer) {
      ensureRunning();
      return;
    }
  ensureRunning();
  layers_.push_back(layer);
}

void AnimationEngine::layerDestroyed(const Layer* layer) {
  std::erase_if(layers_, [layer](const auto& weak) {
    auto strong = weak.lock();
    return !strong || strong.get() == layer;
  });
}

}  // namespace tarnovel::platform::ui
