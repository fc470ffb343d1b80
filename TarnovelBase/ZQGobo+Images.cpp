#include "TarnovelBase/GoboImage.h"
#include "TarnovelBase/ZQGobo.h"
#include "TarnovelBase/ZQGoboArchive.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFont>
#include <QtGui/QPainter>

#include <mutex>
#include <utility>

// The gobo's pictures and masks: the half of ZQGobo that needs QtGui, built
// into TarnovelBaseGui so that the gobo's identity (ZQGobo.cpp) stays free
// of Qt for the output path.

namespace tarnovel {

namespace fs = std::filesystem;

namespace {

// Text needs the graphical application's font database; without one (a tool
// or a test that made none) Qt would stop the program, so the number is left out.
bool canDrawText() {
  QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && application->inherits("QGuiApplication");
}

}  // namespace

// ---- Images

GoboImagePtr ZQGobo::image() const {
  std::lock_guard guard(imageLock_);
  if (!image_ && !didLookForImage_) {
    image_ = findImageForIdentifier(identifier_);
    didLookForImage_ = true;
  }
  return image_;
}

GoboImagePtr ZQGobo::maskImage() const {
  std::lock_guard guard(maskImageLock_);
  if (maskImage_) return maskImage_;
  GoboImagePtr picture = image();
  if (!picture) return nullptr;
  if (category() == ZQGoboCategory::special) {
    maskImage_ = picture;
    return maskImage_;
  }
  GoboImagePtr mask = maskImageFromImage(picture);
  if (!mask) {
    platform::Logger::main().error("ERROR: Unable to create mask for gobo {} with image: {}", description(),
                                   picture->description());
    return nullptr;
  }
  maskImage_ = std::move(mask);
  return maskImage_;
}

GoboImagePtr ZQGobo::maskImageIfLoaded() const {
  std::lock_guard guard(maskImageLock_);
  return maskImage_;
}

void ZQGobo::requestMaskImage(std::function<void(GoboImagePtr)> handler) const {
  if (GoboImagePtr mask = maskImageIfLoaded()) {
    handler(std::move(mask));
    return;
  }
  imageLoadingQueue()->async([gobo = copy(), handler = std::move(handler)] { handler(gobo->maskImage()); });
}

// ---- Images from their sources

ZQGoboArchive& ZQGobo::sharedArchive() {
  static const std::shared_ptr<ZQGoboArchive>* archive =
      new std::shared_ptr<ZQGoboArchive>(ZQGoboArchive::initWithArchiveURL(goboArchiveURL()));
  if (!*archive) platform::fatal("No reader for the gobo archive " + goboArchiveURL().string());
  return **archive;
}

const std::shared_ptr<platform::Queue>& ZQGobo::imageLoadingQueue() {
  static const auto* queue = new std::shared_ptr<platform::Queue>(platform::Scheduler::real().makeSerialQueue(
      platform::queueLabel(".ZQGoboImageLoading"), platform::QoS::background));
  return *queue;
}

GoboImagePtr ZQGobo::findImageForIdentifier(std::string_view identifier) {
  switch (goboCategoryForIdentifier(identifier)) {
    case ZQGoboCategory::numeric:
      return makeNumericGoboImage(numberForNumericIdentifier(identifier));
    case ZQGoboCategory::builtIn:
      return GoboImage::withBitmap(
          sharedArchive().goboImageWithFilename(filenameForBuiltInGoboIdentifier(identifier)));
    case ZQGoboCategory::special:
      return GoboImage::readFromFile(imageResourceURL("Gobos/" + std::string(identifier)), true);
    case ZQGoboCategory::user:
      if (std::optional<fs::path> file = goboImageURLForIdentifier(identifier))
        return GoboImage::readFromFile(*file);
      return nullptr;
    case ZQGoboCategory::embedded:
    case ZQGoboCategory::unrecognised:
      return nullptr;
  }
  return nullptr;
}

GoboImagePtr ZQGobo::makeNumericGoboImage(std::int64_t number) {
  return GoboImage::drawnOnDemand(
      {100, 100}, false,
      [number](QPainter& painter, const platform::Rect&) {
        if (!canDrawText()) {
          platform::Logger::main().error(
              "*** ERROR: The numeric gobo image of {} is drawn without its number: "
              "there is no graphical application to draw text with.",
              number);
          return;
        }
        // The text box (0, 25, 100, 54) of the unflipped image, in the
        // painter's own top-down coordinates, so that the text stands upright.
        painter.resetTransform();
        QFont font;
        font.setBold(true);
        font.setPixelSize(48);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, 100 - 25 - 54, 100, 54), Qt::AlignCenter, QString::number(number));
      },
      true);
}

GoboImagePtr ZQGobo::maskImageFromImage(const GoboImagePtr& image) {
  if (!image) return nullptr;
  const QImage bitmap = image->bitmap();
  if (bitmap.isNull()) return nullptr;
  // Premultiplied pixels are the picture composited over black; any depth
  // (16-bit and floating-point pictures included) comes down to 8 bits here.
  const QImage source = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage mask(source.size(), QImage::Format_Alpha8);
  if (source.isNull() || mask.isNull()) return nullptr;
  // A template image carries its pattern in its coverage; a picture in its
  // brightness (light passes where the gobo is clear).
  const bool byCoverage = image->isTemplate();
  for (int y = 0; y < source.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    uchar* out = mask.scanLine(y);
    for (int x = 0; x < source.width(); ++x)
      out[x] = static_cast<uchar>(byCoverage ? qAlpha(in[x]) : qGray(in[x]));
  }
  return GoboImage::withBitmap(std::move(mask), true);
}

}  // namespace tarnovel
