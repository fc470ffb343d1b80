#include "app/ui/controls/ZQBindingExtensions.h"
#include "app/ui/controls/ZQDrawingUtilities.h"
#include "app/ui/controls/ZQTransactionExtensions.h"
#include "app/ui/controls/tests/ControlsTestSupport.h"
#include "platform/log/Log.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ValueTransformer.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <thread>

namespace tarnovel {
namespace {

using platform::ui::Image;

class DrawingUtilitiesTests : public test::UiTest {};

// Counts the pixels darker than mid grey that cover at least half.
int darkPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      count += c.alpha() > 128 && c.lightness() < 100;
    }
  return count;
}

TEST_F(DrawingUtilitiesTests, CheckboxPicturesAreCachedPerSizeStateAndHighlight) {
  const Image on = checkboxImageWithSize({16, 16}, 1, false);
  EXPECT_EQ(checkboxImageWithSize({16, 16}, 1, false), on);
  EXPECT_FALSE(checkboxImageWithSize({16, 16}, 1, true) == on);
  EXPECT_FALSE(makeCheckboxImageWithSize({16, 16}, 1, false) == on);
  // Any thread may ask: the same object comes back.
  Image fromWorker;
  std::thread worker([&] { fromWorker = checkboxImageWithSize({16, 16}, 1, false); });
  worker.join();
  EXPECT_EQ(fromWorker, on);

  const QImage off = checkboxImageWithSize({16, 16}, 0, false).render({16, 16});
  const QImage checked = on.render({16, 16});
  const QImage five = checkboxImageWithSize({16, 16}, 5, false).render({16, 16});
  const QImage mixed = checkboxImageWithSize({16, 16}, -1, false).render({16, 16});
  const QImage pressed = checkboxImageWithSize({16, 16}, 1, true).render({16, 16});
  // Off: only the translucent square (white at 0.4).
  EXPECT_EQ(darkPixels(off), 0);
  EXPECT_NEAR(off.pixelColor(8, 8).alphaF(), 0.4, 0.02);
  EXPECT_NEAR(checked.pixelColor(1, 8).alphaF(), 0.7, 0.02);
  EXPECT_GT(darkPixels(checked), 10);
  EXPECT_EQ(five, checked);
  // The dash crosses the middle row only; the check mark rises to the top.
  EXPECT_LT(mixed.pixelColor(8, 8).lightness(), 50);
  EXPECT_LT(mixed.pixelColor(5, 8).lightness(), 50);
  EXPECT_EQ(darkPixels(mixed.copy(0, 0, 16, 6)), 0);
  EXPECT_GT(darkPixels(checked.copy(0, 0, 16, 6)), 0);
  // Highlighted: darker where it is white, and nothing outside the box.
  EXPECT_LT(pressed.pixelColor(1, 8).lightness(), checked.pixelColor(1, 8).lightness());
  EXPECT_EQ(pressed.pixelColor(0, 0).alpha(), checked.pixelColor(0, 0).alpha());

  platform::LogCapture log;
  EXPECT_FALSE(makeCheckboxImageWithSize({0, 16}, 1, false).isNull());
  EXPECT_TRUE(log.contains("Assertion failed: A checkbox picture needs a size with an area, not 0 x 16"));
}

TEST_F(DrawingUtilitiesTests, RoundedRectPathsStartAtTheLeftMiddleAndRoundOnlyTheMaskedCorners) {
  const QRectF rect(0, 0, 100, 40);
  const QPainterPath plain = ZQCreateRoundedRectPath(0, nullptr, 10, rect);
  EXPECT_EQ(QPointF(plain.elementAt(0)), QPointF(0, 20));
  EXPECT_EQ(plain.currentPosition(), QPointF(0, 20));  // closed back at the start
  EXPECT_TRUE(plain.contains(QPointF(0.5, 0.5)));
  EXPECT_TRUE(plain.contains(QPointF(99.5, 39.5)));
  const QPainterPath all = ZQCreateRoundedRectPath(15, nullptr, 10, rect);
  for (QPointF corner : {QPointF(0.5, 0.5), QPointF(99.5, 0.5), QPointF(0.5, 39.5), QPointF(99.5, 39.5)})
    EXPECT_FALSE(all.contains(corner)) << corner.x() << "," << corner.y();
  // Bit 2 alone: only the corner at (max x, min y).
  const QPainterPath one = ZQCreateRoundedRectPath(2, nullptr, 10, rect);
  EXPECT_FALSE(one.contains(QPointF(99.5, 0.5)));
  EXPECT_TRUE(one.contains(QPointF(0.5, 0.5)));
  EXPECT_TRUE(one.contains(QPointF(99.5, 39.5)));
  const QTransform shift = QTransform::fromTranslate(10, 5);
  EXPECT_EQ(ZQCreateRoundedRectPath(0, &shift, 10, rect).boundingRect(), rect.translated(10, 5));
}

TEST_F(DrawingUtilitiesTests, TransactionsRunTheirBlocksAndRefuseNone) {
  auto layer = platform::ui::Layer::make();
  zq_doWithActionsDisabled([&] { layer->setOpacity(0.5); });
  EXPECT_EQ(layer->opacity(), 0.5);
  bool completed = false;
  zq_do([&] { layer->setOpacity(0.25); }, [&] { completed = true; });
  EXPECT_EQ(layer->opacity(), 0.25);
  EXPECT_TRUE(completed);  // nothing animated: done at once
  platform::LogCapture log;
  zq_doWithActionsDisabled({});
  zq_do({}, [] {});
  EXPECT_TRUE(log.contains("Assertion failed: zq_doWithActionsDisabled was given no block to run"));
  EXPECT_TRUE(log.contains("Assertion failed: zq_do was given no block of changes to run"));
}

// Shows "on" for any non-zero number and back; cannot reverse.
class OneWayTransformer final : public platform::ui::ValueTransformer {
 public:
  platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override {
    return value;
  }
};

TEST_F(DrawingUtilitiesTests, PropagatingAValueWritesThroughTheBindingOrSaysWhyNot) {
  auto settings = std::make_shared<test::ViewSettings>();
  platform::ui::Bindings bindings([](const std::string&, const platform::ui::BoundValue&) {});
  bindings.bind("state", settings, "showGrid", {.valueTransformerName = "NegateBoolean"});
  zq_propagateValue(bindings, platform::PropertyValue(false), "state");
  EXPECT_TRUE(settings->showGrid());  // reversed through the transformer

  platform::LogCapture log;
  bindings.bind("on", settings, "outputOn", {.valueTransformer = std::make_shared<OneWayTransformer>()});
  zq_propagateValue(bindings, platform::PropertyValue(true), "on");
  EXPECT_TRUE(settings->outputOn());  // written as it is, after the warning
  EXPECT_TRUE(log.contains("WARNING: binding \"on\" has value transformer, but it doesn't allow reverse"));

  bindings.bind("enabled", settings, "");
  zq_propagateValue(bindings, platform::PropertyValue(false), "enabled");
  EXPECT_TRUE(log.contains("ERROR: NSObservedKeyPathKey was nil for binding \"enabled\""));

  zq_propagateValue(bindings, platform::PropertyValue(false), "unbound");  // nothing
  zq_propagateValue(bindings, platform::PropertyValue(false), "");
  EXPECT_TRUE(log.contains("Assertion failed: A value cannot go back through a binding without a name"));
  EXPECT_TRUE(settings->showGrid());
  EXPECT_TRUE(settings->outputOn());
}

}  // namespace
}  // namespace tarnovel
