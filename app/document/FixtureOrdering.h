#pragma once

// The one order in which fixtures are shown and processed: by universe (DMX
// universes by number, then Hue bridges by name), within a universe by DMX
// address or, for Hue lights, by room, model and name. Sorting with these
// comparisons is stable, so fixtures that compare as equivalent keep their
// order. Asking about a fixture without universe, or about kinds other than
// DMX and Hue, is a programming error.

#include <compare>
#include <memory>
#include <vector>

namespace tarnovel {

class Fixture;

std::weak_ordering compareFixturesForSorting(const Fixture& a, const Fixture& b);
std::weak_ordering compareFixturesWithinUniverse(const Fixture& a, const Fixture& b);

// Stable sorts by the two comparisons.
template <class Pointer>
void sortFixturesForSorting(std::vector<Pointer>& fixtures);
template <class Pointer>
void sortFixturesWithinUniverse(std::vector<Pointer>& fixtures);

}  // namespace tarnovel

#include <algorithm>

namespace tarnovel {

template <class Pointer>
void sortFixturesForSorting(std::vector<Pointer>& fixtures) {
  std::stable_sort(fixtures.begin(), fixtures.end(),
                   [](const Pointer& a, const Pointer& b) { return compareFixturesForSorting(*a, *b) < 0; });
}

template <class Pointer>
void sortFixturesWithinUniverse(std::vector<Pointer>& fixtures) {
  std::stable_sort(fixtures.begin(), fixtures.end(), [](const Pointer& a, const Pointer& b) {
    return compareFixturesWithinUniverse(*a, *b) < 0;
  });
}

}  // namespace tarnovel
