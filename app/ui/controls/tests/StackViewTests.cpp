// The stack view's chain of views, separators and spacers, centring, and
// the collapsible view.

#include "app/ui/controls/ZQStackView.h"
#include "platform/log/Log.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

class StackViewTests : public test::UiTest {};

QWidget* fixedView(int width, int height) {
  auto* view = new QWidget();
  view->setFixedSize(width, height);
  return view;
}

TEST_F(StackViewTests, ViewsAndSeparatorsChainFromSpacerToSpacer) {
  ZQStackView stack;
  QWidget* a = fixedView(50, 20);
  QWidget* b = fixedView(50, 20);
  QWidget* c = fixedView(50, 20);
  stack.setViews({a, b, c});
  ASSERT_EQ(stack.separators().size(), 2u);
  EXPECT_EQ(stack.arrangedChain(), (std::vector<QWidget*>{stack.leadingSpacer(), a, stack.separators()[0], b,
                                                          stack.separators()[1], c, stack.trailingSpacer()}));
  const int updates = stack.layoutUpdates();
  stack.setViews({a, b, c});  // equal: nothing happens
  EXPECT_EQ(stack.layoutUpdates(), updates);

  ZQStackView after;
  after.setHasSeparatorAfterLastView(true);
  QWidget* d = fixedView(50, 20);
  after.setViews({d});
  ASSERT_EQ(after.separators().size(), 1u);
  EXPECT_EQ(after.arrangedChain(),
            (std::vector<QWidget*>{after.leadingSpacer(), d, after.separators()[0], after.trailingSpacer()}));

  ZQStackView empty;
  empty.setViews({});
  EXPECT_TRUE(empty.separators().empty());
  EXPECT_EQ(empty.arrangedChain(), (std::vector<QWidget*>{empty.leadingSpacer(), empty.trailingSpacer()}));

  // Separators are reused at the front and dropped from the end.
  ZQStackSeparatorView* first = stack.separators()[0];
  stack.removeView(b);
  EXPECT_EQ(stack.separators(), std::vector<ZQStackSeparatorView*>{first});
  EXPECT_EQ(b->parentWidget(), nullptr);
  delete b;
  stack.insertView(fixedView(50, 20), 0);
  EXPECT_EQ(stack.views().size(), 3u);
  EXPECT_EQ(stack.separators().size(), 2u);

  platform::LogCapture log;
  stack.insertView(fixedView(10, 10), 9);
  EXPECT_TRUE(log.contains("Assertion failed: A stack view was asked to insert at 9 past its 3 views"));
  EXPECT_EQ(stack.views().size(), 4u);
}

TEST_F(StackViewTests, CentredViewsLeaveEqualRoomAndOthersSpanTheStack) {
  auto* window = makeWindow(QSize(300, 100));
  auto* stack = new ZQStackView();
  stack->setHasSeparators(false);
  window->setContentView(stack);
  QWidget* a = fixedView(50, 20);
  QWidget* b = fixedView(50, 20);
  stack->setViews({a, b});
  stack->setUsesCenterAlignment(true);
  stack->resize(300, 40);
  processEvents();
  EXPECT_EQ(a->geometry().left(), 100);
  EXPECT_EQ(b->geometry().right() + 1, 200);
  EXPECT_EQ(stack->trailingSpacer()->width(), 100);

  auto* column = new ZQStackView();
  column->setOrientation(ZQStackView::vertical);
  auto* top = new QWidget();
  auto* bottom = new QWidget();
  column->setViews({top, bottom});
  column->resize(80, 101);
  column->show();
  processEvents();
  // Without centring the views and the one separator fill the column.
  EXPECT_EQ(top->y(), 0);
  EXPECT_EQ(column->separators()[0]->height(), 1);
  EXPECT_EQ(bottom->geometry().bottom() + 1, 101);
  EXPECT_EQ(top->width(), 80);
  delete column;
}

TEST_F(StackViewTests, ACollapsibleViewTakesNoRoomWhileHidden) {
  auto* window = makeWindow(QSize(200, 200));
  auto* content = new QWidget();
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* collapsible = new ZQVerticallyCollapsibleView(40);
  auto* below = fixedView(200, 20);
  layout->addWidget(collapsible);
  layout->addWidget(below);
  layout->addStretch(1);
  collapsible->hide();
  window->setContentView(content);
  processEvents();
  EXPECT_EQ(collapsible->height(), 0);
  EXPECT_EQ(below->y(), 0);
  collapsible->show();
  processEvents();
  EXPECT_EQ(collapsible->height(), 40);
  EXPECT_EQ(below->y(), 40);
}

}  // namespace
}  // namespace tarnovel
