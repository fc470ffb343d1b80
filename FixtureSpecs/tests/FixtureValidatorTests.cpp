#include "FixtureSpecs/FixtureValidator.h"

#include "FixtureSpecs/tests/support/DMXTestSupport.h"
#include "TarnovelBase/ZQValidationError.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/tools/BuiltInFixtureProfileDefinitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tarnovel {
namespace fixture_validator_tests {

using platform::IndexSet;
using test::customOption;
using test::ModeBuilder;

std::vector<std::string> messages(const FixtureValidator& validator) {
  std::vector<std::string> texts;
  for (const auto& error : validator.validationErrors()) texts.push_back(error->description());
  return texts;
}

// A moving head whose only channels are 8-bit pan and tilt.
void panAndTilt(ModeBuilder& builder, double panRange) {
  builder.profile().setType(ZQFixtureType::movingHead);
  builder.profile().setPanRange(panRange);
  builder.profile().setTiltRange(270);
  builder.addSingle<ZQPanCapability>(0);
  builder.addSingle<ZQTiltCapability>(1);
}

struct BrokenProfile {
  const char* name;
  std::function<void(ModeBuilder&)> build;
  std::vector<std::string> messages;
  std::optional<std::uint64_t> footprint = std::nullopt;
  bool hasModeCapability = false;
};

TEST(FixtureValidator, BrokenProfilesAndTheirMessages) {
  const BrokenProfile cases[] = {
      {"a valid mode", [](ModeBuilder& b) { b.addSingle<ZQIntensityCapability>(0); }, {}},
      {"pan range 45", [](ModeBuilder& b) { panAndTilt(b, 45); }, {"The fixture's pan range is below 90°."}},
      {"no pan range", [](ModeBuilder& b) { panAndTilt(b, 0); }, {"The fixture's pan range is not set."}},
      {"pan range 720",
       [](ModeBuilder& b) { panAndTilt(b, 720); },
       {"The fixture's pan range is above 700°."}},
      {"pan range 90", [](ModeBuilder& b) { panAndTilt(b, 90); }, {}},
      {"pan range 700", [](ModeBuilder& b) { panAndTilt(b, 700); }, {}},
      {"a dimmer of one DMX value",
       [](ModeBuilder& b) {
         b.addSingle<ZQIntensityCapability>(0, {7, 7});
       },
       {"The DMX range of “Intensity” must span more than one value, from low to high."}},
      {"a condition without a mode channel",
       [](ModeBuilder& b) {
         b.addSingle<ZQFocusCapability>(0)->setCondition(
             ZQMutableCapabilityCondition::condition(1, IndexSet{0}));
       },
       {"“Focus” has a condition, but the mode has no operating-mode channel with settings."}},
      {"a condition naming no mode",
       [](ModeBuilder& b) {
         auto mode = b.add<ZQModeCapability>(1);
         mode->addSettingWithRange({0, 127}, customOption("A"));
         mode->addSettingWithRange({128, 255}, customOption("B"));
         b.addSingle<ZQFocusCapability>(0)->setCondition(
             ZQMutableCapabilityCondition::condition(1, IndexSet{4, 5}));
       },
       {"The condition of “Focus” names no existing operating mode, so it applies in every mode."},
       std::nullopt,
       true},
      {"a custom function on the dimmer's channel",
       [](ModeBuilder& b) {
         b.addCustom(0, "Macro", {{{0, 99}, customOption("Macro 1")}, {{100, 127}, customOption("Macro 2")}});
         b.addSingle<ZQIntensityCapability>(0, {128, 255});
       },
       {"This custom function shares its channel with “Intensity”, so it cannot be controlled.",
        "“Macro” is not used: no feature of this mode takes it."}},
      {"a custom function with one fixed option",
       [](ModeBuilder& b) {
         b.addCustom(0, "Reset", {{DMXRange::full(), customOption("Reset")}});
       },
       {"“Reset” has a single fixed option and nothing to control."}},
      {"a capability beyond the footprint",
       [](ModeBuilder& b) {
         b.addSingle<ZQIntensityCapability>(0);
         b.addSingle<ZQFocusCapability>(3);
       },
       {"“Focus” is on channel 4, but the mode has only 2 channels; it is ignored."},
       2},
  };
  for (const BrokenProfile& c : cases) {
    SCOPED_TRACE(c.name);
    ModeBuilder builder;
    c.build(builder);
    FixtureValidator validator(builder.finishMutable(c.footprint), 0);
    EXPECT_EQ(messages(validator), c.messages);
    EXPECT_EQ(validator.hasModeCapability(), c.hasModeCapability);
  }
}

TEST(FixtureValidator, UnusedCapabilitiesComeLastAndValidationRepeats) {
  ModeBuilder builder;
  // A prism rotation without a prism and an orphan fine dimmer: nothing
  // takes them. The dimmer's range fault comes first.
  builder.addSingle<ZQIntensityCapability>(0, {9, 9});
  builder.add<ZQPrismRotationCapability>(1)->addSettingWithRange(DMXRange::full(),
                                                                 {{"mode", std::int64_t{0}}});
  builder.addSingle<ZQFocusFineCapability>(2);
  auto profile = builder.finishMutable();

  FixtureValidator first(profile, 0);
  std::vector<std::string> texts = messages(first);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "The DMX range of “Intensity” must span more than one value, from low to high.");
  std::vector<std::string> unused(texts.begin() + 1, texts.end());
  std::ranges::sort(unused);
  for (const std::string& text : unused) EXPECT_NE(text.find("is not used"), std::string::npos) << text;

  FixtureValidator second(profile, 0);
  std::vector<std::string> again = messages(second);
  EXPECT_EQ(again[0], texts[0]);
  std::vector<std::string> unusedAgain(again.begin() + 1, again.end());
  std::ranges::sort(unusedAgain);
  EXPECT_EQ(unusedAgain, unused);
}

TEST(FixtureValidator, MasterDimmerAndModeChannel) {
  for (bool withMaster : {true, false}) {
    SCOPED_TRACE(withMaster ? "with an all-beams dimmer" : "per-beam dimmers only");
    ModeBuilder builder;
    builder.setNumberOfBeams(8);
    std::shared_ptr<ZQIntensityCapability> master;
    if (withMaster) master = builder.addSingle<ZQIntensityCapability>(8);
    for (std::uint64_t beam = 0; beam < 8; ++beam)
      builder.addSingle<ZQIntensityCapability>(beam)->setBeamIndexes(IndexSet{beam});
    FixtureValidator validator(builder.finishMutable(), 0);
    EXPECT_TRUE(validator.validationErrors().empty());
    if (withMaster) {
      EXPECT_EQ(validator.masterIntensityCapabilities(), CapabilitySet{master});
    } else {
      EXPECT_TRUE(validator.masterIntensityCapabilities().empty());
    }
  }

  for (const auto& definition : builtInFixtureProfileDefinitions()) {
    if (definition.fileName != BuiltInFixtureProfiles::kMovingHead) continue;
    auto profile = definition.make();
    FixtureValidator standard(profile, 0);
    EXPECT_TRUE(standard.hasModeCapability());
    EXPECT_TRUE(standard.validationErrors().empty()) << messages(standard).front();
    EXPECT_FALSE(FixtureValidator(profile, 1).hasModeCapability());
  }
}

// Every built-in profile is free of faults in every mode, the flexible one
// as stored (one pixel).
TEST(FixtureValidator, BuiltInProfilesAreValid) {
  for (const auto& definition : builtInFixtureProfileDefinitions()) {
    auto profile = definition.make();
    for (std::size_t mode = 0; mode < profile->numberOfPersonalities(); ++mode) {
      SCOPED_TRACE(std::string(definition.fileName) + " mode " + std::to_string(mode));
      FixtureValidator validator(profile, static_cast<std::int64_t>(mode));
      EXPECT_EQ(messages(validator), std::vector<std::string>{});
    }
  }
}

}  // namespace fixture_validator_tests
}  // namespace tarnovel
