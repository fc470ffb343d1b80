#include "app/ui/controls/ZQUIColors.h"

#include "app/ui/controls/tests/ControlsTestSupport.h"
#include "platform/log/Log.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

void expectColor(const QColor& color, double r, double g, double b, double a, const char* what) {
  EXPECT_NEAR(color.redF(), r, 1e-4) << what;
  EXPECT_NEAR(color.greenF(), g, 1e-4) << what;
  EXPECT_NEAR(color.blueF(), b, 1e-4) << what;
  EXPECT_NEAR(color.alphaF(), a, 1e-3) << what;
}

class UIColorsTests : public test::UiTest {};

TEST_F(UIColorsTests, TheNamedGreysHaveTheirWhitenessAndAlpha) {
  struct Case {
    const char* name;
    QColor color;
    double white, alpha;
  };
  const Case cases[] = {
      {"active selection", zq_activeSelectionColor(), 1, 0.8},
      {"inactive selection", zq_inactiveSelectionColor(), 0.2, 1},
      {"control foreground", zq_controlForegroundColor(), 1, 0.8},
      {"control background", zq_controlBackgroundColor(), 1, 0.1},
      {"disabled control background", zq_disabledControlBackgroundColor(), 1, 0.05},
      {"focused control background", zq_focussedControlBackgroundColor(), 1, 0.2},
      {"selected control background", zq_selectedControlBackgroundColor(), 1, 0.8},
      {"selected inside a box", zq_selectedControlBackgroundColorInsideBox(), 1, 0.7035},
      {"inactive selected", zq_inactiveSelectedControlBackgroundColor(), 1, 0.4},
      {"highlighted", zq_highlightedControlBackgroundColor(), 1, 0.2},
      {"inside a box", zq_controlBackgroundColorInsideBox(), 0, 0.15},
      {"disabled inside a box", zq_disabledControlBackgroundColorInsideBox(), 0, 0.075},
      {"HUD inner border", zq_HUDInnerBorderColor(), 1, 0.15},
      {"wheel background", zq_wheelBackgroundColor(), 0, 0.3},
      {"beam layout background", zq_beamLayoutBackgroundColor(), 0.35, 1},
      {"medium box outside drawing", zq_mediumBoxColor(), 0.85, 1},
      {"strong box outside drawing", zq_strongBoxColor(), 0.7, 1},
  };
  for (const Case& c : cases) expectColor(c.color, c.white, c.white, c.white, c.alpha, c.name);

  QWidget* dark = test::makeDarkPanel();
  expectColor(zq_mediumBoxColor(dark), 1, 1, 1, 0.2, "medium box on dark");
  expectColor(zq_strongBoxColor(dark), 1, 1, 1, 0.3, "strong box on dark");
  delete dark;
}

TEST_F(UIColorsTests, LevelsLumaAndLumaClamping) {
  const QColor red = QColor::fromRgbF(1, 0, 0);
  EXPECT_EQ(zq_highlightWithLevel(red, 0), red);
  expectColor(zq_highlightWithLevel(red, 1), 1, 1, 1, 1, "highlight 1");
  expectColor(zq_shadowWithLevel(red, 1), 0, 0, 0, 1, "shadow 1");
  expectColor(zq_shadowWithLevel(red, 0.5), 0.5, 0, 0, 1, "shadow 0.5");

  EXPECT_NEAR(luma(Qt::white), 1, 1e-9);
  EXPECT_NEAR(luma(red), 0.299, 1e-9);
  expectColor(clampToMinLuma(Qt::white, 0, 0.6), 0.6, 0.6, 0.6, 1, "white clamped to 0.6");
  // Red lies inside the range and comes back a little off, unclamped (an
  // extended colour, whose components are half floats: 1.00275 is kept to
  // a thousandth).
  const QColor redAgain = clampToMinLuma(red, 0, 0.6);
  EXPECT_EQ(redAgain.spec(), QColor::ExtendedRgb);
  EXPECT_NEAR(redAgain.redF(), 1.00275, 1e-3);
  EXPECT_NEAR(redAgain.greenF(), -0.00115, 1e-5);
  EXPECT_NEAR(redAgain.blueF(), -0.00118, 1e-5);
  // A minimum above the maximum wins; the alpha is not kept.
  expectColor(clampToMinLuma(QColor::fromRgbF(0, 0, 0, 0.5), 0.4, 0.2), 0.4, 0.4, 0.4, 1, "crossed range");

  // Another colour model is reported and read as RGB.
  platform::LogCapture log;
  EXPECT_NEAR(luma(QColor::fromHsvF(0, 0, 1)), 1, 1e-6);
  EXPECT_TRUE(log.contains("Assertion failed: Invalid color space \"HSV\"!"));
}

TEST_F(UIColorsTests, TheAccentColoursFollowThePaletteAndItsChanges) {
  const QPalette original = QGuiApplication::palette();
  QPalette blue = original;
  blue.setColor(QPalette::Highlight, QColor::fromHsvF(0.6f, 0.5f, 0.8f));
  QGuiApplication::setPalette(blue);
  processEvents();
  EXPECT_EQ(zq_UIAccentColorLight(), blue.color(QPalette::Highlight));
  const QColor darker = zq_UIAccentColorDarker().toHsv();
  EXPECT_NEAR(darker.hsvHueF(), 0.6, 0.01);
  EXPECT_NEAR(darker.hsvSaturationF(), 0.55, 0.01);
  EXPECT_NEAR(darker.valueF(), 0.68, 0.01);
  const QColor lighter = zq_lighterUIAccentColor().toHsv();
  EXPECT_NEAR(lighter.hsvSaturationF(), 0.05, 0.01);
  EXPECT_NEAR(lighter.valueF(), 0.95, 0.01);
  const QColor fade = zq_fadeDurationColor().toHsv();
  EXPECT_NEAR(fade.hsvSaturationF(), 0.5 * 2 / 3, 0.01);
  EXPECT_NEAR(fade.valueF(), 1, 0.01);

  QPalette green = original;
  green.setColor(QPalette::Highlight, QColor::fromHsvF(0.3f, 0.5f, 0.8f));
  QGuiApplication::setPalette(green);
  processEvents();
  EXPECT_NEAR(zq_UIAccentColorDarker().toHsv().hsvHueF(), 0.3, 0.01);

  QGuiApplication::setPalette(original);
  processEvents();
}

}  // namespace
}  // namespace tarnovel
