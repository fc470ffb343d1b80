#include "platform/ui/Animation.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerView.h"
#include "platform/ui/PaintHelpers.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <pthread.h>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace tarnovel::platform::ui {
namespace {

double opacityOf(const Layer& layer) {
  return std::get<double>(*layer.presentationValue("opacity"));
}

QColor pixel(const QImage& image, QPointF at) {
  return image.pixelColor(at.toPoint());
}

class LayerTests : public test::UiTest {
 protected:
  LayerTests() {
    window = makeWindow(QSize(480, 320), "Layers");
    view = new LayerView();
    window->setContentView(view);
    processEvents();
    view->rootLayer()->setBackgroundColor(QColor(40, 40, 44));
  }

  QImage render() { return view->grab().toImage(); }

  Window* window = nullptr;
  LayerView* view = nullptr;
};

TEST_F(LayerTests, ADrawnTreeShowsCornersBordersShadowsGradientsTintsAndTruncatedText) {
  auto root = view->rootLayer();
  // A card with only its top corners round, a border and a shadow.
  auto card = Layer::make();
  card->setFrame({20, 20, 160, 100});
  card->setBackgroundColor(QColor(70, 130, 220));
  card->setCornerRadius(16);
  card->setMaskedCorners(kMinXMinYCorner | kMaxXMinYCorner);
  card->setBorderWidth(3);
  card->setBorderColor(Qt::white);
  card->setShadowOpacity(0.8);
  card->setShadowRadius(8);
  card->setShadowOffset({4, 6});
  root->addSublayer(card);
  // A gradient clipped to a round shape.
  auto gradient = GradientLayer::make();
  gradient->setFrame({210, 20, 120, 100});
  gradient->setColors({QColor(255, 80, 0), QColor(255, 220, 0), QColor(30, 200, 90)});
  gradient->setCornerRadius(50);
  gradient->setMasksToBounds(true);
  root->addSublayer(gradient);
  // A template image (a white star) tinted amber.
  QImage star(48, 48, QImage::Format_ARGB32_Premultiplied);
  star.fill(Qt::transparent);
  {
    QPainter p(&star);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
      const double r = i % 2 ? 10 : 22, a = M_PI / 5 * i - M_PI / 2;
      points << QPointF(24 + r * std::cos(a), 24 + r * std::sin(a));
    }
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawPolygon(points);
  }
  auto tinted = Layer::make();
  tinted->setFrame({360, 40, 48, 48});
  tinted->setContents(tintedImage(star, QColor(255, 176, 0)));
  root->addSublayer(tinted);
  // A line of text too long for its layer.
  auto text = TextLayer::make();
  text->setFrame({20, 160, 150, 20});
  text->setString("House lights to half, then blackout");
  text->setTruncationMode(TextLayer::Truncation::end);
  text->setForegroundColor(Qt::white);
  root->addSublayer(text);
  // A circle stroked for three quarters.
  auto arc = ShapeLayer::make();
  arc->setFrame({210, 150, 80, 80});
  QPainterPath circle;
  circle.addEllipse(QRectF(8, 8, 64, 64));
  arc->setPath(circle);
  arc->setFillColor(Qt::transparent);
  arc->setStrokeColor(QColor(0, 220, 255));
  arc->setLineWidth(6);
  arc->setStrokeEnd(0.75);
  root->addSublayer(arc);
  processEvents();

  const QImage image = render();
  test::writeScreenshot(window, "Layers-Corners-Border-Shadow-Gradient-Tint-Text");
  // The lower corners are square: their very corner pixel is the card's.
  EXPECT_EQ(pixel(image, {21.5, 118.5}).blue(), 255);  // border (white) at the lower left corner
  // The upper corner is round: the corner pixel is the root's background.
  EXPECT_EQ(pixel(image, {20.5, 20.5}), QColor(40, 40, 44));
  // The shadow darkens below the card, not above it.
  EXPECT_LT(pixel(image, {100, 124}).red(), 40);
  EXPECT_EQ(pixel(image, {100, 17}), QColor(40, 40, 44));
  // The gradient is clipped to its circle.
  EXPECT_EQ(pixel(image, {211, 21}), QColor(40, 40, 44));
  EXPECT_GT(pixel(image, {270, 70}).red(), 200);
  // The tinted star is amber in its middle.
  EXPECT_EQ(pixel(image, {384, 64}), QColor(255, 176, 0));
  // The text ends with an ellipsis.
  EXPECT_EQ(text->displayedText().substr(text->displayedText().size() - 3), "\u2026");
}

TEST_F(LayerTests, HitTestingFindsTheFrontmostLayerUnderThePoint) {
  auto root = view->rootLayer();
  auto back = Layer::make();
  back->setFrame({10, 10, 100, 100});
  auto front = ShapeLayer::make();
  front->setFrame({50, 50, 100, 100});
  QPainterPath disc;
  disc.addEllipse(QRectF(0, 0, 100, 100));
  front->setPath(disc);
  root->addSublayer(back);
  root->addSublayer(front);
  EXPECT_EQ(view->layerAt({60, 60}), back.get());  // outside the disc's curve
  EXPECT_EQ(view->layerAt({100, 100}), front.get());
  EXPECT_EQ(view->layerAt({20, 20}), back.get());
  front->setHidden(true);
  EXPECT_EQ(view->layerAt({100, 100}), back.get());
  // A rotated layer hits along its rotation.
  auto turned = Layer::make();
  turned->setFrame({200, 100, 100, 20});
  QTransform quarter;
  quarter.rotate(90);
  turned->setTransform(quarter);
  root->addSublayer(turned);
  EXPECT_EQ(view->layerAt({250, 140}), turned.get());
  EXPECT_EQ(view->layerAt({290, 110}), root.get());
}

TEST_F(LayerTests, AnimationsShowTheirValuesAtExactInstants) {
  auto layer = Layer::make();
  layer->setFrame({0, 0, 50, 50});
  view->rootLayer()->addSublayer(layer);

  auto fade = BasicAnimation::make("opacity");
  fade->fromValue = 1.0;
  fade->toValue = 0.0;
  fade->duration = 1;
  bool finished = false;
  fade->completion = [&](bool done) { finished = done; };
  layer->addAnimation(fade, "fade");
  frameAfter(0.25);
  EXPECT_NEAR(opacityOf(*layer), 0.75, 1e-9);
  frameAfter(0.5);
  EXPECT_NEAR(opacityOf(*layer), 0.25, 1e-9);
  EXPECT_FALSE(finished);
  frameAfter(0.25);
  EXPECT_TRUE(finished);
  EXPECT_DOUBLE_EQ(opacityOf(*layer), 1.0);  // removed: the model value again
  EXPECT_FALSE(layer->hasAnimations());

  // Implicit: a change inside a transaction with a duration animates, with
  // the transaction's timing; its completion waits for the end.
  int transactionDone = 0;
  Transaction::run(
      [&] {
        Transaction::setAnimationDuration(0.5);
        Transaction::setAnimationTimingFunction(TimingFunction::easeIn());
        layer->setPosition({125, 25});
      },
      [&] { ++transactionDone; });
  EXPECT_EQ(layer->position(), QPointF(125, 25));
  frameAfter(0.25);
  const double eased = TimingFunction::easeIn().apply(0.5);
  EXPECT_NEAR(std::get<QPointF>(*layer->presentationValue("position")).x(), 25 + 100 * eased, 1e-6);
  EXPECT_EQ(transactionDone, 0);
  frameAfter(0.25);
  EXPECT_EQ(transactionDone, 1);
  // A key whose action is off, and changes with actions disabled, jump.
  layer->setActionForKey("backgroundColor", false);
  Transaction::run([&] {
    Transaction::setAnimationDuration(0.5);
    layer->setBackgroundColor(Qt::red);
  });
  Transaction::withActionsDisabled([&] { layer->setOpacity(0.5); });
  EXPECT_FALSE(layer->hasAnimations());
  EXPECT_DOUBLE_EQ(opacityOf(*layer), 0.5);
}

TEST_F(LayerTests, RepeatsReversesKeyFramesSpringsAndGroupsFollowTheirTimeLines) {
  auto layer = Layer::make();
  view->rootLayer()->addSublayer(layer);
  auto pulse = BasicAnimation::make("opacity");
  pulse->fromValue = 0.0;
  pulse->toValue = 1.0;
  pulse->duration = 1;
  pulse->autoreverses = true;
  pulse->repeatCount = 2;
  pulse->beginTime = 0.5;
  pulse->fillMode = Animation::FillMode::backwards;
  layer->addAnimation(pulse, "pulse");
  // Begins 0.5 s after being added (showing its start before), runs up for
  // 1 s and back for 1 s, twice; then it is gone and the model shows.
  const double expected[][2] = {{0.25, 0.0},  {0.75, 0.25}, {1.25, 0.75}, {1.75, 0.75},
                                {2.75, 0.25}, {4.0, 0.5},   {4.75, 1.0}};
  double at = 0;
  for (const auto& [time, value] : expected) {
    frameAfter(time - at);
    at = time;
    EXPECT_NEAR(opacityOf(*layer), value, 1e-9) << time;
  }

  auto steps = KeyframeAnimation::make("opacity");
  steps->values = {0.0, 1.0, 0.5};
  steps->keyTimes = {0, 0.25, 1};
  steps->duration = 2;
  layer->addAnimation(steps, "steps");
  frameAfter(0.25);
  EXPECT_NEAR(opacityOf(*layer), 0.5, 1e-9);
  frameAfter(0.25);
  EXPECT_NEAR(opacityOf(*layer), 1.0, 1e-9);
  frameAfter(0.75);
  EXPECT_NEAR(opacityOf(*layer), 0.75, 1e-9);
  layer->removeAllAnimations();

  auto spring = SpringAnimation::make("opacity");
  spring->fromValue = 0.0;
  spring->toValue = 1.0;
  spring->damping = 4;  // underdamped: it overshoots
  layer->addAnimation(spring, "spring");
  double peak = 0;
  for (int i = 0; i < 60; ++i) {
    frameAfter(1.0 / 60);
    peak = std::max(peak, opacityOf(*layer));
  }
  EXPECT_GT(peak, 1.0);
  frameAfter(spring->settlingDuration());
  EXPECT_FALSE(layer->hasAnimations());

  auto group = AnimationGroup::make();
  auto grow = BasicAnimation::make("cornerRadius");
  grow->fromValue = 0.0;
  grow->toValue = 10.0;
  grow->duration = 1;
  auto late = BasicAnimation::make("borderWidth");
  late->fromValue = 0.0;
  late->toValue = 4.0;
  late->duration = 0.5;
  late->beginTime = 0.5;
  group->animations = {grow, late};
  group->duration = 1;
  layer->addAnimation(group, "group");
  frameAfter(0.75);
  EXPECT_NEAR(std::get<double>(*layer->presentationValue("cornerRadius")), 7.5, 1e-9);
  EXPECT_NEAR(std::get<double>(*layer->presentationValue("borderWidth")), 2.0, 1e-9);
}

TEST_F(LayerTests, WithAnimationsOffEndValuesShowAtOnce) {
  auto layer = Layer::make();
  view->rootLayer()->addSublayer(layer);
  AnimationEngine::shared().setAnimationsEnabled(false);
  bool finished = false;
  auto fade = BasicAnimation::make("opacity");
  fade->toValue = 0.2;
  fade->duration = 10;
  fade->removedOnCompletion = false;
  fade->fillMode = Animation::FillMode::forwards;
  fade->completion = [&](bool done) { finished = done; };
  layer->addAnimation(fade, "fade");
  EXPECT_TRUE(finished);
  EXPECT_DOUBLE_EQ(opacityOf(*layer), 0.2);
  QRect frame;
  AnimationEngine::shared().animateValue(
      QRectF(0, 0, 10, 10), QRectF(0, 0, 100, 40), 3, TimingFunction::easeInEaseOut(),
      [&](const AnimatableValue& value) { frame = std::get<QRectF>(value).toRect(); });
  EXPECT_EQ(frame, QRect(0, 0, 100, 40));
  AnimationEngine::shared().setAnimationsEnabled(true);
}

TEST_F(LayerTests, ValueAnimationsDriveWidgetsFrameByFrame) {
  auto* label = new QWidget(view);
  QRect seen;
  bool done = false;
  AnimationEngine::shared().animateValue(
      QRectF(0, 0, 10, 10), QRectF(100, 0, 10, 10), 0.5, TimingFunction::linear(),
      [&](const AnimatableValue& value) {
        seen = std::get<QRectF>(value).toRect();
        label->setGeometry(seen);
      },
      [&](bool finished) { done = finished; }, label);
  EXPECT_EQ(seen.x(), 0);
  frameAfter(0.25);
  EXPECT_EQ(label->geometry().x(), 50);
  frameAfter(0.25);
  EXPECT_EQ(label->geometry().x(), 100);
  EXPECT_TRUE(done);
  // An owner's animations can be cancelled; the completion says so.
  bool cancelledFinished = true;
  AnimationEngine::shared().animateValue(
      0.0, 1.0, 1, TimingFunction::linear(), [](const AnimatableValue&) {},
      [&](bool finished) { cancelledFinished = finished; }, label);
  AnimationEngine::shared().cancelValueAnimations(label);
  EXPECT_FALSE(cancelledFinished);
}

TEST(TimingFunctionTests, CurvesRunFromZeroToOne) {
  for (const auto& f : {TimingFunction::linear(), TimingFunction::easeIn(), TimingFunction::easeOut(),
                        TimingFunction::easeInEaseOut(), TimingFunction::standard()}) {
    EXPECT_EQ(f.apply(0), 0);
    EXPECT_EQ(f.apply(1), 1);
    double last = 0;
    for (int i = 1; i <= 10; ++i) {
      EXPECT_GE(f.apply(i / 10.0), last);
      last = f.apply(i / 10.0);
    }
  }
  EXPECT_LT(TimingFunction::easeIn().apply(0.5), 0.5);
  EXPECT_GT(TimingFunction::easeOut().apply(0.5), 0.5);
  EXPECT_NEAR(TimingFunction::easeInEaseOut().apply(0.5), 0.5, 1e-9);
}

TEST(PaintHelperTests, RoundedRectPathsRoundOnlyTheMaskedCorners) {
  const QRectF rect(0, 0, 100, 50);
  const QPainterPath plain = roundedRectPath(rect, 10, 0);
  EXPECT_EQ(plain.elementAt(0), QPointF(0, 25));
  EXPECT_TRUE(plain.contains(QPointF(0.5, 0.5)));
  const QPainterPath all = roundedRectPath(rect, 10, kAllCorners);
  EXPECT_FALSE(all.contains(QPointF(0.5, 0.5)));
  EXPECT_FALSE(all.contains(QPointF(99.5, 49.5)));
  const QPainterPath top = roundedRectPath(rect, 10, kMinXMinYCorner | kMaxXMinYCorner);
  EXPECT_FALSE(top.contains(QPointF(0.5, 0.5)));
  EXPECT_TRUE(top.contains(QPointF(0.5, 49.5)));
  // The radius stays within half the shorter side.
  EXPECT_TRUE(roundedRectPath(rect, 500, kAllCorners).contains(QPointF(50, 25)));
  EXPECT_EQ(blendedColor(Qt::black, Qt::white, 0.5).red(), 128);
}

TEST(DisplayLinkTests, AManualLinkTicksOnlyWhenToldAndNotWhilePaused) {
  std::vector<DisplayLinkFrame> frames;
  ManualDisplayLink link([&](const DisplayLinkFrame& frame) { frames.push_back(frame); }, 50);
  link.tick(2'000'000'000);
  link.setPaused(true);
  link.tick(2'020'000'000);
  link.setPaused(false);
  link.tick(2'040'000'000);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].targetTimestamp, 2'000'000'000u);
  EXPECT_EQ(frames[0].timestamp, 1'980'000'000u);
  EXPECT_DOUBLE_EQ(frames[0].duration, 0.02);
  EXPECT_EQ(frames[1].targetTimestamp, 2'040'000'000u);
}

TEST(DisplayLinkTests, ARealLinkTicksOnItsOwnNamedThread) {
  std::mutex mutex;
  std::condition_variable ticked;
  std::vector<DisplayLinkFrame> frames;
  std::string threadName;
  auto link = DisplayLink::make(
      "TestLink",
      [&](const DisplayLinkFrame& frame) {
        std::lock_guard lock(mutex);
        if (threadName.empty()) {
          char name[16] = {};
          pthread_getname_np(pthread_self(), name, sizeof name);
          threadName = name;
        }
        frames.push_back(frame);
        ticked.notify_all();
      },
      200);
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(ticked.wait_for(lock, std::chrono::seconds(5), [&] { return frames.size() >= 3; }));
  }
  link->setPaused(true);
  link->invalidate();
  EXPECT_EQ(threadName, "TestLink");
  for (std::size_t i = 1; i < frames.size(); ++i) {
    EXPECT_GT(frames[i].targetTimestamp, frames[i - 1].targetTimestamp);
    EXPECT_EQ((frames[i].targetTimestamp - frames[i - 1].targetTimestamp) % 5'000'000, 0u);
  }
  EXPECT_DOUBLE_EQ(frames[0].duration, 0.005);
}

}  // namespace
}  // namespace tarnovel::platform::ui
