#include "platform/ui/ViewAnimation.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

namespace tarnovel::platform::ui {

struct AnimationContext::Group {
  int running = 0;
  bool closed = false;
  std::function<void()> completion;

  static void fireIfDone(const std::shared_ptr<Group>& group) {
    if (!group->closed || group->running > 0 || !group->completion) return;
    auto completion = std::move(group->completion);
    group->completion = nullptr;
    completion();
  }
};

void AnimationContext::runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                         std::function<void()> completion) {
  auto group = std::make_shared<Group>();
  group->completion = std::move(completion);
  AnimationContext context(group);
  // Layer changes inside the group animate with it.
  ++group->running;
  Transaction::run(
      [&] {
        Transaction::setAnimationDuration(context.duration_);
        Transaction::setAnimationTimingFunction(context.timing_);
        if (changes) changes(context);
      },
      [group] {
        --group->running;
        Group::fireIfDone(group);
      });
  group->closed = true;
  Group::fireIfDone(group);
}

void AnimationContext::setDuration(double seconds) {
  duration_ = std::max(0.0, seconds);
  Transaction::setAnimationDuration(duration_);
}

void AnimationContext::setTimingFunction(TimingFunction timing) {
  timing_ = timing;
  Transaction::setAnimationTimingFunction(timing_);
}

std::function<void(bool)> AnimationContext::ended() {
  auto group = group_;
  ++group->running;
  return [group](bool) {
    --group->running;
    Group::fireIfDone(group);
  };
}

void AnimationContext::animateFrame(QWidget* widget, QRect to) {
  if (widget == nullptr) return;
  QPointer<QWidget> guarded = widget;
  AnimationEngine::shared().animateValue(
      QRectF(widget->geometry()), QRectF(to), duration_, timing_,
      [guarded](const AnimatableValue& value) {
        if (guarded) guarded->setGeometry(std::get<QRectF>(value).toRect());
      },
      ended(), widget);
}

void AnimationContext::animateOpacity(QWidget* widget, double to) {
  if (widget == nullptr) return;
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
  if (effect == nullptr) {
    effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(1);
    widget->setGraphicsEffect(effect);
  }
  QPointer<QGraphicsOpacityEffect> guarded = effect;
  AnimationEngine::shared().animateValue(
      effect->opacity(), std::clamp(to, 0.0, 1.0), duration_, timing_,
      [guarded](const AnimatableValue& value) {
        if (guarded) guarded->setOpacity(std::get<double>(value));
      },
      ended(), widget);
}

void AnimationContext::animateValue(AnimatableValue from, AnimatableValue to,
                                    AnimationEngine::Setter setter) {
  AnimationEngine::shared().animateValue(std::move(from), std::move(to), duration_, timing_,
                                         std::move(setter), ended());
}

namespace {

// Paints the old and the new picture of the container by the progress.
class TransitionOverlay final : public QWidget {
 public:
  TransitionOverlay(QWidget* parent, QPixmap before, QPixmap after, ViewTransition transition)
      : QWidget(parent), before_(std::move(before)), after_(std::move(after)), transition_(transition) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(parent->rect());
    show();
    raise();
  }
  void setProgress(double progress) {
    progress_ = progress;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const double w = width(), h = height(), t = progress_;
    QPointF toOld, fromNew;
    switch (transition_.direction) {
      case ViewTransition::fromRight:
        toOld = {-w, 0};
        fromNew = {w, 0};
        break;
      case ViewTransition::fromLeft:
        toOld = {w, 0};
        fromNew = {-w, 0};
        break;
      case ViewTransition::fromTop:
        toOld = {0, h};
        fromNew = {0, -h};
        break;
      case ViewTransition::fromBottom:
        toOld = {0, -h};
        fromNew = {0, h};
        break;
    }
    switch (transition_.type) {
      case ViewTransition::fade:
        painter.drawPixmap(0, 0, before_);
        painter.setOpacity(t);
        painter.drawPixmap(0, 0, after_);
        break;
      case ViewTransition::push:
        painter.drawPixmap(toOld * t, before_);
        painter.drawPixmap(fromNew * (1 - t), after_);
        break;
      case ViewTransition::reveal:
        // The old picture slides away and uncovers the new one.
        painter.drawPixmap(0, 0, after_);
        painter.drawPixmap(toOld * t, before_);
        break;
      case ViewTransition::moveIn:
        // The new picture slides in over the old one.
        painter.drawPixmap(0, 0, before_);
        painter.drawPixmap(fromNew * (1 - t), after_);
        break;
    }
  }

 private:
  QPixmap before_, after_;
  ViewTransition transition_;
  double progress_ = 0;
};

}  // namespace

void runTransition(QWidget* container, const ViewTransition& transition, const std::function<void()>& change,
                   std::function<void()> completion) {
  if (container == nullptr) return;
  AnimationEngine& engine = AnimationEngine::shared();
  if (!engine.animationsEnabled() || transition.duration <= 0 || !container->isVisible()) {
    if (change) change();
    if (completion) completion();
    return;
  }
  const QPixmap before = container->grab();
  if (change) change();
  if (container->layout() != nullptr) container->layout()->activate();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const QPixmap after = container->grab();
  QPointer<TransitionOverlay> overlay = new TransitionOverlay(container, before, after, transition);
  engine.animateValue(
      0.0, 1.0, transition.duration, transition.timing,
      [overlay](const AnimatableValue& value) {
        if (overlay) overlay->setProgress(std::get<double>(value));
      },
      [overlay, completion = std::move(completion)](bool) {
        if (overlay) overlay->deleteLater();
        if (completion) completion();
      },
      container);
}

}  // namespace tarnovel::platform::ui
