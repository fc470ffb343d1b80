#include "app/ui/controls/ZQUIUtilities.h"

#include "TarnovelBase/NumberFormatter.h"
#include "TarnovelBase/ZQBeatMultiplierFormatter.h"
#include "TarnovelBase/ZQDurationFormatter.h"
#include "TarnovelBase/ZQLengthFormatter.h"
#include "platform/log/Log.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <optional>

namespace tarnovel {
namespace {

using platform::ui::Event;
using platform::ui::EventType;
using platform::ui::ModifierFlags;

struct StepCase {
  const char* name;
  bool up, snap, wrap;
  double value, step, minimum, maximum, expected;
};

TEST(UIUtilities, SteppingSnapsToTheNextMultipleAndWrapsOrStopsAtTheEnds) {
  const StepCase cases[] = {
      {"up to the next tenth", true, true, false, 0.35, 0.1, 0, 1, 0.4},
      {"up from a multiple moves a whole step", true, true, false, 0.4, 0.1, 0, 1, 0.5},
      {"down from a multiple", false, true, false, 0.4, 0.1, 0, 1, 0.3},
      {"up stops at the maximum", true, false, false, 0.95, 0.1, 0, 1, 1},
      {"down stops at the minimum", false, true, false, 0.05, 0.1, 0, 1, 0},
      {"an angle wraps up past 360", true, true, true, 360, 15, 0, 360, 15},
      {"an angle wraps down past 0", false, true, true, 0, 15, 0, 360, 345},
      {"unsnapped wrap up", true, false, true, 355, 10, 0, 360, 5},
      {"unsnapped wrap down", false, false, true, 5, 10, 0, 360, 355},
      {"a wrapped result is not limited", true, false, true, 359, 30, 0, 360, 29},
  };
  for (const StepCase& c : cases) {
    const double result =
        c.up ? ZQSliderValueSteppedUp(c.snap, c.wrap, c.value, c.step, c.minimum, c.maximum)
             : ZQSliderValueSteppedDown(c.snap, c.wrap, c.value, c.step, c.minimum, c.maximum);
    EXPECT_NEAR(result, c.expected, 1e-9) << c.name;
  }
}

TEST(UIUtilities, StepsByEventsTakeTheirSizeFromTheRangeTheModifiersAndTheDeltas) {
  Event key = Event::make(EventType::keyDown);
  EXPECT_DOUBLE_EQ(ZQSliderValueIncrementedByEvent(key, false, 33, 0, 100), 40);
  Event fineKey = Event::make(EventType::keyDown, {ModifierFlags::option});
  EXPECT_DOUBLE_EQ(ZQSliderValueIncrementedByEvent(fineKey, false, 33.5, 0, 100), 34);
  Event click = Event::make(EventType::leftMouseDown);
  EXPECT_DOUBLE_EQ(ZQSliderValueDecrementedByEvent(click, false, 33, 0, 100), 30);

  // Precise scrolling: 0.2 % of the range per point, never snapped.
  Event scroll = Event::make(EventType::scrollWheel);
  scroll.hasPreciseScrollingDeltas = true;
  scroll.scrollingDeltaY = -3;
  EXPECT_NEAR(ZQSliderValueIncrementedByEvent(scroll, false, 10.1, 0, 100), 10.7, 1e-9);
  scroll.scrollingDeltaY = 0;
  scroll.scrollingDeltaX = 5;
  EXPECT_NEAR(ZQSliderValueDecrementedByEvent(scroll, false, 10.1, 0, 100), 9.1, 1e-9);
  Event wheel = Event::make(EventType::scrollWheel);
  wheel.scrollingDeltaY = 1;
  EXPECT_NEAR(ZQSliderValueIncrementedByEvent(wheel, false, 33, 0, 100), 43, 1e-9);

  EXPECT_DOUBLE_EQ(ZQSliderValueIncrementedByEvent(Event::make(EventType::mouseMoved), false, 33, 0, 100),
                   33);
}

TEST(UIUtilities, OneUnitOfAFormatterFollowsWhatItShows) {
  auto percent = std::make_shared<NumberFormatter>();
  percent->multiplier = 100.0;
  percent->maximumFractionDigits = 2;
  auto whole = std::make_shared<NumberFormatter>();
  whole->maximumFractionDigits = 0;
  auto duration = std::make_shared<ZQDurationFormatter>();
  auto emptyNegative = std::make_shared<ZQDurationFormatter>();
  emptyNegative->showsNegativeValuesAsEmpty = true;
  emptyNegative->minDuration = 0.5;
  auto length = std::make_shared<ZQLengthFormatter>();
  auto beats = std::make_shared<ZQBeatMultiplierFormatter>();
  struct Case {
    const char* name;
    const Formatter* formatter;
    ZQIncrementGranularity granularity;
    bool up;
    double value, expected;
  };
  const Case cases[] = {
      {"percent, fine, up", percent.get(), kZQIncrementGranularityFine, true, 0.123, 0.124},
      {"percent, fine, down", percent.get(), kZQIncrementGranularityFine, false, 0.123, 0.122},
      {"percent, normal", percent.get(), kZQIncrementGranularityNormal, true, 0.123, 0.13},
      {"percent, coarse", percent.get(), kZQIncrementGranularityCoarse, true, 0.123, 0.2},
      {"whole numbers stay whole when fine", whole.get(), kZQIncrementGranularityFine, true, 3, 4},
      {"no formatter", nullptr, kZQIncrementGranularityFine, true, 0.5, 1},
      {"duration, fine", duration.get(), kZQIncrementGranularityFine, true, 1.23, 1.3},
      {"duration, coarse", duration.get(), kZQIncrementGranularityCoarse, true, 1.23, 10},
      {"duration, down", duration.get(), kZQIncrementGranularityNormal, false, 3, 2},
      {"an empty negative duration goes to the minimum", emptyNegative.get(), kZQIncrementGranularityNormal,
       true, -1, 0.5},
      {"length up from nothing", length.get(), kZQIncrementGranularityNormal, true, 0, 2},
      {"length up", length.get(), kZQIncrementGranularityNormal, true, 3, 4},
      {"length down from nothing", length.get(), kZQIncrementGranularityNormal, false, 0, 0},
      {"length down", length.get(), kZQIncrementGranularityNormal, false, 3, 2},
      {"beat multiplier up", beats.get(), kZQIncrementGranularityNormal, true, 24, 48},
      {"beat multiplier down", beats.get(), kZQIncrementGranularityNormal, false, 24, 12},
  };
  for (const Case& c : cases) {
    const double result = c.up ? ZQIncrementedValueForFormatter(c.formatter, c.granularity, c.value)
                               : ZQDecrementedValueForFormatter(c.formatter, c.granularity, c.value);
    EXPECT_NEAR(result, c.expected, 1e-9) << c.name;
  }
}

TEST(UIUtilities, SnappingTakesTheFirstCloseStopInTheirOrder) {
  const double stops[] = {12, 10, 30};
  double location = 11;
  EXPECT_TRUE(ZQSnapDouble(&location, 3, stops, 1));
  EXPECT_EQ(location, 12);
  location = 21;
  EXPECT_FALSE(ZQSnapDouble(&location, 3, stops, 2));
  EXPECT_EQ(location, 21);
  location = 5;
  EXPECT_FALSE(ZQSnapDouble(&location, 0, nullptr, 100));

  platform::LogCapture log;
  EXPECT_FALSE(ZQSnapDouble(nullptr, 3, stops, 1));
  EXPECT_FALSE(ZQSnapDouble(&location, 2, nullptr, 1));
  EXPECT_EQ(location, 5);
  EXPECT_TRUE(log.contains("Assertion failed: ZQSnapDouble was given no location to snap"));
  EXPECT_TRUE(log.contains("Assertion failed: ZQSnapDouble was given no stops for a count of 2"));
}

TEST(UIUtilities, CornerMasksRadiiAndGranularities) {
  struct MaskCase {
    std::uint64_t mask, layer, flipped;
  };
  const MaskCase masks[] = {
      {1, 1, 8}, {2, 2, 4}, {4, 8, 2}, {8, 4, 1}, {255, 15, 15}, {0x30, 0, 0}, {1 | 4, 1 | 8, 8 | 2},
  };
  for (const MaskCase& c : masks) {
    EXPECT_EQ(ZQLayerCornerMask(c.mask), c.layer) << c.mask;
    EXPECT_EQ(ZQFlippedCornerMask(c.mask), c.flipped) << c.mask;
  }
  const std::pair<std::int64_t, double> radii[] = {{0, 26}, {1, 18}, {2, 8}, {3, 3}, {4, 0}, {-1, 0}};
  for (auto [level, radius] : radii) EXPECT_EQ(ZQCornerRadiusForInsetLevel(level), radius) << level;

  EXPECT_EQ(ZQIncrementGranularityForModifierFlags(ModifierFlags::shift), kZQIncrementGranularityCoarse);
  EXPECT_EQ(ZQIncrementGranularityForModifierFlags(ModifierFlags::option), kZQIncrementGranularityFine);
  EXPECT_EQ(ZQIncrementGranularityForModifierFlags(ModifierFlags::shift | ModifierFlags::option),
            kZQIncrementGranularityCoarse);
  EXPECT_EQ(ZQIncrementGranularityForModifierFlags(ModifierFlags::command), kZQIncrementGranularityNormal);
  const ZQStride stride{1, 0.1, 10};
  EXPECT_EQ(ZQStrideForGranularity(kZQIncrementGranularityCoarse, stride), 10);
  EXPECT_EQ(ZQStrideForGranularity(kZQIncrementGranularityFine, stride), 0.1);
  EXPECT_EQ(ZQStrideForGranularity(7, stride), 1);
}

class MouseDownGestureTests : public test::UiTest {
 protected:
  // Reports the gesture after each mouse-down.
  class GestureView final : public platform::ui::View {
   public:
    void mouseDown(const Event& event) override {
      ZQTrackMouseDownGesture(this, event, 3, 0.5, [this](ZQMouseDownGesture g) { gesture = g; });
    }
    std::optional<ZQMouseDownGesture> gesture;
  };

  MouseDownGestureTests() {
    window = makeWindow(QSize(200, 200));
    view = new GestureView();
    window->setContentView(view);
    processEvents();
  }
  platform::ui::Window* window = nullptr;
  GestureView* view = nullptr;
};

TEST_F(MouseDownGestureTests, AClickAHoldAndADragAreToldApart) {
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  QTest::mouseMove(view, QPoint(52, 51));  // within 3 points
  EXPECT_FALSE(view->gesture);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(52, 51));
  EXPECT_EQ(view->gesture, ZQMouseDownGesture::click);

  view->gesture.reset();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  advance(0.4);
  EXPECT_FALSE(view->gesture);
  advance(0.2);
  EXPECT_EQ(view->gesture, ZQMouseDownGesture::hold);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));

  view->gesture.reset();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  QTest::mouseMove(view, QPoint(54, 50));
  EXPECT_EQ(view->gesture, ZQMouseDownGesture::drag);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(54, 50));
  EXPECT_EQ(view->gesture, ZQMouseDownGesture::drag);
}

}  // namespace
}  // namespace tarnovel
