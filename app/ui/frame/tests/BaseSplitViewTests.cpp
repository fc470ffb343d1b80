// The base split view: its sizes kept within bounds, stored and announced;
// the bars and the corner handle dragged with the mouse; the horizontal
// lock; clicks and pinches in the uncovered region going to the stage.

#include "app/ui/frame/BaseSplitView.h"
#include "app/ui/frame/BaseViews.h"
#include "app/ui/frame/tests/FrameTestSupport.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtTest/QTest>

#include <limits>

namespace tarnovel {
namespace base_split_view_tests {

using namespace frame_test_support;

class BaseSplitViewTests : public test::UiTest {
 protected:
  // Counts a notification of the split view.
  platform::NotificationObserver count(std::string_view name, const BaseSplitView* split, int& counter) {
    return notifications().addObserver(std::string(name), split,
                                       [&counter](const platform::Notification&) { ++counter; });
  }
};

TEST_F(BaseSplitViewTests, SizesStayWithinBoundsAndAreStoredAndAnnouncedEachTime) {
  struct Case {
    const char* name;
    QSize size;
    bool right;  // the right width, else the bottom height
    double asked;
    double kept;
  } cases[] = {
      {"wide asked in 1200", {1200, 800}, true, 5000, 492},
      {"narrow asked in 1200", {1200, 800}, true, 100, 248},
      {"any in 956", {956, 800}, true, 400, 248},
      {"any in 900", {900, 800}, true, 300, 248},
      {"low bottom", {1200, 800}, false, 10, 208},
      {"tall bottom in 700", {1200, 700}, false, 600, 400},
      {"fitting", {1200, 800}, true, 350, 350},
      {"not a number", {1200, 800}, true, std::numeric_limits<double>::quiet_NaN(), 248},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BaseSplitView split;
    split.resize(c.size);
    split.setPanes(new BaseOverlayView(), new BaseOverlayView(), new BaseOverlayView());
    int announced = 0;
    auto observer = count(c.right ? kBaseSplitViewRightWidthDidChangeNotification
                                  : kBaseSplitViewBottomHeightDidChangeNotification,
                          &split, announced);
    if (c.right)
      split.setRightWidth(c.asked, false);
    else
      split.setBottomHeight(c.asked, false);
    EXPECT_EQ(c.right ? split.rightWidth() : split.bottomHeight(), c.kept);
    EXPECT_EQ(defaults().doubleForKey(c.right ? "ZQBaseSplitViewRightWidth" : "ZQBaseSplitViewBottomHeight"),
              c.kept);
    EXPECT_EQ(announced, 1);
    // The same value again is stored and announced again.
    if (c.right)
      split.setRightWidth(c.kept, false);
    else
      split.setBottomHeight(c.kept, false);
    EXPECT_EQ(announced, 2);
  }
}

TEST_F(BaseSplitViewTests, StoredSizesWaitForTheViewsFirstSize) {
  defaults().setDouble("ZQBaseSplitViewRightWidth", 420);
  BaseSplitView split;  // no size yet: clamping now would store the smallest width
  split.setPanes(new BaseOverlayView(), new BaseOverlayView(), new BaseOverlayView());
  EXPECT_EQ(defaults().doubleForKey("ZQBaseSplitViewRightWidth"), 420);
  split.resize(1400, 900);
  split.show();
  processEvents();
  EXPECT_EQ(split.rightWidth(), 420);
  EXPECT_EQ(split.bottomHeight(), 300);  // the registered default
}

class BaseSplitViewDragTests : public BaseViewFixture {
 protected:
  void SetUp() override {
    BaseViewFixture::SetUp();
    split = controller->splitView();
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(split->size(), QSize(1200, 800));
  }

  void drag(QPointF from, QPoint by) {
    const QPoint start = from.toPoint();
    QTest::mousePress(split, Qt::LeftButton, Qt::NoModifier, start);
    processEvents();
    QTest::mouseEvent(QTest::MouseMove, split, Qt::NoButton, Qt::NoModifier, start + by / 2);
    processEvents();
    QTest::mouseEvent(QTest::MouseMove, split, Qt::NoButton, Qt::NoModifier, start + by);
    processEvents();
    QTest::mouseRelease(split, Qt::LeftButton, Qt::NoModifier, start + by);
    processEvents();
  }

  BaseSplitView* split = nullptr;
};

TEST_F(BaseSplitViewDragTests, TheBarsAndTheCornerDragTheSizesInsideALiveResize) {
  EXPECT_EQ(split->rightWidth(), 300);
  EXPECT_EQ(split->bottomHeight(), 300);
  int widths = 0, heights = 0;
  auto widthObserver = notifications().addObserver(std::string(kBaseSplitViewRightWidthDidChangeNotification),
                                                   split, [&](const platform::Notification&) { ++widths; });
  auto heightObserver =
      notifications().addObserver(std::string(kBaseSplitViewBottomHeightDidChangeNotification), split,
                                  [&](const platform::Notification&) { ++heights; });
  EXPECT_FALSE(test::writeScreenshot(window, "BaseView-three-panes").empty());

  // The bar over the context area: up by 50 makes the bottom row 50 taller.
  const QRectF horizontal = split->grabRect(BaseSplitView::Grab::horizontal0);
  ASSERT_FALSE(horizontal.isEmpty());
  EXPECT_EQ(split->resizersAt(horizontal.center()), kBaseResizerHorizontal);
  drag(horizontal.center(), QPoint(0, -50));
  EXPECT_EQ(split->bottomHeight(), 350);
  EXPECT_EQ(defaults().doubleForKey("ZQBaseSplitViewBottomHeight"), 350);
  EXPECT_GE(heights, 1);
  // Inside the window's live-resize phase (the bubbles stop meanwhile), the
  // stage in its sloppy phase.
  EXPECT_EQ(joined(stage.calls).find("bubblesResizing viewportResizing beginSloppy"), 0u);
  EXPECT_NE(joined(stage.calls).find("viewportResized endSloppy bubblesResized"), std::string::npos);
  EXPECT_FALSE(window->isDuringLiveResizing());

  // The bar beside the preset list: left by 40 makes the column 40 wider.
  const QRectF vertical = split->grabRect(BaseSplitView::Grab::vertical0);
  ASSERT_FALSE(vertical.isEmpty());
  drag(vertical.center(), QPoint(-40, 0));
  EXPECT_EQ(split->rightWidth(), 340);
  EXPECT_GE(widths, 1);

  // The corner moves both; far out, both stop at their bounds.
  const QRectF corner = split->grabRect(BaseSplitView::Grab::corner);
  ASSERT_FALSE(corner.isEmpty());
  EXPECT_EQ(split->resizersAt(corner.center()), kBaseResizerHorizontal | kBaseResizerVertical);
  drag(corner.center(), QPoint(-2000, 2000));
  EXPECT_EQ(split->rightWidth(), 492);
  EXPECT_EQ(split->bottomHeight(), 208);
  EXPECT_EQ(defaults().doubleForKey("ZQBaseSplitViewRightWidth"), 492);
  // The stage was told of the new uncovered region.
  EXPECT_EQ(stage.visibleArea, split->unobscuredRect());
  EXPECT_EQ(split->unobscuredRect(), QRectF(0, 0, 1200 - 492, 800 - 208));
}

TEST_F(BaseSplitViewDragTests, TheHorizontalLockRefusesOnlyHorizontalDrags) {
  const QRectF horizontal = split->grabRect(BaseSplitView::Grab::horizontal0);
  split->setHorizontalResizerLocked(true);
  // Refused even before the grab areas are recomputed.
  drag(horizontal.center(), QPoint(0, -60));
  EXPECT_EQ(split->bottomHeight(), 300);
  split->layoutPanes();
  EXPECT_TRUE(split->grabRect(BaseSplitView::Grab::horizontal0).isEmpty());
  EXPECT_TRUE(split->grabRect(BaseSplitView::Grab::horizontal1).isEmpty());
  EXPECT_TRUE(split->grabRect(BaseSplitView::Grab::corner).isEmpty());
  drag(split->grabRect(BaseSplitView::Grab::vertical0).center(), QPoint(-30, 0));
  EXPECT_EQ(split->rightWidth(), 330);
  // The context area's top bar drags through trackResizing, which knows no lock.
  EXPECT_EQ(split->bottomHeight(), 300);
}

TEST_F(BaseSplitViewDragTests, TheUncoveredRegionBelongsToTheStage) {
  const QRectF uncovered = split->unobscuredRect();
  ASSERT_TRUE(uncovered.contains(QPointF(200, 200)));
  EXPECT_EQ(split->hitTest(QPointF(200, 200)), nullptr);
  QTest::mouseClick(split, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
  processEvents();
  EXPECT_EQ(stage.stageView->clicks, 1);
  // A pinch there reaches the stage; on a pane it is dropped.
  auto pinch = platform::ui::Event::make(platform::ui::EventType::magnify, {}, {200, 200}, window);
  split->magnify(pinch);
  EXPECT_EQ(stage.magnifications, 1);
  pinch.locationInWindow = {1100, 700};
  split->magnify(pinch);
  EXPECT_EQ(stage.magnifications, 1);
  // A click on a pane stays there.
  QTest::mouseClick(controller->bottomLeftPane(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
  processEvents();
  EXPECT_EQ(stage.stageView->clicks, 1);
}

TEST_F(BaseSplitViewDragTests, AHiddenPaneAnnouncesOnceAndFreesItsPlace) {
  int topRight = 0, bottomRight = 0;
  auto first = notifications().addObserver(std::string(kBaseSplitViewTopRightViewDidShowOrHideNotification),
                                           split, [&](const platform::Notification&) { ++topRight; });
  auto second =
      notifications().addObserver(std::string(kBaseSplitViewBottomRightViewDidShowOrHideNotification), split,
                                  [&](const platform::Notification&) { ++bottomRight; });
  split->setTopRightViewHidden(true, true);
  split->setTopRightViewHidden(true, true);  // unchanged: nothing
  EXPECT_EQ(topRight, 1);
  EXPECT_TRUE(controller->topRightPane()->isVisible());  // sliding away
  frameAfter(0.5);
  EXPECT_FALSE(controller->topRightPane()->isVisible());
  EXPECT_EQ(split->unobscuredRect(), QRectF(0, 0, 1200, 500));
  split->setTopRightViewHidden(false, false);
  split->setBottomRightViewHidden(true, false);
  EXPECT_EQ(bottomRight, 1);
  // The context area spans the width; the column stops above it, not under it.
  EXPECT_EQ(controller->bottomLeftPane()->geometry().right() + 1, 1200 - 8);
  EXPECT_FALSE(controller->topRightPane()->geometry().intersects(controller->bottomLeftPane()->geometry()));
  // Without the preview the column runs down beside the full-height context area.
  split->setTopLeftViewHidden(true, false);
  EXPECT_EQ(controller->topRightPane()->geometry().bottom() + 1, 800 - 8);
  EXPECT_FALSE(controller->topRightPane()->geometry().intersects(controller->bottomLeftPane()->geometry()));
}

}  // namespace base_split_view_tests
}  // namespace tarnovel
