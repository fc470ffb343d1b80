// The archived record of a persistent store, a keyed container:
//   "isMutable"           the store's mutability
//   "umbrellaContainers"  fixture UUID text -> container record (always
//                         written, also when empty)
//   "containers"          fixture UUID text -> legacy node tree (read only,
//                         from records written before 5.7)
//   "effects"             the effects that cover at least one fixture, in
//                         list order (written only when there are any)
// A preset keeps the record's binary property list as data in its keyed
// archive; values can be NaN, so it never goes through JSON.

#include "FPStorage/LegacyPersistentFPCNode.h"
#include "FPStorage/PersistentFPStore.h"
#include "TarnovelBase/TarnovelError.h"
#include "platform/coding/Coding.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>

namespace tarnovel {

namespace {

constexpr std::string_view kIsMutable = "isMutable";
constexpr std::string_view kContainers = "containers";
constexpr std::string_view kUmbrellaContainers = "umbrellaContainers";
constexpr std::string_view kEffects = "effects";

[[noreturn]] void failDecoding(const platform::Decoder& decoder, std::string message) {
  decoder.failWithCustomError(TarnovelError::decodingError(message), message);
}

platform::UUID fixtureIDFromKey(const platform::Decoder& decoder, const std::string& key) {
  std::optional<platform::UUID> fixtureID = platform::UUID::fromString(key);
  if (!fixtureID) failDecoding(decoder, "Invalid fixture ID: " + key);
  return *fixtureID;
}

}  // namespace

void PersistentFPStore::encode(platform::Encoder& encoder) const {
  Effects written;
  for (const std::shared_ptr<Effect>& effect : effects())
    if (!effect->extent().isEmpty()) written.push_back(effect);

  platform::KeyedEncodingContainer record = encoder.container();
  record.encode(kIsMutable, isMutable());
  platform::KeyedEncodingContainer umbrella = record.nestedContainer(kUmbrellaContainers);
  Containers containers = allContainers();
  std::vector<const Containers::value_type*> ordered;
  for (const auto& entry : containers) ordered.push_back(&entry);
  std::ranges::sort(ordered, {}, [](const Containers::value_type* entry) { return entry->first; });
  for (const Containers::value_type* entry : ordered)
    umbrella.encode(entry->first.uuidString(), *entry->second);
  if (written.empty()) return;
  platform::UnkeyedEncodingContainer list = record.nestedUnkeyedContainer(kEffects);
  for (const std::shared_ptr<Effect>& effect : written) list.encode(*effect);
}

std::shared_ptr<PersistentFPStore> PersistentFPStore::decode(platform::Decoder& decoder) {
  const platform::KeyedDecodingContainer record = decoder.container();
  const bool isMutable = record.decode<bool>(kIsMutable);

  Containers containers;
  if (record.contains(kUmbrellaContainers)) {
    const platform::KeyedDecodingContainer umbrella = record.nestedContainer(kUmbrellaContainers);
    for (const std::string& key : umbrella.allKeys()) {
      const platform::UUID fixtureID = fixtureIDFromKey(decoder, key);
      platform::Decoder containerDecoder = umbrella.superDecoder(key);
      containers.insert_or_assign(fixtureID, PersistentFPContainer::decode(containerDecoder, {isMutable}));
    }
  } else {
    platform::Logger::main().debug("Decoding pre-v5.7 document.");
    const platform::KeyedDecodingContainer legacy = record.nestedContainer(kContainers);
    for (const std::string& key : legacy.allKeys()) {
      const platform::UUID fixtureID = fixtureIDFromKey(decoder, key);
      platform::Decoder nodeDecoder = legacy.superDecoder(key);
      std::shared_ptr<LegacyPersistentFPCNode> node =
          LegacyPersistentFPCNode::decode(nodeDecoder, {.isMutable = isMutable, .level = FPLevel::fixture});
      const std::vector<Feature> storable(node->definedFeatures().begin(), node->definedFeatures().end());
      auto container = makePersistentFPContainer(*node, storable, node->isMutable());
      if (!container)
        std::visit(
            [&]<class E>(const E& error) {
              if constexpr (std::is_same_v<E, PconError>)
                nodeDecoder.failWithCustomError(error, error.description());
              else
                nodeDecoder.failWithCustomError(error, error.debugDescription());
            },
            container.error());
      containers.insert_or_assign(fixtureID, std::move(*container));
    }
  }

  Effects effects;
  if (record.contains(kEffects)) {
    platform::UnkeyedDecodingContainer list = record.nestedUnkeyedContainer(kEffects);
    while (!list.isAtEnd()) {
      platform::Decoder effectDecoder = list.superDecoder();
      if (isMutable)
        effects.push_back(MutableEffect::decode(effectDecoder));
      else
        effects.push_back(Effect::decode(effectDecoder));
    }
  }
  return make(std::move(containers), std::move(effects), isMutable);
}

}  // namespace tarnovel
