// The effect direction overlay: the angle a drag hands over (in the user's
// y-up sense), the 15° snap with Shift and its undoing at rest, the 20-point
// threshold, the tag's side and the guide lines.

#include "app/ui/frame/EffectDirectionOverlayView.h"
#include "app/ui/frame/FrameShortcuts.h"
#include "app/ui/frame/tests/FrameTestSupport.h"
#include "app/ui/support/ZQHelpTagController.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtTest/QTest>

#include <cmath>
#include <numbers>
#include <optional>

namespace tarnovel {
namespace effect_direction_overlay_tests {

using frame_test_support::PlaceholderStageView;

constexpr double kPi = std::numbers::pi;

double degrees(double radians) {
  return radians * 180 / kPi;
}

class RecordingShortcuts final : public FrameShortcutsCoordinator {
 public:
  void pushProvider(const ZQShortcutsProvider& provider) override { stack.push_back(&provider); }
  void pop() override { stack.pop_back(); }
  void setHighlightedModifiers(std::uint64_t flags) override { highlighted.push_back(flags); }
  std::vector<const ZQShortcutsProvider*> stack;
  std::vector<std::uint64_t> highlighted;
};

class EffectDirectionOverlayTests : public test::UiTest {
 protected:
  EffectDirectionOverlayTests() {
    window = makeWindow(QSize(640, 420), "Effect direction");
    auto* stage = new PlaceholderStageView();
    window->setContentView(stage);
    overlay = new EffectDirectionOverlayView(stage);
    overlay->setGeometry(0, 0, 640, 420);
    overlay->show();
    overlay->setCallback([this](double angle) { angles.push_back(angle); });
    FrameShortcutsCoordinator::install(&shortcuts);
    processEvents();
  }
  ~EffectDirectionOverlayTests() override { FrameShortcutsCoordinator::install(nullptr); }

  void press(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mousePress(overlay, Qt::LeftButton, modifiers, at);
    processEvents();
  }
  void moveTo(QPoint at) {
    QTest::mouseMove(overlay, at);
    processEvents();
  }
  void release(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseRelease(overlay, Qt::LeftButton, modifiers, at);
    processEvents();
  }
  bool tagShown() const { return overlay->angleTag() != nullptr && overlay->angleTag()->isShown(); }

  platform::ui::Window* window = nullptr;
  EffectDirectionOverlayView* overlay = nullptr;
  RecordingShortcuts shortcuts;
  std::vector<double> angles;
};

TEST_F(EffectDirectionOverlayTests, ADragHandsOverItsAngleWithTheTagBeyondTheTip) {
  const QPoint start(320, 210);
  struct Case {
    const char* name;
    QPoint offset;
    double angle;
    int edge;
  } cases[] = {
      {"up", {0, -100}, kPi / 2, 3},
      {"left", {-100, 0}, kPi, 0},
      {"down", {0, -(-100)}, -kPi / 2, 1},
      {"right", {120, 0}, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    angles.clear();
    press(start);
    EXPECT_TRUE(overlay->isTrackingMouse());
    ASSERT_EQ(shortcuts.stack.size(), 1u);
    EXPECT_EQ(shortcuts.stack.back(), overlay);
    moveTo(start + c.offset / 2);
    moveTo(start + c.offset);
    ASSERT_TRUE(tagShown());
    EXPECT_EQ(overlay->angleTag()->preferredEdge(), c.edge);
    EXPECT_EQ(overlay->angleTag()->positioningRect(),
              QRectF(QPointF(start + c.offset) - QPointF(15, 15), QSizeF(30, 30)));
    EXPECT_EQ(overlay->guideLayer()->opacity(), 1);
    release(start + c.offset);
    ASSERT_EQ(angles.size(), 1u);
    EXPECT_NEAR(angles[0], c.angle, 1e-12);
    EXPECT_FALSE(overlay->isTrackingMouse());
    EXPECT_FALSE(tagShown());
    EXPECT_TRUE(shortcuts.stack.empty());
    EXPECT_EQ(overlay->arrowLayer()->opacity(), 0);
    EXPECT_EQ(overlay->guideLayer()->opacity(), 0);
  }
  EXPECT_EQ(EffectDirectionOverlayView::tagEdgeForAngle(kPi / 2), 3);
}

TEST_F(EffectDirectionOverlayTests, ADragShorterThanTwentyPointsSetsNothingAndShowsNoTagOrGuides) {
  const QPoint start(200, 200);
  for (QPoint end : {QPoint(200, 200), QPoint(219, 200), QPoint(213, 214)}) {
    SCOPED_TRACE(end.x());
    press(start);
    // The dots show while the button is down.
    EXPECT_EQ(overlay->arrowLayer()->opacity(), 1);
    EXPECT_FALSE(overlay->arrowLayer()->path().isEmpty());
    moveTo(end);
    EXPECT_FALSE(tagShown());
    EXPECT_EQ(overlay->guideLayer()->opacity(), 0);
    release(end);
  }
  EXPECT_TRUE(angles.empty());
  EXPECT_EQ(overlay->angleTag(), nullptr);
}

TEST_F(EffectDirectionOverlayTests, ShiftSnapsToFifteenDegreeStepsKeepingTheMouseDistance) {
  const QPoint start(300, 300);
  struct Case {
    double mouseDegrees;
    double snappedDegrees;
  } cases[] = {{22, 15}, {23, 30}, {-7.4, 0}, {-8, -15}, {173, 180}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mouseDegrees);
    angles.clear();
    const double radians = c.mouseDegrees * kPi / 180;
    // 200 points out, so that whole pixels keep the mouse's angle within a tenth of a degree.
    const QPoint mouse = start + QPoint(static_cast<int>(std::lround(200 * std::cos(radians))),
                                        static_cast<int>(std::lround(-200 * std::sin(radians))));
    press(start, Qt::ShiftModifier);
    moveTo(mouse);
    const QPointF end = overlay->endLocation();
    EXPECT_NEAR(std::hypot(end.x() - start.x(), end.y() - start.y()),
                std::hypot(mouse.x() - start.x(), mouse.y() - start.y()), 1e-9);
    release(mouse, Qt::ShiftModifier);
    ASSERT_EQ(angles.size(), 1u);
    EXPECT_NEAR(degrees(angles[0]), c.snappedDegrees, 1e-9);
  }
}

TEST_F(EffectDirectionOverlayTests, PressingAndReleasingShiftAtRestResnapsAtOnce) {
  const QPoint start(300, 300);
  const QPoint mouse(393, 263);  // 21.7° up and right
  press(start);
  moveTo(mouse);
  EXPECT_EQ(overlay->endLocation(), QPointF(mouse));
  keyPress(overlay, Qt::Key_Shift);
  EXPECT_NEAR(
      degrees(std::atan2(start.y() - overlay->endLocation().y(), overlay->endLocation().x() - start.x())), 15,
      1e-9);
  ASSERT_FALSE(shortcuts.highlighted.empty());
  EXPECT_EQ(shortcuts.highlighted.back(), platform::ui::ModifierFlags::shift);
  keyRelease(overlay, Qt::Key_Shift);
  EXPECT_EQ(overlay->endLocation(), QPointF(mouse));
  EXPECT_EQ(shortcuts.highlighted.back(), 0u);
  release(mouse);
  ASSERT_EQ(angles.size(), 1u);
  EXPECT_NEAR(angles[0], std::atan2(37.0, 93.0), 1e-12);
}

TEST_F(EffectDirectionOverlayTests, TheTagChangesSideAtTheEdgesOfTheQuarters) {
  struct Case {
    double degrees;
    int edge;
  } cases[] = {{0, 2},      {45.9, 2}, {46, 3},    {135.9, 3}, {136, 0}, {180, 0}, {-180, 0},
               {-136.1, 0}, {-136, 1}, {-46.1, 1}, {-46, 2},   {226, 1}, {-226, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(EffectDirectionOverlayView::tagEdgeForAngle(c.degrees * kPi / 180), c.edge);
  }
}

TEST_F(EffectDirectionOverlayTests, GuideLinesAreAHundredPointsApartThroughTheStartAcrossTheWholeView) {
  overlay->setGeometry(0, 0, 300, 400);
  EXPECT_EQ(overlay->guideLineOffsets(),
            (std::vector<double>{-500, -400, -300, -200, -100, 0, 100, 200, 300, 400}));
  // A drag straight right: the lines stand upright, one through the start.
  press(QPoint(100, 100));
  moveTo(QPoint(160, 100));
  const QPainterPath lines = overlay->guideLinesPath();
  EXPECT_EQ(lines.elementCount(), 20);
  bool throughStart = false;
  for (int i = 0; i + 1 < lines.elementCount(); i += 2) {
    EXPECT_NEAR(lines.elementAt(i).x, lines.elementAt(i + 1).x, 1e-9);
    EXPECT_NEAR(std::fmod(lines.elementAt(i).x - 100 + 1000, 100), 0, 1e-9);
    throughStart |= std::abs(lines.elementAt(i).x - 100) < 1e-9;
  }
  EXPECT_TRUE(throughStart);
  release(QPoint(160, 100));
}

TEST_F(EffectDirectionOverlayTests, ItListsShiftAsTheKeyThatConstrainsTheAngle) {
  const auto list = overlay->shortcuts();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].modifiers, 0x20000u);
  EXPECT_EQ(list[0].label, "Snap to steps of 15°");
}

TEST_F(EffectDirectionOverlayTests, ScreenshotMidDrag) {
  press(QPoint(220, 280));
  moveTo(QPoint(330, 230));
  moveTo(QPoint(420, 170));
  frameAfter(0.5);
  EXPECT_TRUE(tagShown());
  EXPECT_FALSE(test::writeScreenshot(window, "EffectDirection-mid-drag").empty());
  release(QPoint(420, 170));
  EXPECT_EQ(angles.size(), 1u);
}

}  // namespace effect_direction_overlay_tests
}  // namespace tarnovel
