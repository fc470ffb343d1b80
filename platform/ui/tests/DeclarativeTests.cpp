#include "platform/ui/Layer.h"
#include "platform/ui/LayerView.h"
#include "platform/ui/Publisher.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewModel.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace tarnovel::platform::ui {
namespace {

class DeclarativeTests : public test::UiTest {};

TEST_F(DeclarativeTests, DebounceWaitsForQuietAndThrottleLetsOnePerPeriodThrough) {
  Subject<int> level;
  std::vector<int> debounced, throttled, first, distinct;
  auto a = level.debounce(0.5)->sink([&](int v) { debounced.push_back(v); });
  auto b = level.throttle(0.1)->sink([&](int v) { throttled.push_back(v); });
  auto c = level.throttle(0.1, false)->sink([&](int v) { first.push_back(v); });
  auto d = level.removeDuplicates()
               ->map<std::string>([](const int& v) { return std::to_string(v); })
               ->sink([&](const std::string& v) { distinct.push_back(std::stoi(v)); });
  for (int v : {1, 2, 2, 3}) {
    level.send(v);
    advance(0.02);
  }
  EXPECT_EQ(throttled, std::vector<int>{1});
  EXPECT_TRUE(debounced.empty());
  advance(0.1);  // the period of the first value ends: its latest value follows
  EXPECT_EQ(throttled, (std::vector<int>{1, 3}));
  EXPECT_EQ(first, std::vector<int>{1});
  advance(0.5);
  EXPECT_EQ(debounced, std::vector<int>{3});
  EXPECT_EQ(distinct, (std::vector<int>{1, 2, 3}));
  a.reset();
  level.send(9);
  advance(1);
  EXPECT_EQ(debounced, std::vector<int>{3});
}

class Inspector final : public ViewModel {
 public:
  const std::string& name() const { return name_; }
  void setName(std::string name) { update("name", name_, std::move(name)); }
  double level() const { return level_; }
  void setLevel(double level) { update("level", level_, level); }

  static const ObservableClass& staticClass() {
    static const ObservableClass description =
        ObservableClass::describe<Inspector>("Inspector")
            .property("name", &Inspector::name, &Inspector::setName)
            .property("level", &Inspector::level, &Inspector::setLevel);
    return description;
  }
  const ObservableClass& observableClass() const override { return staticClass(); }

 private:
  std::string name_;
  double level_ = 0;
};

TEST_F(DeclarativeTests, AViewModelRendersOncePerTurnAfterItsChanges) {
  auto model = std::make_shared<Inspector>();
  std::vector<std::string> rendered;
  auto rendering = model->renderOncePerTurn(
      [&] { rendered.push_back(model->name() + "@" + std::to_string(int(model->level() * 100))); });
  scheduler().mainQueue()->async([&] {
    model->setName("Wash");
    model->setLevel(0.5);
  });
  processEvents();
  EXPECT_EQ(rendered, std::vector<std::string>{"Wash@50"});
  rendering.reset();
  model->setLevel(1);
  processEvents();
  EXPECT_EQ(rendered.size(), 1u);
}

TEST_F(DeclarativeTests, EnvironmentValuesPassDownTheWidgetTree) {
  QWidget root;
  auto* pane = new QWidget(&root);
  auto* button = new QLabel(pane);
  Environment::set(&root, "controlSize", PropertyValue(std::string("regular")));
  EXPECT_EQ(Environment::value(button, "controlSize"), PropertyValue(std::string("regular")));
  Environment::set(pane, "controlSize", PropertyValue(std::string("small")));
  EXPECT_EQ(Environment::value(button, "controlSize"), PropertyValue(std::string("small")));
  EXPECT_EQ(Environment::value(&root, "controlSize"), PropertyValue(std::string("regular")));
  Environment::remove(pane, "controlSize");
  EXPECT_EQ(Environment::value(button, "controlSize"), PropertyValue(std::string("regular")));
  EXPECT_TRUE(Environment::value(button, "unknown").isNone());
}

TEST_F(DeclarativeTests, AnAnimationGroupMovesWidgetsAndLayersAndCompletesOnce) {
  Window* window = makeWindow(QSize(400, 300));
  auto* content = new LayerView();
  window->setContentView(content);
  auto* panel = new QLabel("Panel", content);
  panel->setGeometry(0, 0, 100, 50);
  panel->show();
  auto layer = Layer::make();
  layer->setFrame({0, 0, 10, 10});
  content->rootLayer()->addSublayer(layer);
  processEvents();
  int completed = 0;
  AnimationContext::runAnimationGroup(
      [&](AnimationContext& context) {
        context.setDuration(1);
        context.setTimingFunction(TimingFunction::linear());
        context.animateFrame(panel, QRect(200, 0, 100, 50));
        context.animateOpacity(panel, 0);
        layer->setOpacity(0);
      },
      [&] { ++completed; });
  frameAfter(0.5);
  EXPECT_EQ(panel->geometry().x(), 100);
  EXPECT_NEAR(static_cast<QGraphicsOpacityEffect*>(panel->graphicsEffect())->opacity(), 0.5, 1e-9);
  EXPECT_NEAR(std::get<double>(*layer->presentationValue("opacity")), 0.5, 1e-9);
  EXPECT_EQ(completed, 0);
  frameAfter(0.5);
  EXPECT_EQ(panel->geometry().x(), 200);
  EXPECT_EQ(completed, 1);
}

TEST_F(DeclarativeTests, ATransitionPushesTheNewContentIn) {
  Window* window = makeWindow(QSize(400, 200));
  auto* container = new QWidget();
  auto* stack = new QStackedLayout(container);
  auto* first = new QLabel("Live");
  first->setAutoFillBackground(true);
  first->setStyleSheet("background: #203050; color: white; font-size: 24px;");
  auto* second = new QLabel("Setup");
  second->setAutoFillBackground(true);
  second->setStyleSheet("background: #503020; color: white; font-size: 24px;");
  stack->addWidget(first);
  stack->addWidget(second);
  window->setContentView(container);
  processEvents();
  bool done = false;
  runTransition(
      container, {ViewTransition::push, ViewTransition::fromRight, 1, TimingFunction::linear()},
      [&] { stack->setCurrentIndex(1); }, [&] { done = true; });
  frameAfter(0.5);
  test::writeScreenshot(window, "Transition-Push-Halfway");
  const QImage halfway = container->grab().toImage();
  // The left half still shows the old content, the right half the new.
  EXPECT_EQ(halfway.pixelColor(10, 100), QColor(0x20, 0x30, 0x50));
  EXPECT_EQ(halfway.pixelColor(390, 100), QColor(0x50, 0x30, 0x20));
  EXPECT_FALSE(done);
  frameAfter(0.5);
  processEvents();
  EXPECT_TRUE(done);
  EXPECT_EQ(stack->currentIndex(), 1);

  // With animations off the change and the completion happen at once.
  AnimationEngine::shared().setAnimationsEnabled(false);
  bool immediate = false;
  runTransition(
      container, {ViewTransition::fade}, [&] { stack->setCurrentIndex(0); }, [&] { immediate = true; });
  EXPECT_TRUE(immediate);
  AnimationEngine::shared().setAnimationsEnabled(true);
}

}  // namespace
}  // namespace tarnovel::platform::ui
