#include "FixtureSpecs/DMXGoboWheelSpec.h"
#include "FixtureSpecs/tests/support/DMXSpecTestSupport.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "TarnovelBase/ZQGobo.h"

namespace tarnovel::test {
namespace dmx_gobo_wheel_spec_tests {

constexpr std::int8_t kStopped = rawValue(GoboRotationMode::stopped);
constexpr std::int8_t kCW = rawValue(GoboRotationMode::rotatingCW);
constexpr std::int8_t kCCW = rawValue(GoboRotationMode::rotatingCCW);
constexpr std::int8_t kBouncing = rawValue(GoboRotationMode::bouncing);
constexpr std::int8_t kIndexed = rawValue(GoboRotationMode::indexed);
constexpr std::int8_t kShaking = rawValue(GoboShakeMode::shaking);

Params slot(std::string_view identifier, Params extra = {}) {
  Params parameters{{"mode", 0}, {"goboIdentifier", std::string(identifier)}};
  for (auto& [key, value] : extra) parameters.insert_or_assign(key, value);
  return parameters;
}

Gobo gobo(std::string_view identifier) {
  return *Gobo::initFromIdentifier(identifier, 0);
}

std::shared_ptr<ZQGoboCapability> addWheel(SpecBench& bench, std::uint64_t channel,
                                           std::initializer_list<std::pair<DMXRange, Params>> settings) {
  auto wheel = bench.add<ZQGoboCapability>(channel);
  for (const auto& [range, parameters] : settings) wheel->addSettingWithRange(range, parameters);
  return wheel;
}

template <class Kind>
std::shared_ptr<Kind> addCompanion(SpecBench& bench, std::uint64_t channel, int wheel,
                                   std::initializer_list<std::pair<DMXRange, Params>> settings) {
  auto capability = bench.add<Kind>(channel);
  capability->setGoboWheelIndex(wheel);
  if (capability->numberOfSettings() == 1 && settings.size() == 1) {
    auto setting = std::static_pointer_cast<ZQMutableSetting>(capability->setting());
    setting->setRange(settings.begin()->first);
    setting->setParameters(settings.begin()->second);
  } else {
    for (const auto& [range, parameters] : settings) capability->addSettingWithRange(range, parameters);
  }
  return capability;
}

GoboWheelPayload payload(Gobo g, std::int8_t rotation = 0, std::int8_t shake = 0, double rotationSpeed = 0,
                         double angle = 0, double shakeSpeed = 0, double cycleSpeed = 0) {
  return GoboWheelPayload{g, rotation, shake, rotationSpeed, angle, shakeSpeed, cycleSpeed};
}

TEST(DMXGoboWheelSpec, WheelsInPersonalityOrder) {
  SpecBench bench;
  addWheel(bench, 2, {{{0, 255}, slot("builtin.Star")}});
  addWheel(bench, 5, {{{0, 127}, slot("builtin.open")}, {{128, 255}, slot("builtin.Star")}});
  auto second = bench.make<DMXGoboWheelSpec>(StandardFeature::goboWheel1);
  EXPECT_EQ(second->wheelIndex(), 1);
  EXPECT_EQ(SpecBench::channels(*second), (std::vector<std::uint64_t>{5}));
  EXPECT_TRUE(isNotSupported([&] { bench.make<DMXGoboWheelSpec>(StandardFeature::goboWheel2); }));

  SpecBench noSlots;
  addWheel(noSlots, 0, {{{0, 127}, slot("builtin.Star", {{"mode", 4}})}, {{128, 255}, {{"mode", 4}}}});
  EXPECT_TRUE(isNotSupported([&] { noSlots.make<DMXGoboWheelSpec>(StandardFeature::goboWheel0); }));
}

TEST(DMXGoboWheelSpec, SlotsGobosAndNames) {
  SpecBench bench;
  addWheel(bench, 0,
           {{{0, 9}, slot("builtin.Star", {{"goboName", "Star"}})},
            {{10, 19}, slot("builtin.Flower", {{"goboName", "Flower"}})},
            {{20, 29}, slot("builtin.Star", {{"goboName", "Star Again"}, {"shaking", true}})},
            {{30, 39}, slot("builtin.open", {{"goboName", 5}})}});
  auto spec = bench.make<DMXGoboWheelSpec>(StandardFeature::goboWheel0);
  EXPECT_EQ(spec->slotSpecs().size(), 4u);
  ASSERT_EQ(spec->gobos().size(), 3u);
  EXPECT_EQ(spec->gobos()[0]->identifier(), "builtin.Star");
  EXPECT_EQ(spec->goboNames(), (std::vector<std::string>{"Star", "Flower", ""}));
  EXPECT_EQ(spec->openSlotIndex(), 2u);
  EXPECT_TRUE(spec->supportsShake());
  EXPECT_FALSE(spec->supportsShakeSpeed() || spec->supportsRotation() || spec->supportsIndexing());

  spec->writeHighlightPayload(bench.fixtureNode(), *bench.fixtureSpec);
  EXPECT_EQ(bench.fixtureNode().goboWheel0Payload(), payload(gobo("builtin.open"), 0, 0, 1.0, 0, 1.0, 0));
  // Each gobo on its slot: the middle of the slot's range.
  for (auto [identifier, shake, byte] :
       {std::tuple{"builtin.Star", kStopped, 4}, std::tuple{"builtin.Star", kShaking, 24},
        std::tuple{"builtin.Flower", kShaking, 14}, std::tuple{"builtin.open", kStopped, 34}}) {
    bench.fixtureNode().setGoboWheel0Payload(payload(gobo(identifier), 0, shake));
    EXPECT_EQ(bench.output(*spec), (Bytes{static_cast<std::uint8_t>(byte)})) << identifier;
  }
  // A gobo the wheel does not have leaves the wheel byte.
  bench.fixtureNode().setGoboWheel0Payload(payload(gobo("builtin.Dots 3")));
  EXPECT_EQ(bench.output(*spec), (Bytes{34}));
}

TEST(DMXGoboWheelSpec, WithoutOpenGoboTheFirstIsTheHighlight) {
  SpecBench bench;
  addWheel(bench, 0, {{{0, 9}, slot("builtin.Flower")}, {{10, 19}, slot("builtin.Star")}});
  addCompanion<ZQGoboShakeCapability>(bench, 1, 0, {{{0, 255}, {{"minSpeed", 2.0}, {"maxSpeed", 4.0}}}});
  auto spec = bench.make<DMXGoboWheelSpec>(StandardFeature::goboWheel0);
  EXPECT_EQ(spec->openSlotIndex(), 0u);
  spec->writeDarkPayload(bench.fixtureNode(), *bench.fixtureSpec);
  EXPECT_EQ(bench.fixtureNode().goboWheel0Payload(), payload(gobo("builtin.Flower"), 0, 0, 1.0, 0, 2.0, 0));
}

TEST(DMXGoboWheelSpec, RotationChannelSettingsAndRanges) {
  SpecBench stopOnly;
  addWheel(stopOnly, 0, {{{0, 255}, slot("builtin.Star")}});
  addCompanion<ZQGoboRotationCapability>(stopOnly, 1, 0, {{{0, 9}, {{"mode", 0}}}});
  auto noChannel = stopOnly.make<DMXGoboWheelSpec>(StandardFeature::goboWheel0);
  EXPECT_EQ(SpecBench::channels(*noChannel), (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(noChannel->rotationSpeedRange(), (ClosedRange<double>{0, 2}));
  EXPECT_FALSE(noChannel->supportsRotation());

  SpecBench bench;
  addWheel(bench, 0, {{{0, 255}, slot("builtin.Star")}});
  addCompanion<ZQGoboRotationCapability>(
      bench, 1, 0,
      {{{0, 99}, {{"mode", 5}, {"direction", 0}, {"minSpeed", 0.5}, {"maxSpeed", 3.0}}},
       {{100, 199},
        {{"mode", 5}, {"direction", 1}, {"minSpeed", 5.0}, {"maxSpeed", 1.0}, {"transformation", 1}}}});
  addCompanion<ZQGoboRotationFineCapability>(bench, 2, 0, {{{0, 255}, {}}});
  auto spec = bench.make<DMXGoboWheelSpec>(StandardFeature::goboWheel0);
  EXPECT_EQ(spec->rotationSpeedRange(), (ClosedRange<double>{0.5, 5}));
  EXPECT_TRUE(spec->supportsCWRotation() && spec->supportsCCWRotation() && spec->supportsRotationSpeed());
  EXPECT_FALSE(spec->supportsBouncingRotation());
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{0, 1, 2}));
  struct Case {
    std::int8_t rotation;
    double speed;
    Bytes bytes;
  };
  // Without a stop setting the clockwise setting's first value stops it.
  for (const Case& c :
       {Case{kCW, 0.5, {127, 0, 0}}, Case{kCW, 3.0, {127, 99, 0}}, Case{kCCW, 5, {127, 100, 0}},
        Case{kCCW, 3, {127, 149, 127}}, Case{kStopped, 3, {127, 0, 0}}, Case{kBouncing, 3, {127, 0, 0}}}) {
    bench.fixtureNode().setGoboWheel0Payload(payload(gobo("builtin.Star"), c.rotation, 0, c.speed));
    EXPECT_EQ(bench.output(*spec), c.bytes) << int(c.rotation) << " " << c.speed;
  }
}

TEST(DMXGoboWheelSpec, InlineSlots) {
  SpecBench bench;
  addCompanion<ZQGoboAngleCapability>(bench, 1, 0, {{{0, 0}, {{"minAngle", 0.0}, {"maxAngle", 180.0}}}});
  addWheel(
      bench, 0,
      {{{0, 49}, slot("builtin.Star", {{"mode", 5}, {"direction", 1}, {"minSpeed", 1.0}, {"maxSpeed", 2.0}})},
       {{50, 99}, slot("builtin.Flower", {{"mode", 2}})},
       {{100, 149}, slot("builtin.Cross", {{"mode", 1}})},
       {{150, 199}, {{"mode", 3}, {"direction", 0}, {"minSpeed", 1.0}, {"maxSpeed", 1.0}}},
       {{200, 255}, slot("builtin.Spiral", {{"rotating", true}, {"direction", 2}})}});
  auto spec = bench.make<DMXGoboWheelSpec>(StandardFeature::goboWheel0);
  const auto& slotSpecs = spec->slotSpecs();
  ASSERT_EQ(slotSpecs.size(), 5u);
  EXPECT_EQ(slotSpecs[0].rotMode, kCCW);
  EXPECT_EQ(slotSpecs[0].inlineProperty, DMXGoboWheelSpec::InlineProperty::rotationSpeed);
  EXPECT_EQ(slotSpecs[1].rotMode, kIndexed);
  EXPECT_EQ(slotSpecs[2].shakeMode, kShaking);
  EXPECT_EQ(slotSpecs[3].valueTransformer.inputMin, 0.2);
  EXPECT_EQ(slotSpecs[3].valueTransformer.inputMax, 1.0);
  EXPECT_EQ(slotSpecs[4].rotMode, kBouncing);
  EXPECT_EQ(spec->cycleSpeedRange(), (ClosedRange<double>{0.2, 1.0}));
  EXPECT_TRUE(spec->supportsCWCycleSpeed());
  EXPECT_FALSE(spec->supportsCCWCycleSpeed());
  // A turning slot of any direction counts as clockwise rotation.
  EXPECT_TRUE(spec->supportsCWRotation());
  EXPECT_FALSE(spec->supportsCCWRotation() || spec->supportsBouncingRotation());
  EXPECT_TRUE(spec->supportsRotationSpeed() && spec->supportsShakeSpeed() && spec->supportsIndexing());

  struct Case {
    GoboWheelPayload payload;
    std::uint8_t wheelByte;
  };
  for (const Case& c : {Case{payload(gobo("builtin.Star"), kCCW, 0, 2.0), 49},
                        Case{payload(gobo("builtin.Star"), kCCW, 0, 1.5), 36},
                        // Asked to stop, the rotating slot turns at its slowest.
                        Case{payload(gobo("builtin.Star"), kStopped, 0, 2.0), 0},
                        Case{payload(gobo("builtin.Flower"), kIndexed, 0, 0, 90), 74},
                        Case{payload(gobo("builtin.Cross"), 0, kShaking, 0, 0, 3), 149},
                        // Its only slot shakes: the cross shakes at the payload's speed.
                        Case{payload(gobo("builtin.Cross"), 0, 0, 0, 0, 3), 149},
                        Case{payload(Gobo::clockwiseCycle, kCW, 0, 0, 0, 0, 0.6), 174},
                        Case{payload(gobo("builtin.Spiral"), kBouncing), 227}}) {
    bench.fixtureNode().setGoboWheel0Payload(c.payload);
    EXPECT_EQ(bench.output(*spec)[0], c.wheelByte) << c.payload.gobo.identifier();
  }
}

TEST(DMXGoboWheelSpec, MatchingGobosAndModes) {
  SpecBench bench;
  addWheel(bench, 0,
           {{{0, 9}, slot("builtin.open")},
            {{10, 19}, slot("builtin.Star", {{"rotating", true}, {"direction", 2}})},
            {{20, 29}, slot("builtin.Flower")}});
  auto spec = bench.make<DMXGoboWheelSpec>(StandardFeature::goboWheel0);

  struct Case {
    GoboWheelPayload in;
    std::optional<GoboWheelPayload> out;
  };
  const Case cases[] = {
      // The open gobo never rotates.
      {payload(gobo("builtin.open"), kCW, 0, 1), payload(gobo("builtin.open"), kStopped, 0, 1, 0, 1)},
      // Clockwise meets the bouncing slot in the compatible pass and stays clockwise.
      {payload(gobo("builtin.Star"), kCW, 0, 1), payload(gobo("builtin.Star"), kCW, 0, 1, 0, 1)},
      // The last resort takes the slot's modes.
      {payload(gobo("builtin.Flower"), kCCW, kShaking),
       payload(gobo("builtin.Flower"), kStopped, 0, 0, 0, 1)},
      {payload(gobo("builtin.Cross")), std::nullopt},
      {payload(gobo("builtin.Star"), -3, 0, -5, 400, 9, 9),
       payload(gobo("builtin.Star"), kBouncing, 0, 0, 360, 3, 0)},
  };
  for (const Case& c : cases) {
    AnyFeaturePayload value = c.in;
    const auto result = spec->constrainPayload(value);
    EXPECT_EQ(result.has_value(), c.out.has_value()) << c.in.gobo.identifier();
    EXPECT_EQ(std::get<GoboWheelPayload>(value), c.out.value_or(c.in)) << c.in.gobo.identifier();
  }

  std::int8_t rotation = kCW, shake = kShaking;
  EXPECT_TRUE(spec->matchGobo(*ZQGobo::openGobo(), rotation, shake));
  EXPECT_EQ(rotation, kStopped);
  EXPECT_EQ(shake, 0);
  rotation = kCW;
  EXPECT_FALSE(spec->matchGobo(*ZQGobo::initWithIdentifier("builtin.Cross", nullptr), rotation, shake));
}

// The arrangement of the built-in moving head: indexing on the lower half of
// one channel, rotation on the upper half.
TEST(DMXGoboWheelSpec, RotationAndIndexingShareAChannel) {
  SpecBench bench;
  addWheel(bench, 6, {{{0, 127}, slot("builtin.Star")}, {{128, 255}, slot("builtin.Flower")}});
  addCompanion<ZQGoboAngleCapability>(bench, 7, 0, {{{0, 127}, {{"minAngle", 0.0}, {"maxAngle", 360.0}}}});
  addCompanion<ZQGoboRotationCapability>(
      bench, 7, 0,
      {{{128, 190},
        {{"mode", 5}, {"direction", 0}, {"minSpeed", 0.05}, {"maxSpeed", 1.5}, {"transformation", 1}}},
       {{191, 193}, {{"mode", 0}}},
       {{194, 255}, {{"mode", 5}, {"direction", 1}, {"minSpeed", 0.05}, {"maxSpeed", 1.5}}}});
  auto spec = bench.make<DMXGoboWheelSpec>(StandardFeature::goboWheel0);
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{6, 7}));
  struct Case {
    GoboWheelPayload payload;
    Bytes bytes;
  };
  for (const Case& c : {Case{payload(gobo("builtin.Star"), kIndexed, 0, 0, 180), {63, 63}},
                        Case{payload(gobo("builtin.Star"), kCW, 0, 1.5), {63, 128}},
                        Case{payload(gobo("builtin.Star"), kCW, 0, 0.05), {63, 190}},
                        Case{payload(gobo("builtin.Flower"), kCCW, 0, 1.5), {191, 255}},
                        Case{payload(gobo("builtin.Flower"), kStopped, 0, 1.5), {191, 0}}}) {
    bench.fixtureNode().setGoboWheel0Payload(c.payload);
    EXPECT_EQ(bench.output(*spec), c.bytes) << int(c.payload.goboRotationMode);
  }
}

TEST(DMXGoboWheelSpec, RotationAndShakeShareAChannel) {
  SpecBench bench;
  addWheel(bench, 0, {{{0, 255}, slot("builtin.Star")}});
  addCompanion<ZQGoboRotationCapability>(
      bench, 1, 0, {{{10, 99}, {{"mode", 5}, {"direction", 0}}}, {{0, 9}, {{"mode", 0}}}});
  addCompanion<ZQGoboShakeCapability>(
      bench, 1, 0, {{{100, 200}, {{"minSpeed", 1.0}, {"maxSpeed", 3.0}, {"transformation", 1}}}});
  auto spec = bench.make<DMXGoboWheelSpec>(StandardFeature::goboWheel0);
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{0, 1}));
  struct Case {
    std::int8_t rotation, shake;
    std::uint8_t byte;
  };
  // Neither: the idle shake value (the last of a falling range); shaking wins
  // also while rotating.
  for (const Case& c :
       {Case{kStopped, 0, 200}, Case{kCW, 0, 54}, Case{kCW, kShaking, 150}, Case{kStopped, kShaking, 150}}) {
    bench.fixtureNode().setGoboWheel0Payload(payload(gobo("builtin.Star"), c.rotation, c.shake, 1, 0, 2));
    EXPECT_EQ(bench.output(*spec)[1], c.byte) << int(c.rotation) << " " << int(c.shake);
  }
}

// Rotation, indexing and shake on one channel: each function that is asked
// for gets the channel, shaking first; indexing is not undone by the idle
// shake value.
TEST(DMXGoboWheelSpec, RotationIndexingAndShakeShareAChannel) {
  SpecBench bench;
  addWheel(bench, 0, {{{0, 255}, slot("builtin.Star")}});
  addCompanion<ZQGoboAngleCapability>(bench, 1, 0, {{{0, 63}, {{"minAngle", 0.0}, {"maxAngle", 360.0}}}});
  addCompanion<ZQGoboRotationCapability>(
      bench, 1, 0, {{{64, 127}, {{"mode", 5}, {"direction", 0}, {"minSpeed", 0.5}, {"maxSpeed", 1.5}}}});
  addCompanion<ZQGoboShakeCapability>(bench, 1, 0, {{{128, 255}, {{"minSpeed", 1.0}, {"maxSpeed", 3.0}}}});
  auto spec = bench.make<DMXGoboWheelSpec>(StandardFeature::goboWheel0);
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{0, 1}));
  struct Case {
    std::int8_t rotation, shake;
    double angle;
    std::uint8_t byte;
  };
  for (const Case& c : {Case{kIndexed, 0, 360, 63}, Case{kIndexed, 0, 0, 0}, Case{kCW, 0, 0, 127},
                        Case{kIndexed, kShaking, 180, 255}, Case{kStopped, 0, 0, 128}}) {
    bench.fixtureNode().setGoboWheel0Payload(
        payload(gobo("builtin.Star"), c.rotation, c.shake, 1.5, c.angle, 3));
    EXPECT_EQ(bench.output(*spec)[1], c.byte) << int(c.rotation) << " " << int(c.shake) << " " << c.angle;
  }
}

TEST(DMXGoboWheelSpec, DoubledCompanionsAreReported) {
  SpecBench bench;
  addWheel(bench, 0, {{{0, 255}, slot("builtin.Star")}});
  auto first = addCompanion<ZQGoboShakeCapability>(bench, 1, 0, {{{0, 255}, {}}});
  auto second = addCompanion<ZQGoboShakeCapability>(bench, 2, 0, {{{0, 255}, {}}});
  addCompanion<ZQGoboShakeCapability>(bench, 3, 1, {{{0, 255}, {}}});
  auto spec = bench.make<DMXGoboWheelSpec>(StandardFeature::goboWheel0);
  const std::string text = validationText("FED-ValidationError-MultipleCapabilitiesForGoboWheel",
                                          {first->localizedName(), std::int64_t{1}});
  EXPECT_EQ(bench.errors(), (std::vector<std::string>{text, text}));
  EXPECT_EQ(bench.errorCapabilities(), (std::vector<std::shared_ptr<ZQCapability>>{first, second}));
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{0, 1}));
}

}  // namespace dmx_gobo_wheel_spec_tests
}  // namespace tarnovel::test

namespace tarnovel::test {
namespace dmx_gobo_wheel_spec_tests {

// A companion on a channel the mode does not have is never driven; the rest
// of the wheel still works.
TEST(DMXGoboWheelSpec, CompanionBeyondTheFootprintIsLeftOut) {
  SpecBench bench;
  addWheel(bench, 0, {{{0, 127}, slot("builtin.Star")}, {{128, 255}, slot("builtin.Flower")}});
  auto rotation =
      addCompanion<ZQGoboRotationCapability>(bench, 600, 0, {{{0, 255}, {{"mode", 5}, {"direction", 0}}}});
  addCompanion<ZQGoboAngleCapability>(bench, 600, 0, {{{0, 255}, {}}});
  auto spec = bench.make<DMXGoboWheelSpec>(StandardFeature::goboWheel0);
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(bench.errors().size(), 2u);
  for (std::int8_t mode : {kCW, kIndexed, kStopped}) {
    bench.fixtureNode().setGoboWheel0Payload(payload(gobo("builtin.Flower"), mode, 0, 1, 90));
    EXPECT_EQ(bench.output(*spec), (Bytes{191})) << int(mode);
  }
  EXPECT_TRUE(bench.used.contains(rotation));
}

}  // namespace dmx_gobo_wheel_spec_tests
}  // namespace tarnovel::test
