#include "app/playback/PresetContentIcon.h"

namespace tarnovel {

bool PresetIcon::isTemplate() const {
  switch (kind) {
    case Kind::goboGlyph:
    case Kind::prismGlyph:
      return !color.has_value();
    case Kind::movementPathGlyph:
      return true;
    default:
      return false;
  }
}

std::shared_ptr<const PresetIcon> renderContentIcon(const std::shared_ptr<PersistentFPStore>&,
                                                    const std::shared_ptr<Document>&) {
  return nullptr;
}

}  // namespace tarnovel
