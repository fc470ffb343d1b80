// The position HUD's help panel: where it opens, its two texts, its zoom,
// and that only its close button stops it from opening by itself.

#include "app/ui/support/ZQPositionHUDHelpViewController.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFrame>

namespace tarnovel {
namespace position_hud_help_tests {

class FakePositionHUD final : public PositionHUDHelpHost {
 public:
  QWidget* hudView() override { return view; }
  QRectF trackingRect() const override { return {20, 30, 160, 160}; }
  bool hasMovementPath() const override { return path; }
  bool wantsSlowAnimations() const override { return slow; }
  bool isShown() const override { return shown; }
  QWidget* view = nullptr;
  bool path = false;
  bool slow = false;
  bool shown = true;
};

class PositionHUDHelpTests : public test::UiTest {
 protected:
  void SetUp() override {
    window = makeWindow(QSize(520, 560), "Position HUD");
    stage = new QWidget();
    stage->setAutoFillBackground(true);
    QPalette dark = stage->palette();
    dark.setColor(QPalette::Window, QColor(24, 24, 26));
    stage->setPalette(dark);
    window->setContentView(stage);
    auto* hudView = new QFrame(stage);
    hudView->setStyleSheet("QFrame { background: rgba(60, 60, 66, 230); border-radius: 10px; }");
    hudView->setGeometry(140, 20, 200, 220);
    hudView->show();
    hud.view = hudView;
    processEvents();
  }

  platform::ui::Window* window = nullptr;
  QWidget* stage = nullptr;
  FakePositionHUD hud;
  ZQPositionHUDHelpViewController help;
};

TEST_F(PositionHUDHelpTests, ItOpensTenPointsBelowTheHUDCentredOnItsTrackingArea) {
  help.showViewBelowPositionHUD(&hud);
  QWidget* panel = help.view();
  EXPECT_EQ(panel->parentWidget(), stage);
  EXPECT_EQ(panel->geometry().top(), 20 + 220 + 10);
  EXPECT_LE(std::abs(panel->geometry().center().x() - (140 + 100)), 1);
  EXPECT_EQ(help.text().toStdString(), platform::localizedString("PositionHUD-HelpText"));
  EXPECT_FALSE(help.isShadowShown());  // until the zoom ends
  frameAfter(0.15);
  EXPECT_LT(std::get<double>(*help.panelLayer()->presentationValue("opacity")), 1.0);
  frameAfter(0.2);
  EXPECT_TRUE(help.isShadowShown());
  EXPECT_FALSE(test::writeScreenshot(window, "PositionHUD-help").empty());

  // With a movement path the panel explains the path.
  help.hideView();
  frameAfter(0.3);
  EXPECT_EQ(panel->parentWidget(), nullptr);
  EXPECT_EQ(help.positionHUDController(), nullptr);
  hud.path = true;
  help.showViewBelowPositionHUD(&hud);
  EXPECT_EQ(help.text().toStdString(), platform::localizedString("PositionHUD-HelpText-PathEditing"));
}

TEST_F(PositionHUDHelpTests, AHUDClosedDuringTheZoomGetsNoShadowAndSlowAnimationsTakeLonger) {
  hud.slow = true;
  help.showViewBelowPositionHUD(&hud);
  frameAfter(1.0);
  EXPECT_FALSE(help.isShadowShown());  // 1.5 s when slow
  hud.shown = false;
  frameAfter(0.6);
  EXPECT_FALSE(help.isShadowShown());
  help.hideView();
  frameAfter(1.0);
  EXPECT_NE(help.view()->parentWidget(), nullptr);  // 1.25 s when slow
  frameAfter(0.3);
  EXPECT_EQ(help.view()->parentWidget(), nullptr);
}

TEST_F(PositionHUDHelpTests, OnlyTheCloseButtonTurnsTheHelpOff) {
  defaults().setBool(kShowPositionHUDHelpKey, true);
  help.showViewBelowPositionHUD(&hud);
  frameAfter(0.4);
  help.hideView();
  frameAfter(0.3);
  EXPECT_TRUE(defaults().boolForKey(kShowPositionHUDHelpKey));

  help.showViewBelowPositionHUD(&hud);
  frameAfter(0.4);
  ASSERT_NE(help.closeButton(), nullptr);
  click(help.closeButton());
  frameAfter(0.3);
  EXPECT_FALSE(defaults().boolForKey(kShowPositionHUDHelpKey));
  EXPECT_EQ(help.view()->parentWidget(), nullptr);
}

TEST_F(PositionHUDHelpTests, AHUDWithoutAViewOpensNothing) {
  FakePositionHUD loose;  // no view
  help.showViewBelowPositionHUD(&loose);
  help.showViewBelowPositionHUD(nullptr);
  EXPECT_EQ(help.positionHUDController(), nullptr);
  help.hideView();  // nothing shown: nothing to hide
  EXPECT_EQ(help.positionHUDController(), nullptr);
}

}  // namespace position_hud_help_tests
}  // namespace tarnovel
