#pragma once

// The fade curves handed to a mixer source with one fade: a copy of a fade
// configuration's items, taken when the fade is decided, so later edits of
// the configuration do not reach a fade under way. For a fixture and a
// feature the first matching item among items 1 ... n gives the curve, else
// item 0 (FadeConfiguration.h).
//
//   auto in = FadeCurves::make(*preset->effectiveFadeConfiguration());
//   auto out = in.makeFadeOut();     // every curve mirrored: (x, y) -> (x, 1 - y)
//
// A plain value: the runners build it on the main thread or the mixing
// queue and hand it on; nothing in it is shared.

#include "app/playback/FadeConfiguration.h"

namespace tarnovel {

struct FadeCurves {
  // At least one item; item 0 has empty criteria.
  FadeConfiguration::Items items;

  // The configuration's items (a configuration always has one at least).
  static FadeCurves make(const FadeConfiguration& configuration);
  // One item with empty criteria: the rising line (0, 0) to (1, 1), or the
  // falling line (0, 1) to (1, 0). New item identifiers each time.
  static FadeCurves defaultFadeIn();
  static FadeCurves defaultFadeOut();

  // The fade-out form: every curve mirrored, ids and criteria kept.
  FadeCurves makeFadeOut() const;
  const Curve& curveFor(const platform::UUID& fixtureID, const Feature& feature) const {
    return FadeConfiguration::curveFor(items, fixtureID, feature);
  }

  friend bool operator==(const FadeCurves&, const FadeCurves&) = default;
};

}  // namespace tarnovel
