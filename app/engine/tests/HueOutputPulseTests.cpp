// Hue output end to end: a project's Hue universe mixed by the engine on
// virtual time, its pulse's light requests sent by a real bridge object over
// HTTPS to our fake bridge on loopback, with the credentials the project
// holds; and where those credentials come from.

#include "app/engine/HueUniverseOutputPulse.h"

#include "HueOutput/HueBridge.h"
#include "HueOutput/tests/support/HueTestSupport.h"
#include "app/document/CurrentProject.h"
#include "app/document/HueFixture.h"
#include "app/document/Universe.h"
#include "app/engine/HueOutputController.h"
#include "app/engine/OutputCoordinator.h"
#include "app/engine/tests/support/OutputTestSupport.h"
#include "platform/coding/Serialization.h"
#include "platform/defaults/Defaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace tarnovel;
using namespace tarnovel::test;

namespace hue_output_pulse_tests {

std::string lightPath(const std::string& id) {
  return "/clip/v2/resource/light/" + id;
}

// Two colour lights (devices d1 and d2 of the fake bridge's resources) on
// the bridge, linked with the credentials given.
HueUniversePatchingDescriptor stageBridge(int port, std::string userName) {
  auto bridge = newHueBridgeWithTwoLights();
  bridge.bridgeID = kBridgeID;
  bridge.modelID = "BSB002";
  bridge.lastKnownHostName = "127.0.0.1";
  bridge.lastKnownPort = port;
  bridge.userName = std::move(userName);
  bridge.clientKey = "client-key-of-" + bridge.userName;
  auto& lights = bridge.hueRoomPatchingDescriptors[0].hueFixturePatchingDescriptors;
  for (std::size_t i = 0; i < lights.size(); ++i) {
    lights[i].address = lightPath("l" + std::to_string(i + 1));
    lights[i].capabilities = {{"supportsDimming", true}, {"supportsColor", true}};
  }
  return bridge;
}

// A PUT the fake bridge received, its body read back.
struct LightPut {
  std::string path;
  platform::CodingValue body;
  std::string key;  // the "hue-application-key" header
};

class HueRig {
 public:
  HueRig() {
    t.setCAFile(fake.ca.certificatePEM);
    fake.answer("GET /api/0/config", 200, R"({"name":"Stage","swversion":"1950111030"})");
    fake.answer("GET /clip/v2/resource", 200, kResourceDocument);
    auto patch = rig.patchFor({{1, 40, 1}}, 0);
    patch.push_back(stageBridge(fake.port(), "stage-key"));
    FixtureAncestryTable ancestry;
    EXPECT_TRUE(applyPatch(*rig.document, patch, ancestry));
    setCurrentProject(rig.document);
    universe = rig.document->universes()->allHueUniverses().at(0);
  }
  ~HueRig() {
    setCurrentProject(nullptr);
    bridge.reset();
  }

  // Reads the bridge's model (with the project's key) and attaches it to
  // the universe, as the Hue output's search does.
  void connectBridge() {
    bridge = HueBridge::make("127.0.0.1", fake.port(), kBridgeID, "BSB002", t.env);
    bridge->readConfig([](HueResult<void> read) { EXPECT_TRUE(read); });
    bridge->readResources([](HueResult<void> read) { EXPECT_TRUE(read); });
    t.settle();
    universe->adoptBridge(bridge);
    t.settle();
  }

  std::shared_ptr<HueUniverseOutputPulse> pulse() const {
    for (const auto& pulse : rig.session()->pulsesManager().allOutputPulses())
      if (auto hue = std::dynamic_pointer_cast<HueUniverseOutputPulse>(pulse)) return hue;
    return nullptr;
  }

  // Moves both clocks on together, 10 ms at a time.
  void run(double seconds) {
    for (int step = 0; step < static_cast<int>(seconds * 100 + 0.5); ++step) {
      rig.advanceBy(0.01);
      t.advanceBy(10'000'000, 10'000'000);
    }
  }

  // The light PUTs since the last call.
  std::vector<LightPut> newPuts() {
    std::vector<LightPut> puts;
    auto requests = fake.requests();
    for (; seen < requests.size(); ++seen) {
      const auto& request = requests[seen];
      if (request.method != "PUT") continue;
      auto body = platform::readJSON(request.body);
      EXPECT_TRUE(body) << request.body;
      puts.push_back({request.path, body ? *body : platform::CodingValue(),
                      request.header("hue-application-key").value_or("")});
    }
    return puts;
  }

  HueTestEnvironment t;
  FakeHueBridge fake;
  OutputRig rig;
  ScopedService<HueOutputPulseFactory> pulses{std::make_shared<EngineHuePulseFactory>(rig.engine)};
  std::shared_ptr<HueOutputController> credentials = HueOutputController::install(t.env->mainQueue());
  std::shared_ptr<HueUniverse> universe;
  std::shared_ptr<HueBridge> bridge;
  std::size_t seen = 0;
};

// The number at a path of keys in a PUT's body; NaN when it is missing.
double numberAt(const platform::CodingValue& body, std::initializer_list<const char*> path) {
  const platform::CodingValue* node = &body;
  for (const char* key : path) {
    const auto* dictionary = node->dictionaryValue();
    node = dictionary ? dictionary->find(key) : nullptr;
    if (!node) return std::nan("");
  }
  if (auto real = node->realValue()) return *real;
  if (auto integer = node->int64Value()) return static_cast<double>(*integer);
  return std::nan("");
}

}  // namespace hue_output_pulse_tests

using namespace hue_output_pulse_tests;

TEST(HueOutputPulse, EachFramesMixReachesTheBridgeAndTheCurtainClosesItWithOneRequestPerLight) {
  HueRig h;
  ASSERT_TRUE(h.pulse());
  EXPECT_EQ(h.rig.session()->pulsesManager().timerRates(), (std::vector<double>{10, 40}))
      << "the Hue pulse's timer comes first";
  platform::Defaults settings{std::filesystem::temp_directory_path() / "hue-curtain-unwritten.plist"};
  OutputCoordinator curtain(h.rig.engine, &settings);
  curtain.curtainUp();

  // Without a bridge the frames hand nothing over.
  h.run(0.5);
  EXPECT_TRUE(h.fake.requests().empty());

  h.connectBridge();
  h.run(0.3);
  h.newPuts();  // the lights' first state: off

  // A brighter red look each half second: each change reaches both lights
  // once, with the project's application key, and nothing is sent while the
  // mix stands still.
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    h.rig.playLook(0.25 * step, ComponentColor::rgb(1, 0, 0), OutputDesignation::output, {50 + step, 0});
    h.run(0.5);
    std::map<std::string, std::vector<double>> levels;
    for (const auto& put : h.newPuts()) {
      EXPECT_EQ(put.key, "stage-key");
      levels[put.path].push_back(numberAt(put.body, {"dimming", "brightness"}));
      double x = numberAt(put.body, {"color", "xy", "x"});
      if (!std::isnan(x)) EXPECT_NEAR(x, 0.7006, 1e-3) << "red, in the full gamut of a light that names none";
    }
    EXPECT_EQ(levels, (std::map<std::string, std::vector<double>>{{lightPath("l1"), {25.0 * step}},
                                                                  {lightPath("l2"), {25.0 * step}}}));
  }

  // The curtain closes the pulse: one final request per light, then nothing,
  // though the mix changes.
  curtain.curtainDown();
  EXPECT_TRUE(h.pulse()->isClosed());
  h.run(0.5);
  h.rig.playLook(0.5, ComponentColor::rgb(0, 0, 1));
  h.run(0.5);
  auto closing = h.newPuts();
  ASSERT_EQ(closing.size(), 2u);
  for (const auto& put : closing) {
    EXPECT_EQ(platform::writeJSON(put.body).value(), R"({"on":{"on":false}})");
  }
  EXPECT_NE(closing[0].path, closing[1].path);
}

TEST(HueOutputPulse, ATreeWithoutEnabledLightsGetsNoPulse) {
  HueRig h;
  auto patch = h.rig.document->universePatchingDescriptors(true);
  for (auto& universe : patch)
    if (auto* hue = std::get_if<HueUniversePatchingDescriptor>(&universe))
      for (auto& light : hue->hueRoomPatchingDescriptors[0].hueFixturePatchingDescriptors)
        light.isDisabled = true;
  FixtureAncestryTable ancestry;
  ASSERT_TRUE(applyPatch(*h.rig.document, patch, ancestry));
  EXPECT_FALSE(h.pulse());
  EXPECT_EQ(h.rig.session()->pulsesManager().timerRates(), std::vector<double>{40});
}

TEST(HueOutputController, CredentialsComeFromThePatchBeingEditedThenFromTheProject) {
  struct EditedPatch final : EditedPatchCredentialsSource {
    bool isShowingSetupScreen() const override { return showing; }
    std::optional<HueCredentials> editedPatchCredentials(const std::string& bridgeID) const override {
      if (bridgeID != "0017880000000042") return std::nullopt;
      return HueCredentials{"linked-just-now", "its-client-key"};
    }
    bool showing = false;
  };
  DocumentTestEnvironment environment;
  platform::VirtualScheduler time;
  auto controller = std::make_shared<HueOutputController>(time.mainQueue());
  auto edited = std::make_shared<EditedPatch>();
  ScopedService<EditedPatchCredentialsSource> installed(edited);
  auto ask = [&](const std::string& bridgeID) {
    std::optional<std::optional<HueCredentials>> answer;
    controller->credentials(bridgeID,
                            [&](std::optional<HueCredentials> credentials) { answer = credentials; });
    EXPECT_FALSE(answer) << "answered on the main queue, not in the call";
    time.runUntilIdle();
    EXPECT_TRUE(answer);
    return answer.value_or(std::nullopt);
  };

  edited->showing = true;
  EXPECT_EQ(ask("0017880000000042"), std::nullopt) << "no project open";

  auto project = Document::makeNewProject();
  auto patch = project->universePatchingDescriptors(true);
  patch.push_back(stageBridge(9, "stage-key"));
  FixtureAncestryTable ancestry;
  ASSERT_TRUE(applyPatch(*project, patch, ancestry));
  setCurrentProject(project);

  EXPECT_EQ(ask("0017880000000042"), (HueCredentials{"linked-just-now", "its-client-key"}));
  EXPECT_EQ(ask(kBridgeID), (HueCredentials{"stage-key", "client-key-of-stage-key"}))
      << "a bridge the edited patch lacks falls back to the project";
  edited->showing = false;
  EXPECT_EQ(ask("0017880000000042"), std::nullopt) << "another screen: only the project counts";
  EXPECT_EQ(ask(kBridgeID), (HueCredentials{"stage-key", "client-key-of-stage-key"}));
  setCurrentProject(nullptr);
}
