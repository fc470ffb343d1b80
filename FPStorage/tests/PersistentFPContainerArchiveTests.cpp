// The archived record of persistent containers (golden structures, round
// trips through the binary property list, damaged records) and the
// migration of one-segment-per-beam containers to beam-group segments.

#include "FPStorage/PersistentFPContainer.h"
#include "FPStorage/tests/support/PersistentTestSupport.h"
#include "platform/coding/Coding.h"
#include "platform/coding/tests/support/CodingTestSupport.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace tarnovel {
namespace persistent_fp_container_archive_tests {

using platform::CodingValue;

using tarnovel::test::json;

// A decoded container of the given mutability, as the store's decoder reads it.
template <bool isMutable>
struct Decoded {
  std::shared_ptr<PersistentFPContainer> container;
  static Decoded decode(platform::Decoder& decoder) {
    return {PersistentFPContainer::decode(decoder, {isMutable})};
  }
};

using ContainerResult = std::expected<std::shared_ptr<PersistentFPContainer>, platform::CodingError>;

template <bool isMutable>
ContainerResult unwrap(std::expected<Decoded<isMutable>, platform::CodingError> decoded) {
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return decoded->container;
}
ContainerResult decodeValue(const CodingValue& value, bool isMutable) {
  return isMutable ? unwrap(platform::decodeFromValue<Decoded<true>>(value))
                   : unwrap(platform::decodeFromValue<Decoded<false>>(value));
}
ContainerResult decodeData(const platform::Data& data, bool isMutable) {
  return isMutable ? unwrap(platform::decodeFromPropertyList<Decoded<true>>(data))
                   : unwrap(platform::decodeFromPropertyList<Decoded<false>>(data));
}

template <bool isMutable = true>
std::shared_ptr<PersistentFPContainer> decodeRecord(std::string_view record) {
  auto decoded = platform::decodeFromValue<Decoded<isMutable>>(json(record));
  EXPECT_TRUE(decoded) << record << ": " << decoded.error().description();
  return decoded ? decoded->container : nullptr;
}

CodingValue encoded(const PersistentFPContainer& container) {
  auto value = platform::encodeToValue(container);
  EXPECT_TRUE(value) << value.error().description();
  return value ? *value : CodingValue();
}

TEST(PersistentFPContainerArchiveTests, DefaultValuesAreNotWrittenAndEverySegmentHasItsContainer) {
  constexpr std::string_view record =
      R"({"definedFeatures": ["Intensity", "Focus"], "fixtureContainer": {},
          "segmentContainers": [{}, {}, {}]})";
  auto frozen = decodeRecord<false>(record);
  ASSERT_TRUE(frozen);
  EXPECT_FALSE(frozen->isMutable());
  EXPECT_EQ(frozen->numberOfSegments(), 3);
  EXPECT_EQ(encoded(*frozen), json(record));
}

TEST(PersistentFPContainerArchiveTests, EachPropertyDifferingFromItsDefaultIsWrittenAtItsNode) {
  auto container = PersistentFPContainer::make(Feature::allStandardFeatures(), true);
  for (const Feature& feature : {Feature::intensity, Feature::focus, Feature::panTilt, Feature::goboWheel1})
    container->setDefined(true, feature);
  container->setDefined(true, Feature::custom("customGobo"));
  for (std::uint16_t segment = 0; segment < 2; ++segment)
    container->node(FPCNodeSelector::segment(segment))
        .setIntensityPayload(IntensityPayload{segment == 0 ? 0.25 : 0.5});
  PanTiltPayload panTilt;
  panTilt.panAngle = 1.5;
  panTilt.infinitePanMode = 2;
  container->node(FPCNodeSelector::fixture).setPanTiltPayload(panTilt);  // every segment
  container->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{0.75});
  container->node(FPCNodeSelector::fixture).setZoomPayload(ZoomPayload{0.5});  // not defined: not written
  const test::FakeFixtureSpec spec({}, {{"customGobo", 0}}, test::makeSegmentsMap(1, {{0}}));
  container->node(FPCNodeSelector::fixture).setCustomPayload(CustomPayload{{3, 0.5}}, "customGobo", spec);

  EXPECT_EQ(encoded(*container), json(R"({
      "definedFeatures": ["Intensity", "PanTilt", "GoboWheel1", "Focus", "customGobo"],
      "fixtureContainer": {"focus": 0.75, "customGobo": [3, 0.5]},
      "segmentContainers": [{"intensity": 0.25, "panAngle": 1.5, "infinitePanMode": 2},
                            {"intensity": 0.5, "panAngle": 1.5, "infinitePanMode": 2}]})"));
}

TEST(PersistentFPContainerArchiveTests, AMutableContainerIsCompactedBeforeItIsWritten) {
  auto container = PersistentFPContainer::make(std::vector{Feature::intensity}, true);
  container->setDefined(true, Feature::intensity);
  for (std::uint16_t segment = 0; segment < 3; ++segment)
    container->node(FPCNodeSelector::segment(segment))
        .setIntensityPayload(IntensityPayload{segment == 0 ? 0.25 : 0.5});
  EXPECT_EQ(encoded(*container), json(R"({"definedFeatures": ["Intensity"], "fixtureContainer": {},
                                          "segmentContainers": [{"intensity": 0.25}, {"intensity": 0.5}]})"));
  EXPECT_EQ(container->numberOfSegments(), 2);
}

TEST(PersistentFPContainerArchiveTests, RecordsRoundTripThroughTheBinaryPropertyListKeepingNaN) {
  auto container = PersistentFPContainer::make(Feature::allStandardFeatures(), true);
  container->setDefined(true, Feature::panTilt);
  container->setDefined(true, Feature::goboWheel0);
  PanTiltPayload limits;
  limits.panAngle = std::numeric_limits<double>::quiet_NaN();
  limits.tiltAngle = -std::numeric_limits<double>::infinity();
  container->node(FPCNodeSelector::segment(1)).setPanTiltPayload(limits);
  GoboWheelPayload gobo;
  gobo.goboRotationSpeed = 0.3;
  gobo.goboShakeMode = -1;
  container->node(FPCNodeSelector::fixture).setGoboWheel0Payload(gobo);

  auto data = platform::encodeToPropertyList(*container);
  ASSERT_TRUE(data) << data.error().description();
  for (bool isMutable : {true, false}) {
    ContainerResult back = decodeData(*data, isMutable);
    ASSERT_TRUE(back) << back.error().description();
    const PersistentFPContainer& read = **back;
    EXPECT_EQ(read.isMutable(), isMutable);
    EXPECT_EQ(read.definedFeatures(),
              (PersistentFPContainer::FeatureSet{Feature::panTilt, Feature::goboWheel0}));
    EXPECT_EQ(read.numberOfSegments(), 2);
    const PanTiltPayload pan =
        *read.readPayload<PanTiltPayload>(Feature::panTilt, FPCNodeSelector::segment(1));
    EXPECT_TRUE(std::isnan(pan.panAngle));
    EXPECT_EQ(pan.tiltAngle, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(read.readPayload<PanTiltPayload>(Feature::panTilt, FPCNodeSelector::segment(0)),
              PanTiltPayload::zero);
    EXPECT_EQ(read.readPayload<GoboWheelPayload>(Feature::goboWheel0, FPCNodeSelector::fixture), gobo);
    // A mutable container has a slot for every standard feature, an
    // immutable one only for its defined features.
    EXPECT_EQ(read.readPayload<ZoomPayload>(Feature::zoom, FPCNodeSelector::fixture).has_value(), isMutable);
  }
}

// Each damaged record gives a decoding error, never a container and never a crash.
TEST(PersistentFPContainerArchiveTests, DamagedRecordsFailToDecode) {
  struct Case {
    const char* record;
    const char* expected;  // in the error's description
  };
  const Case cases[] = {
      {R"({"definedFeatures": ["Intensity"], "fixtureContainer": {"intensity": 0.5}, "segmentContainers": [{}]})",
       "unexpectedFeature(Intensity)"},
      {R"({"definedFeatures": [], "fixtureContainer": {"brightness": 0.5}, "segmentContainers": [{}]})",
       "Invalid property: brightness"},
      {R"({"definedFeatures": [], "fixtureContainer": {}, "segmentContainers": []})", "at least one segment"},
      {R"({"definedFeatures": [], "fixtureContainer": {}})", "segmentContainers"},
      {R"({"fixtureContainer": {}, "segmentContainers": [{}]})", "definedFeatures"},
      {R"({"definedFeatures": ["Sparkle"], "fixtureContainer": {}, "segmentContainers": [{}]})", "Sparkle"},
      {R"({"definedFeatures": [], "fixtureContainer": {}, "segmentContainers": [{"intensity": "bright"}]})",
       "intensity"},
      {R"({"definedFeatures": [], "fixtureContainer": {"on": 300}, "segmentContainers": [{}]})", "on"},
      {R"({"definedFeatures": [], "fixtureContainer": {"customFog": 2}, "segmentContainers": [{}]})",
       "customFog"},
      {R"({"definedFeatures": [], "fixtureContainer": [], "segmentContainers": [{}]})", "fixtureContainer"},
      {R"({"definedFeatures": [], "fixtureContainer": {}, "segmentContainers": [{}, 7]})",
       "segmentContainers"},
      {R"([1, 2, 3])", ""},
  };
  for (const Case& each : cases) {
    for (bool isMutable : {true, false}) {
      ContainerResult decoded = decodeValue(json(each.record), isMutable);
      ASSERT_FALSE(decoded) << each.record;
      EXPECT_NE(decoded.error().description().find(each.expected), std::string::npos)
          << each.record << " gave " << decoded.error().description();
    }
  }
  // The invalid property is a decoding error of our own domain.
  auto invalid = platform::decodeFromValue<Decoded<true>>(json(cases[1].record));
  const auto* error = std::any_cast<TarnovelError>(&invalid.error().customError);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), TarnovelError::Code::decodingError);
}

TEST(PersistentFPContainerArchiveTests, TooManySegmentsFailToDecode) {
  std::string record = R"({"definedFeatures": [], "fixtureContainer": {}, "segmentContainers": [)";
  for (int index = 0; index < 65536; ++index) record += index ? ",{}" : "{}";
  record += "]}";
  auto decoded = platform::decodeFromValue<Decoded<true>>(json(record));
  ASSERT_FALSE(decoded);
  EXPECT_NE(decoded.error().description().find("Too many segments"), std::string::npos);
}

// Old containers kept one segment per beam.
std::shared_ptr<PersistentFPContainer> perBeamContainer(std::int64_t beams) {
  auto container = PersistentFPContainer::make(std::vector{Feature::intensity, Feature::zoom}, true);
  container->setDefined(true, Feature::intensity);
  container->setDefined(true, Feature::zoom);
  container->node(FPCNodeSelector::fixture).setZoomPayload(ZoomPayload{0.5});
  for (std::int64_t beam = 0; beam < beams; ++beam)
    container->node(FPCNodeSelector::segment(static_cast<std::uint16_t>(beam)))
        .setIntensityPayload(IntensityPayload{0.1 * static_cast<double>(beam + 1)});
  return container;
}

double intensityAt(const PersistentFPContainer& container, std::uint16_t segment) {
  return container.readPayload<IntensityPayload>(Feature::intensity, FPCNodeSelector::segment(segment))
      ->intensity;
}

TEST(PersistentFPContainerArchiveTests, MigrationTakesEachBeamGroupsFirstBeam) {
  const BeamSegmentsMap twoGroups = test::makeSegmentsMap(4, {{0, 1}, {2, 3}});
  {
    auto container = perBeamContainer(4);
    platform::LogCapture log;
    container->doMigrateBeamContainersToSegments(twoGroups);
    EXPECT_TRUE(log.contains("Pre-3.1 document: Migrated 4 beam containers to 2 segment node(s)."));
    ASSERT_EQ(container->numberOfSegments(), 2);
    EXPECT_DOUBLE_EQ(intensityAt(*container, 0), 0.1);
    EXPECT_DOUBLE_EQ(intensityAt(*container, 1), 0.3);
    EXPECT_EQ(container->node(FPCNodeSelector::fixture).zoomPayload().zoomAngle, 0.5);
    // Still reports its changes.
    auto owner = std::make_shared<test::RecordingOwner>();
    container->setOwner(owner);
    container->node(FPCNodeSelector::segment(1)).setIntensityPayload(IntensityPayload{0.9});
    EXPECT_EQ(owner->reports.size(), 1u);
  }
  {
    auto container = perBeamContainer(2);
    container->doMigrateBeamContainersToSegments(twoGroups);
    ASSERT_EQ(container->numberOfSegments(), 2);
    EXPECT_DOUBLE_EQ(intensityAt(*container, 0), 0.1);
    EXPECT_EQ(intensityAt(*container, 1), 0.0);  // its first beam, 2, is not below 2
  }
  {
    // An immutable container is read without locks: it is left as it is.
    auto frozen = PersistentFPContainer::makeCopy(*perBeamContainer(4), false);
    frozen->doMigrateBeamContainersToSegments(twoGroups);
    EXPECT_EQ(frozen->numberOfSegments(), 4);
  }
  for (const BeamSegmentsMap& map : {twoGroups, BeamSegmentsMap()}) {
    // One segment needs nothing; a map without segments leaves the container as it is.
    auto container = perBeamContainer(map.numberOfSegments() == 0 ? 3 : 1);
    const std::int64_t before = container->numberOfSegments();
    container->doMigrateBeamContainersToSegments(map);
    EXPECT_EQ(container->numberOfSegments(), before);
    EXPECT_DOUBLE_EQ(intensityAt(*container, 0), 0.1);
  }
}

}  // namespace persistent_fp_container_archive_tests
}  // namespace tarnovel
