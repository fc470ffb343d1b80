#pragma once

// The picture that tells what a preset does: a gobo, a prism, its colours, a
// shutter or strobe symbol, a movement path, or the symbol of the one feature
// it controls. renderContentIcon applies an ordered list of rules to the
// content: a rule names an image resource or asks for a drawn 17 × 17 point
// glyph with its inputs (the user interface draws it); no rule gives none,
// and the preset list shows "PresetList/Preset".
//
//   auto icon = renderContentIcon(preset->fpStore(), preset->document());
//   if (icon && icon->kind == PresetIcon::Kind::namedImage) show(icon->imageName);
//
// Threads: any thread (a background queue in the application). It reads the
// store, the project's fixture table and each fixture's spec under its lock,
// and writes nothing.

#include "FPStorage/Effect.h"
#include "TarnovelBase/Color.h"
#include "TarnovelBase/ComponentColor.h"
#include "TarnovelBase/Gobo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class Document;
class PersistentFPStore;

struct PresetIcon {
  enum class Kind {
    namedImage,         // imageName
    goboGlyph,          // gobo, color (none: a template image)
    prismGlyph,         // prismType, color (none: a template image), opacity
    colorDotsGlyph,     // colors (1 ... 4 discs, in drawing order), opacity, softness
    colorSwatchGlyph,   // color (not a component colour), opacity
    tintedStrobeGlyph,  // colors (one component colour)
    colorFanningGlyph,  // effect (a colour fanning effect)
    movementPathGlyph,  // effect (a movement effect on pan/tilt)
  };
  Kind kind = Kind::namedImage;
  std::string imageName;
  std::optional<Gobo> gobo;
  std::optional<Color> color;
  std::int64_t prismType = 0;
  std::vector<ComponentColor> colors;
  double opacity = 1;
  double softness = 0;
  std::shared_ptr<const Effect> effect;

  static PresetIcon named(std::string imageName) { return {Kind::namedImage, std::move(imageName)}; }
  // Glyphs without a colour are drawn in the foreground colour.
  bool isTemplate() const;
  friend bool operator==(const PresetIcon&, const PresetIcon&) = default;
};

// The icon of a preset's content in its project; none without a project or
// when no rule applies.
std::shared_ptr<const PresetIcon> renderContentIcon(const std::shared_ptr<PersistentFPStore>& store,
                                                    const std::shared_ptr<Document>& document);

}  // namespace tarnovel
