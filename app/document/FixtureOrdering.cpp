#include "app/document/FixtureOrdering.h"

#include "app/document/DMXFixture.h"
#include "app/document/HueFixture.h"
#include "platform/log/Assert.h"
#include "platform/strings/StringCompare.h"

namespace tarnovel {

namespace {

// The file-browser comparison, with names that differ only in what it
// ignores counting as equivalent.
std::weak_ordering compareNames(std::string_view a, std::string_view b) {
  return platform::compareStrings(a, b,
                                  platform::CompareOptions::caseInsensitive |
                                      platform::CompareOptions::diacriticInsensitive |
                                      platform::CompareOptions::numeric);
}

std::weak_ordering compareHuePair(const HueFixture& a, const HueFixture& b) {
  auto roomA = a.fixtureGroup();
  auto roomB = b.fixtureGroup();
  if (roomA == roomB) {
    const auto models = platform::compareStrings(a.modelID(), b.modelID());
    if (models != 0) return models;
    return compareNames(a.shortName(), b.shortName());
  }
  if (roomA && roomB) return compareNames(roomA->roomName(), roomB->roomName());
  return roomA ? std::weak_ordering::less : std::weak_ordering::greater;
}

}  // namespace

std::weak_ordering compareFixturesForSorting(const Fixture& a, const Fixture& b) {
  auto universeA = a.universe();
  auto universeB = b.universe();
  for (const auto& [fixture, universe] : {std::pair{&a, universeA.get()}, std::pair{&b, universeB.get()}})
    if (!universe)
      platform::fatal(fixture->observableClass().name() + " " + fixture->description() + " has no universe.");
  const auto byUniverse = compareUniversesForSorting(*universeA, *universeB);
  if (byUniverse != 0) return byUniverse;
  return compareFixturesWithinUniverse(a, b);
}

std::weak_ordering compareFixturesWithinUniverse(const Fixture& a, const Fixture& b) {
  const auto* dmxA = dynamic_cast<const DMXFixture*>(&a);
  const auto* dmxB = dynamic_cast<const DMXFixture*>(&b);
  const auto* hueA = dynamic_cast<const HueFixture*>(&a);
  const auto* hueB = dynamic_cast<const HueFixture*>(&b);
  if (dmxA && dmxB) return dmxA->address() <=> dmxB->address();
  if (hueA && hueB) return compareHuePair(*hueA, *hueB);
  if (dmxA && hueB) return std::weak_ordering::less;
  if (hueA && dmxB) return std::weak_ordering::greater;
  platform::fatal("Unexpected fixture types.");
}

}  // namespace tarnovel
