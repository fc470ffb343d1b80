#include "FixtureSpecs/DMXFixtureSpec.h"
#include "FixtureSpecs/tests/support/DMXTestSupport.h"
#include "TarnovelBase/Feature.h"
#include "app/ui/support/AppInterface.h"
#include "app/ui/support/FeatureDisplayNames.h"
#include "app/ui/support/ZQUtilities.h"
#include "app/ui/support/tests/support/TestProfiles.h"
#include "platform/strings/LocalizedStrings.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"
#include "tests/ui/UiTest.h"

#include <functional>

namespace tarnovel {
namespace {

using platform::localizedString;

// Shutter states of the built-in profiles' shutter settings.
constexpr std::int64_t kClosed = 0, kOpen = 1;

class FeatureDisplayNamesTests : public test::UiTest {
 protected:
  // The fixture spec of a built-in profile's mode, after an edit of that mode.
  std::shared_ptr<const DMXFixtureSpec> spec(std::string_view file, std::size_t mode,
                                             const std::function<void(ZQMutablePersonality&)>& edit = {}) {
    auto builtIn = test::readBuiltInProfile(file);
    if (!builtIn) return nullptr;
    auto editable = ZQMutableFixtureProfile::initWithFixtureProfile(builtIn);
    auto personality = std::dynamic_pointer_cast<ZQMutablePersonality>(editable->personalities().at(mode));
    if (edit) {
      edit(*personality);
      personality->setFootprintFromCapabilities();
    }
    auto profile = ZQFixtureProfile::initWithFixtureProfile(editable);
    auto fixture = std::make_shared<test::FakeDMXFixture>(profile, static_cast<std::int64_t>(mode), 1);
    specs_.push_back(DMXFixtureSpec::make(fixture, 0, 1));
    return specs_.back();
  }

  static ZQCapabilityPtr firstOfKind(const ZQMutablePersonality& mode, const ZQCapabilityClass& kind) {
    for (const auto& capability : mode.capabilities())
      if (&capability->capabilityClass() == &kind) return capability;
    ADD_FAILURE() << "no " << kind.className();
    return nullptr;
  }

  // Keeps only the shutter settings whose states pass the test.
  static void keepShutterStates(ZQMutablePersonality& mode, const std::function<bool(std::int64_t)>& keep) {
    auto shutter = firstOfKind(mode, ZQShutterStrobeCapability::staticCapabilityClass());
    ASSERT_TRUE(shutter);
    for (std::size_t i = shutter->settings().size(); i-- > 0;) {
      const auto state = shutter->settings()[i]->objectForParameter("mode");
      if (!state || !state->integerValue() || !keep(*state->integerValue())) shutter->removeSettingAtIndex(i);
    }
  }

  std::vector<std::shared_ptr<const DMXFixtureSpec>> specs_;
};

std::optional<std::string> nameFor(std::initializer_list<const FixtureSpec*> specs, const Feature& feature) {
  return displayNameForFeature(std::span<const FixtureSpec* const>(specs.begin(), specs.size()), feature);
}

TEST_F(FeatureDisplayNamesTests, WheelsAreNumberedOnlyWhereAFixtureHasASecondOne) {
  const std::string_view spot = BuiltInFixtureProfiles::kMovingHead;
  auto single = spec(spot, 0);
  auto twoWheels = spec(spot, 0, [](ZQMutablePersonality& mode) {
    auto second = ZQColorWheelCapability::staticCapabilityClass().capabilityWithCapability(
        firstOfKind(mode, ZQColorWheelCapability::staticCapabilityClass()), true);
    second->setChannel(15);
    mode.addCapability(second);
  });
  ASSERT_TRUE(single && twoWheels);
  ASSERT_EQ(single->colorWheel1(), nullptr);
  ASSERT_NE(twoWheels->colorWheel1(), nullptr);

  const std::string colorWheel = localizedString("FeatureName-ColorWheel");
  EXPECT_EQ(nameFor({single.get()}, Feature::colorWheel0), colorWheel);
  EXPECT_EQ(nameFor({single.get(), single.get()}, Feature::colorWheel0), colorWheel);
  // One fixture with a second wheel numbers the wheels for the whole set.
  EXPECT_EQ(nameFor({single.get(), twoWheels.get()}, Feature::colorWheel0), colorWheel + " 1");
  EXPECT_EQ(nameFor({twoWheels.get()}, Feature::colorWheel1), colorWheel + " 2");
  EXPECT_EQ(nameFor({twoWheels.get()}, Feature::colorWheel2), colorWheel + " 3");
  // The other wheels of the single-wheel moving head.
  EXPECT_EQ(nameFor({single.get()}, Feature::goboWheel0), localizedString("FeatureName-GoboWheel"));
  EXPECT_EQ(nameFor({single.get()}, Feature::prismWheel0), localizedString("FeatureName-PrismWheel"));
  EXPECT_EQ(nameFor({}, Feature::goboWheel1), localizedString("FeatureName-GoboWheel"));
  // Other features by their plain names.
  EXPECT_EQ(nameFor({single.get()}, Feature::intensity), localizedString("FeatureName-Intensity"));
  EXPECT_EQ(nameFor({single.get()}, Feature::panTilt), localizedString("FeatureName-PanTilt"));

  // One feature spec within its own fixture.
  EXPECT_EQ(displayNameForFeatureSpec(*twoWheels, *twoWheels->colorWheel0()), colorWheel + " 1");
  EXPECT_EQ(displayNameForFeatureSpec(*single, *single->colorWheel0()), colorWheel);
}

TEST_F(FeatureDisplayNamesTests, TheShutterIsNamedAfterWhatTheShuttersCanDo) {
  const std::string_view spot = BuiltInFixtureProfiles::kMovingHead;
  const std::string_view par = BuiltInFixtureProfiles::kRGBWPAR;
  auto both = spec(spot, 0);
  auto shutterOnly = spec(spot, 0, [](ZQMutablePersonality& mode) {
    keepShutterStates(mode, [](std::int64_t state) { return state == kClosed || state == kOpen; });
  });
  auto strobeOnly = spec(par, 1, [](ZQMutablePersonality& mode) {
    keepShutterStates(mode, [](std::int64_t state) { return state != kOpen; });
  });
  auto parBoth = spec(par, 1);
  auto noShutter = spec(BuiltInFixtureProfiles::kDimmer, 0);
  ASSERT_TRUE(both && shutterOnly && strobeOnly && parBoth && noShutter);
  ASSERT_NE(strobeOnly->shutter(), nullptr);
  ASSERT_EQ(noShutter->shutter(), nullptr);

  const std::string shutter = localizedString("ShutterStrobeSettings-Shutter");
  const std::string strobe = localizedString("ShutterStrobeSettings-Strobe");
  const std::string shutterStrobe = localizedString("ShutterStrobeSettings-ShutterStrobe");
  struct Case {
    std::initializer_list<const FixtureSpec*> specs;
    std::string name;
  };
  const Case cases[] = {
      {{shutterOnly.get()}, shutter},
      {{strobeOnly.get()}, strobe},
      {{both.get()}, shutterStrobe},
      {{parBoth.get()}, shutterStrobe},
      {{strobeOnly.get(), shutterOnly.get()}, shutterStrobe},
      {{strobeOnly.get(), strobeOnly.get()}, strobe},
      {{noShutter.get()}, shutter},
      {{noShutter.get(), strobeOnly.get()}, strobe},
      {{}, shutter},
      {{nullptr}, shutter},
  };
  for (const auto& c : cases) EXPECT_EQ(nameFor(c.specs, Feature::shutter), c.name) << c.specs.size();
  EXPECT_EQ(displayNameForFeatureSpec(*strobeOnly, *strobeOnly->shutter()), strobe);
}

class ProjectFeatures final : public AppInterface {
 public:
  std::optional<std::string> localizedNameForFeatureInCurrentSession(std::string_view key) const override {
    return key == "custom--haze--3" ? std::optional<std::string>("Haze") : std::nullopt;
  }
  std::optional<std::string> displayNameForActionType(std::string_view) const override {
    return std::nullopt;
  }
  bool actionTypeIsApplicableForTriggerType(std::string_view, std::int64_t) const override { return false; }
  bool fixturePropertyIsApplicableForTriggerType(std::string_view, std::int64_t) const override {
    return false;
  }
  std::set<std::int64_t> colorSlidersSupportedByFixtures(const std::set<std::shared_ptr<Fixture>>& fixtures,
                                                         bool allowCMYFixtures) const override {
    (void)fixtures;
    return allowCMYFixtures ? std::set<std::int64_t>{0, 1, 2} : std::set<std::int64_t>{0, 1};
  }
};

TEST_F(FeatureDisplayNamesTests, ColourSliderKindsComeFromTheInstalledApplication) {
  const std::set<std::shared_ptr<Fixture>> none;
  EXPECT_TRUE(ZQColorSlidersSupportedByFixtures(none, true).empty()) << "nothing installed";
  auto app = std::make_shared<ProjectFeatures>();
  AppInterface::install(app);
  EXPECT_EQ(ZQColorSlidersSupportedByFixtures(none, true), (std::set<std::int64_t>{0, 1, 2}));
  EXPECT_EQ(ZQColorSlidersSupportedByFixtures(none, false), (std::set<std::int64_t>{0, 1}));
  AppInterface::install(nullptr);
}

TEST_F(FeatureDisplayNamesTests, CustomFeaturesFanningAndEffectsHaveTheirOwnNamesOrNone) {
  EXPECT_EQ(nameFor({}, Feature::custom("custom--haze--3")), std::nullopt);
  AppInterface::install(std::make_shared<ProjectFeatures>());
  EXPECT_EQ(nameFor({}, Feature::custom("custom--haze--3")), "Haze");
  EXPECT_EQ(nameFor({}, Feature::custom("custom--laser--1")), std::nullopt);
  AppInterface::install(nullptr);

  EXPECT_EQ(featureFanningDisplayName(Feature::intensity), localizedString("FeatureFanningName-Intensity"));
  EXPECT_EQ(featureEffectDisplayName(Feature::panTilt), localizedString("FeatureEffectName-PanTilt"));
  EXPECT_NE(featureEffectDisplayName(Feature::panTilt), "FeatureEffectName-PanTilt");
  // No translation: nothing, never the key.
  EXPECT_EQ(featureFanningDisplayName(Feature::lamp), std::nullopt);
  EXPECT_EQ(featureEffectDisplayName(Feature::command), std::nullopt);
  EXPECT_EQ(featureFanningDisplayName(Feature::custom("custom--haze--3")), std::nullopt);
}

}  // namespace
}  // namespace tarnovel
