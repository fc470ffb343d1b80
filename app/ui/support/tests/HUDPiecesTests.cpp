// The HUDs' state dot, title button, pulsing dots and perspective cell.

#include "app/ui/controls/ZQUIColors.h"
#include "app/ui/support/HUDPieces.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Event.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtWidgets/QHBoxLayout>

namespace tarnovel {
namespace {

class HUDPiecesTests : public test::UiTest {};

// Equal as 8-bit colours.
bool sameColour(const QColor& a, const QColor& b) {
  return a.rgba() == b.rgba();
}

QColor centreOf(const QImage& image) {
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST_F(HUDPiecesTests, TheDotPicturesByStateRolloverAndPress) {
  const QImage plain = ZQHUDMothballButton::mothballImageWithState(1, false, false);
  EXPECT_EQ(plain.cacheKey(), ZQHUDMothballButton::mothballImageWithState(1, false, false).cacheKey());
  EXPECT_TRUE(sameColour(centreOf(plain), zq_mothballColor()));
  EXPECT_EQ(plain.pixelColor(1, 1).alpha(), 0);  // a round dot
  EXPECT_TRUE(sameColour(centreOf(ZQHUDMothballButton::mothballImageWithState(1, true, false)),
                         zq_highlightWithLevel(zq_mothballColor(), 0.15)));
  EXPECT_TRUE(sameColour(centreOf(ZQHUDMothballButton::mothballImageWithState(-1, false, false)), Qt::gray));
  const QImage pressed = ZQHUDMothballButton::mothballImageWithState(1, false, true);
  EXPECT_EQ(pressed.width(), plain.width() * 4 / 3);                // a third larger
  EXPECT_FALSE(sameColour(centreOf(pressed), zq_mothballColor()));  // the x crosses the middle
}

TEST_F(HUDPiecesTests, ADisabledDotIsHalfTransparentAndShowsNoRollover) {
  ZQHUDMothballButton dot;
  dot.resize(20, 20);
  dot.setState(1);
  dot.mouseEntered(platform::ui::Event{});
  EXPECT_EQ(dot.mothballLayer()->contents().cacheKey(),
            ZQHUDMothballButton::mothballImageWithState(1, true, false).cacheKey());
  dot.setEnabled(false);
  EXPECT_EQ(dot.mothballLayer()->opacity(), 0.5);
  EXPECT_EQ(dot.mothballLayer()->contents().cacheKey(),
            ZQHUDMothballButton::mothballImageWithState(1, false, false).cacheKey());
  dot.setEnabled(true);
  dot.setHighlighted(true);
  EXPECT_EQ(dot.mothballLayer()->transform().m11(), 4.0 / 3);
  dot.setHighlighted(false);
  EXPECT_TRUE(dot.mothballLayer()->transform().isIdentity());
}

TEST_F(HUDPiecesTests, TheTitleArrowShowsOnlyWhenAsked) {
  ZQHUDTitleButton title;
  title.setTitle("Colour");
  title.resize(120, 24);
  title.updateLayer();
  EXPECT_TRUE(title.isMenuButton());
  ASSERT_NE(title.imageLayer(), nullptr);
  EXPECT_TRUE(title.imageLayer()->isHidden());
  title.setShowsArrow(true);
  EXPECT_FALSE(title.imageLayer()->isHidden());
  title.setShowsArrow(true);
  EXPECT_FALSE(title.imageLayer()->isHidden());
}

TEST_F(HUDPiecesTests, TheDotsPulseOneAfterAnotherWhileShown) {
  auto* window = makeWindow(QSize(200, 60), "Dots");
  auto* dots = new ZQCalibrationHUDDotsAnimationView();
  dots->setFixedSize(120, 40);
  window->setContentView(dots);
  processEvents();
  double begin = 0;
  for (const auto& dot : dots->dots()) {
    const auto pulse = dot->animationForKey(ZQCalibrationHUDDotsAnimationView::kDotAnimationKey);
    ASSERT_NE(pulse, nullptr);
    EXPECT_DOUBLE_EQ(pulse->beginTime, begin);
    EXPECT_DOUBLE_EQ(pulse->duration, 1.5);
    begin += 0.2;
  }
  dots->hide();
  for (const auto& dot : dots->dots())
    EXPECT_EQ(dot->animationForKey(ZQCalibrationHUDDotsAnimationView::kDotAnimationKey), nullptr);
}

TEST_F(HUDPiecesTests, ThePerspectiveCellIsWiderAndLitWhenOn) {
  ZQCalibrationHUDPerspectiveButtonCell cell;
  cell.setTitle("Front");
  ZQBaseButtonCell plain;
  plain.setTitle("Front");
  EXPECT_EQ(cell.cellSizeForBounds({}), plain.cellSizeForBounds({}) + QSizeF(12, 0));
  EXPECT_EQ(cell.interiorBackgroundStyle(), platform::ui::BackgroundStyle::emphasized);
  EXPECT_EQ(cell.plateColor(), zq_white(1, 0.15));
  cell.setState(1);
  EXPECT_EQ(cell.plateColor(), zq_UIAccentColorDark());
  EXPECT_FALSE(cell.pressColor().isValid());
  cell.setHighlighted(true);
  EXPECT_EQ(cell.pressColor(), zq_white(1, 0.1));
}

TEST_F(HUDPiecesTests, StateDotsInEachState) {
  auto* window = makeWindow(QSize(300, 60), "Dots");
  auto* panel = new QWidget();
  panel->setPalette(platform::ui::darkPalette());
  panel->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(panel);
  struct Look {
    std::int64_t state;
    bool rollover, pressed, enabled;
  };
  for (const Look look :
       {Look{0, false, false, true}, Look{1, false, false, true}, Look{-1, false, false, true},
        Look{1, true, false, true}, Look{1, false, true, true}, Look{1, false, false, false}}) {
    auto* dot = new ZQHUDMothballButton();
    dot->setFixedSize(24, 24);
    dot->setState(look.state);
    if (look.rollover) dot->mouseEntered(platform::ui::Event{});
    if (look.pressed) dot->setHighlighted(true);
    dot->setEnabled(look.enabled);
    row->addWidget(dot);
  }
  window->setContentView(panel);
  processEvents();
  EXPECT_FALSE(test::writeScreenshot(window, "HUDStateDots").empty());
}

}  // namespace
}  // namespace tarnovel
