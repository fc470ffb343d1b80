// The invisible slider on an ordinary button: clicks versus holds and
// drags, neutral snapping, the Shift stride, Command, its value tag and the
// tag's flash timing, stepping, and the exclusive formatting ways.

#include "app/ui/controls/ZQSliderFunction.h"
#include "app/ui/controls/tests/ControlsTestSupport.h"
#include "app/ui/support/InvisibleSlider.h"
#include "app/ui/support/ZQHelpTagController.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

using platform::ui::Event;
using platform::ui::HapticFeedback;

// A button that can be dragged up and down; its click stays a click.
class SpeedButton final : public QPushButton {
 public:
  SpeedButton(InvisibleSlider& slider, QWidget* parent) : QPushButton("Speed", parent), slider_(slider) {}
  int clicks = 0;

 protected:
  void mousePressEvent(QMouseEvent* event) override { slider_.trackMouse(Event::fromQt(*event, this), this); }

 private:
  InvisibleSlider& slider_;
};

class Recorder final : public InvisibleSliderDelegate {
 public:
  void invisibleSliderTrackingDidBegin(InvisibleSlider& slider) override {
    ++began;
    EXPECT_TRUE(slider.isTracking());
    EXPECT_NE(slider.view(), nullptr);
  }
  void invisibleSliderTrackingDidUpdate(InvisibleSlider& slider) override {
    values.push_back(slider.doubleValue());
  }
  void invisibleSliderTrackingDidEnd(InvisibleSlider& slider) override {
    ++ended;
    EXPECT_FALSE(slider.isTracking());
    EXPECT_NE(slider.view(), nullptr);
  }
  void invisibleSliderHandleClick(InvisibleSlider& slider) override {
    ++clicks;
    EXPECT_NE(slider.view(), nullptr);
  }
  int began = 0;
  int ended = 0;
  int clicks = 0;
  std::vector<double> values;
};

class InvisibleSliderTests : public test::UiTest {
 protected:
  void SetUp() override {
    window = makeWindow(QSize(300, 500));
    panel = test::makeDarkPanel();
    window->setContentView(panel);
    button = new SpeedButton(slider, panel);
    button->setGeometry(100, 220, 80, 24);
    button->show();
    slider.setDelegate(&recorder);
    slider.setTarget(&actions);
    slider.setAction("speedChanged:");
    processEvents();
  }
  // y offsets are upwards from the press, as the drag reads them.
  void press(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mousePress(button, Qt::LeftButton, modifiers, center);
    processEvents();
  }
  void dragBy(int up, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseEvent(QTest::MouseMove, button, Qt::NoButton, modifiers, center - QPoint(0, up));
    processEvents();
  }
  void releaseAt(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseRelease(button, Qt::LeftButton, modifiers, at);
    processEvents();
  }
  void drag(int up, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    press(modifiers);
    dragBy(up, modifiers);
    // The release updates once more, with the modifiers it carries.
    releaseAt(center - QPoint(0, up), modifiers);
  }

  InvisibleSlider slider;
  Recorder recorder;
  test::ActionRecorder actions{{"speedChanged:"}};
  platform::ui::Window* window = nullptr;
  QWidget* panel = nullptr;
  SpeedButton* button = nullptr;
  const QPoint center{40, 12};
};

TEST_F(InvisibleSliderTests, AShortPressInsideIsOneClickAndAHoldOrAReleaseOutsideIsNone) {
  struct Case {
    const char* name;
    double hold;
    QPoint releaseAt;
    int clicks;
  };
  for (const Case& c : {Case{"quick inside", 0.2, {40, 12}, 1}, Case{"held", 0.6, {40, 12}, 0},
                        Case{"outside", 0.1, {40, 30}, 0}, Case{"small wobble", 0.1, {42, 14}, 1}}) {
    SCOPED_TRACE(c.name);
    recorder = Recorder();
    press();
    EXPECT_EQ(recorder.began, 1);
    advance(c.hold);
    releaseAt(c.releaseAt);
    EXPECT_EQ(recorder.clicks, c.clicks);
    EXPECT_EQ(recorder.ended, 1);
    EXPECT_TRUE(recorder.values.empty());  // no drag, no update
    EXPECT_FALSE(slider.isTracking());
    EXPECT_EQ(slider.view(), nullptr);
  }
  EXPECT_TRUE(actions.received.empty());
}

TEST_F(InvisibleSliderTests, ADragMovesTheValueOverThreeHundredPointsAndStopsAtTheEnds) {
  // The neutral value is the minimum, so nothing snaps.
  slider.setDoubleValue(0.25);
  press();
  dragBy(2);  // within the 3-point dead zone: still a press
  EXPECT_TRUE(recorder.values.empty());
  dragBy(150);
  EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.75);
  EXPECT_TRUE(haptics().performed.empty());
  dragBy(400);  // past the top
  EXPECT_EQ(slider.doubleValue(), 1);
  EXPECT_EQ(haptics().performed, std::vector<HapticFeedback::Pattern>{HapticFeedback::Pattern::generic});
  releaseAt(center - QPoint(0, 400));
  EXPECT_EQ(slider.doubleValue(), 1);
  EXPECT_EQ(recorder.clicks, 0);
  EXPECT_EQ(haptics().performed.size(), 1u);  // resting at the end: no second feedback
  EXPECT_EQ(actions.count("speedChanged:"), static_cast<int>(recorder.values.size()));
  EXPECT_EQ(actions.senders.front(), &slider);

  slider.setDoubleValue(0.25);
  drag(-200);
  EXPECT_EQ(slider.doubleValue(), 0);
}

TEST_F(InvisibleSliderTests, NeutralSnapCommandAndTheNeutralValueAtAnEnd) {
  slider.setFunction(ZQSliderFunction::make(0, 300));
  slider.setNeutralValue(150);  // 150 points up from 0
  struct Case {
    const char* name;
    int up;
    Qt::KeyboardModifiers modifiers;
    double neutral;
    double expected;
  };
  for (const Case& c :
       {Case{"within 6", 145, Qt::NoModifier, 150, 150}, Case{"exactly 6", 156, Qt::NoModifier, 150, 150},
        Case{"beyond 6", 157, Qt::NoModifier, 150, 157}, Case{"command", 145, Qt::ControlModifier, 150, 145},
        Case{"neutral at max", 296, Qt::NoModifier, 300, 296}}) {
    SCOPED_TRACE(c.name);
    slider.setNeutralValue(c.neutral);
    slider.setDoubleValue(0);
    haptics().performed.clear();
    drag(c.up, c.modifiers);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), c.expected);
    const bool snapped = c.expected == 150 && c.up != 150;
    EXPECT_EQ(haptics().performed == std::vector<HapticFeedback::Pattern>{HapticFeedback::Pattern::alignment},
              snapped);
  }
}

TEST_F(InvisibleSliderTests, ShiftRoundsToTheStrideAndTakesEffectWithoutMoving) {
  slider.setFunction(ZQSliderFunction::make(-150, 150));
  slider.setNeutralValue(-150);
  slider.setShiftModifierStride(5);
  for (auto [up, expected] : std::vector<std::pair<int, double>>{{8, 10}, {-8, -10}, {12, 10}, {-12, -10}}) {
    slider.setDoubleValue(0);
    drag(up, Qt::ShiftModifier);
    EXPECT_EQ(slider.doubleValue(), expected) << up;
  }
  // Halves go away from zero: 5 points are 2.5 here.
  slider.setFunction(ZQSliderFunction::make(-75, 75));
  slider.setNeutralValue(-75);
  for (auto [up, expected] : std::vector<std::pair<int, double>>{{5, 5}, {-5, -5}}) {
    slider.setDoubleValue(0);
    drag(up, Qt::ShiftModifier);
    EXPECT_EQ(slider.doubleValue(), expected) << up;
  }

  slider.setFunction(ZQSliderFunction::make(-150, 150));
  slider.setNeutralValue(-150);
  slider.setDoubleValue(0);
  press();
  dragBy(12);
  EXPECT_EQ(slider.doubleValue(), 12);
  keyPress(button, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(slider.doubleValue(), 10);
  keyRelease(button, Qt::Key_Shift);
  EXPECT_EQ(slider.doubleValue(), 12);
  releaseAt(center - QPoint(0, 12));
}

TEST_F(InvisibleSliderTests, AnEmptyRangeOnlyClicksAndSteppingBeeps) {
  slider.setFunction(ZQSliderFunction::make(5, 5));
  slider.setDoubleValue(5);
  press();
  dragBy(100);
  advance(2);  // no time limit on this path
  releaseAt(center);
  EXPECT_EQ(recorder.clicks, 1);
  EXPECT_EQ(recorder.began, 0);
  EXPECT_EQ(slider.doubleValue(), 5);
  slider.increment();
  EXPECT_EQ(beeper().count(), 1);
  EXPECT_TRUE(actions.received.empty());
}

TEST_F(InvisibleSliderTests, SteppingByTheIncrementSendsTheActionOnly) {
  slider.setFunction(ZQSliderFunction::make(0, 10));
  slider.setIncrement(2);
  slider.setDoubleValue(3);
  slider.increment();
  EXPECT_EQ(slider.doubleValue(), 4);
  slider.decrement();
  slider.decrement();
  EXPECT_EQ(slider.doubleValue(), 0);
  slider.decrement();
  EXPECT_EQ(slider.doubleValue(), 0);
  EXPECT_EQ(actions.count("speedChanged:"), 4);
  EXPECT_TRUE(recorder.values.empty());
}

TEST_F(InvisibleSliderTests, TheTagShowsOnlyWhenEnabledAndAfterHalfASecondOfHolding) {
  slider.setValueFormatString("%.2f");
  slider.flashTag(button, QRectF(button->rect()));
  EXPECT_FALSE(slider.isTagShown());
  slider.setShowsTagImmediately(true);
  press();
  EXPECT_FALSE(slider.isTagShown());  // the master switch is off
  releaseAt(center);

  slider.setShowsTagImmediately(false);
  slider.setShowsTagDuringTracking(true);
  press();
  EXPECT_FALSE(slider.isTagShown());
  advance(0.5);
  EXPECT_TRUE(slider.isTagShown());
  releaseAt(center);
  EXPECT_FALSE(slider.isTagShown());
  const std::size_t spares = InvisibleSlider::spareTagHelperCount();
  EXPECT_GE(spares, 1u);

  // A drag shows it at once, with the value, and reuses the spare helper.
  press();
  dragBy(60);
  EXPECT_TRUE(slider.isTagShown());
  EXPECT_EQ(InvisibleSlider::spareTagHelperCount(), spares - 1);
  auto* tag = window->findChild<ZQHelpTagContainer*>("ZQHelpTag");
  ASSERT_NE(tag, nullptr);
  auto* text = dynamic_cast<ZQHelpTagController*>(&tag->controller());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->stringValue(), "0.20");
  EXPECT_TRUE(tag->isVisible());
  frameAfter(0.15);  // popped in
  EXPECT_FALSE(test::writeScreenshot(window, "InvisibleSlider-tag-mid-drag").empty());
  releaseAt(center - QPoint(0, 60));
  EXPECT_TRUE(tag->isVisible());  // fading
  frameAfter(0.25);
  EXPECT_FALSE(tag->isVisible());
}

TEST_F(InvisibleSliderTests, AFlashHidesAfterThreeQuartersOfASecondAndMovesOnlyWhenClearlyLater) {
  slider.setShowsTagDuringTracking(true);
  const QRectF area(button->rect());
  slider.flashTag(button, area);
  ASSERT_TRUE(slider.isTagShown());
  const double first = *slider.tagHideTime();
  EXPECT_EQ(slider.view(), nullptr);
  advance(0.05);
  slider.flashTag(button, area);
  EXPECT_EQ(*slider.tagHideTime(), first);
  advance(0.05);
  slider.flashTag(button, area);
  EXPECT_DOUBLE_EQ(*slider.tagHideTime(), first + 0.1);
  advance(0.74);
  EXPECT_TRUE(slider.isTagShown());
  advance(0.02);
  EXPECT_FALSE(slider.isTagShown());

  // An area outside the view's visible part flashes nothing.
  slider.flashTag(button, QRectF(500, 500, 10, 10));
  EXPECT_FALSE(slider.isTagShown());
}

TEST_F(InvisibleSliderTests, TheFormattingWaySetLastIsInForce) {
  slider.setFunction(ZQSliderFunction::make(0, 10));
  slider.setDoubleValue(2.5);
  slider.setValueFormatterBlock([](double v) { return std::optional<std::string>(std::to_string(int(v))); });
  EXPECT_EQ(slider.tagText(), "2");
  slider.setValueFormatString("%.1f s");
  EXPECT_FALSE(slider.valueFormatterBlock());
  EXPECT_EQ(slider.tagText(), "2.5 s");
  slider.setValueFormatterBlock(nullptr);  // none over none clears nothing
  slider.setValueFormatString("%.1f s");   // the same again either
  EXPECT_EQ(slider.tagText(), "2.5 s");
  slider.setDoubleValue(11);  // outside the range: no text
  EXPECT_EQ(slider.tagText(), "");
}

}  // namespace
}  // namespace tarnovel
