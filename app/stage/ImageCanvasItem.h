#pragma once

// A picture on the stage plan: one of the built-in artwork images, named by
// its artwork identifier, or a user picture dropped or pasted onto the
// stage. Setting either kind clears the other. User pictures are capped at
// 1200 x 1200 pixels when set; their PNG data is made when the item is
// archived and the image is made back from the data when first drawn.
//
//   auto singer = std::make_shared<ImageCanvasItem>();
//   singer->setArtworkIdentifier("Artwork-Musicians-Singer1Template");
//
// Archived as "Tarnovel.ImageCanvasItem" with the graphical item's keys plus
// "imageData" (PNG data, absent for artwork), "artworkIdentifier" (text),
// "isFlippedHorizontally" and "isFlippedVertically" (booleans; missing reads
// false). Values of another kind read as absent.
//
// Threads: main thread.

#include "app/canvas/GraphicalCanvasItem.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QImage;

namespace tarnovel {

// The built-in artwork images by name (the stage artwork resources). Without
// one installed an artwork item has no image.
class StageArtworkImages {
 public:
  virtual ~StageArtworkImages() = default;
  virtual std::shared_ptr<const QImage> artworkImageNamed(std::string_view name) const = 0;
};

class ImageCanvasItem : public GraphicalCanvasItem {
 public:
  static constexpr double initialFillOpacity = 0.6;
  static constexpr int maximumPixelSize = 1200;

  ImageCanvasItem();

  // The artwork by name (looked up on every call), else the stored picture,
  // made from the data on first use.
  std::shared_ptr<const QImage> image() const;
  // Normalised and capped; an equal picture changes nothing; none clears a
  // user picture but leaves an artwork in place.
  void setImage(std::shared_ptr<const QImage> image);
  // PNG data of the stored picture, made once; none for artwork or when the
  // picture cannot be encoded (logged).
  std::optional<platform::Data> imageData() const;
  const std::optional<std::string>& artworkIdentifier() const { return artworkIdentifier_; }
  void setArtworkIdentifier(std::optional<std::string> identifier);
  bool isFlippedHorizontally() const { return isFlippedHorizontally_; }
  void setIsFlippedHorizontally(bool flipped) {
    changeProperty("isFlippedHorizontally", isFlippedHorizontally_, flipped);
  }
  bool isFlippedVertically() const { return isFlippedVertically_; }
  void setIsFlippedVertically(bool flipped) {
    changeProperty("isFlippedVertically", isFlippedVertically_, flipped);
  }
  // Artwork images are template images: drawn in the fill colour.
  bool isTemplateImage() const;

  // A sixth of the picture's size, halves rounded away from zero.
  static platform::Size initialSizeWithImage(const QImage& image);
  // A new item holding the picture of pasted image data (an "image/..."
  // type), placed far off the canvas until it is put somewhere; none for
  // other types or data that is no picture.
  static std::shared_ptr<ImageCanvasItem> itemWithPasteboardData(const platform::Data& data,
                                                                 std::string_view type);

  CanvasItemShape shape() const override { return CanvasItemShape::rotatedBox; }
  platform::Size initialSize() const override;
  platform::Size aspectRatio() const override { return initialSize(); }
  platform::Size minimumSize() const override { return {1, 1}; }
  CanvasItemResizingOptions defaultResizingOptions() const override {
    return CanvasItemResizingOptions::keepsAspectRatio;
  }
  bool canFlip() const override { return true; }
  void flipInDimension(ZQDimension dimension) override;
  bool supportsStroke() const override { return false; }
  bool supportsFill() const override { return isTemplateImage(); }
  bool allowsNoFill() const override { return false; }
  bool supportsOpacity() const override { return !isTemplateImage(); }

  std::shared_ptr<ZQCanvasItemBase> copyItem() const override;
  std::vector<std::string> keysToObserveForUndo() const override;
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  bool isFlippedHorizontally_ = false;
  bool isFlippedVertically_ = false;
  // Caches filled on first use, hence mutable.
  mutable std::shared_ptr<const QImage> image_;
  mutable std::optional<platform::Data> imageData_;
  std::optional<std::string> artworkIdentifier_;
};

}  // namespace tarnovel
