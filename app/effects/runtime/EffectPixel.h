#pragma once

// One pixel of an effect: a whole fixture, or one beam group of the
// fixture's spec for the effect's feature; and the orders that rank pixels
// and order labels against each other (short name, address, labels).
//
// Every order is an is-less-than predicate for a stable sort.
//
// Threads: pixels are values read on the mixing queue and on the main
// thread; the fixture fields read here (short name, universe, address) are
// the document model's atomic boxes.

#include "FixtureSpecs/BeamGroup.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnovel {

class Fixture;

struct EffectPixel {
  std::shared_ptr<Fixture> fixture;
  // None for the whole fixture.
  std::optional<BeamGroup> beamGroup;

  // The fixture's name, or "[<name>.<beam indexes>]".
  std::string description() const;
  // The same fixture object, and the same beam group (or none on both sides).
  friend bool operator==(const EffectPixel& a, const EffectPixel& b);
  // Fixtures by their order within a universe (DMX address; Hue group,
  // model and name; DMX before Hue); within one fixture the whole fixture
  // first, then the beam groups by index.
  friend bool operator<(const EffectPixel& a, const EffectPixel& b);
};

// Short-name order: different fixtures by the list order of their short
// names ("LED 9" before "LED 10"); pixels of one fixture by the first beam of
// their group (a whole fixture counting as beam 0).
bool effectPixelShortNameLess(const EffectPixel& a, const EffectPixel& b);
// Address order: different fixtures by universe, then address; a fixture
// without universe after every fixture with one, among themselves by short
// name; pixels of one fixture as in the short-name order.
bool effectPixelAddressLess(const EffectPixel& a, const EffectPixel& b);
// The fixtures' address order as above, for two different fixtures: true
// when a comes first.
bool fixtureAddressLess(const Fixture& a, const Fixture& b);
// Order labels: by pixel location, then by the fixtures' address order.
bool orderBubbleLess(double locationA, const Fixture& fixtureA, double locationB, const Fixture& fixtureB);

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::EffectPixel> {
  std::size_t operator()(const tarnovel::EffectPixel& pixel) const noexcept;
};
