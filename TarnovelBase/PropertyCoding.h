#pragma once

// The keyed serialised form of maps keyed by property (declared in
// Property.h): {"panAngle": ..., "custom--<identifier>": ...}.

#include "TarnovelBase/Property.h"
#include "platform/coding/Coding.h"

#include <algorithm>
#include <vector>

namespace tarnovel::detail {

template <class Map>
void encodePropertyMap(platform::Encoder& encoder, const Map& map) {
  // In property order, so that the written form is the same at every run.
  std::vector<const typename Map::value_type*> entries;
  entries.reserve(map.size());
  for (const auto& entry : map) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  platform::KeyedEncodingContainer container = encoder.container();
  for (const auto* entry : entries) container.encode(entry->first.codingKey().stringValue, entry->second);
}

template <class Map>
Map decodePropertyMap(platform::Decoder& decoder) {
  platform::KeyedDecodingContainer container = decoder.container();
  Map map;
  for (const auto& entry : container.dictionary()) {
    const std::string& key = entry.first;
    std::optional<Property> property =
        Property::initFromCodingKey(PropertyCodingKey::initWithStringValue(key));
    if (!property)
      container.fail(platform::CodingErrorKind::dataCorrupted,
                     "Could not convert key \"" + key + "\" to type Property.", "Property");
    map.insert_or_assign(std::move(*property), container.template decode<typename Map::mapped_type>(key));
  }
  return map;
}

}  // namespace tarnovel::detail

namespace tarnovel::platform {

template <class V, class C, class A>
struct CodingTraits<std::map<tarnovel::Property, V, C, A>> {
  using Map = std::map<tarnovel::Property, V, C, A>;
  static void encode(Encoder& encoder, const Map& map) { tarnovel::detail::encodePropertyMap(encoder, map); }
  static Map decode(Decoder& decoder) { return tarnovel::detail::decodePropertyMap<Map>(decoder); }
};

template <class V, class H, class E, class A>
struct CodingTraits<std::unordered_map<tarnovel::Property, V, H, E, A>> {
  using Map = std::unordered_map<tarnovel::Property, V, H, E, A>;
  static void encode(Encoder& encoder, const Map& map) { tarnovel::detail::encodePropertyMap(encoder, map); }
  static Map decode(Decoder& decoder) { return tarnovel::detail::decodePropertyMap<Map>(decoder); }
};

}  // namespace tarnovel::platform
