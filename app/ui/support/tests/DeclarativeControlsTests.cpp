// Bubble outlines by edge and size, the capturing spinner's gaps, the help
// button's action and the limited text field.

#include "app/ui/support/DeclarativeControls.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>

#include <cmath>

namespace tarnovel {
namespace {

class DeclarativeControlsTests : public test::UiTest {};

TEST(BubbleShape, TheArrowTakesTheWholeEdgeOnlyWhenTheBodyIsTooShort) {
  BubbleShape bubble{kBubbleEdgeMinX, 6, 1, 8, 12, false};
  EXPECT_TRUE(bubble.usesCompactArrow(QRectF(0, 0, 100, 20)));  // 2 × 6 + 12 = 24 > 20
  EXPECT_FALSE(bubble.usesCompactArrow(QRectF(0, 0, 100, 24)));
  for (double height : {20.0, 24.0}) {
    const QRectF body(20, 10, 100, height);
    const QRectF bounds = bubble.path(body).boundingRect();
    EXPECT_NEAR(bounds.left(), body.left() - 8, 1.0) << height;  // the tip (rounded by 1), arrowLength out
    EXPECT_NEAR(bounds.right(), body.right(), 0.01) << height;
    EXPECT_NEAR(bounds.top(), body.top(), 0.01) << height;
    EXPECT_TRUE(bubble.path(body).contains(QPointF(body.left() - 4, body.center().y()))) << height;
  }
}

TEST(BubbleShape, EachEdgeIsTheLeftOutlineTurned) {
  const QRectF body(10, 10, 80, 30);
  struct Case {
    int edge;
    QPointF tipSide;  // a point just inside the tip
  };
  const Case cases[] = {
      {kBubbleEdgeMinX, {10 - 8, 25}},
      {kBubbleEdgeMaxX, {90 + 8, 25}},
      {kBubbleEdgeMinY, {50, 10 - 8}},
      {kBubbleEdgeMaxY, {50, 40 + 8}},
  };
  for (const Case& c : cases) {
    const QPainterPath path = BubbleShape{c.edge, 6, 0, 10, 12, false}.path(body);
    const QRectF bounds = path.boundingRect();
    EXPECT_TRUE(bounds.adjusted(-0.01, -0.01, 0.01, 0.01).contains(c.tipSide)) << c.edge;
    EXPECT_TRUE(path.contains(c.tipSide)) << c.edge;
    EXPECT_TRUE(path.contains(body.center())) << c.edge;
    EXPECT_NEAR(bounds.width() * bounds.height(),
                (body.width() + (c.edge % 2 == 0 ? 10 : 0)) * (body.height() + (c.edge % 2 == 1 ? 10 : 0)),
                1.0)
        << c.edge;
  }
}

TEST(BubbleShape, RadiiAreLimitedAndTheFocusRingIsOnePointLarger) {
  // A body radius beyond half the shorter side is cut to that half.
  const QPainterPath round = BubbleShape{std::nullopt, 50, 0, 0, 0, false}.path(QRectF(0, 0, 40, 20));
  EXPECT_TRUE(round.contains(QPointF(20, 10)));
  EXPECT_FALSE(round.contains(QPointF(1, 1)));
  const QPainterPath ring = BubbleShape{std::nullopt, 6, 0, 0, 0, true}.path(QRectF(0, 0, 40, 20));
  EXPECT_EQ(ring.boundingRect(), QRectF(-1, -1, 42, 22));
}

TEST_F(DeclarativeControlsTests, TheSpinnerClosesItsGapsForTheCheckmark) {
  // Count the ring's pixels along a circle: three gaps while capturing, none with the checkmark.
  const auto gaps = [](bool checkmark) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.setPen(Qt::black);
      paintCapturingSpinner(painter, QRectF(0, 0, 100, 100), checkmark, 4, 0, 1);
    }
    int runs = 0;
    bool previous = true;
    for (int step = 0; step <= 720; ++step) {
      const double angle = step * std::numbers::pi / 360;
      const QPoint at(static_cast<int>(50 + 48 * std::cos(angle)),
                      static_cast<int>(50 + 48 * std::sin(angle)));
      const bool inked = image.pixelColor(at).alpha() > 100;
      if (previous && !inked) ++runs;
      previous = inked;
    }
    return runs;
  };
  EXPECT_EQ(gaps(false), 3);
  EXPECT_EQ(gaps(true), 0);
}

TEST_F(DeclarativeControlsTests, HelpButtonsAndLimitedFieldsActAndKeepTheirLimit) {
  auto* window = makeWindow(QSize(300, 60), "Controls");
  auto* content = new QWidget();
  auto* row = new QHBoxLayout(content);
  int helped = 0, later = 0, commits = 0;
  auto* help = new HelpButtonView([&] { ++helped; });
  std::string name = "Fade";
  auto* field = new LimitedTextField({[&] { return name; }, [&](std::string s) { name = std::move(s); }}, 6,
                                     Qt::AlignLeft, [&] { ++commits; });
  auto* spinner = new CapturingSpinner();
  spinner->setShowsCheckmark(true);
  row->addWidget(help);
  row->addWidget(field);
  row->addWidget(spinner);
  window->setContentView(content);
  processEvents();

  QTest::mouseClick(help, Qt::LeftButton);
  help->setOnClicked([&] { ++later; });  // the latest action is the one called
  QTest::mouseClick(help, Qt::LeftButton);
  EXPECT_EQ(helped, 1);
  EXPECT_EQ(later, 1);

  field->setFocus();
  field->end(false);
  QTest::keyClicks(field, "In");
  EXPECT_EQ(name, "FadeIn");
  QTest::keyClicks(field, "X");  // a seventh character: refused
  EXPECT_EQ(name, "FadeIn");
  EXPECT_EQ(field->text(), "FadeIn");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(commits, 1);
  name = "Snap";
  field->reloadText();
  EXPECT_EQ(field->text(), "Snap");
  EXPECT_FALSE(test::writeScreenshot(window, "DeclarativeControls").empty());
  // Losing the focus with its window, the field commits once more: the
  // window goes while the name and the counters it writes still exist.
  delete window;
  EXPECT_EQ(commits, 2);
}

}  // namespace
}  // namespace tarnovel
