#pragma once

// The built-in stage artwork: the fixed list of pictures the layout palette
// offers, each known everywhere by its image name (an image item keeps it as
// its artwork identifier, and artwork drags carry it). The drawings are ours,
// resources/images/Artwork/<name>.svg, black template shapes that the stage
// tints with the item's fill colour. Each is rendered once, at six pixels a
// point, so that an image item starts at the drawing's own size.
//
//   const auto& store = *StageArtworkStore::shared();
//   for (const auto& artwork : store.images()) palette.add(artwork.name, artwork.image);
//
// A drawing that is missing or unreadable is a fault of the installation, not
// of the user's show: it is logged, and that entry keeps its name and has no
// image, so the list keeps its order and every other artwork works.
// Thread-safe: the list is built once, on first use, and never changes.

#include "app/stage/ImageCanvasItem.h"

#include <QtGui/QImage>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

struct StageArtwork {
  std::string category;                 // "Musicians", "Club", "Speaker", "Audiences", "Equipment"
  std::string name;                     // the artwork identifier, e.g. "Artwork-Musicians-Singer1Template"
  std::shared_ptr<const QImage> image;  // none when the drawing could not be read
};

class StageArtworkStore final : public StageArtworkImages {
 public:
  static constexpr double pixelsPerPoint = 6;

  // The application's store, reading the drawings from the resources folders.
  static const std::shared_ptr<StageArtworkStore>& shared();

  // A store that reads the drawings from `folder` (tests point it elsewhere).
  explicit StageArtworkStore(std::filesystem::path folder);

  // The names and categories in the palette's order, without loading anything.
  static const std::vector<StageArtwork>& catalogue();

  // Every artwork in the palette's order; loaded on the first call.
  const std::vector<StageArtwork>& images() const;

  // The image of an artwork by name; none for a name that is not built in or
  // whose drawing could not be read.
  std::shared_ptr<const QImage> artworkImageNamed(std::string_view name) const override;

 private:
  std::filesystem::path folder_;
  mutable std::once_flag loaded_;
  mutable std::vector<StageArtwork> images_;
};

// Installs the shared store as the stage's artwork images.
void installStageArtwork();

}  // namespace tarnovel
