#include "FixtureSpecs/DMXFixtureSpec.h"

#include "FixtureSpecs/FixtureValidator.h"
#include "FixtureSpecs/tests/support/DMXTestSupport.h"
#include "TarnovelBase/ZQValidationError.h"
#include "platform/log/Log.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/tools/BuiltInFixtureProfileDefinitions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// Counts the heap allocations of this thread while a test asks for it. The
// sanitizers own operator new themselves, so there the count is off.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARNOVEL_COUNTS_ALLOCATIONS 0
#else
#define TARNOVEL_COUNTS_ALLOCATIONS 1
#endif

namespace {
thread_local bool countingAllocations = false;
thread_local std::size_t allocationCount = 0;
}  // namespace

#if TARNOVEL_COUNTS_ALLOCATIONS
void* operator new(std::size_t size) {
  if (countingAllocations) ++allocationCount;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
#endif

namespace tarnovel {
namespace dmx_fixture_spec_tests {

using platform::IndexSet;
using test::customOption;
using test::FakeDMXFixture;
using test::GoldenFrames;
using test::goldenTable;
using test::ModeBuilder;

std::shared_ptr<ZQFixtureProfile> builtIn(std::string_view fileName) {
  for (const auto& definition : builtInFixtureProfileDefinitions())
    if (definition.fileName == fileName) return definition.make();
  ADD_FAILURE() << "No built-in profile " << fileName;
  return nullptr;
}

TEST(DMXFixtureSpec, TakesItsFixtureIdentityAndFlags) {
  auto fixture = std::make_shared<FakeDMXFixture>(builtIn(BuiltInFixtureProfiles::kRGBWPAR), 1, 10);
  fixture->disabled = true;
  auto spec = DMXFixtureSpec::make(fixture, 7, 42);
  EXPECT_EQ(spec->fixtureID(), fixture->uuid());
  EXPECT_EQ(spec->index(), 7);
  EXPECT_EQ(spec->sessionID(), 42u);
  EXPECT_EQ(spec->description(), "Test Fixture");
  EXPECT_TRUE(spec->isDisabled());
  EXPECT_FALSE(spec->isHueFixture());
  // Disabled: a complete spec that never writes.
  EXPECT_NE(spec->intensity(), nullptr);
  EXPECT_NE(spec->shutter(), nullptr);
  EXPECT_FALSE(spec->hasValidDMXRange());
  // Separate dimmer and strobe channels do not compete.
  EXPECT_FALSE(spec->intensityAndShutterCompete());
  EXPECT_TRUE(builtIn(BuiltInFixtureProfiles::kMovingHead) &&
              DMXFixtureSpec::make(
                  std::make_shared<FakeDMXFixture>(builtIn(BuiltInFixtureProfiles::kMovingHead), 0, 0), 0, 1)
                  ->intensityAndShutterCompete());
}

TEST(DMXFixtureSpec, DimsThroughColourOnlyWithoutADimmer) {
  auto three = DMXFixtureSpec::make(
      std::make_shared<FakeDMXFixture>(builtIn(BuiltInFixtureProfiles::kRGBPAR), 0, 0), 0, 1);
  auto four = DMXFixtureSpec::make(
      std::make_shared<FakeDMXFixture>(builtIn(BuiltInFixtureProfiles::kRGBPAR), 1, 0), 0, 1);
  EXPECT_TRUE(three->simulatesIntensityViaColor());
  EXPECT_NE(three->intensity(), nullptr);
  EXPECT_FALSE(four->simulatesIntensityViaColor());
  // Neither a fog machine nor a laser has anything to dim with.
  EXPECT_FALSE(DMXFixtureSpec::make(
                   std::make_shared<FakeDMXFixture>(builtIn(BuiltInFixtureProfiles::kFogMachine), 0, 0), 0, 1)
                   ->simulatesIntensityViaColor());
}

TEST(DMXFixtureSpec, AFlexibleProfileTakesTheFixturesSize) {
  ModeBuilder builder;
  builder.profile().setType(ZQFixtureType::LEDMatrix);
  builder.setNumberOfBeams(1);
  builder.profile().setFlexible(true);
  builder.addComponent(0, "Red");
  builder.addComponent(1, "Green");
  builder.addComponent(2, "Blue");
  auto profile = builder.finish();

  auto fixture = std::make_shared<FakeDMXFixture>(profile, 0, 0);
  fixture->setFlexSize(8, 2);
  auto spec = DMXFixtureSpec::make(fixture, 0, 1);
  EXPECT_EQ(spec->numberOfBeams(), 16);
  EXPECT_EQ(spec->numberOfSegments(), 16u);
  EXPECT_TRUE(spec->supportsSegmentGranularity());
  EXPECT_EQ(spec->outputHelper()->footprint(), 48u);
  EXPECT_TRUE(spec->hasValidDMXRange());
  // The validator checks the mode as stored: one pixel.
  DMXFixtureSpecValidationHelper helper;
  DMXFixtureSpec stored(nullptr, profile, 0, 0, 0, "matrix", &helper);
  EXPECT_EQ(stored.numberOfBeams(), 1);
  EXPECT_EQ(stored.outputHelper(), nullptr);
  EXPECT_FALSE(stored.hasValidDMXRange());
  EXPECT_TRUE(helper.result.errors.empty());
}

// The mode comes from files: one the (sized) profile does not have leaves
// the fixture without a spec and logs why; the program goes on.
TEST(DMXFixtureSpec, AModeTheProfileDoesNotHaveGivesNoSpec) {
  ModeBuilder builder;
  builder.profile().setType(ZQFixtureType::LEDMatrix);
  builder.setNumberOfBeams(1);
  builder.addComponent(0, "Red");
  builder.profile().insertPersonality(ZQMutablePersonality::personality(), 1);
  // A damaged profile: flexible with two modes. Sizing keeps the first only.
  builder.profile().setFlexible(true);
  auto flexible = builder.finish();
  ASSERT_EQ(flexible->numberOfPersonalities(), 2u);

  struct Case {
    const char* name;
    std::shared_ptr<const ZQFixtureProfile> profile;
    std::int64_t mode;
    const char* logged;
  };
  const Case cases[] = {
      {"second mode of a sized flexible profile", flexible, 1, "uses mode 2 of the profile"},
      {"mode beyond the profile's", builtIn(BuiltInFixtureProfiles::kRGBPAR), 7,
       "uses mode 8 of the profile"},
      {"negative mode", builtIn(BuiltInFixtureProfiles::kRGBPAR), -1, "uses mode 0 of the profile"},
  };
  for (const auto& c : cases) {
    auto fixture = std::make_shared<FakeDMXFixture>(c.profile, c.mode, 0);
    fixture->setFlexSize(4, 1);
    platform::LogCapture log;
    EXPECT_EQ(DMXFixtureSpec::make(fixture, 0, 1), nullptr) << c.name;
    EXPECT_TRUE(log.contains(c.logged)) << c.name;
  }
  // Its first mode takes the fixture's size as usual.
  auto first = std::make_shared<FakeDMXFixture>(flexible, 0, 0);
  first->setFlexSize(4, 1);
  auto spec = DMXFixtureSpec::make(first, 0, 1);
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->numberOfBeams(), 4);
}

TEST(DMXFixtureSpec, FortyCustomFeaturesAtMost) {
  ModeBuilder builder;
  for (std::uint64_t channel = 0; channel < 41; ++channel)
    builder.addCustom(channel, "F" + std::to_string(channel),
                      {{{0, 127}, customOption("Off")}, {{128, 255}, customOption("On")}});
  auto profile = builder.finishMutable();
  auto spec = DMXFixtureSpec::make(
      std::make_shared<FakeDMXFixture>(ZQFixtureProfile::initWithFixtureProfile(profile), 0, 0), 0, 1);
  ASSERT_EQ(spec->customFeatureSpecs().size(), 40u);
  EXPECT_EQ(spec->customFeatureSpecs().back()->cfIndex(), 39u);
  EXPECT_EQ(spec->maxFeatureIndex(), 63);

  FixtureValidator validator(profile, 0);
  ASSERT_EQ(validator.validationErrors().size(), 1u);
  EXPECT_EQ(validator.validationErrors()[0]->description(),
            "“F40” is not used: no feature of this mode takes it.");
}

// A conditional channel in force in operating modes 0 and 2 of three: its
// spec's byte goes out there, the next claiming spec's (here the neutral
// value 100, above the settings) otherwise; changing the mode rewrites the channel on its own.
TEST(DMXFixtureSpec, ConditionalChannelsFollowTheOperatingMode) {
  ModeBuilder builder;
  auto mode = builder.add<ZQModeCapability>(0);
  mode->addSettingWithRange({0, 84}, customOption("A"));
  mode->addSettingWithRange({85, 169}, customOption("B"));
  mode->addSettingWithRange({170, 255}, customOption("C"));
  auto focus = builder.addSingle<ZQFocusCapability>(1, {0, 99}, {{"min", 0.0}, {"max", 1.0}});
  focus->setCondition(ZQMutableCapabilityCondition::condition(0, IndexSet{0, 2}));
  auto fog = builder.addSingle<ZQFogCapability>(2, {0, 99}, {{"minAmount", 0.0}, {"maxAmount", 1.0}});
  fog->setCondition(ZQMutableCapabilityCondition::condition(0, IndexSet{0}));
  GoldenFrames golden(builder.finish(), 0, 0);
  const std::size_t modeIndex = golden.spec().modeSpec()->cfIndex();
  auto select = [modeIndex](std::int64_t option) {
    return [modeIndex, option](GoldenFrames& g) {
      g.fixtureNode().setPayload(modeIndex, CustomPayload{CustomValue{option, 0}});
    };
  };
  golden.step("focus and fog 1.0", [](GoldenFrames& g) {
    g.fixtureNode().setFocusPayload({1.0});
    g.fixtureNode().setFogPayload({1.0});
  });
  golden.step("mode B", select(1));
  golden.step("mode C", select(2));
  golden.step("mode A", select(0));
  // Without the mode feature no condition holds.
  golden.step("mode undefined", [](GoldenFrames& g) {
    FeatureMask defined = g.state().definedFeatures();
    removeBit(defined, g.spec().modeSpec()->featureMaskBit());
    g.state().setDefinedFeatures(defined);
    g.fixtureNode().setFocusPayload({0.5});
    g.fixtureNode().setFogPayload({0.5});
  });
  EXPECT_EQ(golden.table(), goldenTable({
                                "focus and fog 1.0       | 00 63 63",
                                "mode B                  | 7F 64 64",
                                "mode C                  | D4 63 64",
                                "mode A                  | 2A 63 63",
                                "mode undefined          | 2A 64 64",
                            }));
}

// A universe frame is written without a heap allocation.
TEST(DMXFixtureSpec, WritingAFrameAllocatesNothing) {
  if (!TARNOVEL_COUNTS_ALLOCATIONS) GTEST_SKIP() << "The sanitizer owns operator new.";
  GoldenFrames spot(builtIn(BuiltInFixtureProfiles::kMovingHead), 0, 0);
  GoldenFrames pixels(builtIn(BuiltInFixtureProfiles::kPixelBar), 1, 15);
  for (GoldenFrames* golden : {&spot, &pixels}) {
    golden->writeHighlightPayloads();
    golden->state().commandActive = true;
  }
  test::DMXFrame frame{};
  countingAllocations = true;
  allocationCount = 0;
  static int* volatile probe;  // the counter sees allocations
  probe = new int(1);
  delete probe;
  ASSERT_EQ(allocationCount, 1u);
  allocationCount = 0;
  spot.spec().writeFrame(frame, spot.state());
  pixels.spec().writeFrame(frame, pixels.state());
  countingAllocations = false;
  EXPECT_EQ(allocationCount, 0u);
  EXPECT_NE(frame, test::DMXFrame{});
}

}  // namespace dmx_fixture_spec_tests
}  // namespace tarnovel
