// Views that let the mouse through, the placeholder, popover keys, the
// separator line, the length-limited field and live-resize messages.

#include "app/ui/controls/ZQButton.h"
#include "app/ui/controls/ZQLinearSlider.h"
#include "app/ui/controls/ZQSmallViews.h"
#include "app/ui/controls/tests/ControlsTestSupport.h"
#include "platform/ui/Popover.h"
#include "tests/ui/UiTest.h"

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

// Counts the clicks that reach it.
class ClickCatcher final : public platform::ui::View {
 public:
  using View::View;
  void mouseDown(const platform::ui::Event&) override { ++clicks; }
  void zqLiveResizingDidBegin() override {
    ++resizes;
    View::zqLiveResizingDidBegin();
  }
  void zqLiveResizingDidEnd() override {
    --resizes;
    View::zqLiveResizingDidEnd();
  }
  int clicks = 0;
  int resizes = 0;
};

class SmallViewsTests : public test::UiTest {
 protected:
  SmallViewsTests() : recorder({"press:"}) {
    window = makeWindow(QSize(400, 200));
    back = new ClickCatcher();
    window->setContentView(back);
  }
  // A click where the user would make it: Qt finds the widget at the place.
  void clickAt(QPoint inContent) {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, back->mapTo(window, inContent));
    processEvents();
  }

  test::ActionRecorder recorder;
  platform::ui::Window* window = nullptr;
  ClickCatcher* back = nullptr;
};

TEST_F(SmallViewsTests, ClicksGoThroughTheViewsThatDoNotTakeThem) {
  auto* button = new QPushButton("Go", back);
  button->setGeometry(10, 10, 80, 30);
  int pressed = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
  auto* overlay = new ZQMouseAgnosticView(back);
  overlay->setGeometry(0, 0, 200, 100);

  auto* placeholder = new ZQPlaceholderView(back);
  placeholder->setGeometry(200, 0, 200, 200);
  auto* ours = new ZQButton(placeholder);
  ours->setGeometry(10, 10, 80, 24);
  ours->setTitle("Add");
  ours->setBezelStyle(ZQButtonBezelStyleRounded);
  ours->setAction("press:");
  ours->setTarget(&recorder);
  auto* field = new QLineEdit(placeholder);
  field->setGeometry(10, 50, 120, 24);
  for (QWidget* widget :
       {static_cast<QWidget*>(button), static_cast<QWidget*>(overlay), static_cast<QWidget*>(placeholder),
        static_cast<QWidget*>(ours), static_cast<QWidget*>(field)})
    widget->show();
  overlay->raise();
  processEvents();

  clickAt(QPoint(50, 25));  // on the button under the overlay
  EXPECT_EQ(pressed, 1);
  clickAt(QPoint(350, 150));  // the placeholder's own area
  EXPECT_EQ(back->clicks, 1);
  clickAt(QPoint(240, 22));  // our button inside it
  EXPECT_EQ(recorder.count("press:"), 1);
  clickAt(QPoint(260, 62));  // a field inside it: not reachable
  EXPECT_FALSE(field->hasFocus());
  EXPECT_EQ(back->clicks, 2);
}

TEST_F(SmallViewsTests, ReturnInAPopoverPressesTheDefaultButtonElseCloses) {
  auto* anchor = new QPushButton("Anchor", back);
  anchor->setGeometry(10, 10, 80, 24);
  anchor->show();
  processEvents();
  auto popover = platform::ui::Popover::make();
  auto* content = new ZQPopoverContentView();
  auto* name = new QLineEdit(content);
  name->setGeometry(10, 10, 100, 24);
  content->resize(140, 50);
  popover->setContentView(content);
  popover->show(anchor->rect(), anchor, platform::ui::Popover::Edge::bottom);
  processEvents();
  content->setFocus(Qt::TabFocusReason);
  processEvents();
  EXPECT_TRUE(name->hasFocus());  // passed on to the first key view
  keyClick(content, Qt::Key_Return);
  EXPECT_FALSE(popover->isShown());

  auto* ok = new QPushButton("OK", back);
  ok->setGeometry(100, 10, 80, 24);
  ok->show();
  window->setDefaultButton(ok);
  int okPressed = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++okPressed; });
  popover->show(anchor->rect(), anchor, platform::ui::Popover::Edge::bottom);
  processEvents();
  content->setFocus();
  processEvents();
  keyClick(content, Qt::Key_Return);
  EXPECT_EQ(okPressed, 1);
  EXPECT_TRUE(popover->isShown());
  keyClick(content, Qt::Key_Escape);
  EXPECT_FALSE(popover->isShown());
}

TEST_F(SmallViewsTests, ALimitedFieldRefusesTheCharacterTooMany) {
  auto* field = new ZQLimitedTextField(back);
  field->setMaxTextLength(4);
  field->setGeometry(10, 10, 120, 24);
  field->show();
  field->setFocus();
  processEvents();
  typeText(field, "abcd");
  typeText(field, "e");
  EXPECT_EQ(field->text(), "abcd");
  EXPECT_EQ(beeper().count(), 1);
  field->setSelection(1, 1);
  typeText(field, "X");  // replacing stays within the limit
  EXPECT_EQ(field->text(), "aXcd");
  keyClick(field, Qt::Key_Backspace);
  EXPECT_EQ(field->text(), "acd");
  EXPECT_EQ(beeper().count(), 1);
  // UTF-16 units: a character beyond the basic plane counts twice.
  EXPECT_FALSE(field->shouldChangeText(3, 0, QString::fromUtf8("\U0001F3AD")));
  EXPECT_TRUE(field->shouldChangeText(3, 0, "z"));
  EXPECT_TRUE(field->shouldChangeText(4, 1, "z"));
}

TEST_F(SmallViewsTests, TheSeparatorFadesOverItsGradientWidth) {
  ZQGradientBox box;
  auto alphas = [&] {
    std::vector<std::pair<double, double>> out;
    for (const auto& [at, color] : box.gradientStops()) out.emplace_back(at, color.alphaF());
    return out;
  };
  box.setRelativeGradientWidth(0.5);
  EXPECT_EQ(alphas(), (std::vector<std::pair<double, double>>{{0, 0}, {0.25, 1}, {0.75, 1}, {1, 0}}));
  box.setRelativeGradientWidth(2);  // no more than the whole width
  EXPECT_EQ(alphas(), (std::vector<std::pair<double, double>>{{0, 0}, {0.5, 1}, {0.5, 1}, {1, 0}}));
  box.setRelativeGradientWidth(0);
  EXPECT_EQ(alphas(), (std::vector<std::pair<double, double>>{{0, 1}, {1, 1}}));
}

TEST_F(SmallViewsTests, LiveResizingReachesTheViewsInsideTheWindow) {
  auto* holder = new QWidget(back);  // not one of ours: the message goes through it
  auto* inner = new ClickCatcher(holder);
  auto* slider = new ZQLinearSlider(QRect(10, 100, 200, 22), back);
  holder->show();
  inner->show();
  slider->show();
  processEvents();
  ASSERT_FALSE(slider->trackingAreas().empty());  // tick marks follow the mouse
  window->beginLiveResizing();
  window->beginLiveResizing();  // nested: one message
  EXPECT_EQ(back->resizes, 1);
  EXPECT_EQ(inner->resizes, 1);
  EXPECT_TRUE(slider->zqIsDuringLiveReszing());
  EXPECT_TRUE(slider->trackingAreas().empty());
  window->endLiveResizing();
  EXPECT_EQ(inner->resizes, 1);
  window->endLiveResizing();
  EXPECT_EQ(inner->resizes, 0);
  EXPECT_FALSE(slider->trackingAreas().empty());
  window->endLiveResizing();  // unbalanced: ignored
  EXPECT_EQ(inner->resizes, 0);
}

}  // namespace
}  // namespace tarnovel
