#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace tarnovel {

// What a Hue light can do, one member per object its light resource has
// ("dimming", "color_temperature", "color", "dynamics", "gradient"). The raw
// values leave 1 and 16...512 unused.
struct HueCapabilities {
  std::int64_t rawValue = 0;

  static const HueCapabilities dimming;
  static const HueCapabilities colorTemperature;
  static const HueCapabilities color;
  static const HueCapabilities dynamics;
  static const HueCapabilities gradient;

  // Every member, in the order dimming, color, colorTemperature, dynamics, gradient.
  static constexpr std::array<HueCapabilities, 5> allCases();

  constexpr HueCapabilities() = default;
  constexpr explicit HueCapabilities(std::int64_t raw) : rawValue(raw) {}
  constexpr HueCapabilities(std::initializer_list<HueCapabilities> members) {
    for (HueCapabilities member : members) rawValue |= member.rawValue;
  }

  constexpr bool isEmpty() const { return rawValue == 0; }
  constexpr bool contains(HueCapabilities member) const {
    return (rawValue & member.rawValue) == member.rawValue;
  }
  constexpr bool isSubset(HueCapabilities of) const { return (rawValue & ~of.rawValue) == 0; }
  constexpr bool isSuperset(HueCapabilities of) const { return of.isSubset(*this); }
  constexpr bool isDisjoint(HueCapabilities with) const { return (rawValue & with.rawValue) == 0; }

  constexpr HueCapabilities unionWith(HueCapabilities other) const {
    return HueCapabilities(rawValue | other.rawValue);
  }
  constexpr HueCapabilities intersection(HueCapabilities other) const {
    return HueCapabilities(rawValue & other.rawValue);
  }
  constexpr HueCapabilities symmetricDifference(HueCapabilities other) const {
    return HueCapabilities(rawValue ^ other.rawValue);
  }
  constexpr HueCapabilities subtracting(HueCapabilities other) const {
    return HueCapabilities(rawValue & ~other.rawValue);
  }
  // Whether the member was missing before.
  constexpr bool insert(HueCapabilities member) {
    bool inserted = !contains(member);
    rawValue |= member.rawValue;
    return inserted;
  }
  // Whether the member was there before.
  constexpr bool remove(HueCapabilities member) {
    bool removed = !isDisjoint(member);
    rawValue &= ~member.rawValue;
    return removed;
  }

  friend constexpr HueCapabilities operator|(HueCapabilities a, HueCapabilities b) { return a.unionWith(b); }
  friend constexpr HueCapabilities operator&(HueCapabilities a, HueCapabilities b) {
    return a.intersection(b);
  }
  friend constexpr HueCapabilities operator^(HueCapabilities a, HueCapabilities b) {
    return a.symmetricDifference(b);
  }
  friend constexpr bool operator==(HueCapabilities, HueCapabilities) = default;
};

inline constexpr HueCapabilities HueCapabilities::dimming(std::int64_t{2});
inline constexpr HueCapabilities HueCapabilities::colorTemperature(std::int64_t{4});
inline constexpr HueCapabilities HueCapabilities::color(std::int64_t{8});
inline constexpr HueCapabilities HueCapabilities::dynamics(std::int64_t{1024});
inline constexpr HueCapabilities HueCapabilities::gradient(std::int64_t{2048});

constexpr std::array<HueCapabilities, 5> HueCapabilities::allCases() {
  return {dimming, color, colorTemperature, dynamics, gradient};
}

}  // namespace tarnovel
