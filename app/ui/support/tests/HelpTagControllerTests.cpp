// Help tags: where they go, what they announce and when, which clicks they
// take, and that a hide never strands or crashes a tag.

#include "app/ui/support/ZQHelpTagController.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtWidgets/QPushButton>

#include <string>
#include <vector>

namespace tarnovel {
namespace help_tag_tests {

class RecordingDelegate final : public ZQHelpTagDelegate {
 public:
  void helpTagWillShow(const platform::Notification&) override { events.push_back("willShow"); }
  void helpTagDidShow(const platform::Notification&) override { events.push_back("didShow"); }
  void helpTagWillHide(const platform::Notification&) override { events.push_back("willHide"); }
  void helpTagDidHide(const platform::Notification&) override { events.push_back("didHide"); }
  void helpTagWasClicked(ZQAbstractHelpTagController&) override { events.push_back("clicked"); }
  std::vector<std::string> events;
};

class HelpTagControllerTests : public test::UiTest {
 protected:
  void SetUp() override {
    window = makeWindow(QSize(480, 320), "Help tags");
    content = new QWidget();
    content->setAutoFillBackground(true);
    QPalette dark = content->palette();
    dark.setColor(QPalette::Window, QColor(60, 60, 64));
    content->setPalette(dark);
    window->setContentView(content);
    target = new QPushButton("Target", content);
    target->setGeometry(200, 140, 80, 40);
    target->show();
    processEvents();
    tag.setStringValue("Drag to move");
  }

  // The tag's frame in the content view.
  QRect tagFrame() {
    QWidget* view = tag.view();
    return QRect(view->mapTo(content, QPoint(0, 0)), view->size());
  }

  platform::ui::Window* window = nullptr;
  QWidget* content = nullptr;
  QPushButton* target = nullptr;
  ZQHelpTagController tag;
};

TEST_F(HelpTagControllerTests, EachPreferredEdgeHasItsSideAndArrow) {
  const QRect t = target->geometry();
  struct Case {
    int preferred;
    int effective;
    int arrow;
    const char* name;
  } cases[] = {
      {0, 0, 2, "left"}, {1, 1, 3, "below"}, {2, 2, 0, "right"}, {3, 3, 1, "above"}, {7, 100, 100, "centred"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tag.showTagRelativeToRect({}, target, c.preferred, content);
    ASSERT_TRUE(tag.isShown());
    EXPECT_EQ(tag.effectiveEdge(), c.effective);
    EXPECT_EQ(tag.helpTagView()->arrowEdge(), c.arrow);
    const QRect f = tagFrame();
    switch (c.effective) {
      case 0:
        EXPECT_EQ(f.right() + 1, t.left());
        break;
      case 2:
        EXPECT_EQ(f.left(), t.right() + 1);
        break;
      case 1:  // below: the balloon overlaps the rectangle by 2 points
        EXPECT_EQ(f.top(), t.bottom() + 1 - 2);
        break;
      case 3:
        EXPECT_EQ(f.bottom() + 1, t.top() + 2);
        break;
      default:
        EXPECT_LE(std::abs(f.center().x() - t.center().x()), 1);
        EXPECT_LE(std::abs(f.center().y() - t.center().y()), 1);
    }
    frameAfter(0.5);
    EXPECT_FALSE(test::writeScreenshot(window, std::string("HelpTag-") + c.name).empty());
    tag.hideTag();
    frameAfter(0.5);
    EXPECT_EQ(tag.view()->parentWidget(), nullptr);  // left its parent view
    EXPECT_EQ(tag.parentView(), nullptr);
  }
}

TEST_F(HelpTagControllerTests, ATagMovesToTheOtherSideOnlyWhenThatSideHasRoom) {
  // Preferring the right next to the right edge of the bounding area.
  target->setGeometry(400, 140, 60, 40);
  tag.showTagRelativeToRect({}, target, 2, content);
  EXPECT_EQ(tag.effectiveEdge(), 0);
  tag.hideTag();
  tag.setAlwaysUsesPreferredEdge(true);
  tag.showTagRelativeToRect({}, target, 2, content);
  EXPECT_EQ(tag.effectiveEdge(), 2);
  tag.hideTag();

  // Preferring below at the bottom: above when it fits there, else below.
  tag.setAlwaysUsesPreferredEdge(false);
  target->setGeometry(200, 290, 60, 28);
  tag.showTagRelativeToRect({}, target, 1, content);
  EXPECT_EQ(tag.effectiveEdge(), 3);
  tag.hideTag();
  tag.setBoundingRect(QRectF(0, 280, 480, 40));  // no room above either
  tag.showTagRelativeToRect({}, target, 1, content);
  EXPECT_EQ(tag.effectiveEdge(), 1);
}

TEST_F(HelpTagControllerTests, ShowAndHideAnnounceThemselvesWhenTheirAnimationsEnd) {
  auto delegate = std::make_shared<RecordingDelegate>();
  tag.setDelegate(delegate);
  ZQHelpTagController other;  // its notifications are not the delegate's
  other.showTagRelativeToRect({}, target, 2, content);

  tag.setOrderInAnimationType(ZQHelpTagAnimationType::pop);
  tag.showTagRelativeToRect({}, target, 3, content);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"willShow"}));
  frameAfter(0.05);
  EXPECT_LT(std::get<double>(*tag.tagLayer()->presentationValue("opacity")), 1.0);  // still popping
  frameAfter(0.1);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"willShow", "didShow"}));

  tag.hideTag();
  tag.hideTag();                         // hidden already: nothing
  EXPECT_TRUE(tag.view()->isVisible());  // fading
  frameAfter(0.1);
  EXPECT_EQ(delegate->events.back(), "willHide");
  frameAfter(0.15);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"willShow", "didShow", "willHide", "didHide"}));
  EXPECT_FALSE(tag.view()->isVisible());

  // Without an order-in animation there is no did-show.
  delegate->events.clear();
  tag.setOrderInAnimationType(ZQHelpTagAnimationType::none);
  tag.showTagRelativeToRect({}, target, 3, content);
  frameAfter(0.5);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"willShow"}));
}

TEST_F(HelpTagControllerTests, ShowingAgainDuringTheFadeKeepsTheTag) {
  tag.showTagRelativeToRect({}, target, 2, content);
  tag.hideTag();
  frameAfter(0.1);
  tag.showTagRelativeToRect({}, target, 0, content);
  frameAfter(0.5);
  EXPECT_TRUE(tag.isShown());
  EXPECT_EQ(tag.view()->parentWidget(), content);
  EXPECT_TRUE(tag.view()->isVisible());
  EXPECT_DOUBLE_EQ(std::get<double>(*tag.tagLayer()->presentationValue("opacity")), 1.0);
}

TEST_F(HelpTagControllerTests, NewTextReplacesTheTagAtOnceAndASideChangeIsNeverAnimated) {
  tag.showTagRelativeToRect({}, target, 3, content);
  const int width = tagFrame().width();
  tag.setStringValue("A much longer hint than before");
  EXPECT_GT(tagFrame().width(), width);
  EXPECT_LE(std::abs(tagFrame().center().x() - target->geometry().center().x()), 1);  // still centred, now

  // An animated move slides; a move that changes side jumps.
  const QRect before = tagFrame();
  tag.updatePositioningRect(QRectF(-60, 0, 80, 20), true);
  EXPECT_EQ(tagFrame(), before);
  frameAfter(0.3);
  EXPECT_NE(tagFrame(), before);
  tag.setStringValue("Short");
  tag.updatePositioningRect(QRectF(target->rect()), 0);  // new side
  EXPECT_EQ(tag.effectiveEdge(), 0);
  EXPECT_EQ(tagFrame().right() + 1, target->geometry().left());

  tag.hideTag();
  frameAfter(0.5);
  tag.updatePositioningRect(QRectF(0, 0, 10, 10), true);  // hidden: nothing
  EXPECT_EQ(tag.view()->parentWidget(), nullptr);
}

TEST_F(HelpTagControllerTests, OnlyTheOutlineTakesClicks) {
  auto delegate = std::make_shared<RecordingDelegate>();
  tag.setDelegate(delegate);
  tag.setClosesWhenClicked(true);
  tag.setOrderOutAnimationType(ZQHelpTagAnimationType::none);
  class Below final : public platform::ui::View {
   public:
    using View::View;
    void mouseDown(const platform::ui::Event&) override { ++clicks; }
    int clicks = 0;
  };
  auto* below = new Below(content);
  below->show();
  const int& belowClicks = below->clicks;
  tag.showTagRelativeToRect({}, target, 2, content);
  const QRect f = tagFrame();
  below->setGeometry(f);
  tag.view()->raise();
  processEvents();

  // The balloon's corner margin is transparent: the click reaches the button below.
  click(tag.view(), QPoint(1, 1));
  EXPECT_EQ(belowClicks, 1);
  EXPECT_TRUE(delegate->events.back() == "willShow");
  // Inside the outline the balloon takes it and, closing when clicked, hides.
  click(tag.view(), tag.view()->rect().center());
  EXPECT_EQ(belowClicks, 1);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"willShow", "clicked", "willHide"}));
  EXPECT_FALSE(tag.isShown());
}

TEST_F(HelpTagControllerTests, OwnWindowTagsFloatOverTheWindowAndAnnounceTheirFade) {
  auto delegate = std::make_shared<RecordingDelegate>();
  tag.setDelegate(delegate);
  tag.setUsesOwnWindow(true);
  tag.setOrderInAnimationType(ZQHelpTagAnimationType::bounce);
  tag.showTagRelativeToRect({}, target, 1, nullptr);
  EXPECT_EQ(tag.view()->parentWidget(), window->overlayLayer());
  tag.setUsesOwnWindow(false);  // a usage error while shown: logged, stored
  EXPECT_FALSE(tag.usesOwnWindow());
  tag.setUsesOwnWindow(true);
  frameAfter(0.5);
  EXPECT_FALSE(test::writeScreenshot(window, "HelpTag-own-window-bounce").empty());
  tag.hideTag();
  frameAfter(0.25);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"willShow", "didShow", "willHide", "didHide"}));
}

TEST_F(HelpTagControllerTests, AFloatingTagFollowsItsWindowsSize) {
  tag.setUsesOwnWindow(true);
  target->setGeometry(400, 140, 60, 40);  // near the right edge: no room on the right
  tag.showTagRelativeToRect({}, target, 2, nullptr);
  EXPECT_EQ(tag.effectiveEdge(), 0);
  window->resize(900, 320);
  processEvents();
  EXPECT_EQ(tag.effectiveEdge(), 2);  // room on the right now
  // In the overlay layer, not in the content: compared in the window.
  EXPECT_EQ(tag.view()->mapTo(window, QPoint(0, 0)).x(),
            target->mapTo(window, QPoint(target->width(), 0)).x());
}

TEST_F(HelpTagControllerTests, MissingViewsShowNothing) {
  tag.showTagRelativeToRect({}, nullptr, 2, content);
  EXPECT_FALSE(tag.isShown());
  tag.showTagRelativeToRect({}, target, 2, nullptr);  // parent-view mode without a parent
  EXPECT_FALSE(tag.isShown());
  // A controller that goes while its tag shows takes the tag with it.
  {
    ZQHelpTagController shortLived;
    shortLived.setStringValue("Gone soon");
    shortLived.showTagRelativeToRect({}, target, 2, content);
    shortLived.hideTag();
  }
  frameAfter(0.5);
  EXPECT_TRUE(content->findChildren<QWidget*>("ZQHelpTag").isEmpty());
}

}  // namespace help_tag_tests
}  // namespace tarnovel
