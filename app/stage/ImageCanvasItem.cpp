#include "app/stage/ImageCanvasItem.h"

#include "app/document/ServiceSlot.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Log.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>

#include <cmath>

namespace tarnovel {

namespace {

// Pixels are points here: a picture's size is its pixel size at a device
// pixel ratio of 1, capped to the largest size a document keeps.
std::shared_ptr<const QImage> normalizedImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  QImage normalized = image;
  normalized.setDevicePixelRatio(1);
  const int limit = ImageCanvasItem::maximumPixelSize;
  if (normalized.width() > limit || normalized.height() > limit)
    normalized = normalized.scaled(limit, limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  if (normalized.isNull()) return nullptr;
  return std::make_shared<const QImage>(std::move(normalized));
}

std::shared_ptr<const QImage> imageFromData(const platform::Data& data) {
  QImage image;
  if (!image.loadFromData(data.data(), static_cast<int>(data.size()))) return nullptr;
  return std::make_shared<const QImage>(std::move(image));
}

}  // namespace

ImageCanvasItem::ImageCanvasItem() {
  setFillOpacity(initialFillOpacity);
}

std::shared_ptr<const QImage> ImageCanvasItem::image() const {
  if (artworkIdentifier_) {
    auto artwork = ServiceSlot<StageArtworkImages>::current();
    return artwork ? artwork->artworkImageNamed(*artworkIdentifier_) : nullptr;
  }
  if (!image_ && imageData_) image_ = imageFromData(*imageData_);
  return image_;
}

void ImageCanvasItem::setImage(std::shared_ptr<const QImage> image) {
  auto normalized = image ? normalizedImage(*image) : nullptr;
  if (normalized) {
    if (image_ && *image_ == *normalized) return;
    willChangeValueForKey("image");
    image_ = std::move(normalized);
    imageData_.reset();
    artworkIdentifier_.reset();
    didChangeValueForKey("image");
    return;
  }
  if (!image_) return;
  willChangeValueForKey("image");
  image_.reset();
  imageData_.reset();
  artworkIdentifier_.reset();
  didChangeValueForKey("image");
}

std::optional<platform::Data> ImageCanvasItem::imageData() const {
  if (image_ && !imageData_) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image_->save(&buffer, "PNG"))
      imageData_ = platform::Data(bytes.begin(), bytes.end());
    else
      platform::Logger::main().fault("ERROR: Failed to create data from image {}x{}.", image_->width(),
                                     image_->height());
  }
  return imageData_;
}

void ImageCanvasItem::setArtworkIdentifier(std::optional<std::string> identifier) {
  if (identifier == artworkIdentifier_) return;
  willChangeValueForKey("image");
  artworkIdentifier_ = std::move(identifier);
  image_.reset();
  imageData_.reset();
  didChangeValueForKey("image");
}

bool ImageCanvasItem::isTemplateImage() const {
  return artworkIdentifier_ && artworkIdentifier_->ends_with("Template") && image() != nullptr;
}

platform::Size ImageCanvasItem::initialSizeWithImage(const QImage& image) {
  return {std::round(image.width() / 6.0), std::round(image.height() / 6.0)};
}

platform::Size ImageCanvasItem::initialSize() const {
  auto current = image();
  return current ? initialSizeWithImage(*current) : platform::Size{1, 1};
}

std::shared_ptr<ImageCanvasItem> ImageCanvasItem::itemWithPasteboardData(const platform::Data& data,
                                                                         std::string_view type) {
  if (!type.starts_with("image/")) return nullptr;
  auto image = imageFromData(data);
  if (!image) return nullptr;
  auto item = std::make_shared<ImageCanvasItem>();
  item->setImage(std::move(image));
  const auto size = item->image_ ? initialSizeWithImage(*item->image_) : platform::Size{1, 1};
  // A rotatable item takes only the centre from setRect: set the whole box.
  item->setCenterUnrotatedSizeAngle({-5000 + size.width / 2, -5000 + size.height / 2}, size, 0);
  return item;
}

void ImageCanvasItem::flipInDimension(ZQDimension dimension) {
  if (dimension == ZQDimension::vertical)
    setIsFlippedVertically(!isFlippedVertically_);
  else
    setIsFlippedHorizontally(!isFlippedHorizontally_);
}

std::shared_ptr<ZQCanvasItemBase> ImageCanvasItem::copyItem() const {
  auto copy = std::make_shared<ImageCanvasItem>();
  copy->copyGraphicalItem(*this);
  copy->image_ = image_;
  copy->imageData_ = imageData_;
  copy->artworkIdentifier_ = artworkIdentifier_;
  copy->isFlippedHorizontally_ = isFlippedHorizontally_;
  copy->isFlippedVertically_ = isFlippedVertically_;
  return copy;
}

std::vector<std::string> ImageCanvasItem::keysToObserveForUndo() const {
  auto keys = GraphicalCanvasItem::keysToObserveForUndo();
  keys.insert(keys.end(), {"image", "artworkIdentifier", "isFlippedHorizontally", "isFlippedVertically"});
  return keys;
}

void ImageCanvasItem::encodeWithCoder(platform::KeyedArchiver& coder) const {
  GraphicalCanvasItem::encodeWithCoder(coder);
  if (!artworkIdentifier_)
    if (auto data = imageData()) coder.encodeData(*data, "imageData");
  if (artworkIdentifier_) coder.encodeString(*artworkIdentifier_, "artworkIdentifier");
  coder.encodeBool(isFlippedHorizontally_, "isFlippedHorizontally");
  coder.encodeBool(isFlippedVertically_, "isFlippedVertically");
}

bool ImageCanvasItem::initWithCoder(platform::KeyedUnarchiver& coder) {
  using platform::OnRefusal;
  if (!GraphicalCanvasItem::initWithCoder(coder)) return false;
  imageData_ = coder.decodeData("imageData", OnRefusal::readAsMissing);
  artworkIdentifier_ = coder.decodeString("artworkIdentifier", OnRefusal::readAsMissing);
  isFlippedHorizontally_ = coder.decodeBool("isFlippedHorizontally", OnRefusal::readAsMissing);
  isFlippedVertically_ = coder.decodeBool("isFlippedVertically", OnRefusal::readAsMissing);
  return true;
}

const platform::ObservableClass& ImageCanvasItem::staticClass() {
  using Item = ImageCanvasItem;
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<Item, GraphicalCanvasItem>("Tarnovel.ImageCanvasItem")
          .property("image", &Item::image,
                    [](Item& item, std::shared_ptr<const QImage> image) { item.setImage(std::move(image)); })
          .property("artworkIdentifier", &Item::artworkIdentifier,
                    [](Item& item, std::optional<std::string> identifier) {
                      item.setArtworkIdentifier(std::move(identifier));
                    })
          .property("isFlippedHorizontally", &Item::isFlippedHorizontally, &Item::setIsFlippedHorizontally)
          .property("isFlippedVertically", &Item::isFlippedVertically, &Item::setIsFlippedVertically);
  return description;
}

}  // namespace tarnovel
