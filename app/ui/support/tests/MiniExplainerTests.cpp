// The shared explainer moves between owners and closes only for its owner.

#include "app/ui/support/ZQMiniExplainerViewController.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tarnovel {
namespace {

class MiniExplainerTests : public test::UiTest {};

TEST_F(MiniExplainerTests, ItMovesToANewOwnerAndClosesOnlyForItsOwner) {
  ZQMiniExplainerViewController explainer;
  int first = 0, second = 0;
  explainer.performClose(&first);  // before the first show: only the owner is cleared
  EXPECT_EQ(explainer.popover(), nullptr);
  EXPECT_EQ(explainer.owner(), nullptr);

  auto* window = makeWindow(QSize(360, 200), "Explainer");
  auto* content = new QWidget();
  auto* row = new QHBoxLayout(content);
  auto* intensity = new QPushButton("Intensity");
  auto* speed = new QPushButton("Speed");
  row->addWidget(intensity);
  row->addWidget(speed);
  window->setContentView(content);
  processEvents();

  explainer.view();
  explainer.textField1()->setText("Intensity");
  explainer.textField2()->setText("Option-drag changes every page");
  explainer.showRelativeToRect(intensity->rect(), intensity, platform::ui::Popover::Edge::bottom, &first);
  processEvents();
  ASSERT_NE(explainer.popover(), nullptr);
  EXPECT_TRUE(explainer.popover()->isShown());
  EXPECT_EQ(explainer.owner(), &first);
  EXPECT_FALSE(test::writeScreenshot(window, "MiniExplainer").empty());
  const QPoint firstAt = explainer.popover()->frameWidget()->geometry().center();

  explainer.textField1()->setText("Speed");
  explainer.showRelativeToRect(speed->rect(), speed, platform::ui::Popover::Edge::bottom, &second);
  processEvents();
  EXPECT_TRUE(explainer.popover()->isShown());
  EXPECT_EQ(explainer.owner(), &second);
  EXPECT_GT(explainer.popover()->frameWidget()->geometry().center().x(),
            firstAt.x());  // moved to the new rect

  // The first owner's check finds it owned by another and leaves it open.
  if (explainer.owner() == &first) explainer.performClose(&first);
  EXPECT_TRUE(explainer.popover()->isShown());
  explainer.performClose(&second);
  processEvents();
  EXPECT_FALSE(explainer.popover()->isShown());
  EXPECT_EQ(explainer.owner(), nullptr);
}

TEST_F(MiniExplainerTests, OneExplainerForTheApplication) {
  EXPECT_EQ(&ZQMiniExplainerViewController::sharedExplainerViewController(),
            &ZQMiniExplainerViewController::sharedExplainerViewController());
}

}  // namespace
}  // namespace tarnovel
