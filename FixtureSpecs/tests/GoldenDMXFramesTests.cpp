// Golden DMX frames: the bytes each built-in profile and each kind of
// channel puts into the universe, one row per payload change. A row shows
// the payload change and then the shown channels of the frame in hex.

#include "FixtureSpecs/FPCNode+More.h"
#include "FixtureSpecs/tests/support/DMXTestSupport.h"
#include "TarnovelBase/Color.h"
#include "TarnovelBase/ComponentColor.h"
#include "TarnovelBase/Gobo.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "TarnovelBase/ZQGobo.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQSettingColorsAndGobos.h"
#include "profiles/tools/BuiltInFixtureProfileDefinitions.h"

#include <gtest/gtest.h>

#include <numbers>

namespace tarnovel {
namespace golden_dmx_frames_tests {

using test::GoldenFrames;
using test::goldenTable;

constexpr double kDegree = std::numbers::pi / 180;

std::shared_ptr<ZQFixtureProfile> builtIn(std::string_view fileName) {
  for (const auto& definition : builtInFixtureProfileDefinitions())
    if (definition.fileName == fileName) return definition.make();
  ADD_FAILURE() << "No built-in profile " << fileName;
  return nullptr;
}

Gobo gobo(std::string_view identifier) {
  return *Gobo::initFromIdentifier(identifier, 0);
}

template <class Enum>
std::int8_t code(Enum value) {
  return static_cast<std::int8_t>(value);
}

void intensity(GoldenFrames& g, double value) {
  g.fixtureNode().setIntensityPayload({value});
}
void color(GoldenFrames& g, ComponentColor value, double coolWhite = 0) {
  g.fixtureNode().modifyColorPayload([&](ColorPayload& p) {
    p.color = value;
    p.coolWhite = coolWhite;
  });
}
void shutter(GoldenFrames& g, ShutterState state, double strobeSpeed = 0) {
  g.fixtureNode().setShutterPayload({code(state), strobeSpeed, 0});
}
void customOption(GoldenFrames& g, std::size_t cfIndex, std::int64_t option, double value = 0) {
  g.fixtureNode().setPayload(cfIndex, CustomPayload{CustomValue{option, value}});
}

// ---- Dimmer: channel placement from the 0-based address, 8 and 16 bit

TEST(GoldenDMXFrames, DimmerAtAddress100) {
  // Channels 99 to 101: the fixture's one channel is frame byte 100.
  GoldenFrames golden(builtIn(BuiltInFixtureProfiles::kDimmer), 0, 100,
                      std::pair<std::size_t, std::size_t>(99, 3));
  golden.step("intensity 1.0", [](GoldenFrames& g) { intensity(g, 1.0); });
  golden.step("intensity 0.5", [](GoldenFrames& g) { intensity(g, 0.5); });
  golden.step("intensity 0", [](GoldenFrames& g) { intensity(g, 0); });
  EXPECT_EQ(golden.table(), goldenTable({
                                "intensity 1.0           | 00 FF 00",
                                "intensity 0.5           | 00 7F 00",
                                "intensity 0             | 00 00 00",
                            }));
}

TEST(GoldenDMXFrames, Dimmer16Bit) {
  GoldenFrames golden(builtIn(BuiltInFixtureProfiles::kDimmer), 1, 0);
  golden.step("intensity 0.5", [](GoldenFrames& g) { intensity(g, 0.5); });
  golden.step("intensity 1.0", [](GoldenFrames& g) { intensity(g, 1.0); });
  golden.step("intensity 0.25", [](GoldenFrames& g) { intensity(g, 0.25); });
  EXPECT_EQ(golden.table(), goldenTable({
                                "intensity 0.5           | 7F FF",
                                "intensity 1.0           | FF FF",
                                "intensity 0.25          | 3F FF",
                            }));
}

// A value spread over part of the DMX range: the fine byte refines the
// coarse step proportionally.
TEST(GoldenDMXFrames, CoarseAndFineOverPartOfTheRange) {
  struct Case {
    DMXRange range;
    double value;
    const char* bytes;
  } cases[] = {{{10, 200}, 0.5, "69 00"}, {{0, 100}, 0.333, "21 4C"}, {{0, 255}, 0.5, "7F FF"}};
  for (const Case& c : cases) {
    test::ModeBuilder builder;
    builder.addSingle<ZQIntensityCapability>(0, c.range);
    builder.addSingle<ZQIntensityFineCapability>(1);
    GoldenFrames golden(builder.finish(), 0, 0);
    golden.step("intensity", [&](GoldenFrames& g) { intensity(g, c.value); });
    EXPECT_EQ(golden.table(), goldenTable({std::string("intensity               | ") + c.bytes}));
  }
}

// ---- LED PARs: colour mixing, dimming through the colour channels, a
// strobe channel

TEST(GoldenDMXFrames, RGBPARWithoutDimmer) {
  GoldenFrames golden(builtIn(BuiltInFixtureProfiles::kRGBPAR), 0, 0);
  ASSERT_TRUE(golden.spec().simulatesIntensityViaColor());
  golden.step("orange full", [](GoldenFrames& g) {
    intensity(g, 1.0);
    color(g, ComponentColor::rgb(1, 0.5, 0));
  });
  // Only the intensity changes, yet the colour channels follow.
  golden.step("intensity 0.5", [](GoldenFrames& g) { intensity(g, 0.5); });
  golden.step("white", [](GoldenFrames& g) { color(g, ComponentColor::white()); });
  EXPECT_EQ(golden.table(), goldenTable({
                                "orange full             | FF 7F 00",
                                "intensity 0.5           | 7F 3F 00",
                                "white                   | 7F 7F 7F",
                            }));
}

TEST(GoldenDMXFrames, RGBPARWithDimmer) {
  GoldenFrames golden(builtIn(BuiltInFixtureProfiles::kRGBPAR), 1, 0);
  EXPECT_FALSE(golden.spec().simulatesIntensityViaColor());
  golden.step("highlight", [](GoldenFrames& g) { g.writeHighlightPayloads(); });
  golden.step("intensity 0.5", [](GoldenFrames& g) { intensity(g, 0.5); });
  golden.step("blue", [](GoldenFrames& g) { color(g, ComponentColor::rgb(0, 0, 1)); });
  EXPECT_EQ(golden.table(), goldenTable({
                                "highlight               | FF 00 55 FF",
                                "intensity 0.5           | 7F 00 55 FF",
                                "blue                    | 7F 00 00 FF",
                            }));
}

TEST(GoldenDMXFrames, RGBWPARWithStrobe) {
  GoldenFrames golden(builtIn(BuiltInFixtureProfiles::kRGBWPAR), 1, 0);
  golden.step("highlight", [](GoldenFrames& g) { g.writeHighlightPayloads(); });
  golden.step("red and white 0.5", [](GoldenFrames& g) { color(g, ComponentColor::rgb(1, 0, 0), 0.5); });
  golden.step("strobe 10 Hz", [](GoldenFrames& g) { shutter(g, ShutterState::strobe, 10); });
  golden.step("open", [](GoldenFrames& g) { shutter(g, ShutterState::open); });
  golden.step("dark", [](GoldenFrames& g) { intensity(g, 0); });
  EXPECT_EQ(golden.table(), goldenTable({
                                "highlight               | FF 00 55 FF 00 04",
                                "red and white 0.5       | FF FF 00 00 7F 04",
                                "strobe 10 Hz            | FF FF 00 00 7F 7E",
                                "open                    | FF FF 00 00 7F 04",
                                "dark                    | 00 FF 00 00 7F 04",
                            }));
}

TEST(GoldenDMXFrames, RGBWPARFourChannels) {
  GoldenFrames golden(builtIn(BuiltInFixtureProfiles::kRGBWPAR), 0, 0);
  golden.step("highlight", [](GoldenFrames& g) { g.writeHighlightPayloads(); });
  golden.step("cyan", [](GoldenFrames& g) { color(g, ComponentColor::rgb(0, 1, 1)); });
  golden.step("intensity 0.5", [](GoldenFrames& g) { intensity(g, 0.5); });
  EXPECT_EQ(golden.table(), goldenTable({
                                "highlight               | 00 55 FF 00",
                                "cyan                    | 00 FF FF 00",
                                "intensity 0.5           | 00 7F 7F 00",
                            }));
}

// ---- Spot 250: 16-bit pan and tilt, speed, colour and gobo wheels,
// rotation and indexing sharing a channel, prism, focus, dimmer and shutter
// sharing a channel, the effect mode channel with its conditional channel,
// and the command channel.

TEST(GoldenDMXFrames, Spot250Standard) {
  GoldenFrames golden(builtIn(BuiltInFixtureProfiles::kMovingHead), 0, 20);
  ASSERT_TRUE(golden.spec().intensityAndShutterCompete());
  ASSERT_NE(golden.spec().modeSpec(), nullptr);
  const std::size_t mode = golden.spec().modeSpec()->cfIndex();
  golden.step("highlight", [](GoldenFrames& g) { g.writeHighlightPayloads(); });
  golden.step("pan 90 tilt 45", [](GoldenFrames& g) {
    g.fixtureNode().modifyPanTiltPayload([](PanTiltPayload& p) {
      p.panAngle = 90 * kDegree;
      p.tiltAngle = 45 * kDegree;
    });
  });
  golden.step("vector speed 0.5", [](GoldenFrames& g) {
    g.fixtureNode().setSpeedPayload({code(SpeedMode::vector), 0.5});
  });
  golden.step("colour wheel red", [](GoldenFrames& g) {
    g.fixtureNode().modifyColorWheel0Payload(
        [](ColorWheelPayload& p) { p.color = Color(ComponentColor::rgb(1, 0, 0)); });
  });
  golden.step("gobo Star", [](GoldenFrames& g) {
    g.fixtureNode().modifyGoboWheel0Payload([](GoboWheelPayload& p) { p.gobo = gobo("builtin.Star"); });
  });
  golden.step("gobo indexed 90", [](GoldenFrames& g) {
    g.fixtureNode().modifyGoboWheel0Payload([](GoboWheelPayload& p) {
      p.goboRotationMode = code(GoboRotationMode::indexed);
      p.goboAngle = 90;  // degrees
    });
  });
  golden.step("gobo rotating cw", [](GoldenFrames& g) {
    g.fixtureNode().modifyGoboWheel0Payload([](GoboWheelPayload& p) {
      p.goboRotationMode = code(GoboRotationMode::rotatingCW);
      p.goboRotationSpeed = 0.5;
    });
  });
  golden.step("gobo shaking", [](GoldenFrames& g) {
    g.fixtureNode().modifyGoboWheel0Payload(
        [](GoboWheelPayload& p) { p.goboShakeMode = code(GoboShakeMode::shaking); });
  });
  golden.step("gobo stopped", [](GoldenFrames& g) {
    g.fixtureNode().modifyGoboWheel0Payload([](GoboWheelPayload& p) {
      p.goboShakeMode = code(GoboShakeMode::stopped);
      p.goboRotationMode = code(GoboRotationMode::stopped);
    });
  });
  golden.step("prism 3 rotating", [](GoldenFrames& g) {
    g.fixtureNode().setPrismWheel0Payload(
        {static_cast<std::int64_t>(PrismType::threeFacet), code(PrismRotationMode::rotatingCCW), 0.5, 0});
  });
  golden.step("focus 0.25", [](GoldenFrames& g) { g.fixtureNode().setFocusPayload({0.25}); });
  // Dimmer and shutter share channel 11.
  golden.step("intensity 0.5", [](GoldenFrames& g) { intensity(g, 0.5); });
  golden.step("strobe 9 Hz", [](GoldenFrames& g) { shutter(g, ShutterState::strobe, 9); });
  golden.step("closed", [](GoldenFrames& g) { shutter(g, ShutterState::closed); });
  golden.step("sync strobe (unknown)", [](GoldenFrames& g) { shutter(g, ShutterState::syncStrobe, 9); });
  golden.step("open", [](GoldenFrames& g) { shutter(g, ShutterState::open); });
  // The effect mode (channel 12) hands channel 13 from zoom to frost.
  // Zoom angles are degrees, as the profile gives them.
  golden.step("zoom 20", [](GoldenFrames& g) { g.fixtureNode().setZoomPayload({20}); });
  golden.step("frost 0.5", [](GoldenFrames& g) {
    g.fixtureNode().setFrostPayload({code(FrostState::linear), 0.5, 0});
  });
  golden.step("mode Frost", [mode](GoldenFrames& g) { customOption(g, mode, 1); });
  golden.step("mode Zoom", [mode](GoldenFrames& g) { customOption(g, mode, 0); });
  golden.step("command 3 held", [](GoldenFrames& g) {
    g.state().commandActive = true;
    g.fixtureNode().setCommandPayload({3});
  });
  golden.step("command released", [](GoldenFrames& g) {
    g.state().commandActive = false;
    g.fixtureNode().setCommandPayload({0});
  });
  EXPECT_EQ(golden.table(), goldenTable({
                                "highlight               | 7F FF D5 54 00 04 03 00 3F 04 7F FF 3F FF 00",
                                "pan 90 tilt 45          | AA AA AA AA 00 04 03 00 3F 04 7F FF 3F FF 00",
                                "vector speed 0.5        | AA AA AA AA 70 04 03 00 3F 04 7F FF 3F FF 00",
                                "colour wheel red        | AA AA AA AA 70 0E 03 00 3F 04 7F FF 3F FF 00",
                                "gobo Star               | AA AA AA AA 70 0E 0B 00 3F 04 7F FF 3F FF 00",
                                "gobo indexed 90         | AA AA AA AA 70 0E 0B 1F 3F 04 7F FF 3F FF 00",
                                "gobo rotating cw        | AA AA AA AA 70 0E 0B AA 3F 04 7F FF 3F FF 00",
                                "gobo shaking            | AA AA AA AA 70 0E 3B AA 3F 04 7F FF 3F FF 00",
                                "gobo stopped            | AA AA AA AA 70 0E 0B 00 3F 04 7F FF 3F FF 00",
                                "prism 3 rotating        | AA AA AA AA 70 0E 0B 00 BF BE 7F FF 3F FF 00",
                                "focus 0.25              | AA AA AA AA 70 0E 0B 00 BF BE 3F FF 3F FF 00",
                                "intensity 0.5           | AA AA AA AA 70 0E 0B 00 BF BE 3F BF 3F FF 00",
                                "strobe 9 Hz             | AA AA AA AA 70 0E 0B 00 BF BE 3F 2D 3F FF 00",
                                "closed                  | AA AA AA AA 70 0E 0B 00 BF BE 3F 03 3F FF 00",
                                "sync strobe (unknown)   | AA AA AA AA 70 0E 0B 00 BF BE 3F BF 3F FF 00",
                                "open                    | AA AA AA AA 70 0E 0B 00 BF BE 3F BF 3F FF 00",
                                "zoom 20                 | AA AA AA AA 70 0E 0B 00 BF BE 3F BF 3F 66 00",
                                "frost 0.5               | AA AA AA AA 70 0E 0B 00 BF BE 3F BF 3F 66 00",
                                "mode Frost              | AA AA AA AA 70 0E 0B 00 BF BE 3F BF BF 84 00",
                                "mode Zoom               | AA AA AA AA 70 0E 0B 00 BF BE 3F BF 3F 66 00",
                                "command 3 held          | AA AA AA AA 70 0E 0B 00 BF BE 3F BF 3F 66 FC",
                                "command released        | AA AA AA AA 70 0E 0B 00 BF BE 3F BF 3F 66 00",
                            }));
}

TEST(GoldenDMXFrames, Spot250Basic) {
  GoldenFrames golden(builtIn(BuiltInFixtureProfiles::kMovingHead), 1, 0);
  golden.step("highlight", [](GoldenFrames& g) { g.writeHighlightPayloads(); });
  golden.step("pan -270 tilt 135", [](GoldenFrames& g) {
    g.fixtureNode().modifyPanTiltPayload([](PanTiltPayload& p) {
      p.panAngle = -270 * kDegree;
      p.tiltAngle = 135 * kDegree;
    });
  });
  golden.step("gobo Cross rotating ccw", [](GoldenFrames& g) {
    g.fixtureNode().modifyGoboWheel0Payload([](GoboWheelPayload& p) {
      p.gobo = gobo("builtin.Cross");
      p.goboRotationMode = code(GoboRotationMode::rotatingCCW);
      p.goboRotationSpeed = 1.5;
    });
  });
  golden.step("blackout while moving", [](GoldenFrames& g) {
    g.fixtureNode().setSpeedPayload({code(SpeedMode::blackoutPanTilt), 0});
  });
  EXPECT_EQ(golden.table(), goldenTable({
                                "highlight               | 7F D5 04 03 40 3F 7F FF 00",
                                "pan -270 tilt 135       | 00 FF 04 03 40 3F 7F FF 00",
                                "gobo Cross rotating ccw | 00 FF 04 33 FF 3F 7F FF 00",
                                "blackout while moving   | 00 FF 04 33 FF 3F 7F FF E6",
                            }));
}

// ---- Pixel Bar 8: a master dimmer over eight RGB pixels, each its own beam
// group and segment

TEST(GoldenDMXFrames, PixelBarBeamGroups) {
  GoldenFrames golden(builtIn(BuiltInFixtureProfiles::kPixelBar), 1, 0);
  ASSERT_EQ(golden.spec().numberOfSegments(), 8u);
  golden.step("highlight", [](GoldenFrames& g) { g.writeHighlightPayloads(); });
  golden.step("all red", [](GoldenFrames& g) { color(g, ComponentColor::rgb(1, 0, 0)); });
  golden.step("pixel 3 green", [](GoldenFrames& g) {
    g.segmentNode(3).modifyColorPayload([](ColorPayload& p) { p.color = ComponentColor::rgb(0, 1, 0); });
  });
  golden.step("pixel 7 blue 0.5", [](GoldenFrames& g) {
    g.segmentNode(7).modifyColorPayload([](ColorPayload& p) { p.color = ComponentColor::rgb(0, 0, 0.5); });
  });
  golden.step("intensity 0.5", [](GoldenFrames& g) { intensity(g, 0.5); });
  EXPECT_EQ(golden.table(), goldenTable({
                                "highlight               | FF 00 55 FF 00 55 FF 00 55 FF 00 55 FF 00 55 FF "
                                "00 55 FF 00 55 FF 00 55 FF",
                                "all red                 | FF FF 00 00 FF 00 00 FF 00 00 FF 00 00 FF 00 00 "
                                "FF 00 00 FF 00 00 FF 00 00",
                                "pixel 3 green           | FF FF 00 00 FF 00 00 FF 00 00 00 FF 00 FF 00 00 "
                                "FF 00 00 FF 00 00 FF 00 00",
                                "pixel 7 blue 0.5        | FF FF 00 00 FF 00 00 FF 00 00 00 FF 00 FF 00 00 "
                                "FF 00 00 FF 00 00 00 00 7F",
                                "intensity 0.5           | 7F FF 00 00 FF 00 00 FF 00 00 00 FF 00 FF 00 00 "
                                "FF 00 00 FF 00 00 00 00 7F",
                            }));
}

TEST(GoldenDMXFrames, PixelBarWholeFixture) {
  GoldenFrames golden(builtIn(BuiltInFixtureProfiles::kPixelBar), 0, 0);
  golden.step("yellow", [](GoldenFrames& g) {
    intensity(g, 1.0);
    color(g, ComponentColor::rgb(1, 1, 0));
  });
  EXPECT_EQ(golden.table(), goldenTable({"yellow                  | FF FF 00"}));
}

// ---- Flexible RGB Strip patched four pixels long

TEST(GoldenDMXFrames, FlexibleStripOfFourPixels) {
  auto fixture =
      std::make_shared<test::FakeDMXFixture>(builtIn(BuiltInFixtureProfiles::kFlexibleStrip), 0, 0);
  fixture->setFlexSize(4, 1);
  GoldenFrames golden(fixture);
  ASSERT_EQ(golden.spec().numberOfBeams(), 4);
  golden.step("white", [](GoldenFrames& g) {
    intensity(g, 1.0);
    color(g, ComponentColor::white());
  });
  golden.step("pixel 2 magenta", [](GoldenFrames& g) {
    g.segmentNode(2).modifyColorPayload([](ColorPayload& p) { p.color = ComponentColor::rgb(1, 0, 1); });
  });
  EXPECT_EQ(golden.table(), goldenTable({
                                "white                   | FF FF FF FF FF FF FF FF FF FF FF FF",
                                "pixel 2 magenta         | FF FF FF FF FF FF FF 00 FF FF FF FF",
                            }));
}

// ---- Fog Machine 900: fog, and a fan as a custom feature

TEST(GoldenDMXFrames, FogMachine) {
  GoldenFrames one(builtIn(BuiltInFixtureProfiles::kFogMachine), 0, 0);
  one.step("fog 0.5", [](GoldenFrames& g) { g.fixtureNode().setFogPayload({0.5}); });
  EXPECT_EQ(one.table(), goldenTable({"fog 0.5                 | 7F"}));

  GoldenFrames two(builtIn(BuiltInFixtureProfiles::kFogMachine), 1, 0);
  two.step("fog 1.0 fan off", [](GoldenFrames& g) {
    g.fixtureNode().setFogPayload({1.0});
    customOption(g, 0, 0);
  });
  two.step("fan 50%", [](GoldenFrames& g) { customOption(g, 0, 1, 0.5); });
  two.step("fan 100%", [](GoldenFrames& g) { customOption(g, 0, 1, 1.0); });
  EXPECT_EQ(two.table(), goldenTable({
                             "fog 1.0 fan off         | FF 04",
                             "fan 50%                 | FF 84",
                             "fan 100%                | FF FF",
                         }));
}

// ---- Laser FX 300: custom features only, one with a fine channel

TEST(GoldenDMXFrames, LaserCustomFeatures) {
  GoldenFrames golden(builtIn(BuiltInFixtureProfiles::kCustomFeatures), 0, 0);
  ASSERT_EQ(golden.spec().customFeatureSpecs().size(), 6u);  // "Size Fine" belongs to "Size"
  golden.step("highlight", [](GoldenFrames& g) { g.writeHighlightPayloads(); });
  golden.step("DMX mode", [](GoldenFrames& g) { customOption(g, 0, 3); });
  golden.step("pattern Star", [](GoldenFrames& g) { customOption(g, 1, 4); });
  golden.step("pattern cycle 0.5", [](GoldenFrames& g) { customOption(g, 1, 8, 0.5); });
  golden.step("size 0.5", [](GoldenFrames& g) { customOption(g, 2, 0, 0.5); });
  golden.step("rotation cw fast", [](GoldenFrames& g) { customOption(g, 3, 1, 1.0); });
  golden.step("colour change", [](GoldenFrames& g) { customOption(g, 4, 3); });
  golden.step("sensitivity 0.25", [](GoldenFrames& g) { customOption(g, 5, 0, 0.25); });
  EXPECT_EQ(golden.table(), goldenTable({
                                "highlight               | 1F 07 00 00 00 1F 00",
                                "DMX mode                | DF 07 00 00 00 1F 00",
                                "pattern Star            | DF 47 00 00 00 1F 00",
                                "pattern cycle 0.5       | DF BF 00 00 00 1F 00",
                                "size 0.5                | DF BF 7F FF 00 1F 00",
                                "rotation cw fast        | DF BF 7F FF BF 1F 00",
                                "colour change           | DF BF 7F FF BF DF 00",
                                "sensitivity 0.25        | DF BF 7F FF BF DF 3F",
                            }));
}

// ---- Rotation and shake of a gobo wheel on one channel, indexing on the next

TEST(GoldenDMXFrames, SharedGoboRotationAndShakeChannel) {
  test::ModeBuilder builder;
  auto wheel = builder.add<ZQGoboCapability>(0);
  for (auto [range, identifier] : {std::pair<DMXRange, const char*>{{0, 9}, "open"}, {{10, 19}, "Star"}}) {
    auto setting = wheel->addSettingWithRange(range);
    ZQApplyGoboToSetting(ZQGobo::initWithIdentifier(std::string("builtin.") + identifier, nullptr), *setting);
  }
  auto rotation = builder.add<ZQGoboRotationCapability>(1);
  rotation->setGoboWheelIndex(0);
  rotation->addSettingWithRange({0, 63}, {{"mode", std::int64_t{5}},
                                          {"direction", std::int64_t{0}},
                                          {"minSpeed", 0.1},
                                          {"maxSpeed", 1.0},
                                          {"transformation", std::int64_t{0}}});
  auto angle =
      builder.addSingle<ZQGoboAngleCapability>(2, DMXRange::full(), {{"minAngle", 0.0}, {"maxAngle", 360.0}});
  angle->setGoboWheelIndex(0);
  auto shake =
      builder.addSingle<ZQGoboShakeCapability>(1, {128, 255}, {{"minSpeed", 1.0}, {"maxSpeed", 3.0}});
  shake->setGoboWheelIndex(0);

  GoldenFrames golden(builder.finish(), 0, 0);
  golden.step("Star", [](GoldenFrames& g) {
    g.fixtureNode().modifyGoboWheel0Payload([](GoboWheelPayload& p) { p.gobo = gobo("builtin.Star"); });
  });
  golden.step("rotating cw 1.0", [](GoldenFrames& g) {
    g.fixtureNode().modifyGoboWheel0Payload([](GoboWheelPayload& p) {
      p.goboRotationMode = code(GoboRotationMode::rotatingCW);
      p.goboRotationSpeed = 1.0;
    });
  });
  golden.step("shaking 2, rotating", [](GoldenFrames& g) {
    g.fixtureNode().modifyGoboWheel0Payload([](GoboWheelPayload& p) {
      p.goboShakeMode = code(GoboShakeMode::shaking);
      p.goboShakeSpeed = 2;
    });
  });
  golden.step("indexed 180", [](GoldenFrames& g) {
    g.fixtureNode().modifyGoboWheel0Payload([](GoboWheelPayload& p) {
      p.goboShakeMode = code(GoboShakeMode::stopped);
      p.goboRotationMode = code(GoboRotationMode::indexed);
      p.goboAngle = 180;  // degrees
    });
  });
  golden.step("rotating cw 0.1", [](GoldenFrames& g) {
    g.fixtureNode().modifyGoboWheel0Payload([](GoboWheelPayload& p) {
      p.goboRotationMode = code(GoboRotationMode::rotatingCW);
      p.goboRotationSpeed = 0.1;
    });
  });
  golden.step("stopped", [](GoldenFrames& g) {
    g.fixtureNode().modifyGoboWheel0Payload(
        [](GoboWheelPayload& p) { p.goboRotationMode = code(GoboRotationMode::stopped); });
  });
  EXPECT_EQ(golden.table(), goldenTable({
                                "Star                    | 0E 80 00",
                                "rotating cw 1.0         | 0E 3F 00",
                                "shaking 2, rotating     | 0E BF 00",
                                "indexed 180             | 0E 80 7F",
                                "rotating cw 0.1         | 0E 00 00",
                                "stopped                 | 0E 80 00",
                            }));
}

// ---- A lamp control on the dimmer channel

TEST(GoldenDMXFrames, LampOnTheDimmerChannel) {
  test::ModeBuilder builder;
  builder.addSingle<ZQIntensityCapability>(0, {0, 199});
  auto lamp = builder.add<ZQLampCapability>(0);
  lamp->addSettingWithRange({200, 219}, {{"on", false}});
  lamp->addSettingWithRange({220, 255}, {{"on", true}});
  GoldenFrames golden(builder.finish(), 0, 0);
  golden.step("intensity 1.0", [](GoldenFrames& g) { intensity(g, 1.0); });
  golden.step("lamp on held", [](GoldenFrames& g) {
    g.state().lampActive = true;
    g.fixtureNode().setLampPayload({1});
  });
  golden.step("lamp released", [](GoldenFrames& g) {
    g.state().lampActive = false;
    g.fixtureNode().setLampPayload({0});
  });
  EXPECT_EQ(golden.table(), goldenTable({
                                "intensity 1.0           | C7",
                                "lamp on held            | ED",
                                "lamp released           | C7",
                            }));
}

}  // namespace golden_dmx_frames_tests
}  // namespace tarnovel
