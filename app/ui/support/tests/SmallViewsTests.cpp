// The small shared views: fade-curve button colours, the font panel's one
// preparation, the channel outline, the arrow-scrolled strip, the equal
// width row and the scroll view that passes the wheel on.

#include "app/ui/controls/ZQDarkTableTextField.h"
#include "app/ui/controls/ZQUIColors.h"
#include "app/ui/support/SmallViews.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tarnovel {
namespace {

class SupportSmallViewsTests : public test::UiTest {};

// A widget of a fixed ideal size.
class Block final : public QWidget {
 public:
  explicit Block(QSize ideal, QWidget* parent = nullptr) : QWidget(parent), ideal_(ideal) {}
  QSize sizeHint() const override { return ideal_; }

 private:
  QSize ideal_;
};

TEST_F(SupportSmallViewsTests, AFadeCurveButtonDarkensOnASelectedRow) {
  ZQFadeCurveButton button;
  const QColor accent = zq_UIAccentColorLight();
  EXPECT_EQ(button.foregroundColor(), *ZQDarkTableNumericTextField::lighterColor(accent));
  button.setBackgroundStyle(platform::ui::BackgroundStyle::emphasized);
  EXPECT_EQ(button.foregroundColor(), *ZQDarkTableNumericTextField::darkerColor(accent));
  button.setBackgroundStyle(platform::ui::BackgroundStyle::normal);
  EXPECT_EQ(button.foregroundColor(), *ZQDarkTableNumericTextField::lighterColor(accent));

  // Hue 0.6, saturation 0.9, brightness 0.5: lighter keeps the hue, takes
  // two thirds of the saturation and 0.4 more brightness; darker's 1.17
  // saturation is as much as a colour can carry, 1.
  const QColor sample = QColor::fromHsvF(0.6f, 0.9f, 0.5f);
  const QColor lighter = *ZQDarkTableNumericTextField::lighterColor(sample);
  EXPECT_NEAR(lighter.hsvHueF(), 0.6, 0.01);
  EXPECT_NEAR(lighter.hsvSaturationF(), 0.6, 0.01);
  EXPECT_NEAR(lighter.valueF(), 0.9, 0.01);
  const QColor darker = *ZQDarkTableNumericTextField::darkerColor(sample);
  EXPECT_NEAR(darker.hsvSaturationF(), 1.0, 0.01);
  EXPECT_NEAR(darker.valueF(), 0.3, 0.01);
}

TEST_F(SupportSmallViewsTests, TheFontPanelIsPreparedOnce) {
  QFontDialog* first = ZQFontPanel::sharedFontPanel();
  QFontDialog* second = ZQFontPanel::sharedFontPanel();
  EXPECT_EQ(first, second);
  EXPECT_EQ(ZQFontPanel::preparations(), 1);  // the test's teardown closes the panel
}

TEST(ChannelBorderView, AnElongatedHexagonHalfAPointInside) {
  const std::vector<QPointF> corners = ChannelBorderView::cornerPointsForSize({60, 24});
  EXPECT_EQ(corners, (std::vector<QPointF>{
                         {51.5, 0.5}, {59.5, 12}, {51.5, 23.5}, {8.5, 23.5}, {0.5, 12}, {8.5, 0.5}}));
  const QPainterPath outline = ChannelBorderView::outlineForSize({60, 24});
  EXPECT_TRUE(outline.contains(QPointF(30, 12)));
  EXPECT_FALSE(outline.contains(QPointF(2, 2)));        // cut off by the pointed end
  EXPECT_FALSE(outline.contains(QPointF(59.4, 12.0)));  // the point is rounded
  EXPECT_TRUE(outline.contains(QPointF(57, 12)));
}

TEST_F(SupportSmallViewsTests, AWideStripScrollsWithItsArrows) {
  auto* window = makeWindow(QSize(300, 40), "Strip");
  auto* strip = new HorizontalScrollView();
  auto* document = new Block({500, 40});
  document->resize(500, 40);
  strip->setWidget(document);
  strip->setHorizontalLineScroll(30);
  window->setContentView(strip);
  processEvents();
  ASSERT_EQ(strip->width(), 300);
  EXPECT_EQ(strip->clipRect().width(), 252);
  ASSERT_NE(strip->leftArrowButton(), nullptr);
  EXPECT_EQ(strip->leftArrowButton()->geometry(), QRect(252, 0, 24, strip->height()));
  EXPECT_EQ(strip->rightArrowButton()->geometry(), QRect(276, 0, 24, strip->height()));
  EXPECT_FALSE(strip->leftArrowButton()->isEnabled());
  EXPECT_TRUE(strip->rightArrowButton()->isEnabled());

  QTest::mouseClick(strip->rightArrowButton(), Qt::LeftButton);
  processEvents();
  EXPECT_EQ(strip->horizontalScrollBar()->value(), 30);
  EXPECT_TRUE(strip->leftArrowButton()->isEnabled());
  for (int i = 0; i < 10; ++i) QTest::mouseClick(strip->rightArrowButton(), Qt::LeftButton);
  processEvents();
  EXPECT_EQ(strip->horizontalScrollBar()->value(), 500 - 252);  // the end
  EXPECT_FALSE(strip->rightArrowButton()->isEnabled());
  EXPECT_FALSE(test::writeScreenshot(window, "HorizontalScrollView-with-arrows").empty());

  document->resize(200, 40);
  processEvents();
  EXPECT_EQ(strip->clipRect().width(), 300);
  EXPECT_FALSE(strip->leftArrowButton()->isVisible());
  EXPECT_FALSE(strip->rightArrowButton()->isVisible());
}

TEST_F(SupportSmallViewsTests, EqualWidthButtonsTakeTheWidestWidthAndSpacersTheRest) {
  QWidget row;
  auto* layout = new EqualWidthButtons(&row);
  auto* a = new Block({60, 20});
  auto* b = new Block({80, 22});
  auto* c = new Block({70, 20});
  layout->addWidget(a);
  layout->addWidget(b);
  layout->addWidget(c);
  layout->setSpacingAfter(0, 8);
  layout->setSpacingAfter(1, 8);
  EXPECT_EQ(layout->sizeHint(), QSize(256, 22));
  layout->setGeometry(QRect(0, 0, 256, 22));
  EXPECT_EQ(a->geometry(), QRect(0, 0, 80, 22));
  EXPECT_EQ(b->geometry(), QRect(88, 0, 80, 22));
  EXPECT_EQ(c->geometry(), QRect(176, 0, 80, 22));

  // A spacer between the second and the third: the third ends at the right edge.
  QWidget spaced;
  auto* flexible = new EqualWidthButtons(&spaced);
  auto* d = new Block({60, 20});
  auto* e = new Block({80, 20});
  auto* f = new Block({70, 20});
  flexible->addWidget(d);
  flexible->addWidget(e);
  flexible->addSpacer();
  flexible->addWidget(f);
  for (int i = 0; i < 3; ++i) flexible->setSpacingAfter(i, 8);
  flexible->setGeometry(QRect(0, 0, 400, 20));
  EXPECT_EQ(flexible->itemAt(2)->geometry().width(), 400 - 3 * 80 - 24);
  EXPECT_EQ(f->geometry().right() + 1, 400);
}

TEST_F(SupportSmallViewsTests, ANonScrollingScrollViewLetsTheListAroundItScroll) {
  auto* window = makeWindow(QSize(200, 200), "List");
  auto* list = new QScrollArea();
  auto* content = new QWidget();
  content->setFixedSize(180, 1000);
  auto* inner = new NonScrollingScrollView(content);
  inner->setGeometry(10, 10, 160, 100);
  auto* innerContent = new Block({160, 400});
  innerContent->resize(160, 400);
  inner->setWidget(innerContent);
  list->setWidget(content);
  window->setContentView(list);
  processEvents();
  ASSERT_EQ(list->verticalScrollBar()->value(), 0);
  const QPointF at(50, 50);
  QWheelEvent wheel(at, inner->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(inner->viewport(), &wheel);
  processEvents();
  EXPECT_EQ(inner->verticalScrollBar()->value(), 0);
  EXPECT_GT(list->verticalScrollBar()->value(), 0);
}

TEST_F(SupportSmallViewsTests, TheBorderFixShowsAFaintBackgroundOnlyInTheDarkLook) {
  ScrollViewWithBorderFixForSequoia view;
  EXPECT_FALSE(view.backgroundColor().isValid());
  view.setPalette(platform::ui::darkPalette());
  EXPECT_EQ(view.backgroundColor(), zq_white(1, 0.04));
  MouseAgnosticTextField label;
  EXPECT_TRUE(label.testAttribute(Qt::WA_TransparentForMouseEvents));

  auto* window = makeWindow(QSize(120, 48), "Channel");
  auto* panel = new QWidget();
  panel->setPalette(platform::ui::darkPalette());
  panel->setAutoFillBackground(true);
  auto* border = new ChannelBorderView(panel);
  border->setGeometry(30, 12, 60, 24);
  window->setContentView(panel);
  processEvents();
  EXPECT_FALSE(test::writeScreenshot(window, "ChannelBorderView").empty());
}

}  // namespace
}  // namespace tarnovel
