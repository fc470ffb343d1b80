#pragma once

// The pictures of gobos: a bitmap given at once, an image file read only when
// first drawn, or a drawing made only when first needed. Gobo masks and the
// symbols of the special gobos are template images: only their coverage
// counts, and views paint them in a colour of their own.

#include "platform/core/Geometry.h"

#include <QtGui/QImage>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class QPainter;

namespace tarnovel {

class GoboImage;
using GoboImagePtr = std::shared_ptr<const GoboImage>;

class GoboImage {
 public:
  // Draws into the rectangle (0, 0, width, height) (see singleResolutionImage).
  using DrawingHandler = std::function<void(QPainter&, const platform::Rect&)>;

  // A bitmap that is there already; none for a null image.
  static GoboImagePtr withBitmap(QImage bitmap, bool isTemplate = false);
  // An image of the file, read when its bitmap is first asked for. A file
  // that cannot be read then is logged once and draws nothing.
  static GoboImagePtr referencingFile(std::filesystem::path file, bool isTemplate = false);
  // Reads the file now: none when it is missing, and none with a logged error
  // when it exists but is not a readable image.
  static GoboImagePtr readFromFile(const std::filesystem::path& file, bool isTemplate = false);
  // A drawing of the size in points (one pixel each), made on first need.
  static GoboImagePtr drawnOnDemand(platform::Size size, bool flipped, DrawingHandler handler,
                                    bool isTemplate);

  bool isTemplate() const { return isTemplate_; }
  // The file a referencing image reads.
  const std::optional<std::filesystem::path>& file() const { return file_; }

  // The size in points: of the bitmap, of the drawing, or, for a file not
  // read yet, from the file's header; empty when the file cannot be read.
  platform::Size size() const;

  // The bitmap form, made once on first request from any thread, then kept;
  // a null image when the file cannot be read or the drawing cannot be made.
  QImage bitmap() const;

  // "<GoboImage 256x256 file:/path template>", for logs.
  std::string description() const;

  struct PrivateTag {};
  GoboImage(PrivateTag, bool isTemplate) : isTemplate_(isTemplate) {}
  GoboImage(const GoboImage&) = delete;
  GoboImage& operator=(const GoboImage&) = delete;

 private:
  QImage make() const;

  const bool isTemplate_;
  std::optional<std::filesystem::path> file_;
  std::optional<platform::Size> drawingSize_;
  bool flipped_ = false;
  DrawingHandler handler_;

  mutable std::mutex mutex_;  // guards made_ and bitmap_
  mutable bool made_ = false;
  mutable QImage bitmap_;
};

// Reads an image file with the image reader's own size limit, so that a
// damaged or hostile file cannot make it allocate without bound. A null image
// when the file cannot be read; `why` then says what went wrong.
QImage readImageFile(const std::filesystem::path& file, std::string* why = nullptr);

// Where the application's named image resource lives: "Images/<name>.png"
// among the resources (findResource), "Gobos/special.random" giving
// "Images/Gobos/special.random.png".
std::filesystem::path imageResourceURL(std::string_view name);

}  // namespace tarnovel
