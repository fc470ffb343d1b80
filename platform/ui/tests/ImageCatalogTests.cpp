#include "platform/ui/ImageCatalog.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace tarnovel::platform::ui {
namespace {

// The number of pixels the drawing covers.
int inked(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
  return count;
}

class ImageCatalogTests : public test::UiTest {};

TEST_F(ImageCatalogTests, EveryNameOfTheTableResolvesToADrawing) {
  const ImageCatalog& catalog = ImageCatalog::shared();
  for (bool symbol : {false, true})
    for (const auto& name : symbol ? ImageCatalog::symbolNames() : ImageCatalog::namedImageNames()) {
      const QImage image = catalog.image(name, QSize(24, 24), std::nullopt, 1, symbol);
      ASSERT_FALSE(image.isNull()) << name;
      EXPECT_GT(inked(image), 8) << name;
      EXPECT_FALSE((symbol ? catalog.symbol(name) : catalog.named(name)).isNull()) << name;
    }
  // The names the menus ask for are there.
  for (const char* name :
       {"Menu/LampOn", "Menu/LampOff", "DashTemplate", "CheckmarkTemplate", "Toolbar/Group"})
    EXPECT_TRUE(catalog.contains(name)) << name;
  for (const char* name : {"gear", "lock", "arrow.up.right", "square.2.layers.3d.top.filled"})
    EXPECT_TRUE(catalog.contains(name, true)) << name;
}

TEST_F(ImageCatalogTests, TemplatesTakeTheTintAndUnknownNamesGiveNothing) {
  const QImage tinted = ImageCatalog::shared().image("Generic/On", QSize(24, 24), QColor(255, 0, 0));
  EXPECT_EQ(tinted.pixelColor(12, 12), QColor(255, 0, 0));
  const QImage sharp = ImageCatalog::shared().image("Generic/On", QSize(24, 24), std::nullopt, 2);
  EXPECT_EQ(sharp.size(), QSize(48, 48));
  EXPECT_EQ(sharp.devicePixelRatio(), 2);
  EXPECT_TRUE(ImageCatalog::shared().image("NoSuchImage", QSize(24, 24)).isNull());
  EXPECT_TRUE(ImageCatalog::shared().named("NoSuchImage").isNull());
}

TEST_F(ImageCatalogTests, ASheetOfEveryImage) {
  const auto& named = ImageCatalog::namedImageNames();
  const auto& symbols = ImageCatalog::symbolNames();
  const int columns = 12, cell = 40;
  const int rows = static_cast<int>((named.size() + symbols.size() + columns - 1) / columns);
  QImage sheet(columns * cell, rows * cell, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(236, 236, 236));
  {
    QPainter painter(&sheet);
    int i = 0;
    for (bool symbol : {false, true})
      for (const auto& name : symbol ? symbols : named) {
        const QPoint at((i % columns) * cell + 8, (i / columns) * cell + 8);
        painter.drawImage(at,
                          ImageCatalog::shared().image(name, QSize(24, 24), QColor(30, 30, 30), 1, symbol));
        ++i;
      }
  }
  auto* label = new QLabel();
  label->setPixmap(QPixmap::fromImage(sheet));
  label->resize(sheet.size());
  EXPECT_FALSE(test::writeScreenshot(label, "ImageCatalog-EveryImage").empty());
  delete label;
}

}  // namespace
}  // namespace tarnovel::platform::ui
