#include "FixtureSpecs/HueFixtureSpec.h"

#include "FixtureSpecs/HueColorSpec.h"
#include "FixtureSpecs/tests/support/HueTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tarnovel {
namespace hue_fixture_spec_tests {

using platform::CodingDictionary;
using platform::CodingValue;
using test::InMemoryFixtureState;
using test::lightStateText;
using test::TestHueFixture;
using test::TestHueModel;

// One payload change (applied to the fixture-level node) and the state
// fields of the request that follows it.
struct Row {
  const char* change;
  std::function<void(SessionFPCNode&)> apply;
  const char* expected;
};

ColorPayload colorPayload(ComponentColor color, double kelvin = 0) {
  ColorPayload payload;
  payload.color = color;
  payload.colorTemperature = kelvin;
  return payload;
}

void runGoldenTable(const CodingDictionary& capabilities, const std::vector<Row>& rows) {
  auto fixture = std::make_shared<TestHueFixture>(capabilities);
  HueFixtureSpec spec(fixture, 0, 1);
  InMemoryFixtureState state(spec);
  state.fadeDuration = 0.4;
  TestHueModel model;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    row.apply(state.fixtureNode());
    std::optional<HueRequest> request = spec.lightRequest(state, model);
    EXPECT_EQ(lightStateText(request), row.expected);
    if (request) {
      EXPECT_EQ(request->address, "/clip/v2/resource/light/desk");
      EXPECT_EQ(request->tag, "Desk lamp");
      EXPECT_FALSE(request->isGroupCommand);
    }
  }
}

CodingDictionary colourLight() {
  return {{"supportsDimming", true},
          {"supportsColor", true},
          {"supportsColorTemperature", true},
          {"minColorTemperature", 153},
          {"maxColorTemperature", 500},
          {"encodedColorGamut", test::encodedGamut(standardGamut(HueGamutType::gamutC))}};
}

TEST(HueLightStateGolden, ColourLight) {
  runGoldenTable(
      colourLight(),
      {
          {"nothing changed", [](SessionFPCNode&) {}, "none"},
          {"intensity 0.5", [](SessionFPCNode& n) { n.setIntensityPayload({0.5}); },
           "on=1 bri=0.5000 dur=400"},
          {"the same intensity again", [](SessionFPCNode& n) { n.setIntensityPayload({0.5}); }, "none"},
          {"intensity 0", [](SessionFPCNode& n) { n.setIntensityPayload({0}); }, "on=0 dur=400"},
          {"red", [](SessionFPCNode& n) { n.setColorPayload(colorPayload(ComponentColor::rgb(1, 0, 0))); },
           "xy=(0.6915,0.3038) dur=400"},
          {"green (outside gamut C)",
           [](SessionFPCNode& n) { n.setColorPayload(colorPayload(ComponentColor::rgb(0, 1, 0))); },
           "xy=(0.1700,0.7000) dur=400"},
          {"HSB blue",
           [](SessionFPCNode& n) { n.setColorPayload(colorPayload(ComponentColor::hsb(2.0 / 3, 1, 1))); },
           "xy=(0.1532,0.0475) dur=400"},
          {"white at 4000 K",
           [](SessionFPCNode& n) { n.setColorPayload(colorPayload(ComponentColor::white(), 4000)); },
           "ct=250 dur=400"},
          {"white without a temperature",
           [](SessionFPCNode& n) { n.setColorPayload(colorPayload(ComponentColor::white(), 0)); }, "dur=400"},
          {"HSB without saturation at 2700 K",
           [](SessionFPCNode& n) { n.setColorPayload(colorPayload(ComponentColor::hsb(0.3, 0, 0.2), 2700)); },
           "ct=370 dur=400"},
          {"CMY white at 6500 K",
           [](SessionFPCNode& n) { n.setColorPayload(colorPayload(ComponentColor::cmy(0, 0, 0), 6500)); },
           "ct=154 dur=400"},
          {"intensity and colour at once",
           [](SessionFPCNode& n) {
             n.setIntensityPayload({0.25});
             n.setColorPayload(colorPayload(ComponentColor::rgb(1, 0, 0)));
           },
           "on=1 bri=0.2500 xy=(0.6915,0.3038) dur=400"},
          {"pan/tilt, which a Hue light lacks",
           [](SessionFPCNode& n) { n.setPanTiltPayload({.panAngle = 1}); }, "none"},
      });
}

TEST(HueLightStateGolden, WhiteAmbianceLight) {
  runGoldenTable(
      {{"supportsDimming", true},
       {"supportsColorTemperature", true},
       {"minColorTemperature", 153},
       {"maxColorTemperature", 454}},
      {
          {"intensity 1", [](SessionFPCNode& n) { n.setIntensityPayload({1}); }, "on=1 bri=1.0000 dur=400"},
          {"3000 K",
           [](SessionFPCNode& n) { n.setColorPayload(colorPayload(ComponentColor::white(), 3000)); },
           "ct=333 dur=400"},
          {"red at 2200 K (only the temperature counts)",
           [](SessionFPCNode& n) { n.setColorPayload(colorPayload(ComponentColor::rgb(1, 0, 0), 2200)); },
           "ct=455 dur=400"},
          {"no temperature",
           [](SessionFPCNode& n) { n.setColorPayload(colorPayload(ComponentColor::rgb(1, 0, 0))); },
           "dur=400"},
          {"intensity 0.4", [](SessionFPCNode& n) { n.setIntensityPayload({0.4}); },
           "on=1 bri=0.4000 dur=400"},
          {"on/off, which a dimmable light lacks", [](SessionFPCNode& n) { n.setOnOffPayload({0}); }, "none"},
      });
}

TEST(HueLightStateGolden, LightWithEffects) {
  CodingDictionary capabilities{{"supportsColor", true},
                                {"supportsEffects", true},
                                {"effectNames", CodingValue::Array{"no_effect", "candle", "fire"}}};
  auto effect = [](std::int64_t index) {
    return [index](SessionFPCNode& n) { n.setPayload(0, CustomPayload{CustomValue{index, 0}}); };
  };
  runGoldenTable(capabilities, {
                                   {"on", [](SessionFPCNode& n) { n.setOnOffPayload({1}); }, "on=1 dur=400"},
                                   {"on/off code 2 (not on)",
                                    [](SessionFPCNode& n) { n.setOnOffPayload({2}); }, "on=0 dur=400"},
                                   {"candle", effect(1), "fx=candle dur=400"},
                                   {"fire", effect(2), "fx=fire dur=400"},
                                   {"no effect", effect(0), "fx=no_effect dur=400"},
                                   {"option 5 of 3", effect(5), "dur=400"},
                                   {"a negative option", effect(-1), "dur=400"},
                                   {"on and candle at once (on/off first)",
                                    [effect](SessionFPCNode& n) {
                                      n.setOnOffPayload({1});
                                      effect(1)(n);
                                    },
                                    "on=1 fx=candle dur=400"},
                                   {"blue and fire",
                                    [effect](SessionFPCNode& n) {
                                      n.setColorPayload(colorPayload(ComponentColor::rgb(0, 0, 1)));
                                      effect(2)(n);
                                    },
                                    "xy=(0.1355,0.0399) fx=fire dur=400"},
                               });
}

struct Light {
  std::shared_ptr<TestHueFixture> fixture = std::make_shared<TestHueFixture>(colourLight());
  HueFixtureSpec spec{fixture, 3, 9};
  InMemoryFixtureState state{spec};
  TestHueModel model;

  std::optional<HueRequest> request() { return spec.lightRequest(state, model); }
};

TEST(HueFixtureSpec, ChangesWhileUnreachableAreSentOnceTheLightIsBack) {
  Light light;
  light.fixture->device_->reachability_ = HueReachability::unreachable;
  light.state.fixtureNode().setIntensityPayload({0.3});
  EXPECT_EQ(light.request(), std::nullopt);
  EXPECT_EQ(light.model.reads, 1);
  light.state.fixtureNode().setColorPayload(colorPayload(ComponentColor::white(), 4000));
  EXPECT_EQ(light.request(), std::nullopt);

  light.fixture->device_->reachability_ = HueReachability::reachable;
  EXPECT_EQ(lightStateText(light.request()), "on=1 bri=0.3000 ct=250 dur=0");
  EXPECT_EQ(light.request(), std::nullopt);

  // A matched light that lost its device is held back the same way.
  light.fixture->device_ = nullptr;
  light.state.fixtureNode().setIntensityPayload({0.6});
  EXPECT_EQ(light.request(), std::nullopt);
  light.fixture->device_ =
      std::make_shared<test::TestHueDevice>();  // reachability unknown counts as reachable
  EXPECT_EQ(lightStateText(light.request()), "on=1 bri=0.6000 dur=0");
}

TEST(HueFixtureSpec, ALightNeverMatchedIsNotHeldBack) {
  Light light;
  light.fixture->device_ = nullptr;
  light.fixture->matched = false;
  light.state.fixtureNode().setIntensityPayload({0.3});
  EXPECT_EQ(lightStateText(light.request()), "on=1 bri=0.3000 dur=0");
  EXPECT_EQ(light.model.reads, 0);
  EXPECT_EQ(lightStateText(light.spec.offRequest(light.model)), "on=0");
}

TEST(HueFixtureSpec, UnsupportedChangesAreClearedWithoutARequest) {
  Light light;
  light.state.fixtureNode().setPanTiltPayload({.panAngle = 1});
  EXPECT_EQ(light.request(), std::nullopt);
  EXPECT_EQ(light.state.featuresNeedingUpdate(), 0u);
  EXPECT_EQ(light.model.reads, 0);
}

TEST(HueFixtureSpec, ADisabledLightIsOnlySwitchedOff) {
  Light light;
  light.fixture->disabled = true;
  HueFixtureSpec spec(light.fixture, 0, 1);
  InMemoryFixtureState state(spec);
  state.fadeDuration = 1.2345;
  state.fixtureNode().setIntensityPayload({0.8});
  EXPECT_EQ(lightStateText(spec.lightRequest(state, light.model)), "on=0 dur=1234");
}

TEST(HueFixtureSpec, FadeDurationsBecomeWholeMilliseconds) {
  struct Case {
    double seconds;
    std::int64_t milliseconds;
  };
  const double infinity = std::numeric_limits<double>::infinity();
  const Case cases[] = {{0, 0},
                        {1.2345, 1234},
                        {2.5, 2500},
                        {std::nan(""), 0},
                        {-1, 0},
                        {-infinity, 0},
                        {infinity, std::numeric_limits<std::int64_t>::max()},
                        {1e300, std::numeric_limits<std::int64_t>::max()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    Light light;
    light.state.fadeDuration = c.seconds;
    light.state.fixtureNode().setIntensityPayload({1});
    std::optional<HueRequest> request = light.request();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->duration, c.milliseconds);
  }
}

TEST(HueFixtureSpec, OffRequestAndReachability) {
  Light light;
  std::optional<HueRequest> off = light.spec.offRequest(light.model);
  ASSERT_TRUE(off);
  EXPECT_EQ(off->address, "/clip/v2/resource/light/desk");
  EXPECT_EQ(lightStateText(off), "on=0");
  light.fixture->device_->reachability_ = HueReachability::unreachable;
  EXPECT_EQ(light.spec.offRequest(light.model), std::nullopt);
  light.fixture->device_ = nullptr;
  EXPECT_EQ(light.spec.offRequest(light.model), std::nullopt);
}

TEST(HueFixtureSpec, AnswersTheFixtureSpecRequirements) {
  Light light;
  const HueFixtureSpec& spec = light.spec;
  EXPECT_EQ(spec.fixtureID(), light.fixture->uuid_);
  EXPECT_EQ(spec.index(), 3);
  EXPECT_EQ(spec.sessionID(), 9u);
  EXPECT_EQ(spec.description(), "Desk");
  EXPECT_TRUE(spec.isHueFixture());
  EXPECT_EQ(spec.numberOfBeams(), 1);
  EXPECT_EQ(spec.numberOfSegments(), 1u);
  EXPECT_EQ(spec.onOff(), nullptr);
  ASSERT_NE(spec.intensity(), nullptr);
  ASSERT_NE(spec.color(), nullptr);
  EXPECT_TRUE(spec.color()->supportsRGB());
  EXPECT_EQ(&spec.color()->beamGroupSpec(5), dynamic_cast<const ColorBeamGroupSpec*>(spec.color()));
  EXPECT_EQ(spec.supportedFeaturesMask(), (FeatureMask{1} << 2) | (FeatureMask{1} << 3));
  EXPECT_EQ(&spec.featureSpecBaseType(), &HueFeatureSpec::baseType());

  // A mistyped dimming flag counts as absent: an on/off light.
  HueFixtureSpec empty(std::make_shared<TestHueFixture>(CodingDictionary{{"supportsDimming", "maybe"}}), 0,
                       1);
  EXPECT_NE(empty.onOff(), nullptr);
}

}  // namespace hue_fixture_spec_tests
}  // namespace tarnovel
