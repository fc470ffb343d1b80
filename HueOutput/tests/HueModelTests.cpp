// The Hue output's plain parts: error texts, the log file, resource parsing
// edge cases, archetypes, user-perceived characters and the model reader.

#include "HueOutput/HueAnswers.h"
#include "HueOutput/HueArchetypes.h"
#include "HueOutput/HueBridgeResources.h"
#include "HueOutput/HueConnection.h"
#include "HueOutput/HueDevice.h"
#include "HueOutput/HueError.h"
#include "HueOutput/HueLight.h"
#include "HueOutput/HueLog.h"
#include "HueOutput/HueModelReading.h"
#include "HueOutput/HueRoom.h"
#include "HueOutput/tests/support/HueTestSupport.h"
#include "platform/coding/Serialization.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

TEST(HueError, DiagnosticTextsAndLocalisationKeys) {
  platform::Error transport("URLErrorDomain", -1001, "The request timed out.");
  platform::Error withCause = transport;
  withCause.withUnderlying(platform::Error("POSIXErrorDomain", 60, "Operation timed out"));
  struct Case {
    HueError error;
    std::string description;
    std::string descriptionKeyText;
  };
  const Case cases[] = {
      {HueError::generic("Device not found in room."), "Device not found in room.",
       "An unknown error occurred with the Hue bridge."},
      {HueError::internalInconsistency(), "Internal inconsistency: no description",
       "An unknown error occurred with the Hue bridge."},
      {HueError::malformedResponse(1), "Malformed response (1).",
       "The Hue bridge sent an answer that could not be read."},
      {HueError::bridgeError(101, std::nullopt), "Bridge returned error code 101: No description.",
       "The Hue bridge reported an error."},
      {HueError::bridgeError(403, "unauthorized user"), "Bridge returned error code 403: unauthorized user",
       "Tarnovel is not linked to this Hue bridge."},
      {HueError::bridgeError(0, std::nullopt), "Bridge returned error code 0: No description.",
       "The Hue bridge reported an error."},
      {HueError::malformedURL("https://a b"), "Malformed URL: https://a b",
       "An internal error occurred while talking to the Hue bridge."},
      {HueError::networkError(transport), "Network error (URLErrorDomain -1001). The request timed out.",
       "The Hue bridge could not be reached."},
      {HueError::networkError(withCause),
       "Network error (URLErrorDomain -1001). The request timed out. Underlying error: POSIXErrorDomain 60. "
       "Operation timed out",
       "The Hue bridge could not be reached."},
      {HueError(HueError::Kind::connectionFailed), "Could not find Hue bridge.",
       "The Hue bridge could not be found on the network."},
      {HueError(HueError::Kind::linkButtonNotPressed), "Link button not pressed.",
       "An unknown error occurred with the Hue bridge."},
      {HueError(HueError::Kind::deviceNotFoundInRoom), "Device not found in room.",
       "Some devices are no longer in the room the bridge has for them."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.description(), c.description);
    EXPECT_EQ(c.error.errorDescription(), c.descriptionKeyText) << c.description;
  }
  EXPECT_EQ(HueError(HueError::Kind::noPermission).localizedMessage(),
            "Tarnovel may not access devices on the local network.\n\nAllow Tarnovel to access the local "
            "network, then try again.");
  EXPECT_EQ(HueError(HueError::Kind::bridgeIDMismatch).localizedMessage(),
            "An unknown error occurred with the Hue bridge.");
  EXPECT_EQ(HueError(HueError::Kind::badParameter).recoverySuggestion(), std::nullopt);
  EXPECT_EQ(connectErrorDescription(HueBridgeSupportStatus::supported), "");
  EXPECT_EQ(connectErrorDescription(HueBridgeSupportStatus::unsupportedModel),
            "This bridge model is not supported. Use a Hue Bridge of the second generation or later.");
}

TEST(HueLog, StartsEmptyStampsEveryLineAndEndsItOnce) {
  HueTestEnvironment t;
  std::filesystem::path file = t.folder / "log" / "Tarnovel Hue.log";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "left over from the last run\n";
  {
    HueLog log(file, t.time);
    log.log("abc");
    log.log("abc\n");
    log.log("");
    log.flush();
  }
  std::ifstream read(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(read, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) {
    ASSERT_GE(line.size(), 24u);
    EXPECT_EQ(line[4], '-');
    EXPECT_EQ(line[10], ' ');
    EXPECT_EQ(line[19], '.');
    EXPECT_EQ(line[23], ' ');
  }
  EXPECT_EQ(lines[0].substr(24), "abc");
  EXPECT_EQ(lines[1].substr(24), "abc");
  EXPECT_EQ(lines[2].substr(24), "");

  HueLog nowhere("/proc/tarnovel-no-such-folder/Tarnovel Hue.log", t.time);
  nowhere.log("goes nowhere");
  nowhere.flush();
  EXPECT_FALSE(std::filesystem::exists(nowhere.filePath()));
}

platform::CodingValue::Array dataOf(const std::string& json) {
  return *platform::readJSON(json).value().arrayValue();
}

TEST(HueResources, EdgeCasesOfTheResourceDocument) {
  auto parse = [](const std::string& json) { return parseHueResources(dataOf(json), nullptr); };

  // A device without product data is dropped with its light; the zone lacks it.
  auto reading = parse(R"([
    {"type":"device","id":"d1","metadata":{"name":"A"},"services":[{"rid":"l1","rtype":"light"}]},
    {"type":"light","id":"l1","metadata":{"name":"A"}},
    {"type":"zone","id":"z","metadata":{"name":"Z"},"children":[{"rid":"l1","rtype":"light"}],
     "services":[{"rtype":"grouped_light"},{"rid":"g2","rtype":"grouped_light"}]}])");
  EXPECT_TRUE(reading.devicesByID.empty());
  ASSERT_EQ(reading.zones.size(), 1u);
  EXPECT_TRUE(reading.zones[0]->lights().empty());
  EXPECT_FALSE(reading.zones[0]->groupedLightID()) << "the first grouped-light entry decides";
  EXPECT_TRUE(reading.rooms.empty()) << "no no-room room without devices";

  // Rooms sort by name with numbers by value; a home with only its grouped light has an empty group.
  reading = parse(R"([
    {"type":"room","id":"a","metadata":{"name":"Room 10"}},{"type":"room","id":"b","metadata":{"name":"room 2"}},
    {"type":"room","id":"c","metadata":{"name":"Kitchen"}},{"type":"room","id":"d"},
    {"type":"bridge_home","id":"h","services":[{"rid":"g","rtype":"grouped_light"}]}])");
  std::vector<std::string> names;
  for (const auto& room : reading.rooms) names.push_back(room->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Kitchen", "room 2", "Room 10"}));
  ASSERT_EQ(reading.groups.size(), 1u);
  EXPECT_TRUE(reading.groups[0].lights.empty());

  // A services array with one non-object counts as missing: the device has no lights and goes.
  reading = parse(R"([
    {"type":"device","id":"d1","metadata":{},"product_data":{},"services":[{"rid":"l1","rtype":"light"},7]},
    {"type":"light","id":"l1","metadata":{}}])");
  EXPECT_TRUE(reading.devicesByID.empty());

  // Light values and their defaults.
  struct LightCase {
    std::string extra;
    HueMirekRange range;
    HueGamut gamut;
    std::vector<std::string> effects;
  };
  const LightCase cases[] = {
      {R"("color_temperature":{"mirek_schema":{"mirek_minimum":150,"mirek_maximum":454}})",
       {153, 500},
       HueGamut::full,
       {}},
      {R"("color_temperature":{"mirek_schema":{"mirek_minimum":153,"mirek_maximum":454}})",
       {153, 454},
       HueGamut::full,
       {}},
      {R"("color_temperature":{"mirek_schema":{"mirek_minimum":200,"mirek_maximum":600}})",
       {153, 500},
       HueGamut::full,
       {}},
      {R"("color":{"gamut_type":"A"})", {153, 500}, standardGamut(HueGamutType::gamutA), {}},
      {R"("color":{"gamut_type":"a","gamut":{"red":{"x":1,"y":0},"green":{"x":0,"y":1}}})",
       {153, 500},
       HueGamut::full,
       {}},
      {R"("color":{"gamut":{"red":{"x":0.7,"y":0.3},"green":{"x":0.2,"y":0.7},"blue":{"x":0.1,"y":0}}})",
       {153, 500},
       HueGamut{{0.7, 0.3}, {0.2, 0.7}, {0.1, 0}},
       {}},
      {R"("effects":{"effect_values":["candle",3]})", {153, 500}, HueGamut::full, {}},
      {R"("effects":{"effect_values":["candle","fire"]})", {153, 500}, HueGamut::full, {"candle", "fire"}},
  };
  for (const LightCase& c : cases) {
    auto light = HueLight::make(platform::readJSON(R"({"id":"l","metadata":{},)" + c.extra + "}").value());
    ASSERT_TRUE(light) << c.extra;
    EXPECT_EQ(light->colorTemperatureRange(), c.range) << c.extra;
    EXPECT_EQ(light->colorGamut(), c.gamut) << c.extra;
    EXPECT_EQ(light->effectNames(), c.effects) << c.extra;
  }
  EXPECT_FALSE(HueLight::make(platform::readJSON(R"({"id":"l"})").value()));
  EXPECT_FALSE(HueHome::make(platform::readJSON(R"({"id":7})").value()));
}

TEST(HueResources, ZigbeeAndConfigAnswers) {
  auto statuses = parseHueZigbeeConnectivity(
      platform::readJSON(
          R"({"data":[{"owner":{"rid":"d1"},"status":"disconnected"},{"owner":{},"status":"connected"}]})")
          .value());
  ASSERT_TRUE(statuses);
  EXPECT_EQ(*statuses,
            (std::vector<std::pair<std::string, HueReachability>>{{"d1", HueReachability::unreachable}}));
  EXPECT_EQ(parseHueZigbeeConnectivity(platform::readJSON("[]").value()).error().code(), 2100);
  EXPECT_EQ(parseHueZigbeeConnectivity(platform::readJSON(R"({"data":[1]})").value()).error().code(), 2101);
  EXPECT_EQ(parseHueSoftwareVersion("-12"), -12);
  EXPECT_EQ(parseHueSoftwareVersion("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(parseHueSoftwareVersion("9223372036854775808"), std::nullopt);
  EXPECT_EQ(parseHueSoftwareVersion("+"), std::nullopt);
  EXPECT_EQ(parseHueSoftwareVersion(" 1"), std::nullopt);
}

TEST(HueResources, AnyAnswerBodyParsesWithoutHarm) {
  // The fuzz entry over a few hostile bodies: deep, huge numbers, broken UTF-8, wrong types everywhere.
  for (const std::string& body :
       {std::string(50'000, '['),
        std::string(R"({"data":[{"type":"device","id":"x","metadata":[],"product_data":7}]})"),
        std::string("{\"data\":[{\"type\":\"light\",\"id\":\"\xff\xfe\",\"metadata\":{}}]}"),
        std::string(R"([{"success":{"username":1e999}}])"), std::string(kResourceDocument)}) {
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
    parseHueBridgeAnswer(bytes);
  }
  std::string deep(50'000, '[');
  auto decoded = decodeHueResponse(
      200, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(deep.data()), deep.size()));
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().code(), 1);
  auto document = parseHueResourceDocument(platform::readJSON(kResourceDocument).value(), nullptr);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->rooms.size(), 3u);
}

TEST(HueArchetypes, OrderNamesAndTheUnknownArchetypeLast) {
  auto entries = HueArchetypes::orderedEntries({{"hueLightstripPC", "Strip"},
                                                {"vintageCandleBulb", "Candle"},
                                                {"unknownArchetype", "A first name"},
                                                {"hue_go", "Go"},
                                                {"lamp10", "Lamp 10"},
                                                {"lamp2", "Lamp 2"},
                                                {"twinA", "Twin"},
                                                {"twinB", "Twin"},
                                                {"zed", "Zed"}});
  std::vector<std::string> text;
  for (const auto& [identifier, name] : entries) text.push_back(identifier + "=" + name);
  EXPECT_EQ(text, (std::vector<std::string>{"vintage_candle_bulb=Candle", "hue_go=Go", "lamp2=Lamp 2",
                                            "lamp10=Lamp 10", "hue_lightstrip_pc=Strip", "twin_a=Twin (1)",
                                            "twin_b=Twin (2)", "zed=Zed", "unknown_archetype=A first name"}));
  EXPECT_TRUE(HueArchetypes::orderedEntries({}).empty());

  // The table we ship.
  const auto& shipped = HueArchetypes::orderedArchetypes();
  ASSERT_FALSE(shipped.empty());
  EXPECT_EQ(shipped.back(), HueArchetypes::unknownArchetype);
  EXPECT_EQ(HueArchetypes::localizedName("hue_lightstrip_pc"), "Lightstrip for computers");
  EXPECT_EQ(HueArchetypes::localizedName("no_such_archetype"), std::nullopt);
}

TEST(HueCharacters, UserPerceivedCharactersCountAsOne) {
  EXPECT_EQ(countUserPerceivedCharacters(""), 0u);
  EXPECT_EQ(countUserPerceivedCharacters("Caf\u00e9"), 4u);
  EXPECT_EQ(countUserPerceivedCharacters("Cafe\u0301"), 4u);
  EXPECT_EQ(countUserPerceivedCharacters("\U0001F44D\U0001F3FD"), 1u);
  EXPECT_EQ(countUserPerceivedCharacters("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 1u);
  EXPECT_EQ(countUserPerceivedCharacters("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"), 2u) << "two flags";
  EXPECT_EQ(prefixOfUserPerceivedCharacters("Cafe\u0301 bar", 4), "Cafe\u0301");
}

TEST(HueModelReading, AnswersTheDevicesReachabilityOnTheModelExecutor) {
  HueTestEnvironment t;
  auto device =
      HueDevice::make(platform::readJSON(R"({"id":"d","metadata":{},"product_data":{}})").value(), t.env);
  ASSERT_TRUE(device);
  HueModelReading reading(t.env);
  t.env->model().call([&] { device->setReachability(HueReachability::unreachable); });
  EXPECT_EQ(reading.reachability(*device), HueReachability::unreachable);
  EXPECT_EQ(t.env->model().call([&] { return reading.reachability(*device); }), HueReachability::unreachable);
}

}  // namespace
