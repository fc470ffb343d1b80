#include "TarnovelBase/Feature.h"
#include "TarnovelBase/IconNames.h"
#include "TarnovelBase/ImageHelpers.h"

#include "platform/log/Log.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace tarnovel;
using platform::Rect;

TEST(ImageHelpers, SingleResolutionImageOrigin) {
  // A unit square drawn at the origin lands at the bottom left unflipped and
  // at the top left flipped.
  std::optional<Rect> seen;
  auto drawCorner = [&](QPainter& painter, const Rect& rect) {
    seen = rect;
    painter.fillRect(QRectF(0, 0, 1, 1), Qt::red);
  };
  std::optional<QImage> unflipped = singleResolutionImage({4.4, 3.5}, false, drawCorner);
  ASSERT_TRUE(unflipped);
  EXPECT_EQ(unflipped->size(), QSize(4, 4));  // halves away from zero
  EXPECT_EQ(seen, (Rect{{0, 0}, {4.4, 3.5}}));
  EXPECT_EQ(unflipped->pixelColor(0, 3), QColor(Qt::red));
  EXPECT_EQ(unflipped->pixelColor(0, 0).alpha(), 0);

  std::optional<QImage> flipped = singleResolutionImage({4, 4}, true, drawCorner);
  ASSERT_TRUE(flipped);
  EXPECT_EQ(flipped->pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(flipped->pixelColor(0, 3).alpha(), 0);
}

TEST(ImageHelpers, ParameterChecksMakeNothing) {
  platform::LogCapture log;
  EXPECT_FALSE(singleResolutionImage({0.5, 10}, true, nullptr));
  EXPECT_TRUE(log.contains("An image needs a width of at least 1"));
  EXPECT_FALSE(bitmapWithMaximumPixels(emptyImage(), 0, 10));
  EXPECT_TRUE(log.contains("The largest width must be above 0"));
  EXPECT_FALSE(imageWithMaximumSize(emptyImage(), {10, 0}));
  EXPECT_TRUE(log.contains("The largest size must be above 0 both ways"));
  EXPECT_FALSE(imageWithSizeFilledWithColor({0, 3}, Qt::red));
  EXPECT_TRUE(log.contains("An image needs a size above 0 both ways"));
}

TEST(ImageHelpers, ScalingDownToAMaximum) {
  std::optional<QImage> image = imageWithSizeFilledWithColor({200, 100}, Qt::blue);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(200, 100));
  EXPECT_EQ(image->pixelColor(150, 50), QColor(Qt::blue));

  // Fits: the same image.
  std::optional<QImage> same = bitmapWithMaximumPixels(*image, 200, 300);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->cacheKey(), image->cacheKey());
  // min(64 / 200, 64 / 100) = 0.32: 64 x 32.
  std::optional<QImage> small = bitmapWithMaximumPixels(*image, 64, 64);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->size(), QSize(64, 32));
  EXPECT_EQ(small->pixelColor(10, 10), QColor(Qt::blue));
  // 33 / 200 = 0.165: 33 x 16.5, the half rounded up.
  EXPECT_EQ(bitmapWithMaximumPixels(*image, 33, 100)->size(), QSize(33, 17));
  // The maximum size counts whole pixels only.
  EXPECT_EQ(imageWithMaximumSize(*image, {64.9, 64.9})->size(), QSize(64, 32));
  EXPECT_TRUE(imageWithMaximumSize(QImage(), {10, 10})->isNull());
  // A side that would round to nothing cannot be scaled.
  QImage sliver(1000, 1, QImage::Format_ARGB32);
  EXPECT_FALSE(bitmapWithMaximumPixels(sliver, 10, 10));
}

TEST(ImageHelpers, NormalizedSizeEmptyImageAndIconColours) {
  QImage retina(20, 20, QImage::Format_ARGB32);
  retina.setDevicePixelRatio(2);
  EXPECT_EQ(imageWithNormalizedSize(retina).devicePixelRatio(), 1.0);
  EXPECT_EQ(imageWithNormalizedSize(retina).size(), QSize(20, 20));
  EXPECT_EQ(retina.devicePixelRatio(), 2.0);

  EXPECT_EQ(emptyImage().size(), QSize(1, 1));
  EXPECT_EQ(emptyImage().pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(&emptyImage(), &emptyImage());

  EXPECT_EQ(CTOIconColors()[1].rgb(), qRgb(255, 245, 224));
  EXPECT_EQ(CTBIconColors()[0].rgb(), qRgb(255, 255, 255));
  EXPECT_EQ(CTBIconColors()[1].rgb(), qRgb(235, 244, 255));
  // Hue 0.7 at full saturation, brightness 0.7: (0.14, 0, 0.7).
  EXPECT_EQ(ultravioletIconColors()[0].rgb(), qRgb(36, 0, 179));
  EXPECT_EQ(ultravioletIconColors()[1].rgb(), qRgb(0, 0, 0));
}

TEST(IconNames, CapabilityIcons) {
  EXPECT_EQ(capabilityIconName(Feature::goboWheel1), "Capabilities/GoboWheel");
  EXPECT_EQ(capabilityIconName(Feature::goboWheel1), capabilityIconName(Feature::goboWheel0));
  EXPECT_EQ(capabilityIconName(Feature::colorWheel2), "Capabilities/ColorWheel");
  EXPECT_EQ(capabilityIconName(Feature::prismWheel0), "Capabilities/PrismWheel");
  EXPECT_EQ(capabilityIconName(Feature::shutter), "Capabilities/Strobe");
  EXPECT_EQ(capabilityIconName(Feature::color), "Capabilities/ColorComponent");
  EXPECT_EQ(capabilityIconName(Feature::intensity), "Capabilities/" + Feature::intensity.stringValue());
  EXPECT_EQ(capabilityIconName(Feature::custom("custom--a--b")), "Capabilities/Custom");
}

TEST(IconNames, Tables) {
  EXPECT_EQ(fixtureImageNameForType(5), "Fixtures/Bulb");
  EXPECT_EQ(fixtureImageNameForType(42), "Fixtures/MovingHeadArray");
  EXPECT_EQ(fixtureImageNameForType(4), "Fixtures/Unknown");
  EXPECT_EQ(fixtureImageNameForType(0), "Fixtures/Unknown");
  EXPECT_EQ(imageNameForPrismType(3), "Prism-ThreeFacetTemplate");
  EXPECT_EQ(imageNameForPrismType(10), "Prism-FiveFacetCenterTemplate");
  EXPECT_EQ(imageNameForPrismType(999), "Capabilities/Frost");
  EXPECT_EQ(imageNameForRotationMode(2), "Design/RotateCCW");
  EXPECT_EQ(imageNameForRotationMode(1), "Design/RotateCW");
  EXPECT_EQ(imageNameForTransformation(-1), "FED-ConstantTemplate");
  EXPECT_EQ(imageNameForTransformation(2), std::nullopt);
}
