#include "FixtureSpecs/DMXPanTiltSpec.h"
#include "FixtureSpecs/tests/support/DMXSpecTestSupport.h"
#include "TarnovelBase/SharedEnumerations.h"

#include <numbers>

namespace tarnovel::test {
namespace dmx_pan_tilt_spec_tests {

constexpr double kPi = std::numbers::pi;
constexpr std::int8_t kStopped = rawValue(InfiniteMovementMode::stopped);
constexpr std::int8_t kCW = rawValue(InfiniteMovementMode::rotatingCW);
constexpr std::int8_t kCCW = rawValue(InfiniteMovementMode::rotatingCCW);

// Switches the class-wide flag for one test.
class IgnoringAllowedRanges {
 public:
  IgnoringAllowedRanges() { DMXPanTiltSpec::setIgnoresAllowedRanges(true); }
  ~IgnoringAllowedRanges() { DMXPanTiltSpec::setIgnoresAllowedRanges(false); }
};

// Pan and tilt with fine channels on channels 0 ... 3; a 540° / 270° head.
struct MovingHead {
  explicit MovingHead(std::int64_t beams = 1) : bench(beams) {
    bench.profile->setPanRange(540);
    bench.profile->setTiltRange(270);
  }
  void addPanTilt() {
    bench.add<ZQPanCapability>(0);
    bench.add<ZQPanFineCapability>(1);
    bench.add<ZQTiltCapability>(2);
    bench.add<ZQTiltFineCapability>(3);
  }
  std::shared_ptr<DMXPanTiltSpec> make(const FixtureInterface* fixture = nullptr) {
    return bench.make<DMXPanTiltSpec>(StandardFeature::panTilt, fixture);
  }
  Bytes output(const DMXPanTiltSpec& spec, PanTiltPayload payload) {
    bench.segmentNode(0).setPanTiltPayload(payload);
    return bench.output(spec);
  }
  SpecBench bench;
};

TEST(DMXPanTiltSpec, AnglesSpreadOverTheWholeTravelInSixteenBits) {
  MovingHead head;
  head.addPanTilt();
  const double half = 1.5 * kPi;  // 270°
  const double tiltHalf = 0.75 * kPi;
  auto limits = test::FakeDMXFixture::withLimits({-half, half}, {-tiltHalf, tiltHalf});
  auto spec = head.make(&limits);
  EXPECT_EQ(spec->physicalPanRange(), (ClosedRange<double>{-half, half}));
  EXPECT_EQ(spec->physicalTiltRange(), (ClosedRange<double>{-tiltHalf, tiltHalf}));
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{0, 1, 2, 3}));
  EXPECT_FALSE(spec->supportsSegmentGranularity());
  EXPECT_EQ(head.output(*spec, {0, 0}), (Bytes{127, 255, 127, 255}));
  EXPECT_EQ(head.output(*spec, {-half, tiltHalf}), (Bytes{0, 0, 255, 255}));
  EXPECT_EQ(head.output(*spec, {half, -tiltHalf}), (Bytes{255, 255, 0, 0}));
  EXPECT_EQ(head.output(*spec, {1.5, 0}), (Bytes{168, 189, 127, 255}));
  EXPECT_TRUE(head.bench.errors().empty());
}

TEST(DMXPanTiltSpec, LimitsClampTheOutputUnlessIgnored) {
  MovingHead head;
  head.addPanTilt();
  auto limits = test::FakeDMXFixture::withLimits({-1.0, 1.5}, {0, 2.0});
  auto spec = head.make(&limits);
  EXPECT_EQ(head.output(*spec, {2.0, 0}), (Bytes{168, 189, 127, 255}));
  {
    IgnoringAllowedRanges ignoring;
    EXPECT_EQ(head.output(*spec, {2.0, 0}), (Bytes{182, 82, 127, 255}));
    AnyFeaturePayload payload = PanTiltPayload{2.0, -1};
    ASSERT_TRUE(spec->constrainPayload(payload));
    EXPECT_EQ(std::get<PanTiltPayload>(payload).panAngle, 1.5);
    EXPECT_EQ(std::get<PanTiltPayload>(payload).tiltAngle, 0);
  }
  EXPECT_EQ(spec->clampedPosition({-3, 3}), (FixturePosition{-1.0, 2.0}));

  // Without a fixture every angle is clamped to 0.
  MovingHead bare;
  bare.addPanTilt();
  auto unpatched = bare.make();
  EXPECT_EQ(unpatched->allowedPanRange(), (ClosedRange<double>{0, 0}));
  EXPECT_EQ(bare.output(*unpatched, {1.0, -2.0}), (Bytes{127, 255, 127, 255}));
  unpatched->writeHighlightPayload(bare.bench.fixtureNode(), *bare.bench.fixtureSpec);
  EXPECT_EQ(bare.bench.fixtureNode().panTiltPayload(), (PanTiltPayload{0, 0}));
}

TEST(DMXPanTiltSpec, DefaultHighlightDarkAndZeroPayloads) {
  for (auto [upper, tilt] : {std::pair{1.2, 1.2}, std::pair{2.0, kPi / 2}}) {
    MovingHead head;
    head.addPanTilt();
    auto limits = test::FakeDMXFixture::withLimits({-1, 1}, {-1, upper});
    auto spec = head.make(&limits);
    auto& node = head.bench.fixtureNode();
    node.setPanTiltPayload({0.3, 0.4, kCW, kCW, 1, 1});
    spec->writeHighlightPayload(node, *head.bench.fixtureSpec);
    EXPECT_EQ(node.panTiltPayload(), (PanTiltPayload{0, tilt}));
    node.setPanTiltPayload({0.3, 0.4});
    spec->writeDarkPayload(node, *head.bench.fixtureSpec);
    EXPECT_EQ(node.panTiltPayload(), (PanTiltPayload{0, tilt}));
    spec->writeZeroPayload(node);
    EXPECT_EQ(node.panTiltPayload(), (PanTiltPayload{0, 0}));
    DMXPanTiltSpec::writeDefaultPayload(node);
    EXPECT_EQ(node.panTiltPayload(), (PanTiltPayload{0, 1.5707963267948966}));
  }
}

TEST(DMXPanTiltSpec, PanAndTiltAreBothNeeded) {
  MovingHead panOnly;
  panOnly.bench.add<ZQPanCapability>(0);
  EXPECT_TRUE(isNotSupported([&] { panOnly.make(); }));
  MovingHead tiltOnly;
  tiltOnly.bench.add<ZQTiltCapability>(0);
  EXPECT_TRUE(isNotSupported([&] { tiltOnly.make(); }));
  EXPECT_TRUE(tiltOnly.bench.errors().empty());
}

TEST(DMXPanTiltSpec, BeamGroupWithoutTiltIsEmpty) {
  MovingHead head(2);
  head.bench.add<ZQPanCapability>(0, platform::IndexSet{0});
  head.bench.add<ZQPanCapability>(1, platform::IndexSet{1});
  head.bench.add<ZQTiltCapability>(2, platform::IndexSet{0});
  auto limits = test::FakeDMXFixture::withLimits({-5, 5}, {-5, 5});
  auto spec = head.make(&limits);
  ASSERT_EQ(spec->beamGroups().size(), 2u);
  EXPECT_TRUE(spec->supportsSegmentGranularity());
  EXPECT_EQ(spec->beamGroupIndexForSegment(1), std::optional<std::uint16_t>(1));
  // Only the first group's channels exist; the second pan channel is never driven.
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{0, 2}));
  ASSERT_EQ(spec->beamGroupSpecs().size(), 2u);
  EXPECT_FALSE(spec->beamGroupSpecs()[1][DMXPanTiltSpec::MovingLightDimension::pan].finite);
  head.bench.segmentNode(0).setPanTiltPayload({0, 0});
  head.bench.segmentNode(1).setPanTiltPayload({-5, 5});
  EXPECT_EQ(head.bench.output(*spec), (Bytes{127, 127}));
}

TEST(DMXPanTiltSpec, SegmentsOfSeparateHeads) {
  MovingHead head(2);
  for (std::uint64_t beam : {0, 1}) {
    head.bench.add<ZQPanCapability>(beam * 2, platform::IndexSet{beam});
    head.bench.add<ZQTiltCapability>(beam * 2 + 1, platform::IndexSet{beam});
  }
  auto limits = test::FakeDMXFixture::withLimits({-5, 5}, {-5, 5});
  auto spec = head.make(&limits);
  head.bench.segmentNode(0).setPanTiltPayload({-1.5 * kPi, -0.75 * kPi});
  head.bench.segmentNode(1).setPanTiltPayload({1.5 * kPi, 0.75 * kPi});
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{0, 1, 2, 3}));
  EXPECT_EQ(head.bench.output(*spec), (Bytes{0, 0, 255, 255}));
}

std::shared_ptr<ZQInfinitePanCapability> addInfinitePan(
    SpecBench& bench, std::uint64_t channel, std::initializer_list<std::pair<DMXRange, Params>> settings) {
  auto rotation = bench.add<ZQInfinitePanCapability>(channel);
  for (const auto& [range, parameters] : settings) rotation->addSettingWithRange(range, parameters);
  return rotation;
}

TEST(DMXPanTiltSpec, EndlessRotation) {
  MovingHead head;
  head.addPanTilt();
  addInfinitePan(head.bench, 4,
                 {{{0, 9}, {{"mode", 0}}},
                  {{10, 127}, {{"mode", 1}, {"minSpeed", 2.0}, {"maxSpeed", 0.5}}},
                  {{128, 255}, {{"mode", 2}, {"minSpeed", 1.0}, {"maxSpeed", 3.0}, {"transformation", 1}}}});
  auto limits = test::FakeDMXFixture::withLimits({-5, 5}, {-5, 5});
  auto spec = head.make(&limits);
  EXPECT_TRUE(spec->supportsInfinitePan() && spec->supportsInfinitePanCW() && spec->supportsInfinitePanCCW());
  EXPECT_FALSE(spec->supportsInfiniteTilt());
  EXPECT_EQ(spec->infinitePanSpeedRange(), (ClosedRange<double>{0.5, 3}));
  EXPECT_EQ(spec->infiniteTiltSpeedRange(), (ClosedRange<double>{0, 0}));
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{0, 1, 4, 2, 3}));
  struct Case {
    std::int8_t mode;
    double speed;
    std::uint8_t byte;
  };
  for (const Case& c : {Case{kCW, 0.5, 10}, Case{kCW, 2.0, 127}, Case{kCW, 9, 127}, Case{kCCW, 1.0, 255},
                        Case{kCCW, 3.0, 128}, Case{kStopped, 2.0, 4}, Case{5, 1.0, 4}, Case{-1, 1.0, 4}}) {
    EXPECT_EQ(head.output(*spec, {0, 0, c.mode, kCW, c.speed, 1})[2], c.byte)
        << int(c.mode) << " " << c.speed;
  }
}

TEST(DMXPanTiltSpec, StoppedValueWithoutAStopSetting) {
  struct Case {
    std::vector<std::pair<DMXRange, Params>> settings;
    std::uint8_t stopped;
    ClosedRange<double> speeds;
  };
  const Case cases[] = {
      {{{{128, 190}, {{"mode", 1}}}}, 128, {0, 1}},
      {{{{128, 190}, {{"mode", 1}, {"transformation", 1}, {"minSpeed", 0.2}, {"maxSpeed", 1.5}}}},
       190,
       {0, 1.5}},
      // With both directions the counter-clockwise one gives the stop.
      {{{{10, 100}, {{"mode", 1}}}, {{150, 200}, {{"mode", 2}, {"transformation", 1}}}}, 200, {0, 1}},
  };
  for (const Case& c : cases) {
    MovingHead head;
    head.addPanTilt();
    auto rotation = head.bench.add<ZQInfinitePanCapability>(4);
    for (const auto& [range, parameters] : c.settings) rotation->addSettingWithRange(range, parameters);
    auto spec = head.make();
    EXPECT_EQ(head.output(*spec, {0, 0, kStopped, kStopped, 0, 0})[2], c.stopped);
    EXPECT_EQ(spec->infinitePanSpeedRange(), c.speeds);
  }
}

TEST(DMXPanTiltSpec, RotationOnTheAngleChannelWinsAndMissingDirectionsStop) {
  MovingHead head;
  head.bench.add<ZQPanCapability>(0);
  head.bench.add<ZQTiltCapability>(1);
  // Rotation on the pan channel itself, counter-clockwise only.
  addInfinitePan(head.bench, 0, {{{0, 9}, {{"mode", 0}}}, {{200, 255}, {{"mode", 2}}}});
  auto limits = test::FakeDMXFixture::withLimits({-5, 5}, {-5, 5});
  auto spec = head.make(&limits);
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(head.output(*spec, {1.0, 0, kCCW, kStopped, 0.5, 0}), (Bytes{227, 127}));
  EXPECT_EQ(head.output(*spec, {1.0, 0, kCW, kStopped, 0.5, 0}), (Bytes{4, 127}));
}

TEST(DMXPanTiltSpec, ConstrainRefusesMissingDirectionsAndClampsSpeeds) {
  MovingHead head;
  head.addPanTilt();
  addInfinitePan(head.bench, 4, {{{10, 127}, {{"mode", 1}, {"minSpeed", 0.2}, {"maxSpeed", 1.5}}}});
  auto limits = test::FakeDMXFixture::withLimits({-5, 5}, {-5, 5});
  auto spec = head.make(&limits);
  EXPECT_EQ(spec->infinitePanSpeedRange(), (ClosedRange<double>{0, 1.5}));
  const PanTiltPayload ccw{0.1, 0.2, kCCW, kStopped, 1, 0};
  AnyFeaturePayload refused = ccw;
  EXPECT_EQ(spec->constrainPayload(refused), std::unexpected(TarnovelError::badParameter()));
  EXPECT_EQ(std::get<PanTiltPayload>(refused), ccw);
  AnyFeaturePayload tiltRotation = PanTiltPayload{0, 0, kStopped, kCW, 0, 1};
  EXPECT_FALSE(spec->constrainPayload(tiltRotation));

  AnyFeaturePayload stopped = PanTiltPayload{9, 0, kStopped, kStopped, 7, -3};
  ASSERT_TRUE(spec->constrainPayload(stopped));
  EXPECT_EQ(std::get<PanTiltPayload>(stopped), (PanTiltPayload{5, 0, kStopped, kStopped, 1.5, 0}));
}

TEST(DMXPanTiltSpec, ValidationOfRangesAndFixtureType) {
  struct Case {
    double panRange, tiltRange;
    ZQFixtureType type;
    std::vector<std::string> keys;  // in order; pan errors name the pan capability
  };
  const Case cases[] = {
      {0, 30, ZQFixtureType::movingHead, {"FED-ValidationError-NoPanRange"}},
      {89.9, 30, ZQFixtureType::scanner, {"FED-ValidationError-PanRangeTooSmall"}},
      {90, 30, ZQFixtureType::roller, {}},
      {700, 1000, ZQFixtureType::movingHeadArray, {}},
      {700.1,
       0,
       ZQFixtureType::movingHead,
       {"FED-ValidationError-PanRangeTooLarge", "FED-ValidationError-NoTiltRange"}},
      {540, 29.9, ZQFixtureType::movingHead, {"FED-ValidationError-TiltRangeTooSmall"}},
      {540,
       270,
       ZQFixtureType::PAR,
       {"FED-ValidationError-BadFixtureTypeForPanTilt", "FED-ValidationError-BadFixtureTypeForPanTilt"}},
  };
  for (const Case& c : cases) {
    SpecBench bench;
    bench.profile->setPanRange(c.panRange);
    bench.profile->setTiltRange(c.tiltRange);
    bench.profile->setType(c.type);
    auto pan = bench.add<ZQPanCapability>(0);
    auto tilt = bench.add<ZQTiltCapability>(1);
    auto spec = bench.make<DMXPanTiltSpec>(StandardFeature::panTilt);
    std::vector<std::string> expected;
    for (const std::string& key : c.keys) expected.push_back(validationText(key));
    EXPECT_EQ(bench.errors(), expected) << c.panRange << " " << c.tiltRange;
    if (c.type == ZQFixtureType::PAR) {
      EXPECT_EQ(bench.errorCapabilities(), (std::vector<std::shared_ptr<ZQCapability>>{pan, tilt}));
    }
    if (c.panRange == 0) {
      EXPECT_EQ(bench.errorCapabilities(), (std::vector<std::shared_ptr<ZQCapability>>{pan}));
    }
  }
}

}  // namespace dmx_pan_tilt_spec_tests
}  // namespace tarnovel::test
