#include "FixtureSpecs/DMXPrismWheelSpec.h"
#include "FixtureSpecs/tests/support/DMXSpecTestSupport.h"
#include "TarnovelBase/SharedEnumerations.h"

#include <limits>

namespace tarnovel::test {
namespace dmx_prism_wheel_spec_tests {

constexpr std::int8_t kStopped = rawValue(PrismRotationMode::stopped);
constexpr std::int8_t kCW = rawValue(PrismRotationMode::rotatingCW);
constexpr std::int8_t kCCW = rawValue(PrismRotationMode::rotatingCCW);
constexpr std::int8_t kIndexed = rawValue(PrismRotationMode::indexed);

std::shared_ptr<ZQPrismCapability> addWheel(SpecBench& bench, std::uint64_t channel,
                                            std::initializer_list<std::pair<DMXRange, Params>> settings) {
  auto wheel = bench.add<ZQPrismCapability>(channel);
  for (const auto& [range, parameters] : settings) wheel->addSettingWithRange(range, parameters);
  return wheel;
}

template <class Kind>
std::shared_ptr<Kind> addCompanion(SpecBench& bench, std::uint64_t channel, int wheel,
                                   std::initializer_list<std::pair<DMXRange, Params>> settings) {
  auto capability = bench.add<Kind>(channel);
  capability->setPrismWheelIndex(wheel);
  if (capability->numberOfSettings() == 1 && settings.size() == 1) {
    auto setting = std::static_pointer_cast<ZQMutableSetting>(capability->setting());
    setting->setRange(settings.begin()->first);
    setting->setParameters(settings.begin()->second);
  } else {
    for (const auto& [range, parameters] : settings) capability->addSettingWithRange(range, parameters);
  }
  return capability;
}

TEST(DMXPrismWheelSpec, WheelsAndSlots) {
  SpecBench bench;
  addWheel(bench, 3, {{{0, 127}, {{"type", 0}}}, {{128, 255}, {{"type", 3}}}});
  addWheel(bench, 4, {{{0, 99}, {{"type", 4}}}, {{100, 199}, {{"type", 8}}}, {{200, 255}, {}}});
  auto second = bench.make<DMXPrismWheelSpec>(StandardFeature::prismWheel1);
  EXPECT_EQ(second->wheelIndex(), 1);
  EXPECT_EQ(second->prismTypes(), (std::set<std::int64_t>{0, 4, 8}));
  EXPECT_EQ(SpecBench::channels(*second), (std::vector<std::uint64_t>{4}));
  for (auto [code, nearest] : {std::pair<std::int64_t, std::int64_t>{7, 8},
                               {6, 4},
                               {2, 4},
                               {999, 8},
                               {5, 4},
                               {std::numeric_limits<std::int64_t>::min(), 0},
                               {std::numeric_limits<std::int64_t>::max(), 8}})
    EXPECT_EQ(second->nearestPrismType(code), nearest) << code;

  SpecBench one;
  addWheel(one, 0, {{{0, 255}, {{"type", 3}}}});
  EXPECT_TRUE(isNotSupported([&] { one.make<DMXPrismWheelSpec>(StandardFeature::prismWheel1); }));
  SpecBench empty;
  addWheel(empty, 0, {});
  EXPECT_TRUE(isNotSupported([&] { empty.make<DMXPrismWheelSpec>(StandardFeature::prismWheel0); }));
}

TEST(DMXPrismWheelSpec, TurningSlots) {
  SpecBench bench;
  addWheel(bench, 0,
           {{{0, 9}, {{"type", 0}}},
            {{10, 99}, {{"type", 3}, {"rotates", true}, {"continuous", true}}},
            {{100, 149}, {{"type", 3}, {"rotates", true}, {"direction", 1}}},
            {{150, 255}, {{"type", 5}}}});
  auto spec = bench.make<DMXPrismWheelSpec>(StandardFeature::prismWheel0);
  EXPECT_TRUE(spec->supportsRotation() && spec->supportsCWRotation() && spec->supportsCCWRotation());
  EXPECT_TRUE(spec->supportsRotationSpeed());
  EXPECT_FALSE(spec->supportsBouncingRotation() || spec->supportsIndexing());
  EXPECT_EQ(spec->rotationSpeedRange(), (ClosedRange<double>{0, 2}));
  struct Case {
    PrismWheelPayload payload;
    std::uint8_t byte;
  };
  for (const Case& c :
       {Case{{3, kCW, 1.0, 0}, 54}, Case{{3, kCW, 2.0, 0}, 99},
        // Not continuous: the middle of the range, whatever the speed.
        Case{{3, kCCW, 2.0, 0}, 124}, Case{{3, kCCW, 0.1, 0}, 124},
        // Stopped, but the type only turns: the first turning slot, at the payload's speed.
        Case{{3, kStopped, 2.0, 0}, 99}, Case{{0, kCW, 1.0, 0}, 4}, Case{{5, kIndexed, 0, 0}, 202}}) {
    bench.fixtureNode().setPrismWheel0Payload(c.payload);
    EXPECT_EQ(bench.output(*spec), (Bytes{c.byte}))
        << c.payload.prismType << " " << int(c.payload.prismRotationMode);
  }

  struct ConstrainCase {
    PrismWheelPayload in;
    std::optional<PrismWheelPayload> out;
  };
  for (const ConstrainCase& c :
       {ConstrainCase{{0, kCW, 1, 0}, PrismWheelPayload{0, kStopped, 1, 0}},
        ConstrainCase{{4, kCCW, 5, 10}, PrismWheelPayload{3, kCCW, 2, 10}},
        ConstrainCase{{5, kIndexed, -1, 400}, PrismWheelPayload{5, kIndexed, 0, 360}}}) {
    AnyFeaturePayload value = c.in;
    EXPECT_EQ(spec->constrainPayload(value).has_value(), c.out.has_value());
    EXPECT_EQ(std::get<PrismWheelPayload>(value), c.out.value_or(c.in)) << c.in.prismType;
  }
  std::int8_t rotation = kCW;
  EXPECT_TRUE(spec->matchPrismType(0, rotation));
  EXPECT_EQ(rotation, kStopped);
  EXPECT_FALSE(spec->matchPrismType(8, rotation));
}

// The arrangement of the built-in moving head: a three-facet prism on the
// upper half of the wheel channel and a rotation channel.
TEST(DMXPrismWheelSpec, RotationChannel) {
  SpecBench bench;
  addWheel(bench, 8, {{{0, 127}, {{"type", 0}}}, {{128, 255}, {{"type", 3}}}});
  addCompanion<ZQPrismRotationCapability>(
      bench, 9, 0,
      {{{0, 9}, {{"mode", 0}}},
       {{10, 132},
        {{"mode", 1}, {"direction", 0}, {"minSpeed", 0.05}, {"maxSpeed", 1.0}, {"transformation", 1}}},
       {{133, 255}, {{"mode", 1}, {"direction", 1}, {"minSpeed", 0.05}, {"maxSpeed", 1.0}}}});
  auto spec = bench.make<DMXPrismWheelSpec>(StandardFeature::prismWheel0);
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{8, 9}));
  EXPECT_EQ(spec->rotationSpeedRange(), (ClosedRange<double>{0.05, 1.0}));
  EXPECT_TRUE(spec->supportsCWRotation() && spec->supportsCCWRotation() && spec->supportsRotationSpeed());
  struct Case {
    PrismWheelPayload payload;
    Bytes bytes;
  };
  for (const Case& c : {Case{{3, kCW, 1.0, 0}, {191, 10}}, Case{{3, kCW, 0.05, 0}, {191, 132}},
                        Case{{3, kCCW, 1.0, 0}, {191, 255}}, Case{{3, kStopped, 1.0, 0}, {191, 4}},
                        Case{{0, kCW, 1.0, 0}, {63, 4}}}) {
    bench.fixtureNode().setPrismWheel0Payload(c.payload);
    EXPECT_EQ(bench.output(*spec), c.bytes) << c.payload.prismType << " " << int(c.payload.prismRotationMode);
  }
  spec->writeHighlightPayload(bench.fixtureNode(), *bench.fixtureSpec);
  EXPECT_EQ(bench.fixtureNode().prismWheel0Payload(), (PrismWheelPayload{0, kStopped, 0.05, 0}));
}

TEST(DMXPrismWheelSpec, RotationAndIndexingShareAChannel) {
  SpecBench bench;
  addWheel(bench, 0, {{{0, 127}, {{"type", 0}}}, {{128, 255}, {{"type", 6}}}});
  addCompanion<ZQPrismRotationCapability>(
      bench, 1, 0, {{{0, 4}, {{"mode", 0}}}, {{128, 255}, {{"mode", 1}, {"direction", 0}}}});
  addCompanion<ZQPrismAngleCapability>(bench, 1, 0, {{{5, 127}, {{"minAngle", 0.0}, {"maxAngle", 360.0}}}});
  addCompanion<ZQPrismAngleFineCapability>(bench, 2, 0, {{{0, 255}, {}}});
  auto spec = bench.make<DMXPrismWheelSpec>(StandardFeature::prismWheel0);
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{0, 1, 2}));
  struct Case {
    PrismWheelPayload payload;
    Bytes bytes;
  };
  // Stopped: the no-rotation byte, not 0.
  for (const Case& c : {Case{{6, kStopped, 0, 0}, {191, 2, 0}}, Case{{6, kCW, 1, 0}, {191, 191, 0}},
                        Case{{6, kIndexed, 0, 180}, {191, 66, 0}}, Case{{6, kStopped, 0, 0}, {191, 2, 0}}}) {
    bench.fixtureNode().setPrismWheel0Payload(c.payload);
    EXPECT_EQ(bench.output(*spec), c.bytes) << int(c.payload.prismRotationMode);
  }
}

TEST(DMXPrismWheelSpec, IndexedRequestsUseSlotsThatDoNotTurn) {
  SpecBench bench;
  addWheel(bench, 0, {{{0, 99}, {{"type", 3}, {"rotates", true}}}, {{100, 199}, {{"type", 3}}}});
  auto spec = bench.make<DMXPrismWheelSpec>(StandardFeature::prismWheel0);
  std::int8_t rotation = kIndexed;
  EXPECT_TRUE(spec->matchPrismType(3, rotation));
  EXPECT_EQ(rotation, kIndexed);
  bench.fixtureNode().setPrismWheel0Payload({3, kIndexed, 0, 45});
  EXPECT_EQ(bench.output(*spec), (Bytes{149}));
}

// The profile's angles go to the indexing channel reduced into [0, 360), as
// they always have been; no built-in profile has prism indexing.
TEST(DMXPrismWheelSpec, IndexingAnglesAreReducedIntoOneTurn) {
  SpecBench bench;
  addWheel(bench, 0, {{{0, 255}, {{"type", 3}}}});
  addCompanion<ZQPrismAngleCapability>(bench, 1, 0, {{{0, 255}, {{"minAngle", -90.0}, {"maxAngle", 90.0}}}});
  auto spec = bench.make<DMXPrismWheelSpec>(StandardFeature::prismWheel0);
  EXPECT_EQ(spec->angleRange(), (ClosedRange<double>{-90, 90}));
  ASSERT_TRUE(spec->angleTransformer());
  EXPECT_EQ(spec->angleTransformer()->inputMin, 90);
  EXPECT_EQ(spec->angleTransformer()->inputMax, 270);
  bench.fixtureNode().setPrismWheel0Payload({3, kIndexed, 0, 0});
  EXPECT_EQ(bench.output(*spec), (Bytes{127, 0}));
  bench.fixtureNode().setPrismWheel0Payload({3, kIndexed, 0, 180});
  EXPECT_EQ(bench.output(*spec), (Bytes{127, 127}));
}

TEST(DMXPrismWheelSpec, DoubledCompanionsAreReported) {
  SpecBench bench;
  addWheel(bench, 0, {{{0, 255}, {{"type", 3}}}});
  auto first =
      addCompanion<ZQPrismRotationCapability>(bench, 1, 0, {{{0, 255}, {{"mode", 1}, {"direction", 0}}}});
  auto second =
      addCompanion<ZQPrismRotationCapability>(bench, 2, 0, {{{0, 255}, {{"mode", 1}, {"direction", 0}}}});
  auto spec = bench.make<DMXPrismWheelSpec>(StandardFeature::prismWheel0);
  const std::string text = validationText("FED-ValidationError-MultipleCapabilitiesForPrismWheel",
                                          {first->localizedName(), std::int64_t{1}});
  EXPECT_EQ(bench.errors(), (std::vector<std::string>{text, text}));
  EXPECT_EQ(bench.errorCapabilities(), (std::vector<std::shared_ptr<ZQCapability>>{first, second}));
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{0, 1}));
}

}  // namespace dmx_prism_wheel_spec_tests
}  // namespace tarnovel::test
