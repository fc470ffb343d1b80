#include "FixtureSpecs/DMXFixtureSpecOutputHelper.h"

#include "FixtureSpecs/tests/support/DMXTestSupport.h"
#include "profiles/ZQCapabilityKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnovel {
namespace dmx_channel_layout_tests {

using test::customOption;
using test::DMXFrame;
using test::FakeDMXFixture;
using test::GoldenFrames;
using test::goldenTable;
using test::ModeBuilder;

ZQSettingParameters commandNamed(std::string_view name) {
  return {{"name", std::string(name)}};
}

TEST(DMXChannelLayout, NeutralValueIsTheLowestValueNoSettingCovers) {
  ModeBuilder builder;
  auto split = builder.add<ZQCommandCapability>(0);
  split->addSettingWithRange({0, 9}, commandNamed("Reset"));
  split->addSettingWithRange({20, 255}, commandNamed("LampOn"));
  auto whole = builder.add<ZQCommandCapability>(1);
  whole->addSettingWithRange({0, 99}, commandNamed("Reset"));
  whole->addSettingWithRange({100, 255}, commandNamed("LampOn"));
  builder.add<ZQCommandCapability>(2);  // no settings
  auto reversed = builder.add<ZQCommandCapability>(3);
  reversed->addSettingWithRange({0, 4}, commandNamed("Reset"));
  reversed->addSettingWithRange({40, 5}, commandNamed("LampOn"));  // covers nothing
  // Beyond the footprint: never looked at.
  builder.addSingle<ZQFocusCapability>(7);
  auto profile = builder.finish(5);

  EXPECT_EQ(DMXFixtureSpecOutputHelper::neutralValues(*profile->personalityAtIndex(0)),
            (std::vector<std::uint8_t>{10, 0, 0, 5, 0}));
}

// A control channel with a lamp and a reset command: each holds the channel
// only while its value is active, so in between the channel idles at its
// neutral value.
TEST(DMXChannelLayout, AChannelNoSpecClaimsCarriesItsNeutralValue) {
  ModeBuilder builder;
  auto lamp = builder.add<ZQLampCapability>(0);
  lamp->addSettingWithRange({0, 9}, {{"on", false}});
  lamp->addSettingWithRange({100, 109}, {{"on", true}});
  builder.add<ZQCommandCapability>(0)->addSettingWithRange({200, 209}, commandNamed("Reset"));

  GoldenFrames golden(builder.finish(), 0, 0);
  golden.step("command 0", [](GoldenFrames& g) { g.fixtureNode().setCommandPayload({0}); });
  golden.step("command 0 held", [](GoldenFrames& g) {
    g.state().commandActive = true;
    g.fixtureNode().setCommandPayload({-1});
    g.fixtureNode().setCommandPayload({0});
  });
  golden.step("command released", [](GoldenFrames& g) {
    g.state().commandActive = false;
    g.fixtureNode().setCommandPayload({-1});
  });
  golden.step("lamp on held", [](GoldenFrames& g) {
    g.state().lampActive = true;
    g.fixtureNode().setLampPayload({1});
  });
  golden.step("lamp released", [](GoldenFrames& g) {
    g.state().lampActive = false;
    g.fixtureNode().setLampPayload({0});
  });
  EXPECT_EQ(golden.table(), goldenTable({
                                "command 0               | 0A",
                                "command 0 held          | CC",
                                "command released        | 0A",
                                "lamp on held            | 68",
                                "lamp released           | 0A",
                            }));
}

// A focus channel whose top values reset the fixture: the temporary command
// comes first in the channel's list whatever the feature order, and gives
// the channel back to the focus when released.
TEST(DMXChannelLayout, TemporarySpecsComeFirstOnTheirChannel) {
  ModeBuilder builder;
  builder.addSingle<ZQFocusCapability>(0, {0, 199}, {{"min", 0.0}, {"max", 1.0}});
  builder.add<ZQCommandCapability>(0)->addSettingWithRange({200, 255}, commandNamed("Reset"));

  GoldenFrames golden(builder.finish(), 0, 0);
  const ChannelInfo& shared = golden.spec().outputHelper()->channelInfos()[0];
  ASSERT_EQ(shared.featureSpecs.size(), 2u);
  EXPECT_EQ(shared.featureSpecs[0], golden.spec().dmxFeatureSpecForFeatureBit(standard_feature_raw::command));
  EXPECT_EQ(shared.featureSpecs[1], golden.spec().dmxFeatureSpecForFeatureBit(standard_feature_raw::focus));

  golden.step("focus 1.0", [](GoldenFrames& g) { g.fixtureNode().setFocusPayload({1.0}); });
  golden.step("command 0 held", [](GoldenFrames& g) {
    g.state().commandActive = true;
    g.fixtureNode().setCommandPayload({0});
  });
  golden.step("command released", [](GoldenFrames& g) {
    g.state().commandActive = false;
    g.fixtureNode().setCommandPayload({-1});
  });
  EXPECT_EQ(golden.table(), goldenTable({
                                "focus 1.0               | C7",
                                "command 0 held          | E3",
                                "command released        | C7",
                            }));
}

// Twelve channels: focus on the first, fog on the last, nothing between.
std::shared_ptr<ZQFixtureProfile> twelveChannels() {
  ModeBuilder builder;
  builder.addSingle<ZQFocusCapability>(0, DMXRange::full(), {{"min", 0.0}, {"max", 1.0}});
  builder.addSingle<ZQFogCapability>(11, DMXRange::full(), {{"minAmount", 0.0}, {"maxAmount", 1.0}});
  return builder.finish();
}

void focusAndFog(GoldenFrames& g) {
  g.fixtureNode().setFocusPayload({1.0});
  g.fixtureNode().setFogPayload({1.0});
}

TEST(DMXChannelLayout, OnlyAFixtureThatFitsAnEnabledOutputUniverseWrites) {
  struct Case {
    const char* name;
    std::int64_t address;
    bool disabled;
    bool onInputUniverse;
    bool writes;
  } cases[] = {
      {"ends on the last channel", 500, false, false, true},
      {"one channel too far", 501, false, false, false},
      {"disabled", 0, true, false, false},
      {"on an input universe", 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fixture = std::make_shared<FakeDMXFixture>(twelveChannels(), 0, c.address);
    fixture->disabled = c.disabled;
    fixture->onInputUniverse = c.onInputUniverse;
    GoldenFrames golden(fixture, std::pair<std::size_t, std::size_t>(c.address, 512 - c.address));
    EXPECT_EQ(golden.spec().hasValidDMXRange(), c.writes);
    // The spec is complete either way.
    EXPECT_NE(golden.spec().focus(), nullptr);
    golden.step("focus and fog 1.0", focusAndFog);
    DMXFrame expected{};
    if (c.writes) expected[c.address] = expected[c.address + 11] = 0xFF;
    EXPECT_EQ(golden.frame(), expected);
  }
}

TEST(DMXChannelLayout, OnlyChangedFeaturesAreWrittenAndStrayMaskBitsAreIgnored) {
  GoldenFrames golden(twelveChannels(), 0, 0);
  golden.step("focus and fog 1.0", focusAndFog);
  // Bytes of features that did not change stay as the frame holds them.
  golden.frame()[0] = 0xEE;
  golden.frame()[5] = 0xEE;
  golden.step("fog 0.5", [](GoldenFrames& g) { g.fixtureNode().setFogPayload({0.5}); });
  // A custom feature the spec lacks changes nothing.
  golden.step("custom 5 of none", [](GoldenFrames& g) { g.fixtureNode().setPayload(5, CustomPayload{}); });
  EXPECT_EQ(golden.table(), goldenTable({
                                "focus and fog 1.0       | FF 00 00 00 00 00 00 00 00 00 00 FF",
                                "fog 0.5                 | EE 00 00 00 00 EE 00 00 00 00 00 7F",
                                "custom 5 of none        | EE 00 00 00 00 EE 00 00 00 00 00 7F",
                            }));
}

TEST(DMXChannelLayout, AModeWithoutChannelsWritesNothing) {
  ModeBuilder builder;
  GoldenFrames golden(builder.finish(0), 0, 512);
  EXPECT_TRUE(golden.spec().hasValidDMXRange());
  golden.step("nothing", [](GoldenFrames&) {});
  EXPECT_EQ(golden.frame(), DMXFrame{});
}

// The editor's setters do not bound a footprint; such a mode gets a layout
// of one universe at most and never writes.
TEST(DMXChannelLayout, AFootprintBeyondAUniverseIsLaidOutToItsEnd) {
  ModeBuilder builder;
  builder.addSingle<ZQFocusCapability>(0);
  GoldenFrames golden(builder.finish(1'000'000), 0, 0);
  EXPECT_EQ(golden.spec().outputHelper()->channelInfos().size(), 512u);
  EXPECT_FALSE(golden.spec().hasValidDMXRange());
  golden.step("focus 1.0", [](GoldenFrames& g) { g.fixtureNode().setFocusPayload({1.0}); });
  EXPECT_EQ(golden.frame(), DMXFrame{});
}

}  // namespace dmx_channel_layout_tests
}  // namespace tarnovel
