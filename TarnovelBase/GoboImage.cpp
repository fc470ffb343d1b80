#include "TarnovelBase/GoboImage.h"

#include "TarnovelBase/ImageHelpers.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

#include <QtGui/QImageReader>

#include <fmt/core.h>

#include <system_error>

namespace tarnovel {

namespace fs = std::filesystem;

QImage readImageFile(const fs::path& file, std::string* why) {
  // The reader refuses images whose decoded size is beyond its allocation
  // limit (256 MB unless the application changes it) before allocating.
  QImageReader reader(QString::fromStdString(file.string()));
  QImage image = reader.read();
  if (image.isNull() && why) *why = reader.errorString().toStdString();
  return image;
}

fs::path imageResourceURL(std::string_view name) {
  return platform::findResource(fs::path("Images") / (std::string(name) + ".png"));
}

GoboImagePtr GoboImage::withBitmap(QImage bitmap, bool isTemplate) {
  if (bitmap.isNull()) return nullptr;
  auto image = std::make_shared<GoboImage>(PrivateTag{}, isTemplate);
  image->bitmap_ = std::move(bitmap);
  image->made_ = true;
  return image;
}

GoboImagePtr GoboImage::referencingFile(fs::path file, bool isTemplate) {
  auto image = std::make_shared<GoboImage>(PrivateTag{}, isTemplate);
  image->file_ = std::move(file);
  return image;
}

GoboImagePtr GoboImage::readFromFile(const fs::path& file, bool isTemplate) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return nullptr;
  std::string why;
  QImage bitmap = readImageFile(file, &why);
  if (bitmap.isNull()) {
    platform::Logger::main().error("*** ERROR: Cannot read the image {}: {}", file.string(), why);
    return nullptr;
  }
  auto image = std::make_shared<GoboImage>(PrivateTag{}, isTemplate);
  image->file_ = file;
  image->bitmap_ = std::move(bitmap);
  image->made_ = true;
  return image;
}

GoboImagePtr GoboImage::drawnOnDemand(platform::Size size, bool flipped, DrawingHandler handler,
                                      bool isTemplate) {
  auto image = std::make_shared<GoboImage>(PrivateTag{}, isTemplate);
  image->drawingSize_ = size;
  image->flipped_ = flipped;
  image->handler_ = std::move(handler);
  return image;
}

QImage GoboImage::make() const {
  if (drawingSize_) {
    std::optional<QImage> drawn = singleResolutionImage(*drawingSize_, flipped_, handler_);
    return drawn ? *drawn : QImage();
  }
  if (file_) {
    std::string why;
    QImage read = readImageFile(*file_, &why);
    if (read.isNull())
      platform::Logger::main().error("*** ERROR: Cannot read the image {}: {}", file_->string(), why);
    return read;
  }
  return QImage();
}

QImage GoboImage::bitmap() const {
  std::lock_guard lock(mutex_);
  if (!made_) {
    bitmap_ = make();
    made_ = true;
  }
  return bitmap_;
}

platform::Size GoboImage::size() const {
  if (drawingSize_) return *drawingSize_;
  {
    std::lock_guard lock(mutex_);
    if (made_)
      return bitmap_.isNull() ? platform::Size{}
                              : platform::Size{double(bitmap_.width()), double(bitmap_.height())};
  }
  if (file_) {
    QImageReader reader(QString::fromStdString(file_->string()));
    QSize size = reader.size();
    if (size.isValid()) return {double(size.width()), double(size.height())};
  }
  return {};
}

std::string GoboImage::description() const {
  platform::Size extent = size();
  std::string text = fmt::format("<GoboImage {}x{}", extent.width, extent.height);
  if (file_) text += " file:" + file_->string();
  if (drawingSize_) text += " drawn";
  if (isTemplate_) text += " template";
  return text + ">";
}

}  // namespace tarnovel
