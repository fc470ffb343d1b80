#include "HueOutput/values/HueRequest.h"
#include "platform/coding/Serialization.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace tarnovel;

namespace {

using tarnovel::test::kInfinity;
using tarnovel::test::kNaN;

const std::string kLight = "/clip/v2/resource/light/3f1d2c4e-0000-4000-8000-00000000a001";

// The body as the connection sends it (keys sorted so that the text is fixed).
std::string bodyText(const HueRequest& request) {
  auto text = platform::writeJSON(platform::CodingValue(request.hueRequestBody()));
  return text ? *text : "unwritable: " + text.error().description();
}

}  // namespace

TEST(HueRequest, FieldsInOrderAndByName) {
  HueRequest positional{kLight, "Desk lamp", false, true, 0.5, 250, HueColorPoint{0.3, 0.4}, "candle", 400};
  HueRequest named{.address = kLight,
                   .tag = "Desk lamp",
                   .on = true,
                   .intensity = 0.5,
                   .colorTemperature = 250,
                   .color = HueColorPoint{0.3, 0.4},
                   .effect = "candle",
                   .duration = 400};
  EXPECT_EQ(positional, named);
  HueRequest other = named;
  other.color = HueColorPoint{0.3, 0.41};
  EXPECT_NE(other, named);
  other = named;
  other.isGroupCommand = true;
  EXPECT_NE(other, named);
}

TEST(HueRequest, BodyHoldsExactlyTheSetFields) {
  struct Case {
    const char* name;
    HueRequest request;
    const char* body;
  };
  const Case cases[] = {
      {"nothing", HueRequest{.address = kLight}, "{}"},
      {"example", HueRequest{.address = kLight, .on = true, .intensity = 0.5, .duration = 400},
       R"({"dimming":{"brightness":50.0},"dynamics":{"duration":400},"on":{"on":true}})"},
      {"everything",
       HueRequest{kLight, "Desk lamp", false, false, 0.25, 153, HueColorPoint{0.6915, 0.3038}, "fire", 0},
       R"({"color":{"xy":{"x":0.6915,"y":0.3038}},"color_temperature":{"mirek":153},"dimming":{"brightness":25.0},)"
       R"("dynamics":{"duration":0},"effects":{"effect":"fire"},"on":{"on":false}})"},
      {"duration only", HueRequest{.address = kLight, .duration = 1500}, R"({"dynamics":{"duration":1500}})"},
      // Neither rounded to whole percent nor clamped.
      {"full", HueRequest{.intensity = 1.0}, R"({"dimming":{"brightness":100.0}})"},
      {"tiny", HueRequest{.intensity = 0.004}, R"({"dimming":{"brightness":0.4}})"},
      {"too bright", HueRequest{.intensity = 1.5}, R"({"dimming":{"brightness":150.0}})"},
      {"mirek as stored", HueRequest{.colorTemperature = 1000}, R"({"color_temperature":{"mirek":1000}})"},
      // A number the bridge cannot take is left out.
      {"NaN intensity", HueRequest{.on = true, .intensity = kNaN}, R"({"on":{"on":true}})"},
      {"infinite x", HueRequest{.color = HueColorPoint{kInfinity, 0.3}}, "{}"},
      {"NaN y", HueRequest{.color = HueColorPoint{0.3, kNaN}, .duration = 100},
       R"({"dynamics":{"duration":100}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(bodyText(c.request), c.body) << c.name;
  // The "tiny" case computes 0.004 * 100.0, which is not the literal 0.4.
  EXPECT_EQ(
      *HueRequest{.intensity = 0.004}.hueRequestBody().find("dimming")->dictionaryValue()->find("brightness"),
      platform::CodingValue(0.004 * 100.0));
}

TEST(HueRequest, EmptinessAndSendPause) {
  struct Case {
    const char* name;
    HueRequest request;
    bool isEmpty;
    double sendPause;
  };
  const Case cases[] = {
      {"nothing", HueRequest{}, true, 0.0},
      {"duration only", HueRequest{.duration = 400}, true, 0.0},
      {"on", HueRequest{.on = false}, false, 0.04},
      {"NaN intensity still counts", HueRequest{.intensity = kNaN}, false, 0.04},
      {"two", HueRequest{.colorTemperature = 300, .effect = "candle"}, false, 0.08},
      {"all five", HueRequest{"", "", false, true, 0.5, 300, HueColorPoint{0.3, 0.3}, "candle", 400}, false,
       0.2},
      {"group with one", HueRequest{.isGroupCommand = true, .on = true}, false, 1.0},
      {"group with none", HueRequest{.isGroupCommand = true}, true, 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.request.isEmpty(), c.isEmpty) << c.name;
    EXPECT_DOUBLE_EQ(c.request.sendPause(), c.sendPause) << c.name;
  }
  EXPECT_EQ(HueRequest{.color = HueColorPoint{}}.sendPause(), 40 / 1000.0);
}

TEST(HueRequest, Description) {
  struct Case {
    HueRequest request;
    const char* text;
  };
  const Case cases[] = {
      {HueRequest{.address = kLight, .tag = "Desk lamp", .on = true, .intensity = 0.5, .duration = 400},
       "[Desk lamp, on: true, intensity: 0.50, duration: 400ms]"},
      {HueRequest{.address = "/clip/v2/resource/grouped_light/7",
                  .tag = "A, B",
                  .isGroupCommand = true,
                  .on = false},
       "[A, B, on: false]"},
      {HueRequest{kLight, "Spot", false, false, 0.125, 153, HueColorPoint{0.6915, 0.3038}, "candle", 0},
       "[Spot, on: false, intensity: 0.12, colorTemperature: 153, color: (0.69, 0.30), effect: candle, "
       "duration: 0ms]"},
      {HueRequest{.tag = "Odd", .intensity = kNaN, .colorTemperature = -5},
       "[Odd, intensity: nan, colorTemperature: -5]"},
      {HueRequest{}, "[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.request.description(), c.text);
}
