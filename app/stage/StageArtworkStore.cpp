#include "app/stage/StageArtworkStore.h"

#include "app/document/ServiceSlot.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

#include <QtCore/QByteArray>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace tarnovel {

namespace {

// Drawings are small; anything much larger is not one of ours.
constexpr std::uintmax_t maximumDrawingBytes = 1 << 20;

std::shared_ptr<const QImage> renderDrawing(const std::filesystem::path& path, std::string_view name) {
  auto data = platform::readFile(path, maximumDrawingBytes);
  if (!data) {
    platform::Logger::main().error("The stage artwork \"{}\" could not be read from {}: {}", name,
                                   path.string(), data.error().debugDescription());
    return nullptr;
  }
  QSvgRenderer renderer(
      QByteArray(reinterpret_cast<const char*>(data->data()), static_cast<qsizetype>(data->size())));
  const QSize points = renderer.defaultSize();
  if (!renderer.isValid() || points.isEmpty()) {
    platform::Logger::main().error("The stage artwork \"{}\" in {} is not a readable drawing", name,
                                   path.string());
    return nullptr;
  }
  const int limit = ImageCanvasItem::maximumPixelSize;
  const QSize pixels(
      std::min(limit, static_cast<int>(std::lround(points.width() * StageArtworkStore::pixelsPerPoint))),
      std::min(limit, static_cast<int>(std::lround(points.height() * StageArtworkStore::pixelsPerPoint))));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
  painter.end();
  return std::make_shared<const QImage>(std::move(image));
}

}  // namespace

const std::vector<StageArtwork>& StageArtworkStore::catalogue() {
  static const std::vector<StageArtwork> list = [] {
    const std::pair<const char*, const char*> entries[] = {
        {"Musicians", "Artwork-Musicians-Singer1Template"},
        {"Musicians", "Artwork-Musicians-Singer2Template"},
        {"Musicians", "Artwork-Musicians-Guitarist1Template"},
        {"Musicians", "Artwork-Musicians-Guitarist2Template"},
        {"Musicians", "Artwork-Musicians-KeyboarderTemplate"},
        {"Musicians", "Artwork-Musicians-DrummerTemplate"},
        {"Club", "Artwork-Club-Dancers1Template"},
        {"Club", "Artwork-Club-Dancers2Template"},
        {"Club", "Artwork-Club-DJaneTemplate"},
        {"Club", "Artwork-Club-DJTemplate"},
        {"Speaker", "Artwork-Speaker-Speaker1Template"},
        {"Speaker", "Artwork-Speaker-Speaker2Template"},
        {"Audiences", "Artwork-Audiences-Audience1Template"},
        {"Audiences", "Artwork-Audiences-Audience2Template"},
        {"Equipment", "Artwork-Equipment-PARArrayTemplate"},
        {"Equipment", "Artwork-Equipment-SpeakerTemplate"},
        {"Equipment", "Artwork-Equipment-MicStandTemplate"},
        {"Equipment", "Artwork-Equipment-MusicStandTemplate"},
        {"Equipment", "Artwork-Equipment-DiscoBallTemplate"},
    };
    std::vector<StageArtwork> result;
    for (const auto& [category, name] : entries) result.push_back({category, name, nullptr});
    return result;
  }();
  return list;
}

const std::shared_ptr<StageArtworkStore>& StageArtworkStore::shared() {
  static const auto store = std::make_shared<StageArtworkStore>(
      platform::findResource(std::filesystem::path("images") / "Artwork"));
  return store;
}

StageArtworkStore::StageArtworkStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

const std::vector<StageArtwork>& StageArtworkStore::images() const {
  std::call_once(loaded_, [this] {
    images_ = catalogue();
    for (auto& artwork : images_)
      artwork.image = renderDrawing(folder_ / (artwork.name + ".svg"), artwork.name);
  });
  return images_;
}

std::shared_ptr<const QImage> StageArtworkStore::artworkImageNamed(std::string_view name) const {
  for (const auto& artwork : images())
    if (artwork.name == name) return artwork.image;
  return nullptr;
}

void installStageArtwork() {
  ServiceSlot<StageArtworkImages>::install(StageArtworkStore::shared());
}

}  // namespace tarnovel
