#include "platform/ui/TrackingSession.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace tarnovel::platform::ui {
namespace {

// Drags with a tracking session, as the canvas operations do.
class DragView final : public View {
 public:
  void mouseDown(const Event& down) override {
    log.push_back("down");
    session = TrackingSession::begin(
        this, down,
        eventMask(EventType::leftMouseUp) | eventMask(EventType::leftMouseDragged) |
            eventMask(EventType::flagsChanged) | eventMask(EventType::periodic),
        [this](const Event& event) {
          switch (event.type) {
            case EventType::leftMouseDragged:
              log.push_back("dragged " + std::to_string(int(event.locationInWindow.x)));
              break;
            case EventType::flagsChanged:
              log.push_back(event.modifierFlags.has(ModifierFlags::shift) ? "shift" : "no shift");
              break;
            case EventType::periodic:
              ++periodic;
              break;
            case EventType::leftMouseUp:
              log.push_back("up");
              return TrackingSession::stop;
            default:
              break;
          }
          return TrackingSession::keepTracking;
        },
        [this] { log.push_back("ended"); });
    session->startPeriodicEvents(0, 0.05);
  }
  std::vector<std::string> log;
  int periodic = 0;
  std::shared_ptr<TrackingSession> session;
};

class TrackingTests : public test::UiTest {
 protected:
  TrackingTests() {
    window = makeWindow(QSize(400, 300));
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    field = new QLineEdit();
    drag = new DragView();
    drag->setMinimumSize(300, 200);
    layout->addWidget(field);
    layout->addWidget(drag);
    window->setContentView(content);
    processEvents();
  }
  Window* window = nullptr;
  QLineEdit* field = nullptr;
  DragView* drag = nullptr;
};

TEST_F(TrackingTests, ASessionTakesTheDragWithModifiersAndTicksAndHoldsKeysBackUntilItEnds) {
  field->setFocus();
  processEvents();
  QTest::mousePress(drag, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  processEvents();
  ASSERT_TRUE(drag->session && drag->session->isTracking());
  EXPECT_TRUE(EventTrackingScope::isTracking());
  for (int i = 0; i < 3; ++i) advance(0.05);
  const int ticks = drag->periodic;
  EXPECT_GE(ticks, 3);
  QTest::mouseMove(drag, QPoint(60, 20));
  processEvents();
  keyPress(drag, Qt::Key_Shift, Qt::NoModifier);
  // A key typed meanwhile waits for the end of the session.
  QTest::keyClick(field, Qt::Key_X);
  processEvents();
  EXPECT_TRUE(field->text().isEmpty());
  keyRelease(drag, Qt::Key_Shift, Qt::NoModifier);
  QTest::mouseRelease(drag, Qt::LeftButton, Qt::NoModifier, QPoint(80, 20));
  EXPECT_TRUE(field->text().isEmpty());
  processEvents();
  const int dragX = drag->mapTo(window, QPoint(60, 20)).x();
  EXPECT_EQ(drag->log, (std::vector<std::string>{"down", "dragged " + std::to_string(dragX), "shift",
                                                 "no shift", "up", "ended"}));
  EXPECT_EQ(field->text(), QStringLiteral("x"));
  EXPECT_FALSE(EventTrackingScope::isTracking());
  // No more ticks after the end.
  advance(0.2);
  EXPECT_EQ(drag->periodic, ticks);
}

TEST_F(TrackingTests, AClickOnAViewWhoseHitTestAnswersNoneReachesTheViewBelow) {
  class Overlay final : public View {
   public:
    View* hitTest(QPointF point) override { return point.x() < 50 ? this : nullptr; }
    void mouseDown(const Event&) override { ++clicks; }
    int clicks = 0;
  };
  auto* below = new QPushButton("Below", window->contentView());
  below->setGeometry(10, 60, 200, 40);
  auto* overlay = new Overlay();
  overlay->setParent(window->contentView());
  overlay->setGeometry(10, 60, 200, 40);
  below->show();
  overlay->show();
  overlay->raise();
  processEvents();
  int belowClicks = 0;
  QObject::connect(below, &QPushButton::clicked, [&] { ++belowClicks; });
  click(overlay, QPoint(120, 20));
  EXPECT_EQ(belowClicks, 1);
  EXPECT_EQ(overlay->clicks, 0);
  click(overlay, QPoint(20, 20));
  EXPECT_EQ(overlay->clicks, 1);
  EXPECT_EQ(belowClicks, 1);
}

TEST_F(TrackingTests, TrackingAreasReportEnteringMovingAndLeaving) {
  class Hover final : public View {
   public:
    void mouseEntered(const Event&) override { log.push_back("entered"); }
    void mouseExited(const Event&) override { log.push_back("exited"); }
    void mouseMoved(const Event&) override { log.push_back("moved"); }
    std::vector<std::string> log;
  };
  auto* hover = new Hover();
  hover->addTrackingArea(QRectF(0, 0, 50, 50),
                         View::TrackingArea::enteredAndExited | View::TrackingArea::mouseMoved);
  window->setContentView(hover);
  processEvents();
  for (QPoint at : {QPoint(100, 100), QPoint(10, 10), QPoint(20, 20), QPoint(80, 20)}) {
    QMouseEvent move(QEvent::MouseMove, at, hover->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(hover, &move);
  }
  EXPECT_EQ(hover->log, (std::vector<std::string>{"entered", "moved", "exited"}));
}

TEST_F(TrackingTests, AutoscrollMovesTheScrollAreaTowardsTheMouse) {
  auto* area = new QScrollArea();
  auto* big = new View();
  big->setMinimumSize(1000, 1000);
  area->setWidget(big);
  window->setContentView(area);
  processEvents();
  Event outside = Event::make(EventType::leftMouseDragged);
  const QPoint below = area->viewport()->mapTo(window, QPoint(40, area->viewport()->height() + 30));
  outside.locationInWindow = {double(below.x()), double(below.y())};
  EXPECT_TRUE(autoscroll(big, outside));
  EXPECT_GT(area->verticalScrollBar()->value(), 0);
  Event inside = outside;
  const QPoint in = area->viewport()->mapTo(window, QPoint(40, 40));
  inside.locationInWindow = {double(in.x()), double(in.y())};
  EXPECT_FALSE(autoscroll(big, inside));
}

TEST_F(TrackingTests, TheCursorStackRestoresWhatWasPushed) {
  CursorStack::push(QCursor(Qt::ClosedHandCursor));
  CursorStack::push(QCursor(Qt::CrossCursor));
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
  CursorStack::set(QCursor(Qt::SizeAllCursor));
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeAllCursor);
  CursorStack::pop();
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
  CursorStack::pop();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  CursorStack::pop();
  EXPECT_EQ(CursorStack::depth(), 0u);
}

}  // namespace
}  // namespace tarnovel::platform::ui
