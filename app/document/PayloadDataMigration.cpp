#include "app/document/PayloadDataMigration.h"

#include "FPStorage/PersistentFPStore.h"
#include "FixtureSpecs/BeamSegmentsMap.h"
#include "TarnovelBase/Gobo.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQGobo.h"
#include "app/document/DMXFixture.h"
#include "app/document/Document.h"
#include "app/document/FixturesStore.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "profiles/ZQColorCapabilities.h"
#include "profiles/ZQGoboCapabilities.h"
#include "profiles/ZQPersonality.h"

#include <any>
#include <array>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>

namespace tarnovel {

namespace payload_migration {

namespace {

// Raw values of the states the older keys depend on.
constexpr std::int8_t kFrostPulseIncreasing = 1;
constexpr std::int8_t kFrostPulseDecreasing = 2;
constexpr std::int8_t kShutterPulseOpening = 3;
constexpr std::int8_t kShutterPulseClosing = 4;
constexpr std::int8_t kShutterPulseAlternating = 5;
constexpr std::int8_t kShutterBurstPulse = 6;
constexpr std::int8_t kShutterRandomStrobe = 10;
constexpr std::int8_t kShutterRandomPulseOpening = 23;
constexpr std::int8_t kShutterRandomBurstPulse = 26;

constexpr std::array kGoboWheels{0, 1, 2};

// An 8-bit mode of an older key; a value that does not fit is no mode of
// ours and leaves the payload as it is.
std::optional<std::int8_t> decodeSmallInteger(platform::KeyedUnarchiver& coder, std::string_view key) {
  const std::int64_t value = coder.decodeInt64(key);
  if (value < std::numeric_limits<std::int8_t>::min() || value > std::numeric_limits<std::int8_t>::max()) {
    platform::Logger::main().notice("The older key \"{}\" holds {}, which is no mode; it is ignored.", key,
                                    value);
    return std::nullopt;
  }
  return static_cast<std::int8_t>(value);
}

// Applies the change to the payload of every gobo wheel (a wheel the node
// keeps no slot for is left alone by the write).
template <class Change>
void changeGoboWheels(TemporaryFPCNode& node, Change&& change) {
  for (int wheel : kGoboWheels) {
    const Feature feature = Feature::goboWheel(wheel);
    auto payload = payloadForFeature<GoboWheelPayload>(node, feature);
    change(payload);
    setPayloadForFeature(node, payload, feature);
  }
}

}  // namespace

void addWheelDefinitions(const platform::KeyedUnarchiver& coder, std::set<Feature>& keyedFeatures) {
  for (int wheel = 0; wheel < 3; ++wheel) keyedFeatures.insert(Feature::colorWheel(wheel));
  if (coder.containsValueForKey("gobo"))
    for (int wheel : kGoboWheels) keyedFeatures.insert(Feature::goboWheel(wheel));
  if (coder.containsValueForKey("prismType")) keyedFeatures.insert(Feature::prismWheel0);
}

void movePanTiltAnglesToSegments(platform::KeyedUnarchiver& coder, const TemporaryFPCNode::Subnodes& segments,
                                 std::set<Feature>& definedFeatures) {
  if (!coder.containsValueForKey("panAngleFromHome")) return;
  const double pan = coder.decodeDouble("panAngleFromHome");
  const double tilt = coder.decodeDouble("tiltAngle");
  platform::Logger::main().debug("Migrating P/T angles ({:f}°/{:f}°) to beam containers.",
                                 pan * 180 / std::numbers::pi, tilt * 180 / std::numbers::pi);
  const PanTiltPayload payload{.panAngle = pan, .tiltAngle = tilt};
  for (const auto& segment : segments) {
    segment->setDefined(true, Feature::panTilt);
    setPayloadForFeature(*segment, payload, Feature::panTilt);
  }
  definedFeatures.insert(Feature::panTilt);
}

void repairSegmentDefinitions(const TemporaryFPCNode::Subnodes& segments) {
  if (segments.size() < 2) return;
  const std::set<Feature> reference = segments.front()->definedFeatures();
  for (std::size_t index = 1; index < segments.size(); ++index) {
    TemporaryFPCNode& segment = *segments[index];
    if (segment.definedFeatures() == reference) continue;
    for (const Feature& feature : std::set<Feature>(segment.definedFeatures()))
      if (!reference.contains(feature)) segment.setDefined(false, feature);
    for (const Feature& feature : reference)
      if (!segment.featureIsDefined(feature)) segment.setDefined(true, feature);
  }
}

void decodeOlderFixtureKeys(TemporaryFPCNode& node, platform::KeyedUnarchiver& coder) {
  // 1. Shaking, once a boolean.
  if (node.featureIsDefined(Feature::goboWheel0) && coder.containsValueForKey("goboIsShaking")) {
    auto payload = payloadForFeature<GoboWheelPayload>(node, Feature::goboWheel0);
    payload.goboShakeMode = coder.decodeBool("goboIsShaking") ? 1 : 0;
    setPayloadForFeature(node, payload, Feature::goboWheel0);
  }
  // 2. One pulse speed per direction.
  if (coder.containsValueForKey("frostPulseIncreasingSpeed")) {
    auto payload = payloadForFeature<FrostPayload>(node, Feature::frost);
    if (payload.frostState == kFrostPulseIncreasing)
      payload.frostPulseSpeed = coder.decodeDouble("frostPulseIncreasingSpeed");
    else if (payload.frostState == kFrostPulseDecreasing)
      payload.frostPulseSpeed = coder.decodeDouble("frostPulseDecreasingSpeed");
    setPayloadForFeature(node, payload, Feature::frost);
  }
  // 3. The rainbow speed the beam containers relayed.
  if (node.featureIsDefined(Feature::colorWheel0)) {
    if (auto speed = platform::DecodingContext::number(kRainbowSpeedKey)) {
      for (int wheel = 0; wheel < 3; ++wheel) {
        const Feature feature = Feature::colorWheel(wheel);
        if (!node.featureIsDefined(feature)) continue;
        auto payload = payloadForFeature<ColorWheelPayload>(node, feature);
        payload.rainbowSpeed = *speed;
        setPayloadForFeature(node, payload, feature);
      }
    }
  }
  // 4. One gobo for every wheel.
  if (coder.containsValueForKey("gobo")) {
    auto archived = coder.decodeObjectOfClass<ZQGobo>("gobo");
    const ZQGobo& zqGobo = archived ? *archived : *ZQGobo::openGobo();
    const Gobo gobo = Gobo::initFromZQGobo(zqGobo).value_or(Gobo::open);
    changeGoboWheels(node, [&](GoboWheelPayload& payload) { payload.gobo = gobo; });
  }
  // 5 to 10. The gobo wheel fields without a wheel number.
  if (coder.containsValueForKey("goboRotationMode"))
    if (auto mode = decodeSmallInteger(coder, "goboRotationMode"))
      changeGoboWheels(node, [&](GoboWheelPayload& payload) { payload.goboRotationMode = *mode; });
  if (coder.containsValueForKey("goboShakeMode"))
    if (auto mode = decodeSmallInteger(coder, "goboShakeMode"))
      changeGoboWheels(node, [&](GoboWheelPayload& payload) { payload.goboShakeMode = *mode; });
  const std::array<std::pair<std::string_view, double GoboWheelPayload::*>, 4> speeds{{
      {"goboRotationSpeed", &GoboWheelPayload::goboRotationSpeed},
      {"goboAngle", &GoboWheelPayload::goboAngle},
      {"goboShakeSpeed", &GoboWheelPayload::goboShakeSpeed},
      {"goboCycleSpeed", &GoboWheelPayload::goboCycleSpeed},
  }};
  for (const auto& [key, field] : speeds) {
    if (!coder.containsValueForKey(key)) continue;
    const double value = coder.decodeDouble(key);
    changeGoboWheels(node, [&](GoboWheelPayload& payload) { payload.*field = value; });
  }
  // 11. The prism without a wheel number.
  if (node.featureIsDefined(Feature::prismWheel0) && coder.containsValueForKey("prismType")) {
    auto payload = payloadForFeature<PrismWheelPayload>(node, Feature::prismWheel0);
    payload.prismType = coder.decodeInt64("prismType");
    if (auto mode = decodeSmallInteger(coder, "prismRotationMode")) payload.prismRotationMode = *mode;
    payload.prismRotationSpeed = coder.decodeDouble("prismRotationSpeed");
    payload.prismAngle = coder.decodeDouble("prismAngle");
    setPayloadForFeature(node, payload, Feature::prismWheel0);
  }
}

void decodeOlderSegmentKeys(TemporaryFPCNode& node, platform::KeyedUnarchiver& coder) {
  // 1. Speeds that were kept per shutter state.
  if (node.featureIsDefined(Feature::shutter) && coder.containsValueForKey("randomStrobeSpeed")) {
    auto payload = payloadForFeature<ShutterPayload>(node, Feature::shutter);
    const std::int8_t state = payload.shutterState;
    if (state == kShutterPulseOpening)
      payload.shutterPulseSpeed = coder.decodeDouble("shutterPulseOpenSpeed");
    else if (state == kShutterPulseClosing)
      payload.shutterPulseSpeed = coder.decodeDouble("shutterPulseCloseSpeed");
    else if (state == kShutterPulseAlternating)
      payload.shutterPulseSpeed = coder.decodeDouble("shutterPulseOpenCloseSpeed");
    else if (state == kShutterBurstPulse)
      payload.shutterPulseSpeed = coder.decodeDouble("shutterBurstPulseSpeed");
    else if (state == kShutterRandomStrobe)
      payload.strobeSpeed = coder.decodeDouble("randomStrobeSpeed");
    else if (state >= kShutterRandomPulseOpening && state <= kShutterRandomBurstPulse)
      payload.shutterPulseSpeed = coder.decodeDouble("shutterRandomPulseSpeed");
    setPayloadForFeature(node, payload, Feature::shutter);
  }
  // 2. The rainbow speed belongs to the fixture's colour wheels now.
  if (coder.containsValueForKey("rainbowSpeed"))
    platform::DecodingContext::setInInnermostScope(std::string(kRainbowSpeedKey),
                                                   std::any(coder.decodeDouble("rainbowSpeed")));
}

}  // namespace payload_migration

// ---- After the fixtures exist

void migrateLegacyBeamContainers(const Document& document, PersistentFPStore& mutableStore) {
  if (!mutableStore.isMutable())
    platform::fatal("Legacy beam containers are migrated in mutable stores only.");
  const auto fixtures = document.fixtures();
  if (!fixtures) return;
  for (const auto& [fixtureID, container] : mutableStore.allContainers()) {
    auto dmx = std::dynamic_pointer_cast<DMXFixture>(fixtures->fixtureWithID(fixtureID));
    if (!dmx || !container) continue;
    if (!dmx->profile() || !dmx->personality()) {
      platform::Logger::main().debug("No migration of the payloads of {}: it has no mode.",
                                     dmx->description());
      continue;
    }
    if (document.creatorVersionIsBefore3_1())
      container->doMigrateBeamContainersToSegments(BeamSegmentsMap::initFromFixture(*dmx));
    if (document.creatorVersionIsBefore3_2()) {
      migrateColorToColorWheel(*container, *dmx, mutableStore);
      migrateGoboToGoboWheel(*container, *dmx);
    }
  }
}

void migrateColorToColorWheel(PersistentFPContainer& container, const DMXFixture& fixture,
                              const PersistentFPStore& store) {
  if (!container.isMutable()) platform::fatal("Colours are moved onto wheels in mutable containers only.");
  std::int64_t wheelIndex = -1;
  const auto personality = fixture.personality();
  if (container.featureIsDefined(Feature::color) && personality) {
    const auto payload = container.readPayload<ColorPayload>(Feature::color, FPCNodeSelector::segment(0))
                             .value_or(ColorPayload::zero);
    const auto wheels = personality->capabilitiesOfKind<ZQColorWheelCapability>();
    if (!wheels.empty()) {
      const ZQSettingParameters parameters{{"color", ZQParameterValue(payload.color.makeZQColor())}};
      for (std::size_t index = 0; index < wheels.size(); ++index)
        if (wheels[index]->settingMatchingParameters(parameters)) {
          wheelIndex = static_cast<std::int64_t>(index);
          break;
        }
      const auto fixtureID = store.fixtureID(container);
      const std::size_t effectCount = fixtureID ? store.effects(Feature::color, *fixtureID).size() : 0;
      platform::Logger::main().debug("Color migration - {}: color {} is on wheel {}{}.",
                                     fixture.description(), payload.color.description(), wheelIndex,
                                     effectCount > 0 ? " (has effects!)" : "");
      if (wheelIndex < 0) wheelIndex = 0;
      if (wheelIndex <= 2) {
        const Feature wheel = Feature::colorWheel(static_cast<int>(wheelIndex));
        container.setDefined(true, wheel);
        if (auto written =
                container.writePayload(ColorWheelPayload{.color = Color(payload.color), .rainbowSpeed = 0},
                                       wheel, FPCNodeSelector::fixture);
            !written)
          platform::Logger::main().error("The colour of {} could not be put onto its wheel: {}",
                                         fixture.description(), written.error().description());
      }
      if (effectCount == 0) container.setDefined(false, Feature::color);
    }
  }
  for (int wheel = 0; wheel < 3; ++wheel)
    if (wheel != wheelIndex) container.setDefined(false, Feature::colorWheel(wheel));
}

void migrateGoboToGoboWheel(PersistentFPContainer& container, const DMXFixture& fixture) {
  if (!container.isMutable()) platform::fatal("Gobos are moved onto wheels in mutable containers only.");
  if (!container.featureIsDefined(Feature::goboWheel0)) return;
  const auto personality = fixture.personality();
  if (!personality) return;
  const auto wheels = personality->capabilitiesOfKind<ZQGoboCapability>();
  const std::string identifier =
      container.readPayload<GoboWheelPayload>(Feature::goboWheel0, FPCNodeSelector::fixture)
          .value_or(GoboWheelPayload::zero)
          .gobo.identifier();
  if (wheels.size() < 2) return;
  std::int64_t wheelIndex = -1;
  const ZQSettingParameters parameters{{"goboIdentifier", ZQParameterValue(identifier)}};
  for (std::size_t index = 0; index < wheels.size(); ++index)
    if (wheels[index]->settingMatchingParameters(parameters)) {
      wheelIndex = static_cast<std::int64_t>(index);
      break;
    }
  platform::Logger::main().debug("Gobo migration - {}: Gobo \"{}\" is on wheel {}.", fixture.description(),
                                 identifier, wheelIndex);
  for (int wheel : {0, 1, 2})
    if (wheel != wheelIndex) container.setDefined(false, Feature::goboWheel(wheel));
}

}  // namespace tarnovel
