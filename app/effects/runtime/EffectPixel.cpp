#include "app/effects/runtime/EffectPixel.h"

#include "app/document/Fixture.h"
#include "app/document/FixtureOrdering.h"
#include "platform/strings/StringCompare.h"

namespace tarnovel {

namespace {

std::uint16_t beamKey(const EffectPixel& pixel) {
  return pixel.beamGroup ? pixel.beamGroup->firstBeamIndex() : 0;
}

}  // namespace

std::string EffectPixel::description() const {
  std::string name = fixture ? fixture->description() : std::string("(no fixture)");
  if (!beamGroup) return name;
  return "[" + name + "." + beamGroup->description() + "]";
}

bool operator==(const EffectPixel& a, const EffectPixel& b) {
  return a.fixture == b.fixture && a.beamGroup == b.beamGroup;
}

bool operator<(const EffectPixel& a, const EffectPixel& b) {
  if (a.fixture != b.fixture) {
    const auto order = compareFixturesWithinUniverse(*a.fixture, *b.fixture);
    if (order != 0) return order < 0;
  }
  if (!a.beamGroup || !b.beamGroup) return !a.beamGroup && b.beamGroup;
  return a.beamGroup->index() < b.beamGroup->index();
}

bool effectPixelShortNameLess(const EffectPixel& a, const EffectPixel& b) {
  if (a.fixture == b.fixture) return beamKey(a) < beamKey(b);
  return platform::localizedStandardCompare(a.fixture->shortName(), b.fixture->shortName()) < 0;
}

bool fixtureAddressLess(const Fixture& a, const Fixture& b) {
  const bool aHasUniverse = a.universe() != nullptr;
  const bool bHasUniverse = b.universe() != nullptr;
  if (aHasUniverse && bHasUniverse) return compareFixturesForSorting(a, b) < 0;
  if (aHasUniverse != bHasUniverse) return aHasUniverse;
  return platform::localizedStandardCompare(a.shortName(), b.shortName()) < 0;
}

bool effectPixelAddressLess(const EffectPixel& a, const EffectPixel& b) {
  if (a.fixture == b.fixture) return beamKey(a) < beamKey(b);
  return fixtureAddressLess(*a.fixture, *b.fixture);
}

bool orderBubbleLess(double locationA, const Fixture& fixtureA, double locationB, const Fixture& fixtureB) {
  if (locationA < locationB) return true;
  if (locationB < locationA) return false;
  if (&fixtureA == &fixtureB) return false;
  return fixtureAddressLess(fixtureA, fixtureB);
}

}  // namespace tarnovel

std::size_t std::hash<tarnovel::EffectPixel>::operator()(const tarnovel::EffectPixel& pixel) const noexcept {
  std::size_t seed = std::hash<const void*>()(pixel.fixture.get());
  const std::size_t group = pixel.beamGroup ? pixel.beamGroup->index() : 0xFFFF;
  return seed ^ (group + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
