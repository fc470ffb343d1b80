// The archived record of a persistent container, and the migration of
// containers of documents made before 3.1 (one segment per beam) to one
// segment per beam group.
//
// The record, a keyed container:
//   "definedFeatures"    the defined features, a list of their texts
//   "fixtureContainer"   the properties of the defined fixture-level features
//   "segmentContainers"  one keyed container per segment (1 ... 65535) with
//                        the properties of the defined segment-level features
// A node's container holds each property whose value differs from its value
// type's default, under the standard property's name or the custom
// feature's identifier (keys beginning with "custom"), in the value type's
// structured form. Everything else reads back as the default.

#include "FPStorage/DataTypes.h"
#include "FPStorage/PersistentFPContainer.h"
#include "FixtureSpecs/BeamSegmentsMap.h"
#include "FixtureSpecs/FPLevel.h"
#include "platform/coding/Coding.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <fmt/core.h>

#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

namespace {

constexpr std::string_view kDefinedFeatures = "definedFeatures";
constexpr std::string_view kFixtureContainer = "fixtureContainer";
constexpr std::string_view kSegmentContainers = "segmentContainers";
constexpr std::int64_t kMaxSegments = 65535;

using Storage = PconMultiLevelStorage<Feature>;

bool isDefaultValue(const AnyPconValue& value) {
  return value == pconDefaultValue(valueType(value));
}

void writeNodeProperties(platform::KeyedEncodingContainer& node, const Storage& storage,
                         FPCNodeSelector selector, const std::vector<Feature>& features) {
  for (const Feature& feature : features) {
    withPayloadType(feature, [&]<class P>(std::type_identity<P>) {
      PconResult<P> payload = storage.payload<P>(feature, selector);
      if (!payload)
        node.fail(fmt::format("Cannot read the payload of {}: {}", feature.stringValue(),
                              payload.error().description()));
      for (const Property& property : feature.properties()) {
        PconResult<AnyPconValue> value = valueForProperty(*payload, property);
        if (!value)
          node.fail(fmt::format("Cannot read property {}: {}", property.stringValue(),
                                value.error().description()));
        if (isDefaultValue(*value)) continue;
        platform::Encoder encoder = node.superEncoder(property.stringValue());
        encodePconValue(encoder, *value);
      }
    });
  }
}

[[noreturn]] void failDecoding(const platform::Decoder& decoder, std::string message) {
  decoder.failWithCustomError(TarnovelError::decodingError(message), message);
}

[[noreturn]] void failWithPconError(const platform::Decoder& decoder, const PconError& error) {
  decoder.failWithCustomError(error, error.description());
}

// Reads the properties of one node into the storage, which has no onChange.
void readNodeProperties(const platform::Decoder& parent, const platform::KeyedDecodingContainer& node,
                        Storage& storage, FPCNodeSelector selector) {
  for (const std::string& key : node.allKeys()) {
    std::optional<Property> property;
    PconValueType type = PconValueType::customValue;
    if (isCustomFeatureIdentifier(key)) {
      property = Property::custom(key);
    } else if (std::optional<StandardProperty> standard = initFromString<StandardProperty>(key)) {
      property = Property::standard(*standard);
      type = sessionPropertyValueType(*standard);
    } else {
      failDecoding(parent, "Invalid property: " + key);
    }
    const Feature feature = property->feature();
    platform::Decoder valueDecoder = node.superDecoder(key);
    const AnyPconValue value = decodePconValue(valueDecoder, type);
    withPayloadType(feature, [&]<class P>(std::type_identity<P>) {
      PconResult<P> payload = storage.payload<P>(feature, selector);
      if (!payload) failWithPconError(valueDecoder, payload.error());
      if (PconResult<void> set = setValueForProperty(*payload, *property, value); !set)
        failWithPconError(valueDecoder, set.error());
      if (PconResult<void> written = storage.setPayload(*payload, feature, selector); !written)
        failWithPconError(valueDecoder, written.error());
    });
  }
}

}  // namespace

void PersistentFPContainer::encode(platform::Encoder& encoder) const {
  // The lock stays held for the whole record, so no write interleaves.
  storage_.withStorage([&](Storage& storage) {
    if (isMutable()) const_cast<PersistentFPContainer*>(this)->compactStorageLocked(storage);
    const std::vector<Feature> defined(definedFeatures_.begin(), definedFeatures_.end());
    std::vector<Feature> fixtureFeatures;
    std::vector<Feature> segmentFeatures;
    for (const Feature& feature : defined)
      (level(feature) == FPLevel::fixture ? fixtureFeatures : segmentFeatures).push_back(feature);

    platform::KeyedEncodingContainer record = encoder.container();
    record.encode(kDefinedFeatures, defined);
    platform::KeyedEncodingContainer fixture = record.nestedContainer(kFixtureContainer);
    writeNodeProperties(fixture, storage, FPCNodeSelector::fixture, fixtureFeatures);
    platform::UnkeyedEncodingContainer segments = record.nestedUnkeyedContainer(kSegmentContainers);
    for (std::int64_t segment = 0; segment < storage.numberOfSegments(); ++segment) {
      platform::KeyedEncodingContainer node = segments.nestedContainer();
      writeNodeProperties(node, storage, FPCNodeSelector::segment(static_cast<std::uint16_t>(segment)),
                          segmentFeatures);
    }
  });
}

std::shared_ptr<PersistentFPContainer> PersistentFPContainer::decode(platform::Decoder& decoder,
                                                                     DecodingConfiguration configuration) {
  const platform::KeyedDecodingContainer record = decoder.container();
  const std::set<Feature> defined = record.decode<std::set<Feature>>(kDefinedFeatures);
  std::set<Feature> storable = defined;
  if (configuration.isMutable)
    storable.insert(Feature::allStandardFeatures().begin(), Feature::allStandardFeatures().end());

  platform::UnkeyedDecodingContainer segments = record.nestedUnkeyedContainer(kSegmentContainers);
  const std::int64_t count = static_cast<std::int64_t>(segments.count());
  if (count == 0) failDecoding(decoder, "A payload container needs at least one segment.");
  if (count > kMaxSegments)
    failDecoding(decoder, fmt::format("Too many segments in a payload container: {}.", count));

  const std::vector<Feature> storableList(storable.begin(), storable.end());
  PconResult<Storage> storage = makePersistentStorage(storableList, count);
  if (!storage) failWithPconError(decoder, storage.error());

  readNodeProperties(decoder, record.nestedContainer(kFixtureContainer), *storage, FPCNodeSelector::fixture);
  for (std::int64_t segment = 0; segment < count; ++segment)
    readNodeProperties(decoder, segments.nestedContainer(), *storage,
                       FPCNodeSelector::segment(static_cast<std::uint16_t>(segment)));

  auto container = std::make_shared<PersistentFPContainer>(Private{}, std::move(*storage), defined,
                                                           configuration.isMutable);
  container->storage_.withStorage([&](Storage& inner) { container->installChangeHandler(inner); });
  return container;
}

void PersistentFPContainer::doMigrateBeamContainersToSegments(const BeamSegmentsMap& segmentsMap) {
  // Other threads read an immutable container without locking: never
  // replace its storage.
  if (!isMutable()) {
    platform::Logger::main().fault(
        "*** Cannot migrate the beam containers of an immutable payload container.");
    return;
  }
  storage_.withStorage([&](Storage& storage) {
    const std::int64_t oldCount = storage.numberOfSegments();
    if (oldCount < 2) return;
    const std::vector<BeamIndexSet>& groups = segmentsMap.allSegments();
    const std::int64_t newCount = static_cast<std::int64_t>(groups.size());
    if (newCount < 1) {
      // A container keeps at least one segment: leave it as it is.
      platform::Logger::main().fault(
          "*** Cannot migrate {} beam containers to a segments map without segments.", oldCount);
      return;
    }
    const PconFixtureLayout<Feature>& layout = storage.layout();
    Storage migrated(PconMultiLevelStorageBuffer<Feature>::make(
        PconFixtureLayout<Feature>(layout.fixtureFeaturesLayout(), layout.segmentFeaturesLayout(), newCount),
        true));
    const std::vector<Feature> segmentFeatures = layout.segmentFeaturesLayout().features();

    auto migrate = [&]() -> PconResult<void> {
      PconMultiLevelStorageBuffer<Feature> buffer = migrated.buffer();
      PconResult<void> fixture = PconMultiLevelStorageBuffer<Feature>::copyPayloads(
          buffer, storage.buffer(), {{FPLevel::fixture, layout.fixtureFeaturesLayout().features()}});
      if (!fixture) return fixture;
      migrated.setBuffer(std::move(buffer));
      for (std::int64_t segment = 0; segment < newCount; ++segment) {
        const std::optional<BeamIndex> firstBeam = groups[static_cast<std::size_t>(segment)].first();
        if (!firstBeam) platform::fatal(fmt::format("Segment {} of the segments map has no beam.", segment));
        if (*firstBeam >= oldCount) break;
        const FPCNodeSelector from = FPCNodeSelector::segment(*firstBeam);
        const FPCNodeSelector to = FPCNodeSelector::segment(static_cast<std::uint16_t>(segment));
        for (const Feature& feature : segmentFeatures) {
          PconResult<void> copied =
              withPayloadType(feature, [&]<class P>(std::type_identity<P>) -> PconResult<void> {
                PconResult<P> payload = storage.payload<P>(feature, from);
                if (!payload) return std::unexpected(std::move(payload.error()));
                return migrated.setPayload(*payload, feature, to);
              });
          if (!copied) return copied;
        }
      }
      return {};
    };
    if (PconResult<void> done = migrate(); !done) {
      platform::Logger::main().fault("*** Caught error while migrating beam containers to segments: {}",
                                     done.error().toError().debugDescription());
      return;
    }
    platform::Logger::main().debug("Pre-3.1 document: Migrated {} beam containers to {} segment node(s).",
                                   oldCount, newCount);
    storage.setBuffer(migrated.buffer());
  });
}

}  // namespace tarnovel
