#include "app/effects/movement/MovementPathRenderer.h"

#include "app/effects/BuiltInMovementPathsStore.h"
#include "app/effects/movement/MovementPathInterpolator.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <numbers>
#include <string>

using namespace tarnovel;

namespace movement_path_renderer_tests {

constexpr double kDegree = std::numbers::pi / 180;

bool inked(const QImage& image, int x, int y) {
  return qAlpha(image.pixel(x, y)) > 0;
}

int inkedInColumns(const QImage& image, int fromX, int toX) {
  int count = 0;
  for (int x = fromX; x <= toX; ++x)
    for (int y = 0; y < image.height(); ++y) count += inked(image, x, y);
  return count;
}

TEST(MovementPathRenderer, PathFortyTwoIsAVerticalStrokeThroughTheCentre) {
  MovementPathRenderer renderer{
      BuiltInMovementPathsStore::shared().movementPath(MovementPath::Identifier::builtin(42)), std::nullopt};
  for (auto [width, height] : {std::pair{16, 16}, std::pair{200, 100}}) {
    auto image = renderer.renderImage(width, height);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isTemplate);
    EXPECT_EQ(image->image.size(), QSize(width, height));
    const int centre = width / 2;
    EXPECT_TRUE(inked(image->image, centre, height / 2) || inked(image->image, centre - 1, height / 2))
        << width;
    EXPECT_EQ(qRed(image->image.pixel(centre, height / 2)), qAlpha(image->image.pixel(centre, height / 2)))
        << "white";
    // Nothing away from the centre column.
    EXPECT_EQ(inkedInColumns(image->image, 0, centre - 3), 0) << width;
    EXPECT_EQ(inkedInColumns(image->image, centre + 2, width - 1), 0) << width;
  }
  // The 16-point image: the stroke fills the height less the margin.
  auto small = renderer.renderImage(16, 16);
  EXPECT_TRUE(inked(small->image, 8, 2) || inked(small->image, 7, 2));
  EXPECT_FALSE(inked(small->image, 8, 0) || inked(small->image, 7, 0));
}

TEST(MovementPathRenderer, PointsAreDotsAndColouredImagesAreNoTemplates) {
  MovementPath dots{MovementPath::Identifier::builtin(999),
                    "Dots",
                    MovementPath::InterpolationMethod::points,
                    {{0, 45 * kDegree}, {0, -45 * kDegree}}};
  MovementPathRenderer renderer{dots, QColor(Qt::red)};
  auto image = renderer.renderImage(40, 40);
  ASSERT_TRUE(image);
  EXPECT_FALSE(image->isTemplate);
  // A box without width keeps the scale at 1: the dots stand 26.5 points
  // apart around the centre, with nothing between them.
  EXPECT_TRUE(inked(image->image, 20, 6) || inked(image->image, 19, 6));
  EXPECT_TRUE(inked(image->image, 20, 33) || inked(image->image, 19, 33));
  EXPECT_FALSE(inked(image->image, 20, 20) || inked(image->image, 19, 20));
  EXPECT_EQ(inkedInColumns(image->image, 0, 17), 0);
  EXPECT_EQ(qGreen(image->image.pixel(20, 6)), 0);

  EXPECT_FALSE(MovementPathRenderer{}.renderImage(16, 16));

  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  MovementPath broken{MovementPath::Identifier::builtin(998),
                      "Broken",
                      MovementPath::InterpolationMethod::linear,
                      {{0, 0}, {1, 0}, {nan, 1}}};
  MovementPathRenderer nothing{broken, std::nullopt};
  QImage canvas(16, 16, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  EXPECT_FALSE(nothing.drawPath(painter, QRectF(0, 0, 16, 16), MovementPathInterpolator(broken)));
}

// Writes the built-in paths' images where TARNOVEL_SCREENSHOT_DIR points,
// for a look by eye; checks only that each path gives an image.
TEST(MovementPathRenderer, EveryBuiltInPathGivesAnImage) {
  const char* directory = std::getenv("TARNOVEL_SCREENSHOT_DIR");
  for (const auto& path : BuiltInMovementPathsStore::shared().movementPaths()) {
    auto image = MovementPathRenderer{path, QColor(Qt::black)}.renderImage(64, 64);
    ASSERT_TRUE(image) << path.identifier.stringValue();
    EXPECT_GT(inkedInColumns(image->image, 0, 63), 0) << path.identifier.stringValue();
    if (directory)
      image->image.save(
          QString::fromStdString(std::string(directory) + "/" + path.identifier.stringValue() + ".png"));
  }
}

}  // namespace movement_path_renderer_tests
