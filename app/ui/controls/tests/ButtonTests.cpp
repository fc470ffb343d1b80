#include "app/ui/controls/ZQButton.h"

#include "app/ui/controls/ZQDrawingUtilities.h"
#include "app/ui/controls/ZQUIColors.h"
#include "app/ui/controls/tests/ControlsTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UndoSupport.h"
#include "tests/ui/UiTest.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

using platform::ui::Image;

// A title of a fixed size (30 x 15, or narrower when the room is), so that
// the layout's arithmetic shows without the font.
class FixedTitleButton final : public ZQButton {
 public:
  QSizeF calcTitleSizeWithBoundingSize(QSizeF size) const override {
    return {std::min(30.0, std::max(0.0, size.width())), 15};
  }
};

// A widget that was never shown gets its resize event now, as showing would.
void sized(QWidget& widget, int width, int height) {
  widget.resize(width, height);
  QResizeEvent event(QSize(width, height), QSize());
  QCoreApplication::sendEvent(&widget, &event);
}

Image smallImage(QSizeF size = {9, 5}) {
  return Image::withDrawingHandler(
      size, [](QPainter& p, const QRectF& r) { p.fillRect(r, Qt::black); }, true);
}

class ButtonModelTests : public test::UiTest {};

TEST_F(ButtonModelTests, TheContentLayoutPlacesImageAndTitleByPositionAndAlignment) {
  struct Case {
    const char* name;
    std::function<void(ZQButton&)> configure;
    QRectF title, image;
    double minWidth;
  };
  const Case cases[] = {
      {"menu button centred: the title at 28.5 rounded",
       [](ZQButton& b) {
         b.setIsMenuButton(true);
         b.setImage(smallImage());
         b.setImageSize({9, 5});
         b.setAlignment(kZQTextAlignmentCenter);
       },
       {29, 0, 30, 20},
       {63, 8, 9, 5},
       43},
      {"menu button left-aligned",
       [](ZQButton& b) {
         b.setIsMenuButton(true);
         b.setImage(smallImage());
         b.setImageSize({9, 5});
       },
       {0, 0, 30, 20},
       {34, 8, 9, 5},
       43},
      {"right alignment centres like centre",
       [](ZQButton& b) {
         b.setIsMenuButton(true);
         b.setImage(smallImage());
         b.setImageSize({9, 5});
         b.setAlignment(kZQTextAlignmentRight);
       },
       {29, 0, 30, 20},
       {63, 8, 9, 5},
       43},
      {"image left", [](ZQButton& b) { b.setImage(smallImage()); }, {44, 0, 30, 20}, {27, 8, 9, 5}, 47},
      {"image right at the edge",
       [](ZQButton& b) {
         b.setImage(smallImage());
         b.setImagePosition(kZQImageRight);
       },
       {27, 0, 30, 20},
       {91, 8, 9, 5},
       47},
      {"image above",
       [](ZQButton& b) {
         b.setImage(smallImage());
         b.setImagePosition(kZQImageAbove);
       },
       {35, -2, 30, 15},
       {46, 17, 9, 5},
       30},
      {"title only", [](ZQButton&) {}, {35, 0, 30, 20}, {}, 30},
  };
  for (const Case& c : cases) {
    FixedTitleButton button;
    button.setTitle("Title");
    c.configure(button);
    const ZQButtonContentLayout layout = button.calcLayoutForInteriorBounds(QRectF(0, 0, 100, 20));
    EXPECT_EQ(layout.titleRect, c.title) << c.name;
    EXPECT_EQ(layout.imageRect, c.image) << c.name;
    EXPECT_EQ(layout.minWidth, c.minWidth) << c.name;
  }

  FixedTitleButton imageOnly;
  imageOnly.setImage(smallImage());
  EXPECT_EQ(imageOnly.calcLayoutForInteriorBounds(QRectF(0, 0, 100, 20)).imageRect, QRectF(46, 8, 9, 5));
  imageOnly.setImageAlignment(ZQImageAlignTopLeft);  // y up: the top is at 20 - 5
  EXPECT_EQ(imageOnly.calcLayoutForInteriorBounds(QRectF(0, 0, 100, 20)).imageRect, QRectF(0, 15, 9, 5));
  imageOnly.setImageAlignment(ZQImageAlignBottomRight);
  EXPECT_EQ(imageOnly.calcLayoutForInteriorBounds(QRectF(0, 0, 100, 20)).imageRect, QRectF(91, 0, 9, 5));
  // An image of no size counts as none.
  FixedTitleButton empty;
  empty.setImage(smallImage({0, 5}));
  EXPECT_EQ(empty.calcLayoutForInteriorBounds(QRectF(0, 0, 100, 20)).minWidth, 0);
  // The padding of the bezel styles.
  FixedTitleButton rounded;
  rounded.setTitle("Title");
  rounded.setBezelStyle(ZQButtonBezelStyleRounded);
  EXPECT_EQ(rounded.calcLayoutForBounds(QRectF(0, 0, 116, 20)).titleRect, QRectF(43, 0, 30, 20));
  EXPECT_EQ(rounded.calcMinWidth(), 46);
}

TEST_F(ButtonModelTests, TheIntrinsicSizeFollowsStyleSizeAndState) {
  FixedTitleButton button;
  button.setTitle("Title");
  button.setBezelStyle(ZQButtonBezelStyleRounded);
  struct Case {
    ZQButtonControlSize size;
    double width, height;
  };
  const Case cases[] = {{ZQButtonControlSizeDefault, 58, kZQNoIntrinsicMetric},
                        {ZQButtonControlSizeExtraLarge, 58, 36},
                        {ZQButtonControlSizeLarge, 58, 28},
                        {ZQButtonControlSizeRegular, 48, 23},
                        {ZQButtonControlSizeCompact, 54, 22}};
  for (const Case& c : cases) {
    button.setControlSize(c.size);
    button.invalidateIntrinsicContentSize();
    EXPECT_EQ(button.intrinsicContentSize(), QSizeF(c.width, c.height)) << int(c.size);
  }
  button.setControlSize(ZQButtonControlSizeDefault);
  button.setAlignment(kZQTextAlignmentLeft);
  EXPECT_EQ(button.intrinsicContentSize().width(), 46);

  // A real title is set semibold while on: wider.
  ZQButton real;
  real.setTitle("Blackout");
  real.setBezelStyle(ZQButtonBezelStyleRounded);
  const double off = real.intrinsicContentSize().width();
  real.setState(1);
  EXPECT_GT(real.intrinsicContentSize().width(), off);
  EXPECT_EQ(real.font().weight(), QFont::DemiBold);
}

TEST_F(ButtonModelTests, ModesAndDerivedValues) {
  ZQButton button;
  EXPECT_EQ(button.actionMask(), ZQButtonActionMaskMouseUp);
  EXPECT_EQ(button.insetLevel(), 2);
  EXPECT_EQ(button.borderMask(), 255u);
  EXPECT_EQ(button.alignment(), kZQTextAlignmentCenter);
  EXPECT_TRUE(button.isEnabled());

  button.setIsCheckbox(true);
  EXPECT_EQ(button.alignment(), kZQTextAlignmentLeft);
  EXPECT_EQ(button.image().size(), QSizeF(16, 16));
  button.setState(1);
  EXPECT_EQ(button.image(), checkboxImageWithSize({16, 16}, 1, false));
  button.setIsCheckbox(false);
  EXPECT_EQ(button.imageSize(), QSizeF(16, 16));
  EXPECT_TRUE(button.image().isNull());

  ZQButton menu;
  menu.setIsMenuButton(true);
  EXPECT_EQ(menu.image().name(), "MenuArrowDownTemplate");
  EXPECT_EQ(menu.imageSize(), QSizeF(9, 5));  // a 7 x 4 arrow: 9 x 5.14, rounded
  EXPECT_EQ(menu.actionMask(), ZQButtonActionMaskMouseDown);
  EXPECT_EQ(menu.bezelStyle(), ZQButtonBezelStyleRounded);
  EXPECT_EQ(menu.horizontalPadding(), 4);
  EXPECT_EQ(menu.innerSpacing(), 4);
  menu.setIsMenuButton(false);
  EXPECT_EQ(menu.bezelStyle(), ZQButtonBezelStyleRounded);
  EXPECT_EQ(menu.image().name(), "MenuArrowDownTemplate");

  ZQButton shaped;
  sized(shaped, 80, 20);
  shaped.setInsetLevel(5);
  EXPECT_EQ(shaped.cornerRadius(), 0);
  shaped.setInsetLevel(1);
  EXPECT_EQ(shaped.cornerRadius(), 18);
  shaped.setControlSize(ZQButtonControlSizeRegular);
  EXPECT_EQ(shaped.cornerRadius(), 10);  // a capsule

  struct Colour {
    ZQButtonBezelStyle style;
    std::int64_t state;
    QColor expected;
  };
  const Colour colours[] = {
      {ZQButtonBezelStyleNone, 0, zq_controlForegroundColor()},
      {ZQButtonBezelStyleNoneWhite, 1, Qt::white},
      {ZQButtonBezelStyleRounded, 0, zq_controlForegroundColor()},
      {ZQButtonBezelStyleRounded, 1, Qt::black},
      {ZQButtonBezelStyleTranslucent, -1, Qt::black},
      {ZQButtonBezelStyleWhiteOutline, 0, Qt::white},
      {ZQButtonBezelStyleWhiteOutline, 1, Qt::black},
      {ZQButtonBezelStyleCustomColors, 0, Qt::black},
      {ZQButtonBezelStyleRoundedWhite, 1, Qt::white},
      {ZQButtonBezelStyle(9), 0, Qt::white},
  };
  for (const Colour& c : colours) {
    ZQButton b;
    b.setBezelStyle(c.style);
    b.setState(c.state);
    EXPECT_EQ(b.effectiveForegroundColor(), c.expected) << int(c.style) << " " << c.state;
  }
}

TEST_F(ButtonModelTests, TheBezelTakesTheColoursOfItsStyleAndState) {
  struct Case {
    const char* name;
    ZQButtonBezelStyle style;
    std::int64_t state;
    bool pressed;
    ZQButtonHighlightStyle highlight;
    QColor fill, border;
  };
  const QColor none(Qt::transparent);
  const Case cases[] = {
      {"rounded off", ZQButtonBezelStyleRounded, 0, false, ZQButtonHighlightStyleDefault,
       zq_controlBackgroundColor(), none},
      {"rounded off pressed", ZQButtonBezelStyleRounded, 0, true, ZQButtonHighlightStyleDefault,
       zq_highlightedControlBackgroundColor(), none},
      {"rounded on", ZQButtonBezelStyleRounded, 1, false, ZQButtonHighlightStyleDefault,
       zq_selectedControlBackgroundColor(), none},
      {"rounded on pressed darkens", ZQButtonBezelStyleRounded, 1, true, ZQButtonHighlightStyleDefault,
       zq_shadowWithLevel(zq_selectedControlBackgroundColor(), 0.2), none},
      {"rounded mixed", ZQButtonBezelStyleRounded, -1, false, ZQButtonHighlightStyleDefault, zq_white(1, 0.4),
       none},
      {"recessed off", ZQButtonBezelStyleRecessed, 0, false, ZQButtonHighlightStyleDefault, zq_white(1, 0),
       none},
      {"recessed on", ZQButtonBezelStyleRecessed, 1, false, ZQButtonHighlightStyleDefault,
       zq_selectedControlBackgroundColorInsideBox(), none},
      {"translucent off", ZQButtonBezelStyleTranslucent, 0, false, ZQButtonHighlightStyleDefault, none,
       zq_white(1, 0.15)},
      {"translucent off pressed, darken", ZQButtonBezelStyleTranslucent, 0, true,
       ZQButtonHighlightStyleDarken, zq_white(0, 0.2), zq_white(1, 0.2)},
      {"translucent on", ZQButtonBezelStyleTranslucent, 1, false, ZQButtonHighlightStyleDefault,
       zq_white(1, 0.7), zq_white(1, 0.7)},
      {"white outline off", ZQButtonBezelStyleWhiteOutline, 0, false, ZQButtonHighlightStyleDefault, none,
       zq_white(1, 0.6)},
      {"white outline on pressed", ZQButtonBezelStyleWhiteOutline, 1, true, ZQButtonHighlightStyleDefault,
       zq_white(0.9, 1), zq_white(1, 0.6)},
      {"custom on", ZQButtonBezelStyleCustomColors, 1, false, ZQButtonHighlightStyleDefault,
       zq_UIAccentColorDark(), QColor(255, 0, 0)},
      {"custom off", ZQButtonBezelStyleCustomColors, 0, false, ZQButtonHighlightStyleDefault,
       QColor(0, 0, 255), QColor(255, 0, 0)},
      {"custom pressed keeps with highlight style none", ZQButtonBezelStyleCustomColors, 0, true,
       ZQButtonHighlightStyleNone, QColor(0, 0, 255), QColor(255, 0, 0)},
      {"custom pressed darkens", ZQButtonBezelStyleCustomColors, 0, true, ZQButtonHighlightStyleDarken,
       zq_shadowWithLevel(QColor(0, 0, 255), 0.2), zq_shadowWithLevel(QColor(255, 0, 0), 0.2)},
  };
  for (const Case& c : cases) {
    ZQButton button;
    button.resize(80, 24);
    button.setBezelStyle(c.style);
    button.setShowsState(true);
    button.setState(c.state);
    button.setHighlightStyle(c.highlight);
    button.setBackgroundColor(QColor(0, 0, 255));
    button.setBorderColor(c.style == ZQButtonBezelStyleCustomColors ? QColor(255, 0, 0) : QColor());
    button.setHighlighted(c.pressed);
    button.displayIfNeeded();
    const auto& bezel = button.bezelLayer();
    ASSERT_TRUE(bezel) << c.name;
    EXPECT_EQ(bezel->backgroundColor().rgba(), c.fill.rgba()) << c.name;
    EXPECT_EQ(bezel->borderColor().rgba(), c.border.rgba()) << c.name;
    EXPECT_EQ(bezel->borderWidth(), c.border.alpha() > 0 ? 1 : 0) << c.name;
  }
}

TEST_F(ButtonModelTests, VisibilityOpacityEdgesAndTheContextMenuRing) {
  ZQButton hover;
  sized(hover, 80, 24);
  hover.setTitle("Hover");
  hover.setBezelStyle(ZQButtonBezelStyleRounded);
  hover.setShowsBezelOnlyWhileMouseInside(true);
  hover.displayIfNeeded();
  EXPECT_EQ(hover.bezelLayer()->backgroundColor().alpha(), 0);
  hover.mouseEntered(platform::ui::Event::make(platform::ui::EventType::mouseEntered));
  EXPECT_EQ(hover.bezelLayer()->backgroundColor(), zq_controlBackgroundColor());
  hover.setHighlighted(true);
  EXPECT_EQ(hover.bezelLayer()->backgroundColor(), zq_highlightedControlBackgroundColor());
  hover.setHighlighted(false);
  hover.mouseExited(platform::ui::Event::make(platform::ui::EventType::mouseExited));
  EXPECT_EQ(hover.bezelLayer()->backgroundColor().alpha(), 0);

  ZQButton onOnly;
  onOnly.setBezelStyle(ZQButtonBezelStyleRounded);
  onOnly.setShowsBezelOnlyWhenStateIsOn(true);
  onOnly.displayIfNeeded();
  EXPECT_EQ(onOnly.bezelLayer()->backgroundColor().alpha(), 0);
  onOnly.setHighlighted(true);
  EXPECT_GT(onOnly.bezelLayer()->backgroundColor().alpha(), 0);
  onOnly.setHighlighted(false);
  onOnly.setState(1);
  onOnly.displayIfNeeded();
  EXPECT_GT(onOnly.bezelLayer()->backgroundColor().alpha(), 0);

  ZQButton plain;
  plain.setTitle("Plain");
  plain.setEnabled(false);
  plain.displayIfNeeded();
  EXPECT_EQ(plain.titleLayer()->opacity(), 0.5);
  plain.setBezelStyle(ZQButtonBezelStyleRounded);
  plain.displayIfNeeded();
  EXPECT_EQ(plain.titleLayer()->opacity(), 0.2);
  EXPECT_EQ(plain.bezelLayer()->opacity(), 0.5);

  // No upper edge: the bezel reaches r above the view and is clipped there.
  ZQButton open;
  open.setBezelStyle(ZQButtonBezelStyleRounded);
  sized(open, 80, 24);
  open.setBorderMask(kZQBorderLeft | kZQBorderLower | kZQBorderRight);
  open.rootLayer()->layoutIfNeeded();
  EXPECT_EQ(open.bezelLayer()->frame(), QRectF(0, -8, 80, 32));
  ASSERT_TRUE(open.bezelLayer()->mask());
  EXPECT_EQ(open.bezelLayer()->mask()->frame(), QRectF(0, 8, 80, 24));
  open.setBorderMask(15);
  open.rootLayer()->layoutIfNeeded();
  EXPECT_EQ(open.bezelLayer()->frame(), QRectF(0, 0, 80, 24));
  EXPECT_FALSE(open.bezelLayer()->mask());

  ZQButton ring;
  sized(ring, 80, 24);
  ring.setBezelStyle(ZQButtonBezelStyleRounded);
  ring.setState(1);
  ring.setShowsContextMenuHighlight(true);
  ASSERT_TRUE(ring.borderLayer());
  EXPECT_EQ(ring.borderLayer()->frame(), QRectF(1, 1, 78, 22));
  EXPECT_EQ(ring.borderLayer()->borderColor(), QColor(Qt::black));
  EXPECT_EQ(ring.borderLayer()->opacity(), 1);
  ring.setShowsContextMenuHighlight(false);
  EXPECT_EQ(ring.borderLayer()->opacity(), 0);
}

TEST_F(ButtonModelTests, ABorderlessButtonTakesClicksOnlyOnItsContent) {
  ZQButton borderless;
  sized(borderless, 200, 24);
  borderless.setTitle("Short");
  borderless.rootLayer()->layoutIfNeeded();
  EXPECT_EQ(borderless.hitTest(QPointF(100, 12)), &borderless);
  EXPECT_EQ(borderless.hitTest(QPointF(3, 12)), nullptr);
  borderless.setBezelStyle(ZQButtonBezelStyleRounded);
  borderless.rootLayer()->layoutIfNeeded();
  EXPECT_EQ(borderless.hitTest(QPointF(3, 12)), &borderless);
  EXPECT_EQ(borderless.hitTest(QPointF(300, 12)), nullptr);
}

class ButtonInteractionTests : public test::UiTest {
 protected:
  ButtonInteractionTests() : undo(notifications()), delegate(undo), recorder({"press:", "toggle:"}) {
    grouping = platform::ui::groupUndoByTurn(undo);
    auto mainMenu = platform::ui::Menu::make();
    auto edit = platform::ui::Menu::make("Edit");
    edit->addItem(platform::ui::MenuItem::make("Undo", "undo:", "z"));
    mainMenu->addItem(platform::ui::MenuItem::withSubmenu(edit));
    platform::ui::Application::shared()->setMainMenu(mainMenu);
    window = makeWindow(QSize(300, 200));
    window->setDelegate(&delegate);
    panel = test::makeDarkPanel();
    window->setContentView(panel);
    button = new ZQButton(panel);
    button->setGeometry(20, 20, 120, 30);
    button->setTitle("Press");
    button->setBezelStyle(ZQButtonBezelStyleRounded);
    button->setAction("press:");
    button->setTarget(&recorder);
    button->show();
    processEvents();
  }

  platform::UndoManager undo;
  std::shared_ptr<void> grouping;
  test::UndoDelegate delegate;
  test::ActionRecorder recorder;
  platform::ui::Window* window = nullptr;
  QWidget* panel = nullptr;
  ZQButton* button = nullptr;
};

TEST_F(ButtonInteractionTests, TheActionMaskDecidesWhenTheActionIsSent) {
  // Mouse up (the default): nothing on the press, one action on the release.
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
  EXPECT_TRUE(button->isHighlighted());
  EXPECT_EQ(recorder.count("press:"), 0);
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
  EXPECT_EQ(recorder.count("press:"), 1);
  EXPECT_FALSE(button->isHighlighted());

  // Mouse down: sent on the press; the release adds nothing.
  button->setActionMask(ZQButtonActionMaskMouseDown);
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
  EXPECT_EQ(recorder.count("press:"), 2);
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
  EXPECT_EQ(recorder.count("press:"), 2);

  // Both, while the mouse button is still held after the first action.
  button->setActionMask(ZQButtonActionMaskMouseDown | ZQButtonActionMaskMouseUp);
  keyboard().mouseButtons = 1;
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
  EXPECT_EQ(recorder.count("press:"), 3);
  keyboard().mouseButtons = 0;
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
  EXPECT_EQ(recorder.count("press:"), 4);
  EXPECT_EQ(button->clickCount(), 1);
}

TEST_F(ButtonInteractionTests, DraggingOutCancelsAndComingBackInClicks) {
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
  QTest::mouseMove(button, QPoint(200, 15));
  EXPECT_FALSE(button->isHighlighted());
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(200, 15));
  EXPECT_EQ(recorder.count("press:"), 0);

  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
  QTest::mouseMove(button, QPoint(60, 90));
  EXPECT_FALSE(button->isHighlighted());
  QTest::mouseMove(button, QPoint(50, 10));
  EXPECT_TRUE(button->isHighlighted());
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
  EXPECT_EQ(recorder.count("press:"), 1);

  // A disabled button ignores the mouse.
  button->setEnabled(false);
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
  EXPECT_EQ(recorder.count("press:"), 1);
}

TEST_F(ButtonInteractionTests, AMixedCheckboxClickedTurnsOnAndBySpaceTurnsOff) {
  button->setIsCheckbox(true);
  button->setBezelStyle(ZQButtonBezelStyleNone);
  button->setTitle("Show Grid");
  button->setAction("toggle:");
  button->setState(-1);
  processEvents();
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
  EXPECT_EQ(button->state(), 1);
  EXPECT_EQ(recorder.count("toggle:"), 1);

  // Dragged out and released there: unchanged.
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
  QTest::mouseMove(button, QPoint(20, 150));
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 150));
  EXPECT_EQ(button->state(), 1);

  button->setState(-1);
  button->setFocus();
  processEvents();
  ASSERT_TRUE(button->hasFocus());
  keyClick(button, Qt::Key_Space, Qt::ShiftModifier);  // modifiers do not matter
  EXPECT_TRUE(button->isHighlighted());
  EXPECT_EQ(button->state(), -1);
  advance(0.1);
  EXPECT_EQ(button->state(), 0);
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_EQ(recorder.count("toggle:"), 2);
}

TEST_F(ButtonInteractionTests, TwoClicksInCodeWithinATenthOfASecondSendTwoActions) {
  button->performClick();
  EXPECT_TRUE(button->isHighlighted());
  EXPECT_EQ(recorder.count("press:"), 0);
  advance(0.05);
  button->performClick();  // delivers the first at once
  EXPECT_EQ(recorder.count("press:"), 1);
  advance(0.05);
  EXPECT_EQ(recorder.count("press:"), 1);
  advance(0.05);
  EXPECT_EQ(recorder.count("press:"), 2);
  EXPECT_FALSE(button->isHighlighted());

  button->performClickAndSendActionImmediately();
  EXPECT_EQ(recorder.count("press:"), 3);
  EXPECT_TRUE(button->isHighlighted());
  advance(0.1);
  EXPECT_FALSE(button->isHighlighted());

  // A button that goes takes its pending click with it.
  button->performClick();
  delete button;
  button = nullptr;
  advance(0.2);
  EXPECT_EQ(recorder.count("press:"), 3);
}

TEST_F(ButtonInteractionTests, ACheckboxWritesItsBoundStateAndEditUndoRestoresIt) {
  auto settings = std::make_shared<test::ViewSettings>(&undo);
  button->setIsCheckbox(true);
  button->setTitle("Show Grid");
  button->bindings().bind("state", settings, "showGrid");
  EXPECT_EQ(button->state(), 0);
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
  processEvents();
  EXPECT_TRUE(settings->showGrid());
  EXPECT_EQ(button->state(), 1);
  EXPECT_EQ(undo.undoCount(), 1u);

  keyClick(window, Qt::Key_Z, Qt::ControlModifier);  // Edit > Undo
  EXPECT_FALSE(settings->showGrid());
  EXPECT_EQ(button->state(), 0);  // the binding shows the model again

  settings->setShowGrid(true);
  EXPECT_EQ(button->state(), 1);
}

TEST_F(ButtonInteractionTests, AContextMenuShowsTheRingUntilItCloses) {
  auto menu = platform::ui::Menu::make();
  menu->addItem(platform::ui::MenuItem::make("Rename", "rename:"));
  button->setMenu(menu);
  EXPECT_TRUE(button->menuForEvent(platform::ui::Event::make(platform::ui::EventType::rightMouseDown)) ==
              menu);
  EXPECT_TRUE(button->showsContextMenuHighlight());
  processEvents();
  advance(0);
  EXPECT_FALSE(button->showsContextMenuHighlight());
  button->setEnabled(false);
  EXPECT_FALSE(button->menuForEvent(platform::ui::Event::make(platform::ui::EventType::rightMouseDown)));
}

TEST_F(ButtonInteractionTests, ATruncatedTitleShowsInFullAsToolTip) {
  button->setTitle("A very long title that cannot fit");
  button->repaint();
  EXPECT_TRUE(button->titleIsTruncated());
  EXPECT_EQ(button->toolTip(), QStringLiteral("A very long title that cannot fit"));
  button->setTitle("Fits");
  button->repaint();
  EXPECT_FALSE(button->titleIsTruncated());
  EXPECT_TRUE(button->toolTip().isEmpty());
}

}  // namespace
}  // namespace tarnovel
