// The cells of buttons, pop-ups, combo boxes and text fields: image
// scaling and tinting, arrows by style and size, the tints of the light
// theme, flat buttons in active and inactive windows, boxes and tabs.

#include "app/ui/controls/ZQBox.h"
#include "app/ui/controls/ZQButtonCell.h"
#include "app/ui/controls/ZQFlatButtonCell.h"
#include "app/ui/controls/ZQLightButtonCell.h"
#include "app/ui/controls/ZQLightComboBoxCell.h"
#include "app/ui/controls/ZQUIColors.h"
#include "app/ui/controls/tests/ControlsTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

using platform::ui::Image;

// An opaque square, marked as a template (only its shape counts).
Image templateSquare(double size) {
  QImage pixels(static_cast<int>(size), static_cast<int>(size), QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::red);
  return Image::fromImage(pixels, true);
}

// The pixel at the point after the drawing, on a transparent image.
QColor drawnPixel(QSize size, QPoint at, const std::function<void(QPainter&)>& draw) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    draw(painter);
  }
  return image.pixelColor(at);
}

bool sameColour(const QColor& a, const QColor& b, int tolerance = 3) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

class CellTests : public test::UiTest {};

TEST(CellGeometry, ImageScalingPlacesTheImageInTheFrame) {
  struct Case {
    QSizeF image;
    QRectF frame;
    std::int64_t scaling;
    QRectF expected;
  };
  const Case cases[] = {
      {{16, 16}, {0, 0, 32, 32}, ZQImageScaleProportionallyDown, {8, 8, 16, 16}},
      {{16, 16}, {0, 0, 32, 32}, ZQImageScaleProportionallyUpOrDown, {0, 0, 32, 32}},
      {{16, 16}, {0, 0, 40, 20}, ZQImageScaleProportionallyDown, {12, 2, 16, 16}},
      {{16, 16}, {0, 0, 40, 20}, ZQImageScaleProportionallyUpOrDown, {10, 0, 20, 20}},
      {{64, 32}, {0, 0, 32, 32}, ZQImageScaleProportionallyDown, {0, 8, 32, 16}},
      {{16, 16}, {0, 0, 40, 20}, ZQImageScaleAxesIndependently, {0, 0, 40, 20}},
      {{16, 16}, {0, 0, 40, 20}, ZQImageScaleNone, {12, 2, 16, 16}},
      {{16, 16}, {0, 0, 40, 20}, 7, {}},
      {{0, 16}, {0, 0, 40, 20}, ZQImageScaleNone, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZQImageRectForScaling(c.image, c.frame, c.scaling), c.expected)
        << c.image.width() << "x" << c.image.height() << " scaling " << c.scaling;
  EXPECT_EQ(ZQAlignRectToPixels({0.3, 0.6, 10.4, 10.2}, 1), QRectF(0, 1, 11, 10));
  EXPECT_EQ(ZQAlignRectToPixels({0.3, 0.6, 10.4, 10.2}, 2), QRectF(0.5, 0.5, 10, 10.5));
}

TEST_F(CellTests, AButtonCellTintsTemplateImagesByItsState) {
  QWidget view;
  ZQButtonCell cell;
  EXPECT_TRUE(cell.templateImageRect(templateSquare(16), {0, 0, 32, 32}).isEmpty());  // no view, no pixels
  cell.setControlView(&view);
  const Image square = templateSquare(16);
  const auto centre = [&] {
    return drawnPixel({32, 32}, {16, 16}, [&](QPainter& p) { cell.drawImage(p, square, {0, 0, 32, 32}); });
  };
  EXPECT_TRUE(sameColour(centre(), zq_white(0.25, 1))) << centre().name(QColor::HexArgb).toStdString();
  cell.setHighlighted(true);
  EXPECT_TRUE(sameColour(centre(), QColor(Qt::black)));
  cell.setHighlighted(false);
  cell.setEnabled(false);
  EXPECT_NEAR(centre().alphaF(), 0.5, 0.02);
  // Outside the 16-point square centred in the frame nothing is drawn.
  EXPECT_EQ(drawnPixel({32, 32}, {4, 4},
                       [&](QPainter& p) {
                         cell.drawImage(p, square, {0, 0, 32, 32});
                       })
                .alpha(),
            0);
  // A picture that is no template keeps its colours.
  QImage red(16, 16, QImage::Format_ARGB32_Premultiplied);
  red.fill(Qt::red);
  cell.setEnabled(true);
  EXPECT_TRUE(sameColour(drawnPixel({32, 32}, {16, 16},
                                    [&](QPainter& p) {
                                      cell.drawImage(p, Image::fromImage(red), {0, 0, 32, 32});
                                    }),
                         QColor(Qt::red)));
}

TEST_F(CellTests, MenuTemplateImagesTurnWhiteOnlyInADarkMenu) {
  ZQMenuItemTemplateImageTextAttachmentCell cell;
  cell.setImage(templateSquare(8));
  const auto pixel = [&](bool dark) {
    return drawnPixel({8, 8}, {4, 4}, [&](QPainter& p) { cell.drawWithFrame(p, {0, 0, 8, 8}, dark); });
  };
  EXPECT_TRUE(sameColour(pixel(false), QColor(Qt::red)));
  EXPECT_TRUE(sameColour(pixel(true), QColor(Qt::white)));
}

TEST_F(CellTests, BorderlessCellsTakeTheLooksTextColour) {
  QWidget dark;
  dark.setPalette(platform::ui::darkPalette());
  QWidget light;
  ZQBorderlessButtonCell button;
  ZQBorderlessPopUpButtonCell popUp;
  button.setTitle("Go");
  button.setControlView(&dark);
  popUp.setControlView(&light);
  EXPECT_EQ(button.attributedTitle().color, QColor(Qt::white));
  EXPECT_EQ(popUp.attributedTitle().color, QColor(Qt::black));
  button.setEnabled(false);  // the text colour, whatever the state
  EXPECT_EQ(button.attributedTitle().color, QColor(Qt::white));
}

TEST_F(CellTests, TheArrowOfAMenuTextFieldOpensItsMenuAndNeverStartsEditing) {
  auto* window = makeWindow(QSize(300, 100));
  auto* field = new ZQCellTextField(std::make_unique<ZQMenuTextFieldCell>());
  field->setText("Wash 1");
  auto* other = new QLineEdit();
  auto* content = new QWidget();
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(other);
  layout->addWidget(field);
  window->setContentView(content);
  field->resize(200, 24);
  processEvents();
  other->setFocus();
  processEvents();

  const QPoint onArrow(field->width() - 6, 12);
  QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, onArrow);  // no menu: nothing
  processEvents();
  EXPECT_FALSE(field->hasFocus());

  auto menu = platform::ui::Menu::make();
  menu->addItem(platform::ui::MenuItem::make("Wash 2"));
  field->cell().setMenu(menu);
  QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, onArrow);
  processEvents();
  EXPECT_TRUE(menu->isOpen());
  EXPECT_FALSE(field->hasFocus());
  ASSERT_NE(menu->openQMenu(), nullptr);
  EXPECT_EQ(menu->openQMenu()->pos(), field->mapToGlobal(QPoint(0, field->height() + 5)));
  menu->cancelTracking();

  QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));  // on the text: edits
  processEvents();
  EXPECT_TRUE(field->hasFocus());
  const QRectF frame(field->rect());
  EXPECT_EQ(field->cell().editingFrameForFrame(frame).right(), frame.right() - kZQMenuTextFieldArrowWidth);
}

// ---- flat buttons and boxes

TEST(FlatButtonCell, BordersAndRoundedCornersAsSeenOnScreen) {
  ZQFlatButtonCell cell;
  const QRectF frame(0, 0, 60, 20);
  EXPECT_EQ(cell.borderMask(), 10u);
  EXPECT_EQ(cell.borderLineRects(frame), (std::vector<QRectF>{{0, 0, 60, 1}, {0, 19, 60, 1}}));
  cell.setBorderMask(kZQFlatBorderLeft | kZQFlatBorderRight);
  EXPECT_EQ(cell.borderLineRects(frame), (std::vector<QRectF>{{0, 1, 1, 18}, {59, 1, 1, 18}}));

  // Corner bit 8 rounds the top left corner on screen: in a flipped space
  // the top is at minimum y, in an unflipped one at maximum y.
  cell.setRoundedCornerMask(kZQFlatCornerTopLeft);
  cell.setCornerRadius(8);
  const QPainterPath flipped = cell.outlinePath(frame, true);
  EXPECT_FALSE(flipped.contains(QPointF(0.5, 0.5)));
  EXPECT_TRUE(flipped.contains(QPointF(0.5, 19.5)));
  EXPECT_TRUE(flipped.contains(QPointF(59.5, 0.5)));
  const QPainterPath unflipped = cell.outlinePath(frame, false);
  EXPECT_FALSE(unflipped.contains(QPointF(0.5, 19.5)));
  EXPECT_TRUE(unflipped.contains(QPointF(0.5, 0.5)));
}

TEST_F(CellTests, ALitFlatCellIsGreyInAnInactiveWindowAndTheMatrixRedrawsIt) {
  auto* window = makeWindow(QSize(300, 60), "Matrix");
  auto* matrix = new ZQFlatButtonMatrix(1, 3);
  matrix->setRadioMode(true);
  matrix->setTitles({"Stage", "Patch", "Live"});
  window->setContentView(matrix);
  processEvents();
  QTest::mouseClick(matrix, Qt::LeftButton, Qt::NoModifier, matrix->cellFrame(0, 1).center().toPoint());
  processEvents();
  ZQFlatButtonCell& patch = matrix->cellAt(0, 1);
  EXPECT_EQ(patch.state(), 1);
  EXPECT_EQ(matrix->cellAt(0, 0).state(), 0);
  EXPECT_EQ(patch.fillColor(), zq_UIAccentColorLight());
  EXPECT_EQ(patch.interiorBackgroundStyle(), platform::ui::BackgroundStyle::emphasized);

  int repaints = 0;
  struct Counter final : QObject {
    int* count;
    explicit Counter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++*count;
      return false;
    }
  } counter(&repaints);
  matrix->installEventFilter(&counter);
  auto* other = makeWindow(QSize(100, 100), "Other");
  processEvents();
  EXPECT_EQ(patch.fillColor(), QColor(128, 128, 128));
  EXPECT_GT(repaints, 0);
  repaints = 0;
  other->closeWindow();
  window->makeKeyAndOrderFront();
  processEvents();
  EXPECT_EQ(patch.fillColor(), zq_UIAccentColorLight());
  EXPECT_GT(repaints, 0);
  matrix->removeEventFilter(&counter);
}

TEST_F(CellTests, TheDefaultFlatButtonIsTintedAndBoldWhileEnabled) {
  QWidget view;
  ZQFlatButtonCell cell;
  cell.setControlView(&view);
  cell.setTitle("OK");
  cell.setDefaultButton(true);
  EXPECT_EQ(cell.fillColor().alpha(), 0);  // not shown unless asked
  cell.setShowsDefaultButtonState(true);
  EXPECT_EQ(cell.fillColor(), QColor::fromRgbF(0, 122 / 255.f, 1, 0.4f));
  EXPECT_TRUE(cell.attributedTitle().font.bold());
  cell.setEnabled(false);
  EXPECT_EQ(cell.fillColor().alpha(), 0);
  EXPECT_TRUE(cell.attributedTitle().font.bold());
}

TEST_F(CellTests, ABoxShowsItsStateInItsBackground) {
  ZQBox box;
  box.resize(120, 60);
  box.show();
  processEvents();
  ZQBoxBackgroundView* background = box.backgroundView();
  EXPECT_EQ(background->geometry(), box.rect());
  EXPECT_EQ(background->backgroundColor(), zq_white(1, 0.1));
  box.setEnabled(false);
  EXPECT_EQ(background->backgroundColor(), zq_white(1, 0.05));
  box.setShowsFocus(true);
  EXPECT_EQ(background->backgroundColor(), zq_white(1, 0.2));
  box.setEnabled(true);
  EXPECT_EQ(background->backgroundColor(), zq_white(1, 0.2));

  EXPECT_TRUE(box.clipsToBounds());
  EXPECT_EQ(background->backgroundCornerRadius(), 0);
  EXPECT_FALSE(box.mask().contains(QPoint(0, 0)));  // the box's rounding clips the content
  box.setClipsToBounds(false);
  EXPECT_EQ(background->backgroundCornerRadius(), 8);
  EXPECT_TRUE(box.mask().isEmpty());
  box.resize(200, 80);
  processEvents();
  EXPECT_EQ(background->geometry(), box.rect());
}

// ---- the light theme

TEST_F(CellTests, ALightSeparatorIsAOnePointLineAcrossItsMiddle) {
  ZQLightBox box;
  box.setBoxType(ZQLightBox::separator);
  box.resize(200, 5);
  EXPECT_EQ(box.separatorLineRect(), QRectF(0, 2, 200, 1));
  box.resize(5, 200);
  EXPECT_EQ(box.separatorLineRect(), QRectF(2, 0, 1, 200));
  box.resize(200, 4);
  EXPECT_EQ(box.separatorLineRect(), QRectF(0, 1, 200, 1));
  EXPECT_EQ(box.lineColor(), zq_white(0.9, 1));
  box.setStyle(ZQLightBox::styleStrong);
  EXPECT_EQ(box.lineColor(), zq_strongBoxColor(&box));
  box.setStyle(ZQLightBox::styleMedium);
  EXPECT_EQ(box.lineColor(), zq_mediumBoxColor(&box));
}

TEST_F(CellTests, LightButtonCellsTintTheirContent) {
  QWidget view;
  const QColor accent = zq_UIAccentColorLight();
  struct Case {
    const char* what;
    bool toggles;
    int state;
    bool highlighted;
    bool enabled;
    std::vector<QColor> tints;
  };
  const Case cases[] = {
      {"enabled", false, 0, false, true, {accent}},
      {"disabled: untinted", false, 0, false, false, {}},
      {"pressed on a light view", false, 0, true, true, {zq_shadowWithLevel(accent, 0.2)}},
      {"toggling, off", true, 0, false, true, {zq_white(0.6, 1)}},
      {"toggling, on", true, 1, false, true, {accent}},
      {"toggling, off and pressed", true, 0, true, true, {zq_white(0.6, 1), zq_white(0, 0.3)}},
      {"toggling, on, pressed and disabled", true, 1, true, false, {accent, zq_white(0, 0.3)}},
  };
  for (const Case& c : cases) {
    ZQLightButtonCell cell;
    cell.setControlView(&view);
    cell.setStateTogglesContentColor(c.toggles);
    cell.setState(c.state);
    cell.setHighlighted(c.highlighted);
    cell.setEnabled(c.enabled);
    EXPECT_EQ(cell.contentTints(), c.tints) << c.what;
  }
  ZQLightButtonCell cell;
  cell.setControlView(&view);
  cell.setBordered(false);
  cell.setTitle("Add");
  EXPECT_EQ(cell.attributedTitle().color, QColor(Qt::black));
  cell.setEnabled(false);
  EXPECT_EQ(cell.attributedTitle().color, zq_white(0, 0.25));
  // Drawn: an enabled unbordered title comes out in the accent colour.
  cell.setEnabled(true);
  cell.setTitle("████");
  QImage image(80, 24, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    cell.drawWithFrame(painter, {0, 0, 80, 24});
  }
  bool accentFound = false;
  for (int x = 0; x < 80 && !accentFound; ++x) accentFound = sameColour(image.pixelColor(x, 12), accent, 8);
  EXPECT_TRUE(accentFound);
}

TEST_F(CellTests, TheSelectedTabIsGreyInAnInactiveWindowAndHoverShowsOnlyOnOthers) {
  auto* window = makeWindow(QSize(200, 40), "Tabs");
  auto* tab = new ZQLightTabButton();
  tab->tabCell().setTitle("Fixtures");
  window->setContentView(tab);
  processEvents();
  ZQLightTabButtonCell& cell = tab->tabCell();
  EXPECT_TRUE(cell.showsBorderOnlyWhileMouseInside());
  EXPECT_FALSE(cell.selectedPlateColor().isValid());
  cell.setMouseInside(true);
  EXPECT_EQ(cell.hoverPlateColor(), zq_white(0, 0.05));
  EXPECT_EQ(cell.attributedTitle().color, QColor(Qt::black));
  cell.setState(1);
  EXPECT_FALSE(cell.hoverPlateColor().isValid());
  EXPECT_EQ(cell.attributedTitle().color, QColor(Qt::white));
  EXPECT_EQ(cell.selectedPlateColor(), zq_UIAccentColorLight());

  auto* other = makeWindow(QSize(100, 100), "Other");
  processEvents();
  EXPECT_EQ(cell.selectedPlateColor(), QColor(170, 170, 170));
  other->closeWindow();
  window->makeKeyAndOrderFront();
  processEvents();
  EXPECT_EQ(cell.selectedPlateColor(), zq_UIAccentColorLight());
  ZQBaseButtonCell plain;
  plain.setTitle("Fixtures");
  EXPECT_EQ(cell.cellSizeForBounds({}), plain.cellSizeForBounds({}) + QSizeF(16, 4));
}

QFont fontOfSize(int pixels) {
  QFont font;
  font.setPixelSize(pixels);
  return font;
}

TEST(LightComboBoxCell, ArrowAndInteriorByFontAndControlSize) {
  struct Case {
    const char* what;
    ZQControlSize size;
    int font;
    std::optional<QRectF> arrow;
    QRectF interior;
  };
  // A 200 x 24 frame at (0, 0); the arrow image is twice as wide as high.
  const Case cases[] = {
      {"18 points", ZQControlSizeRegular, 18, QRectF(186, 8, 10, 5), {1, -2, 179, 24}},
      {"system size", ZQControlSizeRegular, 13, std::nullopt, {3, 2, 197, 24}},
      {"small", ZQControlSizeSmall, 11, QRectF(192, 7, 6, 3), {2, 3, 178, 24}},
      {"mini", ZQControlSizeMini, 9, std::nullopt, {0, 0, 200, 24}},
  };
  const Image arrow = Image::named("PullDownArrowYTemplate");
  ASSERT_FALSE(arrow.isNull());
  for (const Case& c : cases) {
    ZQLightComboBoxCell cell;
    cell.setButtonBordered(false);
    cell.setBordered(false);
    cell.setControlSize(c.size);
    cell.setFont(fontOfSize(c.font));
    std::optional<QRectF> expected = c.arrow;
    if (expected)
      expected->setHeight(std::round(expected->width() * arrow.size().height() / arrow.size().width()));
    EXPECT_EQ(cell.arrowRectForFrame({0, 0, 200, 24}), expected) << c.what;
    EXPECT_EQ(cell.interiorFrameForFrame({0, 0, 200, 24}), c.interior) << c.what;
    cell.setHasArrow(false);
    EXPECT_EQ(cell.arrowRectForFrame({0, 0, 200, 24}), std::nullopt) << c.what;
  }
  ZQLightComboBoxCell bordered;
  bordered.setFont(fontOfSize(18));
  EXPECT_EQ(bordered.arrowRectForFrame({0, 0, 200, 24}), std::nullopt);  // the button shows instead
}

TEST_F(CellTests, UndimmedTextDrawsLikeEnabledTextAndTheCellStaysDisabled) {
  QWidget view;
  for (int kind = 0; kind < 2; ++kind) {
    std::unique_ptr<ZQBaseTextFieldCell> cell;
    if (kind == 0) {
      auto combo = std::make_unique<ZQLightComboBoxCell>();
      combo->setButtonBordered(false);
      combo->setTextDimsWhenDisabled(false);
      cell = std::move(combo);
    } else {
      auto field = std::make_unique<ZQLightTextFieldCell>();
      field->setTextDimsWhenDisabled(false);
      cell = std::move(field);
    }
    cell->setControlView(&view);
    cell->setTitle("██████");
    cell->setFont(fontOfSize(13));
    const auto darkest = [&] {
      QImage image(120, 24, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::white);
      {
        QPainter painter(&image);
        cell->drawWithFrame(painter, {0, 0, 120, 24});
      }
      int minimum = 255;
      for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 24; ++y) minimum = std::min(minimum, image.pixelColor(x, y).value());
      return minimum;
    };
    const int enabled = darkest();
    cell->setEnabled(false);
    EXPECT_EQ(darkest(), enabled) << kind;
    EXPECT_FALSE(cell->isEnabled()) << kind;
    EXPECT_LT(enabled, 60) << kind;
  }
}

TEST(LightPopUpButtonCell, ArrowsFocusRingsAndTrackingByStyleAndSize) {
  struct Case {
    std::int32_t style;
    ZQControlSize size;
    std::optional<QRectF> arrow;  // height from the image
  };
  const QRectF frame(0, 0, 120, 26);
  const Case cases[] = {
      {ZQBezelStyleRoundRect, ZQControlSizeRegular, QRectF(104, 7, 7, 0)},
      {ZQBezelStyleRoundRect, ZQControlSizeSmall, std::nullopt},
      {ZQBezelStyleTexturedRounded, ZQControlSizeRegular, QRectF(106, 10, 8, 0)},
      {ZQBezelStyleTexturedRounded, ZQControlSizeSmall, QRectF(107, 8, 7, 0)},
      {ZQBezelStylePush, ZQControlSizeRegular, QRectF(98, 10, 8, 0)},
      {ZQBezelStylePush, ZQControlSizeSmall, QRectF(100, 8, 7, 0)},
      {ZQBezelStylePush, ZQControlSizeMini, std::nullopt},
  };
  const Image arrow = Image::named("PullDownArrowYTemplate");
  for (const Case& c : cases) {
    ZQLightPopUpButtonCell cell;
    cell.setPullsDown(true);
    cell.setBezelStyle(c.style);
    cell.setControlSize(c.size);
    std::optional<QRectF> expected = c.arrow;
    if (expected)
      expected->setHeight(std::round(expected->width() * arrow.size().height() / arrow.size().width()));
    EXPECT_EQ(cell.pullDownArrowRect(frame), expected) << c.style << " size " << int(c.size);
  }

  ZQLightPopUpButtonCell cell;
  EXPECT_FALSE(cell.showsFirstResponder());
  cell.setBezelStyle(ZQBezelStylePush);
  EXPECT_EQ(cell.focusRingMaskWithFrame(frame).boundingRect(), QRectF(7, 3, 106, 19));
  cell.setControlSize(ZQControlSizeSmall);
  EXPECT_EQ(cell.focusRingMaskWithFrame(frame).boundingRect(), QRectF(6, 2, 108, 20));
  cell.setBezelStyle(ZQBezelStyleTexturedRounded);
  EXPECT_EQ(cell.focusRingMaskWithFrame(frame).boundingRect(), QRectF(6, 0, 115, 26));
  EXPECT_EQ(cell.trackingFrameForFrame(frame), frame.translated(-4, 0));
  cell.setBezelStyle(ZQBezelStylePush);
  EXPECT_EQ(cell.trackingFrameForFrame(frame), frame);
  cell.setBordered(false);
  EXPECT_EQ(cell.trackingFrameForFrame(frame), frame.translated(-2, -3));
}

TEST(LightPopUpButtonCell, AnUnborderedPushPopUpTintsItsTitle) {
  ZQLightPopUpButtonCell cell;
  cell.setBordered(false);
  cell.setBezelStyle(ZQBezelStylePush);
  cell.setItemTitles({"All Fixtures"});
  EXPECT_EQ(cell.contentTint(), zq_UIAccentColorLight());
  cell.setHighlighted(true);
  EXPECT_EQ(cell.contentTint(), QColor(Qt::black));
  cell.setHighlighted(false);
  cell.setEnabled(false);
  EXPECT_EQ(cell.contentTint(), std::nullopt);
  EXPECT_EQ(cell.attributedTitle().color, zq_white(0, 0.25));
  cell.setBezelStyle(ZQBezelStyleRoundRect);
  cell.setEnabled(true);
  EXPECT_EQ(cell.contentTint(), std::nullopt);
}

TEST_F(CellTests, APopUpButtonChoosesFromItsMenu) {
  auto* window = makeWindow(QSize(200, 40));
  auto* popUp = new ZQCellPopUpButton(std::make_unique<ZQLightPopUpButtonCell>());
  popUp->popUpCell().setItemTitles({"Fixtures", "Groups", "Presets"});
  int actions = 0;
  popUp->onAction = [&] { ++actions; };
  window->setContentView(popUp);
  processEvents();
  EXPECT_EQ(popUp->popUpCell().title(), "Fixtures");
  QTest::mousePress(popUp, Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
  processEvents();
  ASSERT_NE(popUp->openMenu(), nullptr);
  EXPECT_TRUE(popUp->popUpCell().isHighlighted());
  QMenu* menu = popUp->openMenu()->openQMenu();
  ASSERT_NE(menu, nullptr);
  menu->actions().at(2)->trigger();
  processEvents();
  EXPECT_EQ(popUp->popUpCell().indexOfSelectedItem(), 2);
  EXPECT_EQ(popUp->popUpCell().title(), "Presets");
  EXPECT_FALSE(popUp->popUpCell().isHighlighted());
  EXPECT_EQ(actions, 1);
}

}  // namespace
}  // namespace tarnovel
