#include "app/ui/controls/ZQMatrix.h"
#include "app/ui/controls/ZQSwitch.h"
#include "app/ui/controls/ZQUIColors.h"
#include "app/ui/controls/tests/ControlsTestSupport.h"
#include "platform/log/Log.h"
#include "platform/ui/Layer.h"
#include "tests/ui/UiTest.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

class MatrixTests : public test::UiTest {
 protected:
  MatrixTests() : recorder({"choose:"}) {
    window = makeWindow(QSize(400, 300));
    panel = test::makeDarkPanel();
    window->setContentView(panel);
    matrix = new ZQMatrix(panel);
    matrix->setGeometry(20, 20, 300, 24);
    matrix->setNumberOfRows(1, 3);
    for (ZQButton* button : matrix->buttons()) button->setTitle("Segment " + std::to_string(button->tag()));
    matrix->setAction("choose:");
    matrix->setTarget(&recorder);
    matrix->show();
    processEvents();
  }
  QPoint centreOf(std::size_t index) const { return matrix->buttons()[index]->geometry().center(); }

  test::ActionRecorder recorder;
  platform::ui::Window* window = nullptr;
  QWidget* panel = nullptr;
  ZQMatrix* matrix = nullptr;
};

TEST_F(MatrixTests, OnlyTheGridsOuterEdgesAndCornersAreBorderedAndRounded) {
  const auto& b = matrix->buttons();
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0]->borderMask(), kZQBorderLeft | kZQBorderLower | kZQBorderRight | kZQBorderUpper);
  EXPECT_EQ(b[0]->roundedCornerMask(), kZQCornerUpperLeft | kZQCornerLowerLeft);
  EXPECT_EQ(b[1]->borderMask(), kZQBorderLower | kZQBorderRight | kZQBorderUpper);
  EXPECT_EQ(b[1]->roundedCornerMask(), 0u);
  EXPECT_EQ(b[2]->borderMask(), kZQBorderLower | kZQBorderRight | kZQBorderUpper);
  EXPECT_EQ(b[2]->roundedCornerMask(), kZQCornerUpperRight | kZQCornerLowerRight);
  EXPECT_EQ(b[1]->tag(), 1);

  matrix->setHasRoundedInnerCorners(true);
  for (ZQButton* button : b) {
    EXPECT_EQ(button->borderMask(), 255u);
    EXPECT_EQ(button->roundedCornerMask(), 255u);
  }
  // The matrix's style changes its spacing and corners, not its buttons' style.
  matrix->setBezelStyle(ZQButtonBezelStyleTranslucent);
  EXPECT_EQ(matrix->interbuttonSpacing(), QSizeF(0, 0));
  matrix->setBezelStyle(ZQButtonBezelStyleRounded);
  EXPECT_EQ(matrix->interbuttonSpacing(), QSizeF(1, 1));
  EXPECT_FALSE(matrix->hasRoundedInnerCorners());
  EXPECT_EQ(b[0]->bezelStyle(), ZQButtonBezelStyleRounded);
  matrix->setBezelStyle(ZQButtonBezelStyleRecessed);
  EXPECT_EQ(matrix->interbuttonSpacing(), QSizeF(2, 2));
  EXPECT_TRUE(matrix->hasRoundedInnerCorners());
  EXPECT_EQ(b[0]->bezelStyle(), ZQButtonBezelStyleRounded);
}

TEST_F(MatrixTests, RowsShareTheHeightFromTheTopRoundedUp) {
  auto* column = new ZQMatrix(panel);
  column->setNumberOfRows(3, 1);
  column->setGeometry(0, 0, 60, 100);
  column->layout();
  const auto& b = column->buttons();
  EXPECT_EQ(b[0]->geometry(), QRect(0, 0, 60, 33));
  EXPECT_EQ(b[1]->geometry(), QRect(0, 34, 60, 33));
  EXPECT_EQ(b[2]->geometry(), QRect(0, 68, 60, 32));
}

TEST_F(MatrixTests, SlidingFromOneSegmentToAnotherSendsOneActionForTheSecond) {
  QTest::mousePress(matrix->buttons()[0], Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_TRUE(matrix->buttons()[0]->isHighlighted());
  QTest::mouseMove(matrix, centreOf(1));
  EXPECT_FALSE(matrix->buttons()[0]->isHighlighted());
  EXPECT_TRUE(matrix->buttons()[1]->isHighlighted());
  QTest::mouseRelease(matrix, Qt::LeftButton, Qt::NoModifier, centreOf(1));
  ASSERT_EQ(recorder.received.size(), 1u);
  EXPECT_EQ(recorder.senders[0], matrix);
  EXPECT_EQ(matrix->clickedButton(), matrix->buttons()[1]);
  EXPECT_FALSE(matrix->buttons()[1]->isHighlighted());

  // Onto a disabled segment, or out of the grid: nothing.
  matrix->buttons()[2]->setEnabled(false);
  QTest::mousePress(matrix->buttons()[0], Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QTest::mouseMove(matrix, centreOf(2));
  EXPECT_FALSE(matrix->buttons()[0]->isHighlighted());
  EXPECT_FALSE(matrix->buttons()[2]->isHighlighted());
  QTest::mouseRelease(matrix, Qt::LeftButton, Qt::NoModifier, centreOf(2));
  QTest::mousePress(matrix->buttons()[0], Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QTest::mouseMove(matrix, QPoint(150, 200));
  QTest::mouseRelease(matrix, Qt::LeftButton, Qt::NoModifier, QPoint(150, 200));
  EXPECT_EQ(recorder.received.size(), 1u);

  // A button with an action of its own sends that.
  test::ActionRecorder own({"own:"});
  matrix->buttons()[1]->setAction("own:");
  matrix->buttons()[1]->setTarget(&own);
  QTest::mouseClick(matrix->buttons()[1], Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(own.count("own:"), 1);
  EXPECT_EQ(recorder.received.size(), 1u);
}

TEST_F(MatrixTests, TagsSelectButtonsOnOrMixed) {
  matrix->setSelectedButtonTags({0, 2});
  EXPECT_EQ(matrix->buttons()[0]->state(), -1);
  EXPECT_EQ(matrix->buttons()[1]->state(), 0);
  EXPECT_EQ(matrix->buttons()[2]->state(), -1);
  EXPECT_EQ(matrix->selectedButtons().size(), 2u);
  matrix->setSelectedButtonTags({1});
  EXPECT_EQ(matrix->buttons()[0]->state(), 0);
  EXPECT_EQ(matrix->buttons()[1]->state(), 1);
  EXPECT_EQ(matrix->buttons()[2]->state(), 0);
  matrix->setSelectedButtonTags({});
  for (ZQButton* button : matrix->buttons()) EXPECT_EQ(button->state(), 0);
  matrix->setSelectedButtonTags({7});
  EXPECT_TRUE(matrix->selectedButtons().empty());
}

TEST_F(MatrixTests, ReshapingKeepsTheButtonsThatStillFit) {
  matrix->setNumberOfRows(2, 3);
  std::vector<ZQButton*> six = matrix->buttons();
  six[4]->setTitle("Kept");
  six[4]->setState(1);
  matrix->setNumberOfRows(3, 2);
  EXPECT_EQ(matrix->buttons(), six);
  EXPECT_EQ(matrix->buttons()[4]->title(), "Kept");
  EXPECT_EQ(matrix->buttons()[4]->state(), 1);
  EXPECT_EQ(matrix->buttonAtRow(2, 0), six[4]);

  matrix->setNumberOfRows(2, 2);
  QPointer<ZQButton> third = matrix->buttons()[2];
  QPointer<ZQButton> fourth = matrix->buttons()[3];
  matrix->setNumberOfRows(1, 2);
  EXPECT_EQ(matrix->buttons().size(), 2u);
  ASSERT_TRUE(third && fourth);
  EXPECT_EQ(third->matrix(), nullptr);
  EXPECT_EQ(fourth->matrix(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(third);  // deleted once back in the event loop

  platform::LogCapture log;
  EXPECT_EQ(matrix->buttonAtRow(1, 0), nullptr);
  EXPECT_EQ(matrix->buttonAtRow(0, 5), nullptr);
  EXPECT_TRUE(log.contains("Assertion failed: Row 1 is outside the matrix's 1 rows"));
  EXPECT_TRUE(log.contains("Assertion failed: Invalid number of buttons (2) for 1 row(s) and 2 column(s)."));
  auto found = matrix->rowAndColumnOfButton(matrix->buttons()[1]);
  ASSERT_TRUE(found);
  const std::pair<std::size_t, std::size_t> expected(0, 1);
  EXPECT_EQ(*found, expected);
}

class SwitchTests : public test::UiTest {
 protected:
  SwitchTests() : recorder({"toggleOutput:"}) {
    window = makeWindow(QSize(300, 200));
    panel = test::makeDarkPanel();
    window->setContentView(panel);
    control = new ZQSwitch(panel);
    control->setGeometry(20, 20, 60, 24);
    control->setAction("toggleOutput:");
    control->setTarget(&recorder);
    control->show();
    settings = std::make_shared<test::ViewSettings>();
    control->bindings().bind("on", settings, "outputOn");
    processEvents();
  }
  void drag(int fromX, int toX) {
    QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, QPoint(fromX, 12));
    QTest::mouseMove(control, QPoint(fromX + 8, 12));  // past the 3-point threshold
    QTest::mouseMove(control, QPoint(toX, 12));
    QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, QPoint(toX, 12));
    processEvents();
  }

  test::ActionRecorder recorder;
  platform::ui::Window* window = nullptr;
  QWidget* panel = nullptr;
  ZQSwitch* control = nullptr;
  std::shared_ptr<test::ViewSettings> settings;
};

TEST_F(SwitchTests, AClickTogglesReportsAndSendsOnce) {
  QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(45, 12));  // on the track
  EXPECT_TRUE(control->isOn());
  EXPECT_TRUE(settings->outputOn());
  EXPECT_EQ(recorder.count("toggleOutput:"), 1);
  EXPECT_EQ(control->relativeKnobPosition(), 1);

  QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(48, 12));  // on the knob, unmoved
  EXPECT_FALSE(control->isOn());
  EXPECT_FALSE(settings->outputOn());
  EXPECT_EQ(recorder.count("toggleOutput:"), 2);

  QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));  // outside the rounded track
  EXPECT_FALSE(control->isOn());
  EXPECT_EQ(recorder.count("toggleOutput:"), 2);

  control->setEnabled(false);
  QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(45, 12));
  EXPECT_FALSE(control->isOn());
}

TEST_F(SwitchTests, DraggingTheKnobPastTheMiddleTurnsItOnAndShortOfItSlidesBack) {
  // Range 36 (60 - 24): 60 % is 21.6, 40 % 14.4; the press is 12 into the knob.
  drag(12, 12 + 22);
  EXPECT_TRUE(control->isOn());
  EXPECT_TRUE(settings->outputOn());
  EXPECT_EQ(recorder.count("toggleOutput:"), 1);
  EXPECT_EQ(control->relativeKnobPosition(), 1);

  control->setOn(false);
  settings->setOutputOn(false);
  drag(12, 12 + 14);
  EXPECT_FALSE(control->isOn());
  EXPECT_EQ(control->relativeKnobPosition(), 0);
  EXPECT_EQ(recorder.count("toggleOutput:"), 1);

  // Mid-drag the knob follows the mouse and the colours blend.
  QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
  QTest::mouseMove(control, QPoint(20, 12));
  QTest::mouseMove(control, QPoint(30, 12));
  EXPECT_NEAR(control->relativeKnobPosition(), 18.0 / 36, 1e-9);
  EXPECT_EQ(control->knobLayer()->position().x(), 18);
  QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, QPoint(30, 12));
  EXPECT_FALSE(control->isOn());
}

TEST_F(SwitchTests, SettingTheValueInCodeOrThroughTheBindingSendsNothing) {
  settings->setOutputOn(true);
  EXPECT_TRUE(control->isOn());
  EXPECT_EQ(control->relativeKnobPosition(), 1);
  EXPECT_EQ(control->trackLayer()->backgroundColor().rgba(), zq_UIAccentColorLight().rgba());
  EXPECT_EQ(control->knobLayer()->position().x(), 36);
  control->setOn(false);
  EXPECT_EQ(control->trackLayer()->backgroundColor().rgba(), zq_white(1, 0.1).rgba());
  EXPECT_EQ(recorder.count("toggleOutput:"), 0);
  EXPECT_TRUE(settings->outputOn());  // only the user's changes are reported

  control->setOn(true);
  control->bindings().bind("on", std::make_shared<test::ViewSettings>(), "noSuchKey");
  EXPECT_FALSE(control->isOn());  // none turns it off
}

}  // namespace
}  // namespace tarnovel
