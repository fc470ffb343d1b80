// The output curtain on the engine's virtual clock: raising it fades the
// rig in; lowering it dims, plays the page's shut-down cues, switches the
// lamps off and sends zero frames, each in turn and each given its time, as
// seen in the DMX frames sampled from the main run loop while it waits.

#include "app/engine/OutputCoordinator.h"

#include "FixtureSpecs/tests/support/DMXTestSupport.h"
#include "app/document/CurrentProject.h"
#include "app/document/LiveArea.h"
#include "app/engine/tests/support/OutputTestSupport.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/notify/NotificationCenter.h"
#include "profiles/ZQCapabilityKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace tarnovel;
using namespace tarnovel::test;

namespace output_curtain_tests {

constexpr std::uint64_t kLampAddress = 8;

// A fixture with nothing but a lamp channel: values 0-9 switch it off,
// 100-109 on.
std::shared_ptr<ZQFixtureProfile> lampProfile() {
  ModeBuilder builder;
  auto lamp = builder.add<ZQLampCapability>(0);
  lamp->addSettingWithRange({0, 9}, {{"on", false}});
  lamp->addSettingWithRange({100, 109}, {{"on", true}});
  return builder.finish(1);
}

// A frame of universe 1 as the sampler saw it.
struct Sample {
  double at = 0;  // seconds since the curtain began to move
  PARBytes par;
  std::uint8_t lamp = 0;
};

struct CurtainSettings {
  bool dim = true;
  bool lampOff = false;
  double lampOffDuration = 5;
  bool zeroes = false;
};

class CurtainRig {
 public:
  explicit CurtainRig(bool withLamp) {
    auto patch = rig.patchFor({{1, 40, 1}}, 0);
    if (withLamp) {
      auto& universe = std::get<DMXUniversePatchingDescriptor>(patch[0]);
      DMXFixturePatchingDescriptor lamp;
      lamp.fixtureProfile = lampProfile();
      lamp.shortName = "Lamp";
      lamp.address = kLampAddress;
      lamp.isNewFixture = true;
      universe.dmxFixturePatchingDescriptors.push_back(lamp);
    }
    FixtureAncestryTable ancestry;
    EXPECT_TRUE(applyPatch(*rig.document, patch, ancestry));
    setCurrentProject(rig.document);
    rig.playLook(1.0, ComponentColor::rgb(1, 0, 0));
    page = std::dynamic_pointer_cast<TestLivePage>(rig.document->liveArea()->selectedControlPanelIfAny());
    EXPECT_TRUE(page);
  }
  ~CurtainRig() {
    setCurrentProject(nullptr);
    std::filesystem::remove(settingsFile);
  }

  void apply(const CurtainSettings& settings) {
    defaults.setBool("DimToZeroAtShutdown", settings.dim);
    defaults.setBool("SendLampOffAtShutdown", settings.lampOff);
    defaults.setDouble("LampOffDurationAtShutdown", settings.lampOffDuration);
    defaults.setBool("OutputZeroesAtShutdown", settings.zeroes);
  }

  // The page's shut-down cue: a blue look above the red one.
  void addShutdownCue() {
    page->onShutdown = [this] {
      cueActivatedAt = seconds();
      rig.looks.push_back(rig.makeLook(1.0, ComponentColor::rgb(0, 0, 1)));
      auto source = std::make_shared<PresetMixerSource>(rig.looks.back(), MixerSourcePriority{55, 0});
      auto parent = rig.root()->documentMixerSource();
      double time = rig.now();
      rig.engine->mixingQueue()->async([source, parent, time] {
        source->prepareForSession(*OutputSession::current());
        parent->addSubsource(source);
        source->setActive(true, {}, time);
      });
      return true;
    };
  }

  // Lowers the curtain while a run-loop timer samples universe 1 every
  // 50 ms (off the 25 ms frame ticks); returns how long it took.
  double lowerSampling() {
    start = rig.scheduler.now();
    auto sampler = rig.scheduler.mainRunLoop().addTimer(
        start + 10'000'000, 50'000'000, {platform::kCommonRunLoopModes}, [this](platform::RunLoopTimer&) {
          auto frame = rig.sink->lastFrame(1);
          if (frame) samples.push_back({seconds(), parBytes(*frame, 0), (*frame)[kLampAddress]});
        });
    curtain->curtainDown();
    sampler->invalidate();
    return seconds();
  }

  double seconds() const { return double(rig.scheduler.now() - start) / platform::kNanosPerSecond; }
  std::optional<Sample> sampleAt(double at) const {
    for (const auto& sample : samples)
      if (std::abs(sample.at - at) < 1e-6) return sample;
    return std::nullopt;
  }

  OutputRig rig;
  std::filesystem::path settingsFile = std::filesystem::temp_directory_path() /
                                       ("curtain-" + platform::UUID::random().uuidString() + ".plist");
  platform::Defaults defaults{settingsFile};
  std::shared_ptr<OutputCoordinator> curtain = std::make_shared<OutputCoordinator>(rig.engine, &defaults);
  ScopedService<OutputCurtainService> installed{curtain};
  std::shared_ptr<TestLivePage> page;
  platform::HostTime start = 0;
  std::vector<Sample> samples;
  std::optional<double> cueActivatedAt;
};

struct RecordedPanel final : ShutdownPanelPresenter {
  explicit RecordedPanel(const CurtainRig& rig) : rig(rig) {}
  bool mainWindowHasWindow() const override { return true; }
  void beginSheet(double duration) override { shown.push_back({rig.seconds(), duration}); }
  void endSheet() override { endedAt.push_back(rig.seconds()); }
  const CurtainRig& rig;
  std::vector<std::pair<double, double>> shown;  // when, for how long
  std::vector<double> endedAt;
};

}  // namespace output_curtain_tests

using namespace output_curtain_tests;

TEST(OutputCurtain, RaisingFadesTheRigInAndSwitchesTheLampsOn) {
  CurtainRig c(true);
  c.rig.advanceBy(0.2);
  EXPECT_EQ(parBytes(*c.rig.sink->lastFrame(1), 0).dimmer, 0) << "dark until the curtain rises";

  c.curtain->curtainUp();
  EXPECT_TRUE(c.curtain->curtainIsUp());
  c.rig.advanceBy(0.15);
  std::uint8_t halfway = parBytes(*c.rig.sink->lastFrame(1), 0).dimmer;
  EXPECT_GT(halfway, 30);
  EXPECT_LT(halfway, 230) << "the system master fades in over 0.3 s";
  c.rig.advanceBy(0.3);
  auto frame = *c.rig.sink->lastFrame(1);
  EXPECT_EQ(parBytes(frame, 0), (PARBytes{255, 255, 0, 0}));
  EXPECT_GE(frame[kLampAddress], 100);
  EXPECT_LE(frame[kLampAddress], 109);
}

TEST(OutputCurtain, LoweringDimsThenPlaysShutdownCuesThenSwitchesLampsOffThenSendsZeroes) {
  CurtainRig c(true);
  c.apply({.dim = true, .lampOff = true, .lampOffDuration = 2, .zeroes = true});
  c.addShutdownCue();
  auto panel = std::make_shared<RecordedPanel>(c);
  ScopedService<ShutdownPanelPresenter> panelInstalled(panel);
  c.curtain->curtainUp();
  c.rig.advanceBy(0.5);

  std::vector<std::pair<std::string, double>> notes;
  auto& center = platform::NotificationCenter::defaultCenter();
  auto will = center.addObserver("outputCoordinatorWillEndOutput", c.curtain.get(),
                                 [&](const auto&) { notes.emplace_back("will", c.seconds()); });
  auto did = center.addObserver("outputCoordinatorDidEndOutput", c.curtain.get(),
                                [&](const auto&) { notes.emplace_back("did", c.seconds()); });

  EXPECT_DOUBLE_EQ(c.lowerSampling(), 0.4 + 2 + 0.1);
  EXPECT_EQ(notes, (std::vector<std::pair<std::string, double>>{{"will", 0}, {"did", 2.5}}));

  // Dimming: the master reaches zero within its 0.3 s fade; the colour and
  // the lamp stay.
  ASSERT_TRUE(c.sampleAt(0.01) && c.sampleAt(0.36));
  EXPECT_EQ(c.sampleAt(0.01)->par.red, 255);
  EXPECT_GT(c.sampleAt(0.01)->par.dimmer, 200);
  EXPECT_EQ(c.sampleAt(0.36)->par, (PARBytes{0, 255, 0, 0}));
  EXPECT_GE(c.sampleAt(0.36)->lamp, 100);

  // Then the shut-down cue, and the lamp-off command with the panel for its 2 s.
  EXPECT_EQ(c.cueActivatedAt, 0.4);
  ASSERT_TRUE(c.sampleAt(0.51) && c.sampleAt(2.36));
  EXPECT_EQ(c.sampleAt(0.51)->par, (PARBytes{0, 0, 0, 255}));
  EXPECT_LE(c.sampleAt(0.51)->lamp, 9);
  EXPECT_EQ(c.sampleAt(2.36)->par, (PARBytes{0, 0, 0, 255}));
  EXPECT_EQ(panel->shown, (std::vector<std::pair<double, double>>{{0.4, 2.0}}));
  EXPECT_EQ(panel->endedAt, std::vector<double>{2.4});

  // Last, zero frames on every channel for 0.1 s; after that the frames
  // show the states again.
  ASSERT_TRUE(c.sampleAt(2.46));
  EXPECT_EQ(c.sampleAt(2.46)->par, PARBytes{});
  EXPECT_EQ(c.sampleAt(2.46)->lamp, 0);
  c.rig.advanceBy(0.1);
  EXPECT_EQ(parBytes(*c.rig.sink->lastFrame(1), 0), (PARBytes{0, 0, 0, 255}));

  // Down stays down: a second lowering (a quit after the close) does nothing.
  notes.clear();
  EXPECT_DOUBLE_EQ(c.lowerSampling(), 0);
  EXPECT_TRUE(notes.empty());
}

// Which waits lowering the curtain makes for each combination of settings,
// rig and page.
TEST(OutputCurtain, EachSettingAddsItsOwnWait) {
  struct Case {
    const char* what;
    CurtainSettings settings;
    bool lampFixture;
    bool shutdownCue;
    double seconds;
    std::vector<double> panels;
  };
  const Case cases[] = {
      {"the registered settings, no shut-down cue", {}, true, false, 0.4, {}},
      {"everything off", {.dim = false}, true, false, 0, {}},
      {"only a shut-down cue", {.dim = false}, true, true, 0.5, {}},
      {"lamp-off with no wait lets cues go without one",
       {.lampOff = true, .lampOffDuration = 0},
       true,
       true,
       0.4,
       {}},
      {"lamp-off without lamp fixtures waits for the cues only",
       {.lampOff = true, .lampOffDuration = 3},
       false,
       true,
       0.9,
       {}},
      {"lamp-off with a lamp fixture shows the panel",
       {.lampOff = true, .lampOffDuration = 3},
       true,
       false,
       3.4,
       {3}},
      {"zero frames last", {.dim = false, .zeroes = true}, false, false, 0.1, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    CurtainRig c(test.lampFixture);
    c.apply(test.settings);
    if (test.shutdownCue) c.addShutdownCue();
    auto panel = std::make_shared<RecordedPanel>(c);
    ScopedService<ShutdownPanelPresenter> panelInstalled(panel);
    c.curtain->curtainUp();
    c.rig.advanceBy(0.5);

    EXPECT_NEAR(c.lowerSampling(), test.seconds, 1e-9);
    std::vector<double> panels;
    for (const auto& [at, duration] : panel->shown) panels.push_back(duration);
    EXPECT_EQ(panels, test.panels);
    EXPECT_EQ(c.cueActivatedAt.has_value(), test.shutdownCue);
    auto frame = c.rig.sink->lastFrame(1);
    ASSERT_TRUE(frame);
    EXPECT_EQ(parBytes(*frame, 0).dimmer == 0, test.settings.dim || test.settings.zeroes);
  }
}

TEST(OutputCurtain, WithoutACurrentProjectNeitherWayMoves) {
  CurtainRig c(false);
  setCurrentProject(nullptr);
  c.curtain->curtainUp();
  EXPECT_FALSE(c.curtain->curtainIsUp());
  c.rig.advanceBy(0.5);
  EXPECT_EQ(parBytes(*c.rig.sink->lastFrame(1), 0).dimmer, 0);
  EXPECT_DOUBLE_EQ(c.lowerSampling(), 0);
}

// Closing the current project brings the curtain down through the
// project's own close.
TEST(OutputCurtain, ClosingTheCurrentProjectLowersIt) {
  CurtainRig c(false);
  c.curtain->curtainUp();
  c.rig.advanceBy(0.5);
  c.start = c.rig.scheduler.now();
  c.rig.document->close();
  EXPECT_FALSE(c.curtain->curtainIsUp());
  EXPECT_DOUBLE_EQ(c.seconds(), 0.4);
  EXPECT_EQ(parBytes(*c.rig.sink->lastFrame(1), 0).dimmer, 0);
}
