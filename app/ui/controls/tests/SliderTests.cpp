// ZQSlider's value model and ZQLinearSlider's geometry, texts and tracking:
// drags with snapping, scroll gestures with momentum, keys and the stepper.

#include "app/ui/controls/ZQLinearSlider.h"
#include "app/ui/controls/ZQSliderFunction.h"
#include "app/ui/controls/ZQUIColors.h"
#include "app/ui/controls/tests/ControlsTestSupport.h"
#include "platform/log/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UndoSupport.h"
#include "tests/ui/UiTest.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

using platform::ui::HapticFeedback;

class ValueModelTests : public test::UiTest {};

TEST_F(ValueModelTests, ValuesPositionsAndWhatTheyTell) {
  ZQSlider slider;
  EXPECT_EQ(slider.doubleValue(), -2);
  EXPECT_EQ(slider.unitValue(), 0);
  std::vector<std::string> told;
  slider.setValueObserver([&](std::string_view key) { told.emplace_back(key); });

  slider.setDoubleValue(0.5);
  EXPECT_EQ(slider.unitValue(), 0.5);
  EXPECT_EQ(slider.effectiveUnitValue(), 0.5);
  EXPECT_TRUE(told.empty());  // a value set in code tells nothing of its own

  slider.setUnitValue(0.25);
  EXPECT_EQ(slider.doubleValue(), 0.25);
  EXPECT_EQ(told, std::vector<std::string>{"doubleValue"});

  // Changes below a hundred-thousandth of the range are ignored.
  slider.setFunction(ZQSliderFunction::make(0, 100000));
  const double before = slider.doubleValue();
  slider.setDoubleValue(before + 0.5);
  EXPECT_EQ(slider.doubleValue(), before);

  // A new function limits the values to its range.
  slider.setFunction(ZQSliderFunction::make(0, 100));
  slider.setDoubleValue(20);
  slider.setFunction(ZQSliderFunction::make(0, 10));
  EXPECT_EQ(slider.doubleValue(), 10);
  EXPECT_EQ(slider.unitValue(), 1);
  ZQSlider fresh;
  fresh.setFunction(ZQSliderFunction::make(0, 10));
  EXPECT_EQ(fresh.doubleValue(), 0);

  // Mended: no function keeps the one in place.
  platform::LogCapture log;
  const auto kept = slider.function();
  slider.setFunction(nullptr);
  EXPECT_EQ(slider.function(), kept);
  EXPECT_TRUE(log.contains("Assertion failed: A slider was given no slider function"));
}

TEST_F(ValueModelTests, TheValueTextAndItsThreeSources) {
  ZQSlider slider;
  slider.setFunction(ZQSliderFunction::make(0, 10));
  slider.setIsDoubleEnded(true);
  slider.setDoubleValue(2);
  slider.setDoubleValue2(5);
  EXPECT_EQ(slider.formattedValueString(), "2\u20135");
  slider.setDoubleValue2(2);
  EXPECT_EQ(slider.formattedValueString(), "2");
  slider.setDoubleValue(6);
  EXPECT_EQ(slider.formattedValueString(), "6");

  slider.setValueFormatterBlock(ZQSliderPercentFormatterBlock);
  EXPECT_EQ(slider.formattedStringFromValue(0.123), "12\u2009%");
  slider.setValueFormatString("%.1f s");
  EXPECT_EQ(slider.formattedStringFromValue(0.25), "0.2 s");
  slider.setValueFormatterBlock(ZQSliderHertzFormatterBlock);
  EXPECT_FALSE(slider.valueFormatString().has_value());
  EXPECT_EQ(slider.formattedStringFromValue(2.5), "2.5\u2009Hz");

  platform::LogCapture log;
  slider.setTickMarksWithIntervals(1, 2, 0);
  EXPECT_TRUE(log.contains("Assertion failed: The major tick interval 1 is not above the medial one 2"));
  EXPECT_EQ(slider.majorTickMarkValues().size(), 11u);  // computed all the same
}

// ---- the linear slider's geometry

struct Bars {
  QRectF before, fill, after;
  bool fillHidden;
};

Bars barsOf(const ZQLinearSlider& slider) {
  return {slider.trackLayer1()->frame(), slider.fillLayer()->frame(), slider.trackLayer2()->frame(),
          slider.fillLayer()->isHidden()};
}

TEST_F(ValueModelTests, TheFillRunsFromZeroToTheValue) {
  struct Case {
    const char* what;
    double min, max, value;
    QRectF fill;
    QRectF before, after;
  };
  const Case cases[] = {
      {"from the start", 0, 1, 0.5, {0, 0, 100, 22}, {0, 0, 0, 22}, {100, 0, 100, 22}},
      {"bipolar at zero: a sliver in the middle",
       -1,
       1,
       0,
       {99, 0, 1, 22},
       {0, 0, 99, 22},
       {100, 0, 100, 22}},
      {"bipolar below zero: up to the middle",
       -1,
       1,
       -0.5,
       {50, 0, 50, 22},
       {0, 0, 50, 22},
       {100, 0, 100, 22}},
      {"at the end", 0, 1, 1, {0, 0, 200, 22}, {0, 0, 0, 22}, {}},
  };
  for (const Case& c : cases) {
    ZQLinearSlider slider(QRect(0, 0, 200, 22));
    slider.setFunction(ZQSliderFunction::make(c.min, c.max));
    slider.setDoubleValue(c.value);
    const Bars bars = barsOf(slider);
    EXPECT_FALSE(bars.fillHidden) << c.what;
    EXPECT_EQ(bars.fill, c.fill) << c.what;
    EXPECT_EQ(bars.before, c.before) << c.what;
    EXPECT_EQ(bars.after, c.after) << c.what;
  }

  // No value: no fill, the track over the whole bar.
  ZQLinearSlider none(QRect(0, 0, 200, 22));
  none.setDoubleValue(-5);
  EXPECT_TRUE(barsOf(none).fillHidden);
  EXPECT_EQ(barsOf(none).before, QRectF(0, 0, 200, 22));

  // Vertical: from the bottom.
  ZQLinearSlider vertical(QRect(0, 0, 22, 200));
  EXPECT_TRUE(vertical.isVertical());
  vertical.setDoubleValue(0.25);
  EXPECT_EQ(barsOf(vertical).fill, QRectF(0, 150, 22, 50));
  EXPECT_EQ(barsOf(vertical).after, QRectF(0, 0, 22, 150));
}

TEST_F(ValueModelTests, ColoursInABoxAndWhenDisabled) {
  ZQLinearSlider slider(QRect(0, 0, 200, 22));
  slider.setDoubleValue(0.5);
  EXPECT_EQ(slider.trackLayer1()->backgroundColor(), zq_controlBackgroundColor());
  EXPECT_EQ(slider.bgLayer1()->backgroundColor().alpha(), 0);
  EXPECT_EQ(slider.fillLayer()->backgroundColor(), zq_selectedControlBackgroundColor());
  slider.setBezelStyle(2);
  EXPECT_EQ(slider.trackLayer1()->backgroundColor().alpha(), 0);
  EXPECT_EQ(slider.bgLayer1()->backgroundColor(), zq_controlBackgroundColorInsideBox());
  EXPECT_EQ(slider.fillLayer()->backgroundColor(), zq_selectedControlBackgroundColorInsideBox());

  slider.setLabel("Dimmer");
  slider.setShowsTickMarksOnlyWhileMouseInside(false);
  slider.setEnabled(false);
  EXPECT_EQ(slider.bgLayer1()->backgroundColor(), zq_disabledControlBackgroundColorInsideBox());
  EXPECT_EQ(slider.fillLayer()->backgroundColor().alpha(), 0);
  EXPECT_EQ(slider.labelAndValueLayer()->opacity(), 0);
  ASSERT_TRUE(slider.tickMarksLayer());
  EXPECT_EQ(slider.tickMarksLayer()->opacity(), 0.5);
  EXPECT_TRUE(slider.fillLayer()->isHidden());  // a disabled slider shows no value
}

TEST_F(ValueModelTests, TheLabelGivesWayToTheValue) {
  struct Case {
    int width;
    const char* label;
    std::optional<std::string> shown;
  };
  ZQLinearSlider probe(QRect(0, 0, 300, 22));
  const Case cases[] = {
      {300, "Intensity", "Intensity"},
      {110, "A very long label that cannot fit", std::nullopt},  // cut: checked below
      {40, "Intensity", std::nullopt},                           // room of 10 points or less: no label
  };
  for (const Case& c : cases) {
    ZQLinearSlider slider(QRect(0, 0, c.width, 22));
    slider.setValueFormatterBlock(ZQSliderPercentFormatterBlock);
    slider.setDoubleValue(0.5);
    slider.setLabel(c.label);
    ASSERT_EQ(slider.displayedValue(), std::optional<std::string>("50\u2009%"));
    const std::optional<std::string> label = slider.displayedLabel();
    if (c.shown) {
      EXPECT_EQ(label, c.shown) << c.width;
    } else if (c.width == 110) {
      ASSERT_TRUE(label.has_value());
      EXPECT_TRUE(label->ends_with("\u2026")) << *label;
      EXPECT_LT(label->size(), std::string(c.label).size());
    } else {
      EXPECT_FALSE(label.has_value()) << c.width;
    }
  }
  ZQLinearSlider noValue(QRect(0, 0, 200, 22));
  noValue.setDoubleValue(-3);
  noValue.setLabel("Zoom");
  EXPECT_FALSE(noValue.displayedValue().has_value());
  EXPECT_EQ(noValue.displayedLabel(), std::optional<std::string>("Zoom"));
}

// ---- tracking

class RecordingDelegate final : public ZQSliderDelegate {
 public:
  void sliderTrackingDidBegin(ZQSlider&) override { ++began; }
  void sliderTrackingDidUpdate(ZQSlider&) override { ++updated; }
  void sliderTrackingDidEnd(ZQSlider&) override { ++ended; }
  std::optional<double> baseValueForSlider(ZQSlider&) override { return base; }
  int began = 0, updated = 0, ended = 0;
  std::optional<double> base;
};

// Takes the scroll events a slider passes on.
class ScrollCatcher final : public platform::ui::View {
 public:
  void scrollWheel(const platform::ui::Event&) override { ++caught; }
  int caught = 0;
};

class SliderInteractionTests : public test::UiTest {
 protected:
  SliderInteractionTests() : undo(notifications()), delegate(undo), recorder({"levelChanged:"}) {
    grouping = platform::ui::groupUndoByTurn(undo);
    auto mainMenu = platform::ui::Menu::make();
    auto edit = platform::ui::Menu::make("Edit");
    edit->addItem(platform::ui::MenuItem::make("Undo", "undo:", "z"));
    mainMenu->addItem(platform::ui::MenuItem::withSubmenu(edit));
    platform::ui::Application::shared()->setMainMenu(mainMenu);
    window = makeWindow(QSize(400, 300));
    window->setDelegate(&delegate);
    panel = new ScrollCatcher();
    panel->setPalette(platform::ui::darkPalette());
    panel->setAutoFillBackground(true);
    window->setContentView(panel);
    slider = new ZQLinearSlider(QRect(20, 20, 200, 22), panel);
    slider->setFunction(ZQSliderFunction::make(0, 100));
    slider->setTickMarksWithIntervals(50, 10, 0);  // major 0, 50, 100; medial 10 ... 90
    slider->setAction("levelChanged:");
    slider->setTarget(&recorder);
    slider->setDelegate(&tracking);
    model = std::make_shared<test::FaderModel>(&undo);
    slider->bindings().bind("doubleValue", model, "level");
    slider->show();
    processEvents();
  }
  void press(int x) {
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, 11));
    processEvents();
  }
  void moveTo(int x, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseEvent(QTest::MouseMove, slider, Qt::NoButton, modifiers, QPoint(x, 11));
    processEvents();
  }
  void release(int x) {
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, 11));
    processEvents();
  }
  void wheel(QWidget* target, QPoint pixels, Qt::ScrollPhase phase) {
    QWheelEvent event(QPointF(10, 10), QPointF(target->mapToGlobal(QPoint(10, 10))), pixels, pixels * 8,
                      Qt::NoButton, Qt::NoModifier, phase, false);
    QApplication::sendEvent(target, &event);
    processEvents();
  }

  platform::UndoManager undo;
  std::shared_ptr<void> grouping;
  test::UndoDelegate delegate;
  test::ActionRecorder recorder;
  RecordingDelegate tracking;
  platform::ui::Window* window = nullptr;
  ScrollCatcher* panel = nullptr;
  ZQLinearSlider* slider = nullptr;
  std::shared_ptr<test::FaderModel> model;
};

TEST_F(SliderInteractionTests, ADragSnapsOntoMarksAndIsOneUndoStep) {
  // No knob: a value v stands at 2v points along the 200-point bar.
  press(30);
  EXPECT_EQ(slider->doubleValue(), 15);
  EXPECT_EQ(model->level(), 15);
  EXPECT_EQ(tracking.began, 1);
  EXPECT_TRUE(slider->isTrackingMouse());

  moveTo(41);  // within 3 points of the medial mark at 20
  EXPECT_EQ(slider->doubleValue(), 20);
  EXPECT_EQ(haptics().performed, std::vector<HapticFeedback::Pattern>{HapticFeedback::Pattern::alignment});
  moveTo(42);  // resting on the mark: no second feedback
  EXPECT_EQ(slider->doubleValue(), 20);
  EXPECT_EQ(haptics().performed.size(), 1u);

  moveTo(41, Qt::ControlModifier);  // Command: no snapping
  EXPECT_EQ(slider->doubleValue(), 20.5);
  moveTo(195, Qt::ShiftModifier);  // Shift: the nearest mark or end
  EXPECT_EQ(slider->doubleValue(), 100);

  moveTo(44);  // 4 points from the mark: no snap
  EXPECT_EQ(slider->doubleValue(), 22);
  keyPress(slider, Qt::Key_Shift, Qt::ShiftModifier);  // no motion, the point re-evaluated
  EXPECT_EQ(slider->doubleValue(), 20);
  keyRelease(slider, Qt::Key_Shift, Qt::NoModifier);
  EXPECT_EQ(slider->doubleValue(), 22);

  release(44);
  EXPECT_FALSE(slider->isTrackingMouse());
  EXPECT_EQ(tracking.ended, 1);
  EXPECT_EQ(model->level(), 22);
  EXPECT_GT(recorder.count("levelChanged:"), 5);
  EXPECT_EQ(undo.undoCount(), 1u);
  keyClick(window, Qt::Key_Z, Qt::ControlModifier);  // Edit > Undo
  EXPECT_EQ(model->level(), 0);
  EXPECT_EQ(slider->doubleValue(), 0);
}

TEST_F(SliderInteractionTests, AClickOnAnEmptyRangeDoesNothing) {
  slider->setFunction(ZQSliderFunction::make(5, 5));
  const double before = slider->doubleValue();
  press(100);
  release(100);
  EXPECT_EQ(slider->doubleValue(), before);
  EXPECT_EQ(tracking.began, 0);
  EXPECT_EQ(recorder.count("levelChanged:"), 0);
}

TEST_F(SliderInteractionTests, AScrollGestureWithMomentumIsOneUndoStepAndOneTracking) {
  model->setLevel(40);
  undo.removeAllActions();
  wheel(slider, QPoint(0, 5), Qt::ScrollBegin);
  wheel(slider, QPoint(0, 5), Qt::ScrollUpdate);
  wheel(slider, QPoint(0, 5), Qt::ScrollEnd);  // the fingers leave
  wheel(slider, QPoint(0, 4), Qt::ScrollMomentum);
  wheel(slider, QPoint(0, 3), Qt::ScrollMomentum);
  EXPECT_EQ(tracking.ended, 0);  // the momentum goes on with the same gesture
  wheel(slider, QPoint(0, 0), Qt::ScrollEnd);
  EXPECT_EQ(tracking.began, 1);
  EXPECT_EQ(tracking.ended, 1);
  // Precise deltas: 0.2 % of the range per point.
  EXPECT_NEAR(model->level(), 40 + 0.2 * (5 + 5 + 5 + 4 + 3), 1e-9);
  EXPECT_EQ(undo.undoCount(), 1u);
  advance(0.2);
  EXPECT_EQ(tracking.ended, 1);
  keyClick(window, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(model->level(), 40);

  // A gesture without momentum ends 0.1 s after the fingers leave.
  wheel(slider, QPoint(0, -5), Qt::ScrollBegin);
  wheel(slider, QPoint(0, 0), Qt::ScrollEnd);
  EXPECT_EQ(tracking.ended, 1);
  advance(0.1);
  EXPECT_EQ(tracking.began, 2);
  EXPECT_EQ(tracking.ended, 2);
  EXPECT_EQ(panel->caught, 0);
}

TEST_F(SliderInteractionTests, AVerticalSliderPassesHorizontalGesturesOn) {
  auto* vertical = new ZQLinearSlider(QRect(300, 20, 22, 200), panel);
  vertical->setFunction(ZQSliderFunction::make(0, 100));
  vertical->setDoubleValue(50);
  vertical->show();
  processEvents();
  wheel(vertical, QPoint(10, 0), Qt::NoScrollPhase);
  EXPECT_EQ(vertical->doubleValue(), 50);
  EXPECT_EQ(panel->caught, 1);
  wheel(vertical, QPoint(0, 10), Qt::NoScrollPhase);
  EXPECT_EQ(vertical->doubleValue(), 52);
  // A horizontal slider takes both axes.
  wheel(slider, QPoint(10, 0), Qt::NoScrollPhase);
  EXPECT_EQ(slider->doubleValue(), 2);
  EXPECT_EQ(panel->caught, 1);

  // With the setting off the events go on; a range or tick-only slider swallows them.
  defaults().setBool("ScrollingChangesSliders", false);
  wheel(slider, QPoint(0, 10), Qt::NoScrollPhase);
  EXPECT_EQ(slider->doubleValue(), 2);
  EXPECT_EQ(panel->caught, 2);
  defaults().setBool("ScrollingChangesSliders", true);
  slider->setAllowsTickMarkValuesOnly(true);
  wheel(slider, QPoint(0, 10), Qt::NoScrollPhase);
  EXPECT_EQ(slider->doubleValue(), 2);
  EXPECT_EQ(panel->caught, 2);
}

TEST_F(SliderInteractionTests, KeysAndTheStepperStepByStrides) {
  slider->setStrideConfig({.normal = 10, .fine = 1, .coarse = 0});
  slider->setFocus();
  processEvents();
  keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(slider->doubleValue(), 10);
  keyClick(slider, Qt::Key_Up, Qt::AltModifier);  // Option: fine
  EXPECT_EQ(slider->doubleValue(), 11);
  keyClick(slider, Qt::Key_Left);  // snaps to the grid of the stride
  EXPECT_EQ(slider->doubleValue(), 10);
  EXPECT_EQ(model->level(), 10);

  ZQStepper stepper(QRect(0, 0, 13, 22));
  EXPECT_TRUE(slider->stepperIncrementWithGranularity(stepper, kZQIncrementGranularityNormal));
  EXPECT_EQ(slider->doubleValue(), 20);
  // No coarse stride: nothing changes.
  EXPECT_FALSE(slider->stepperIncrementWithGranularity(stepper, kZQIncrementGranularityCoarse));
  EXPECT_EQ(slider->doubleValue(), 20);

  // Showing no value, a step starts from the delegate's base value.
  tracking.base = 70;
  slider->setDoubleValue(-1);
  keyClick(slider, Qt::Key_Up);
  EXPECT_EQ(slider->doubleValue(), 80);

  slider->setIsDoubleEnded(true);
  keyClick(slider, Qt::Key_Up);
  EXPECT_EQ(beeper().count(), 1);
  EXPECT_FALSE(slider->stepperIncrementWithGranularity(stepper, kZQIncrementGranularityNormal));
  EXPECT_EQ(beeper().count(), 2);
}

TEST_F(SliderInteractionTests, ADoubleEndedSliderKeepsItsValuesApart) {
  slider->setIsDoubleEnded(true);
  slider->setMinDelta(10);
  slider->setDoubleValue(20);
  slider->setDoubleValue2(60);
  press(100);  // nearer the upper value (120) than the lower (40)
  moveTo(10);
  release(10);
  EXPECT_DOUBLE_EQ(slider->doubleValue2(), 30);  // no closer than 10 to the lower value
  EXPECT_EQ(slider->doubleValue(), 20);
}

}  // namespace
}  // namespace tarnovel
