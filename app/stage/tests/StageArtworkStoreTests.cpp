#include "app/stage/StageArtworkStore.h"

#include "app/document/ServiceSlot.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

using namespace tarnovel;

namespace stage_artwork_store_tests {

std::filesystem::path artworkFolder() {
  return platform::findResource(std::filesystem::path("images") / "Artwork");
}

// The drawing's own size in points, as its file states it.
QSize drawingSize(const std::string& name) {
  QSvgRenderer renderer(QString::fromStdString((artworkFolder() / (name + ".svg")).string()));
  return renderer.defaultSize();
}

// Counts pixels that are fully clear and pixels that are covered, and whether
// any covered pixel has a colour other than black (a template must not).
struct Coverage {
  int clear = 0;
  int covered = 0;
  bool coloured = false;
};

Coverage coverageOf(const QImage& image) {
  Coverage result;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x) {
      const QRgb pixel = argb.pixel(x, y);
      if (qAlpha(pixel) == 0) ++result.clear;
      if (qAlpha(pixel) == 255) {
        ++result.covered;
        if (qRed(pixel) != 0 || qGreen(pixel) != 0 || qBlue(pixel) != 0) result.coloured = true;
      }
    }
  return result;
}

}  // namespace stage_artwork_store_tests

using namespace stage_artwork_store_tests;

TEST(StageArtworkStoreTest, EveryArtworkLoadsInThePalettesOrder) {
  const auto& store = *StageArtworkStore::shared();
  const auto& images = store.images();
  EXPECT_EQ(&images, &store.images()) << "asking twice gives the same list";
  ASSERT_EQ(images.size(), 19u);
  EXPECT_EQ(images.front().name, "Artwork-Musicians-Singer1Template");
  EXPECT_EQ(images[5].name, "Artwork-Musicians-DrummerTemplate");
  EXPECT_EQ(images[9].name, "Artwork-Club-DJTemplate");
  EXPECT_EQ(images[13].name, "Artwork-Audiences-Audience2Template");
  EXPECT_EQ(images.back().name, "Artwork-Equipment-DiscoBallTemplate");

  std::map<std::string, int> perCategory;
  for (const auto& artwork : images) {
    SCOPED_TRACE(artwork.name);
    ++perCategory[artwork.category];
    EXPECT_TRUE(artwork.name.starts_with("Artwork-" + artwork.category + "-"));
    EXPECT_TRUE(artwork.name.ends_with("Template"));
    ASSERT_TRUE(artwork.image);
    const QSize points = drawingSize(artwork.name);
    EXPECT_EQ(artwork.image->size(), points * 6) << "six pixels a point";
    EXPECT_EQ(ImageCanvasItem::initialSizeWithImage(*artwork.image),
              (platform::Size{double(points.width()), double(points.height())}));
    const auto coverage = coverageOf(*artwork.image);
    EXPECT_GT(coverage.covered, artwork.image->width() * artwork.image->height() / 20)
        << "a shape, not a speck";
    EXPECT_GT(coverage.clear, 0) << "a shape, not a filled box";
    EXPECT_FALSE(coverage.coloured) << "template drawings are black";
    EXPECT_EQ(store.artworkImageNamed(artwork.name), artwork.image);
  }
  EXPECT_EQ(perCategory,
            (std::map<std::string, int>{
                {"Musicians", 6}, {"Club", 4}, {"Speaker", 2}, {"Audiences", 2}, {"Equipment", 5}}));
  // The palette gives the audiences double-width cells: their drawings are wide.
  for (int index : {12, 13}) EXPECT_GE(images[index].image->width(), 2 * images[index].image->height());

  EXPECT_EQ(store.artworkImageNamed("Artwork-Musicians-Bassist"), nullptr);
  EXPECT_EQ(store.artworkImageNamed(""), nullptr);
}

TEST(StageArtworkStoreTest, AnUnreadableDrawingLosesOnlyItsOwnImage) {
  test::TemporaryDirectory folder("artwork");
  ASSERT_FALSE(folder.path().empty());
  for (const auto& entry : std::filesystem::directory_iterator(artworkFolder()))
    std::filesystem::copy_file(entry.path(), folder.path() / entry.path().filename());
  const auto drawing = [&](const std::string& name) { return folder.path() / (name + ".svg"); };
  std::filesystem::remove(drawing("Artwork-Club-DJTemplate"));
  std::ofstream(drawing("Artwork-Musicians-Singer2Template"))
      << "<svg xmlns=\"http://www.w3.org/2000/svg\"><circ";
  std::ofstream(drawing("Artwork-Equipment-SpeakerTemplate"), std::ios::trunc);
  std::ofstream(drawing("Artwork-Audiences-Audience1Template")) << "\x89PNG\r\n\x1a\n garbage";
  std::filesystem::remove(drawing("Artwork-Equipment-DiscoBallTemplate"));
  std::filesystem::create_directory(drawing("Artwork-Equipment-DiscoBallTemplate"));

  platform::LogCapture log;
  StageArtworkStore store(folder.path());
  const auto& images = store.images();
  ASSERT_EQ(images.size(), 19u) << "the list keeps every entry and its order";
  const std::set<std::string> broken = {
      "Artwork-Club-DJTemplate", "Artwork-Musicians-Singer2Template", "Artwork-Equipment-SpeakerTemplate",
      "Artwork-Audiences-Audience1Template", "Artwork-Equipment-DiscoBallTemplate"};
  for (std::size_t index = 0; index < images.size(); ++index) {
    const auto& artwork = images[index];
    SCOPED_TRACE(artwork.name);
    EXPECT_EQ(artwork.name, StageArtworkStore::catalogue()[index].name);
    if (broken.contains(artwork.name)) {
      EXPECT_EQ(artwork.image, nullptr);
      EXPECT_EQ(store.artworkImageNamed(artwork.name), nullptr);
      EXPECT_TRUE(log.contains("The stage artwork \"" + artwork.name + "\""));
    } else {
      EXPECT_NE(artwork.image, nullptr);
      EXPECT_FALSE(log.contains("The stage artwork \"" + artwork.name + "\""));
    }
  }
  const auto records = log.records();
  EXPECT_EQ(std::count_if(records.begin(), records.end(),
                          [](const auto& record) { return record.level == platform::LogLevel::error; }),
            5);
}

TEST(StageArtworkStoreTest, ImageItemsDrawTheInstalledArtwork) {
  ScopedService<StageArtworkImages> slot{StageArtworkStore::shared()};
  auto item = std::make_shared<ImageCanvasItem>();
  item->setArtworkIdentifier("Artwork-Audiences-Audience1Template");
  EXPECT_EQ(item->image(), StageArtworkStore::shared()->images()[12].image);
  EXPECT_TRUE(item->isTemplateImage());
  EXPECT_EQ(item->initialSize(), (platform::Size{120, 50}));
  item->setArtworkIdentifier("Artwork-Unknown-Template");
  EXPECT_EQ(item->image(), nullptr) << "a name that is not built in draws nothing";
}

// Every artwork in a grid, tinted as the stage tints a template, for a person
// to look at: <build>/ui-shots/Stage-artwork.png.
TEST(StageArtworkStoreTest, Screenshot) {
  const auto& images = StageArtworkStore::shared()->images();
  constexpr int cell = 420;
  constexpr int columns = 6;
  QImage sheet(columns * cell, 5 * cell, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(236, 236, 236));
  QPainter painter(&sheet);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  int column = 0;
  int row = 0;
  std::string category = images.front().category;
  for (const auto& artwork : images) {
    const int width = artwork.category == "Audiences" ? 2 : 1;
    if (artwork.category != category || column + width > columns) {
      ++row;
      column = 0;
      category = artwork.category;
    }
    ASSERT_TRUE(artwork.image) << artwork.name;
    QImage tinted = artwork.image->copy();
    QPainter tint(&tinted);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(tinted.rect(), QColor(70, 90, 200));
    tint.end();
    const QRect box(column * cell + 10, row * cell + 10, width * cell - 20, cell - 20);
    painter.fillRect(box, Qt::white);
    const QSize fitted = tinted.size().scaled(box.size() - QSize(20, 20), Qt::KeepAspectRatio);
    painter.drawImage(QRect(box.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted), tinted);
    column += width;
  }
  painter.end();
  const auto folder = platform::buildTree().binary / "ui-shots";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(sheet.save(QString::fromStdString((folder / "Stage-artwork.png").string()), "PNG"));
}
