#pragma once

// The fixtures and beams that an effect covers: per fixture, every beam or a
// chosen set of beam indexes. A plain value whose dictionary is shared between
// copies until one of them changes (copy-on-write), so that handing an
// effect's extent to the mixing thread copies nothing. It has no lock: the
// effect that holds one guards its stored extent.

#include "platform/core/IndexSet.h"
#include "platform/core/UUID.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tarnovel::platform {
class Encoder;
class Decoder;
}  // namespace tarnovel::platform

namespace tarnovel {

class EffectExtent {
 public:
  // Which beams of one fixture an effect covers.
  class BeamsExtent {
   public:
    // In declaration order; the raw values are what the hash starts from.
    enum class Kind : std::uint8_t { none = 0, all = 1, specific = 2 };

    // `none`.
    BeamsExtent() = default;
    static BeamsExtent none() { return {}; }
    static BeamsExtent all() { return BeamsExtent(Kind::all, {}); }
    // The beams whose indexes are in the set; an empty set is kept as it is
    // (an extent drops the fixture when it is stored).
    static BeamsExtent specific(platform::IndexSet indexes) {
      return BeamsExtent(Kind::specific, std::move(indexes));
    }

    Kind kind() const { return kind_; }
    // The beam indexes of `specific`; empty for the other cases.
    const platform::IndexSet& indexes() const { return indexes_; }

    // Whether the covered beams and the given ones have one in common; `all`
    // says yes even for an empty set, `none` always says no.
    bool intersects(const platform::IndexSet& indexes) const;

    // Keyed serialised form: the case name as the one key, over an object of
    // the associated values: {"none": {}}, {"all": {}},
    // {"specific": {"_0": <index set>}}. Reading looks at those three keys
    // only and fails unless exactly one of them is present.
    void encode(platform::Encoder& encoder) const;
    static BeamsExtent decode(platform::Decoder& decoder);

    // Same case and, for `specific`, the same indexes (the set is empty in the
    // other cases, so comparing it always is the same thing).
    friend bool operator==(const BeamsExtent&, const BeamsExtent&) = default;

   private:
    BeamsExtent(Kind kind, platform::IndexSet indexes) : kind_(kind), indexes_(std::move(indexes)) {}

    Kind kind_ = Kind::none;
    platform::IndexSet indexes_;
  };

  using BeamsByFixtureID = std::unordered_map<platform::UUID, BeamsExtent>;

  // No fixture: the extent that a new effect starts with.
  EffectExtent() = default;

  // Every fixture of the sequence with all of its beams; a fixture that
  // repeats gets one entry.
  template <typename Sequence>
  requires requires(const Sequence& fixtureIDs) {
    { *std::begin(fixtureIDs) } -> std::convertible_to<const platform::UUID&>;
  }
  static EffectExtent allBeamsOfFixtures(const Sequence& fixtureIDs) {
    EffectExtent extent;
    for (const platform::UUID& fixtureID : fixtureIDs)
      extent.setBeamsForFixture(BeamsExtent::all(), fixtureID);
    return extent;
  }
  static EffectExtent allBeamsOfFixtures(std::initializer_list<platform::UUID> fixtureIDs) {
    return allBeamsOfFixtures<std::initializer_list<platform::UUID>>(fixtureIDs);
  }

  // The fixture's entry, or `none` when it has none.
  BeamsExtent beamsExtentForFixture(const platform::UUID& fixtureID) const;

  // Stores the fixture's entry. `none` and `specific` of an empty set remove
  // it instead, so that a fixture covered by no beam never has an entry.
  void setBeamsForFixture(BeamsExtent beams, const platform::UUID& fixtureID);

  // Hands the fixture's beams (as beamsExtentForFixture gives them) to `body`
  // to change, then stores them through setBeamsForFixture, also when `body`
  // leaves by an exception. Gives what `body` gives.
  template <typename Body>
  decltype(auto) modifyBeamsForFixture(const platform::UUID& fixtureID, Body&& body) {
    struct WriteBack {
      EffectExtent& extent;
      platform::UUID fixtureID;
      BeamsExtent beams;
      ~WriteBack() { extent.setBeamsForFixture(std::move(beams), fixtureID); }
    } writeBack{*this, fixtureID, beamsExtentForFixture(fixtureID)};
    return std::invoke(std::forward<Body>(body), writeBack.beams);
  }

  // Whether the fixture has an entry (even one that holds no beam, as an
  // archive may give).
  bool includesFixture(const platform::UUID& fixtureID) const;
  bool isEmpty() const { return !beamsByFixtureID_ || beamsByFixtureID_->empty(); }
  // The number of fixtures with an entry.
  std::size_t fixtureCount() const { return beamsByFixtureID_ ? beamsByFixtureID_->size() : 0; }
  void removeAll();

  // The fixtures with an entry, in no defined order.
  std::vector<platform::UUID> fixtureIDs() const;
  std::unordered_set<platform::UUID> fixtureIDSet() const;
  // Every entry, for walking them; the reference lives as long as this
  // extent is neither changed nor destroyed.
  const BeamsByFixtureID& beamsByFixtureID() const;

  // The fixtures that both extents hold, each with the beams that both cover;
  // a fixture left with no beam gets no entry. Neither operand changes, and
  // the result is the same in either operand order.
  EffectExtent intersection(const EffectExtent& other) const;

  // Keyed serialised form: the dictionary itself, with no container of the
  // extent's own around it: an object whose keys are the fixtures' upper-case
  // UUID texts (in ascending UUID order) and whose values are the beams
  // extents. Reading keeps exactly the entries it finds, `none` and empty
  // `specific` ones included; a key that is not a UUID fails with
  // dataCorrupted.
  void encode(platform::Encoder& encoder) const;
  static EffectExtent decode(platform::Decoder& decoder);

  // Same fixtures with equal beams each, whatever the order of insertion.
  friend bool operator==(const EffectExtent& a, const EffectExtent& b);

 private:
  // The dictionary for a change: a copy of its own when another extent still
  // shares it, a new one when there is none.
  BeamsByFixtureID& mutableBeamsByFixtureID();

  // Null while the extent has never held an entry.
  std::shared_ptr<BeamsByFixtureID> beamsByFixtureID_;
};

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::EffectExtent::BeamsExtent> {
  std::size_t operator()(const tarnovel::EffectExtent::BeamsExtent& beams) const noexcept;
};

// Independent of the order of the entries, as equality is.
template <>
struct std::hash<tarnovel::EffectExtent> {
  std::size_t operator()(const tarnovel::EffectExtent& extent) const noexcept;
};
