#pragma once

// Fixture UUIDs as keys of keyed serialised forms. A dictionary keyed by
// fixture UUID is written as a keyed container whose keys are the UUIDs'
// canonical texts (36 characters, upper-case hexadecimal with hyphens), not
// as the flat [key, value, ...] array that maps with other keys get. A type
// that holds such a map codes it through the two helpers below:
//
//   struct ContainersByFixture {
//     std::map<platform::UUID, ContainerRecord> containers;
//     void encode(platform::Encoder& encoder) const { encodeFixtureIDKeyedMap(encoder, containers); }
//     static ContainersByFixture decode(platform::Decoder& decoder) {
//       return {decodeFixtureIDKeyedMap<std::map<platform::UUID, ContainerRecord>>(decoder)};
//     }
//   };
//
// Reading refuses a key that is no UUID (dataCorrupted), so a damaged form
// fails with a clear error rather than losing an entry silently.

#include "platform/coding/Coding.h"
#include "platform/core/UUID.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel {

struct FixtureIDCodingKey {
  std::string stringValue;
  std::optional<std::int64_t> intValue;

  static FixtureIDCodingKey initWithStringValue(std::string text) { return {std::move(text), std::nullopt}; }
  static FixtureIDCodingKey initWithIntValue(std::int64_t value) { return {std::to_string(value), value}; }
  // The fixture's canonical UUID text, no integer.
  static FixtureIDCodingKey initWithFixtureID(const platform::UUID& fixtureID) {
    return initWithStringValue(fixtureID.uuidString());
  }
  // The UUID of the key's text (either case), or none when it is no UUID.
  std::optional<platform::UUID> fixtureID() const { return platform::UUID::fromString(stringValue); }

  const std::string& description() const { return stringValue; }

  friend bool operator==(const FixtureIDCodingKey&, const FixtureIDCodingKey&) = default;
};

// Map is a std::map or std::unordered_map from platform::UUID; entries are
// written in UUID order so that the form is the same at every run.
template <class Map>
void encodeFixtureIDKeyedMap(platform::Encoder& encoder, const Map& map) {
  std::vector<const typename Map::value_type*> entries;
  entries.reserve(map.size());
  for (const auto& entry : map) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  platform::KeyedEncodingContainer container = encoder.container();
  for (const auto* entry : entries)
    container.encode(FixtureIDCodingKey::initWithFixtureID(entry->first).stringValue, entry->second);
}

template <class Map>
Map decodeFixtureIDKeyedMap(platform::Decoder& decoder) {
  platform::KeyedDecodingContainer container = decoder.container();
  Map map;
  for (const auto& entry : container.dictionary()) {
    const std::string& key = entry.first;
    std::optional<platform::UUID> fixtureID = FixtureIDCodingKey::initWithStringValue(key).fixtureID();
    if (!fixtureID)
      container.fail(platform::CodingErrorKind::dataCorrupted,
                     "Could not convert key \"" + key + "\" to type UUID.", "UUID");
    map.insert_or_assign(*fixtureID, container.template decode<typename Map::mapped_type>(key));
  }
  return map;
}

}  // namespace tarnovel
