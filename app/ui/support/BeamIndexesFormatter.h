#pragma once

// Which beams of a multi-beam fixture a selection holds, in words: "All
// Beams", "Main Beam", a region's name ("Outer Ring"), "Beam 3",
// "Beams 1–3", "Beams 1, 2, 4–6, 9" or "2 Beams". Beams are stored from 0
// and shown from 1. Text to value is not offered.
//
// The object is the selection's index set (platform::IndexSet, or a
// BeamIndexSet in an AnyValue); no object, or another kind of value, means
// all beams.

#include "TarnovelBase/Formatter.h"

#include <memory>

namespace tarnovel {

class ZQBeamsConfiguration;

class BeamIndexesFormatter final : public Formatter {
 public:
  // The fixture's beams, for the main-beam and region names; none names
  // selections by number only.
  std::shared_ptr<const ZQBeamsConfiguration> beamsConfiguration;
  // List the beams of an irregular selection instead of counting them, so
  // that different selections get different names.
  bool wantsUniqueNames = false;

  std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const override;
  std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const override;
};

}  // namespace tarnovel
