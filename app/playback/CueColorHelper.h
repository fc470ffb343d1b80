#pragma once

// The automatic colour of a cue button that has no colour of its own: the
// one colour taken from what the cue plays. Each fixture's colour sources
// in each preset (the colour feature, or the first colour effect covering
// the fixture, and the three colour wheels) are mixed like filters in one
// beam; white, black and colours of other kinds drop out; near-identical
// colours fold together; the first that is not white is chosen. Intensity
// plays no part.
//
//   auto color = CueColorHelper::determineColorFromObjects(cue->contents());   // none: no colour
//
// Threads: any (a button computes its colour on a background queue); it
// reads payload stores through their locked accessors and keeps no state.

#include "TarnovelBase/Color.h"
#include "platform/graphics/RGBAColor.h"

#include <memory>
#include <optional>
#include <vector>

namespace tarnovel {

class Preset;
class ZQPresetListNode;

class CueColorHelper {
 public:
  // Below this distance two component colours count as one.
  static constexpr double kNearnessThreshold = 0.2;

  static std::optional<platform::RGBAColor> determineColorFromObjects(
      const std::vector<std::shared_ptr<ZQPresetListNode>>& objects);

  // The steps of the computation, each usable on its own.

  // The colour of each fixture container of the preset that has one, equal
  // colours once, in container order.
  static std::vector<Color> presetColors(const Preset& preset);
  // Several colours of one fixture mixed like filters: none, the one, or
  // the RGB product.
  static std::optional<Color> fixtureColor(const std::vector<Color>& sources);
  // The component colours with every one near an earlier one dropped; other
  // kinds kept.
  static std::vector<Color> distinctColors(const std::vector<Color>& colors);
  // 5 s1 b1 s2 b2 d + |s1 - s2| + |b1 - b2| in HSB, d the shorter way round
  // the hue circle.
  static double distance(const ComponentColor& a, const ComponentColor& b);
  static bool isColorless(const ComponentColor& color);
  static bool isWhite(const ComponentColor& color);
  static std::optional<platform::RGBAColor> displayColor(const Color& color);
};

}  // namespace tarnovel
