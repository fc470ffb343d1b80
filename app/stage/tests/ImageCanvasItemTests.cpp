#include "app/stage/ImageCanvasItem.h"

#include "app/document/ServiceSlot.h"
#include "app/stage/ShapeCanvasItems.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtGui/QImage>

using namespace tarnovel;
using platform::Size;

namespace {

std::shared_ptr<const QImage> picture(int width, int height, QColor color = Qt::red) {
  auto image = std::make_shared<QImage>(width, height, QImage::Format_ARGB32);
  image->fill(color);
  return image;
}

class Artwork : public StageArtworkImages {
 public:
  std::shared_ptr<const QImage> artworkImageNamed(std::string_view name) const override {
    return name == "Artwork-Musicians-Singer1Template" ? singer : nullptr;
  }
  std::shared_ptr<const QImage> singer = picture(120, 300, Qt::black);
};

class ImageCanvasItemTest : public ::testing::Test {
 protected:
  ImageCanvasItemTest() { registerStageArchivedClasses(); }
  std::shared_ptr<Artwork> artwork = std::make_shared<Artwork>();
  ScopedService<StageArtworkImages> artworkSlot{artwork};
};

}  // namespace

TEST_F(ImageCanvasItemTest, PicturesAndArtworkReplaceEachOther) {
  auto item = std::make_shared<ImageCanvasItem>();
  EXPECT_EQ(item->fillOpacity(), 0.6);
  EXPECT_EQ(item->initialSize(), (Size{1, 1}));
  int imageChanges = 0;
  auto observation = item->observe("image", {}, [&](const auto&) { ++imageChanges; });

  item->setImage(picture(1000, 600));
  EXPECT_EQ(item->initialSize(), (Size{167, 100}));
  EXPECT_EQ(imageChanges, 1);
  const auto data = item->imageData();
  ASSERT_TRUE(data);
  item->setImage(picture(1000, 600));
  EXPECT_EQ(imageChanges, 1) << "an equal picture changes nothing";
  EXPECT_EQ(item->imageData(), data);
  EXPECT_FALSE(item->isTemplateImage());
  EXPECT_TRUE(item->supportsOpacity());

  item->setArtworkIdentifier("Artwork-Musicians-Singer1Template");
  item->setArtworkIdentifier("Artwork-Musicians-Singer1Template");
  EXPECT_EQ(imageChanges, 2);
  EXPECT_EQ(item->image(), artwork->singer);
  EXPECT_EQ(item->imageData(), std::nullopt);
  EXPECT_TRUE(item->supportsFill());
  EXPECT_EQ(item->initialSize(), (Size{20, 50}));
  item->setImage(nullptr);
  EXPECT_EQ(item->artworkIdentifier(), "Artwork-Musicians-Singer1Template") << "none leaves the artwork";

  item->setImage(picture(9, 3));
  EXPECT_EQ(item->artworkIdentifier(), std::nullopt);
  EXPECT_EQ(item->initialSize(), (Size{2, 1}));
  item->setImage(nullptr);
  EXPECT_EQ(item->image(), nullptr);
  EXPECT_EQ(item->imageData(), std::nullopt);

  // Big pictures are capped when set.
  item->setImage(picture(4800, 1200));
  EXPECT_EQ(item->image()->width(), 1200);
  EXPECT_EQ(item->image()->height(), 300);
}

TEST_F(ImageCanvasItemTest, ArchivesKeepPicturesArtworkAndFlips) {
  auto item = std::make_shared<ImageCanvasItem>();
  item->setImage(picture(60, 30, Qt::blue));
  item->setCenterUnrotatedSizeAngle({10, 10}, {10, 5}, 0);
  item->flipInDimension(ZQDimension::vertical);
  const auto rect = item->rect();
  EXPECT_TRUE(item->isFlippedVertically());
  EXPECT_EQ(item->rect(), rect);
  auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<ImageCanvasItem>(
      *platform::KeyedArchiver::archivedData(item));
  ASSERT_TRUE(read && *read);
  ASSERT_TRUE((*read)->image());
  EXPECT_EQ((*read)->image()->size(), QSize(60, 30));
  EXPECT_EQ((*read)->image()->pixelColor(5, 5), QColor(Qt::blue));
  EXPECT_TRUE((*read)->isFlippedVertically());
  EXPECT_FALSE((*read)->isFlippedHorizontally());
  EXPECT_EQ((*read)->rect(), rect);

  auto singer = std::make_shared<ImageCanvasItem>();
  singer->setArtworkIdentifier("Artwork-Musicians-Singer1Template");
  auto readSinger = platform::KeyedUnarchiver::unarchivedObjectOfClass<ImageCanvasItem>(
      *platform::KeyedArchiver::archivedData(singer));
  ASSERT_TRUE(readSinger && *readSinger);
  EXPECT_EQ((*readSinger)->image(), artwork->singer);

  // Pasted picture data makes an item far off the canvas; other data none.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture(12, 6)->save(&buffer, "PNG");
  auto pasted = ImageCanvasItem::itemWithPasteboardData(platform::Data(png.begin(), png.end()), "image/png");
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pasted->rect(), (platform::Rect{{-5000, -5000}, {2, 1}}));
  EXPECT_EQ(ImageCanvasItem::itemWithPasteboardData(platform::Data{1, 2, 3}, "image/png"), nullptr);
  EXPECT_EQ(ImageCanvasItem::itemWithPasteboardData(platform::Data(png.begin(), png.end()), "text/plain"),
            nullptr);
}
