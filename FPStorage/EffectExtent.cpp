#include "FPStorage/EffectExtent.h"

#include "TarnovelBase/Hashing.h"
#include "platform/coding/Coding.h"
#include "platform/coding/IndexSetCoding.h"

#include <algorithm>
#include <string>

namespace tarnovel {

using platform::CodingErrorKind;
using platform::IndexSet;
using platform::UUID;

// ---- BeamsExtent ----

bool EffectExtent::BeamsExtent::intersects(const IndexSet& indexes) const {
  switch (kind_) {
    case Kind::none:
      return false;
    case Kind::all:
      return true;
    case Kind::specific:
      return indexes_.intersects(indexes);
  }
  return false;
}

void EffectExtent::BeamsExtent::encode(platform::Encoder& encoder) const {
  switch (kind_) {
    case Kind::none:
      return platform::encodeEnumCase(encoder, "none");
    case Kind::all:
      return platform::encodeEnumCase(encoder, "all");
    case Kind::specific:
      return platform::encodeEnumCase(encoder, "specific", indexes_);
  }
}

EffectExtent::BeamsExtent EffectExtent::BeamsExtent::decode(platform::Decoder& decoder) {
  platform::EnumCase found = platform::decodeEnumCase<BeamsExtent>(decoder, {"none", "all", "specific"});
  switch (found.index()) {
    case 0:
      return none();
    case 1:
      return all();
    default:
      return specific(found.value<IndexSet>());
  }
}

// ---- EffectExtent ----

namespace {
const EffectExtent::BeamsByFixtureID& noEntries() {
  static const EffectExtent::BeamsByFixtureID empty;
  return empty;
}

// The combined beams of a fixture that two extents hold.
EffectExtent::BeamsExtent intersect(const EffectExtent::BeamsExtent& a, const EffectExtent::BeamsExtent& b) {
  using Kind = EffectExtent::BeamsExtent::Kind;
  if (a.kind() == Kind::none || b.kind() == Kind::none) return EffectExtent::BeamsExtent::none();
  if (a.kind() == Kind::all) return b;
  if (b.kind() == Kind::all) return a;
  return EffectExtent::BeamsExtent::specific(a.indexes().intersection(b.indexes()));
}
}  // namespace

EffectExtent::BeamsByFixtureID& EffectExtent::mutableBeamsByFixtureID() {
  if (!beamsByFixtureID_)
    beamsByFixtureID_ = std::make_shared<BeamsByFixtureID>();
  else if (beamsByFixtureID_.use_count() > 1)
    beamsByFixtureID_ = std::make_shared<BeamsByFixtureID>(*beamsByFixtureID_);
  return *beamsByFixtureID_;
}

const EffectExtent::BeamsByFixtureID& EffectExtent::beamsByFixtureID() const {
  return beamsByFixtureID_ ? *beamsByFixtureID_ : noEntries();
}

EffectExtent::BeamsExtent EffectExtent::beamsExtentForFixture(const UUID& fixtureID) const {
  const BeamsByFixtureID& entries = beamsByFixtureID();
  auto found = entries.find(fixtureID);
  return found == entries.end() ? BeamsExtent::none() : found->second;
}

void EffectExtent::setBeamsForFixture(BeamsExtent beams, const UUID& fixtureID) {
  const bool coversNoBeam = beams.kind() == BeamsExtent::Kind::none ||
                            (beams.kind() == BeamsExtent::Kind::specific && beams.indexes().empty());
  if (coversNoBeam) {
    // Leave shared storage alone when there is nothing to remove.
    if (includesFixture(fixtureID)) mutableBeamsByFixtureID().erase(fixtureID);
    return;
  }
  mutableBeamsByFixtureID().insert_or_assign(fixtureID, std::move(beams));
}

bool EffectExtent::includesFixture(const UUID& fixtureID) const {
  return beamsByFixtureID_ && beamsByFixtureID_->contains(fixtureID);
}

void EffectExtent::removeAll() {
  beamsByFixtureID_.reset();
}

std::vector<UUID> EffectExtent::fixtureIDs() const {
  std::vector<UUID> ids;
  ids.reserve(fixtureCount());
  for (const auto& entry : beamsByFixtureID()) ids.push_back(entry.first);
  return ids;
}

std::unordered_set<UUID> EffectExtent::fixtureIDSet() const {
  std::unordered_set<UUID> ids;
  ids.reserve(fixtureCount());
  for (const auto& entry : beamsByFixtureID()) ids.insert(entry.first);
  return ids;
}

EffectExtent EffectExtent::intersection(const EffectExtent& other) const {
  EffectExtent result;
  // Walking the smaller side finds the same common fixtures with fewer lookups.
  const BeamsByFixtureID& mine = beamsByFixtureID();
  const BeamsByFixtureID& theirs = other.beamsByFixtureID();
  const bool walkMine = mine.size() <= theirs.size();
  const BeamsByFixtureID& walked = walkMine ? mine : theirs;
  const BeamsByFixtureID& looked = walkMine ? theirs : mine;
  for (const auto& [fixtureID, beams] : walked) {
    auto found = looked.find(fixtureID);
    if (found == looked.end()) continue;
    result.setBeamsForFixture(walkMine ? intersect(beams, found->second) : intersect(found->second, beams),
                              fixtureID);
  }
  return result;
}

void EffectExtent::encode(platform::Encoder& encoder) const {
  // Ascending UUIDs, so that the same extent is written the same way each time.
  std::vector<const BeamsByFixtureID::value_type*> entries;
  entries.reserve(fixtureCount());
  for (const auto& entry : beamsByFixtureID()) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  platform::KeyedEncodingContainer container = encoder.container();
  for (const auto* entry : entries) container.encode(entry->first.uuidString(), entry->second);
}

EffectExtent EffectExtent::decode(platform::Decoder& decoder) {
  platform::KeyedDecodingContainer container = decoder.container();
  EffectExtent extent;
  if (container.dictionary().empty()) return extent;
  BeamsByFixtureID& entries = extent.mutableBeamsByFixtureID();
  entries.reserve(container.dictionary().size());
  for (const auto& [key, value] : container.dictionary()) {
    std::optional<UUID> fixtureID = UUID::fromString(key);
    if (!fixtureID)
      container.superDecoder(key).fail(CodingErrorKind::dataCorrupted,
                                       "The key is not a fixture UUID: \"" + key + "\".", "UUID");
    // Kept as found, without dropping entries that cover no beam.
    entries.insert_or_assign(*fixtureID, container.decode<BeamsExtent>(key));
  }
  return extent;
}

bool operator==(const EffectExtent& a, const EffectExtent& b) {
  if (a.beamsByFixtureID_ == b.beamsByFixtureID_) return true;
  return a.beamsByFixtureID() == b.beamsByFixtureID();
}

}  // namespace tarnovel

std::size_t std::hash<tarnovel::EffectExtent::BeamsExtent>::operator()(
    const tarnovel::EffectExtent::BeamsExtent& beams) const noexcept {
  using Kind = tarnovel::EffectExtent::BeamsExtent::Kind;
  std::size_t seed = static_cast<std::size_t>(beams.kind());
  if (beams.kind() == Kind::specific)
    tarnovel::hashCombine(seed, std::hash<tarnovel::platform::IndexSet>{}(beams.indexes()));
  return seed;
}

std::size_t std::hash<tarnovel::EffectExtent>::operator()(
    const tarnovel::EffectExtent& extent) const noexcept {
  // A sum of mixed entry hashes does not depend on the order of the entries.
  std::size_t sum = 0;
  for (const auto& [fixtureID, beams] : extent.beamsByFixtureID()) {
    std::size_t entry = std::hash<tarnovel::platform::UUID>{}(fixtureID);
    tarnovel::hashCombine(entry, std::hash<tarnovel::EffectExtent::BeamsExtent>{}(beams));
    sum += entry;
  }
  std::size_t seed = extent.fixtureCount();
  tarnovel::hashCombine(seed, sum);
  return seed;
}
