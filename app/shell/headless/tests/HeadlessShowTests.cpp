// The application without a window, end to end: a project built from the
// built-in profiles on two universes is saved, opened again by the headless
// shell with a real olad started by the OLA controller, and played; a second
// OLA client reads both universes back and the bytes are held against this
// file's own table of the profiles' channel layouts, through presets played
// directly and a live page's cuelist and cue button.

#include "app/excon/bindings/BindingsTracker.h"
#include "app/shell/headless/HeadlessShell.h"

#include "FPStorage/PersistentFPStore.h"
#include "app/dmx/ZQOLAController.h"
#include "app/dmx/tests/OLATestSupport.h"
#include "app/document/Document.h"
#include "app/document/DocumentController.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/document/LiveArea.h"
#include "app/document/PresetList.h"
#include "app/document/ZQCuelistNode.h"
#include "app/document/tests/support/DocumentTestSupport.h"
#include "app/engine/CuelistOutputController.h"
#include "app/engine/OutputControllers.h"
#include "app/engine/OutputSession.h"
#include "app/live/ControlPanel.h"
#include "app/live/CpanButton.h"
#include "app/live/CpanCuelist.h"
#include "app/playback/Cue.h"
#include "app/playback/CuelistRunState.h"
#include "app/playback/CuelistRunner.h"
#include "app/playback/Preset.h"
#include "platform/defaults/Defaults.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

namespace tarnovel {
namespace headless_show_tests {

using test::freePort;
using test::slowdown;

constexpr std::size_t kUniverseSize = 512;
constexpr double kFramePeriod = 1.0 / 40;
constexpr std::int64_t kArtNetPlugIn = 2;
constexpr const char* kArtNetAddress = "10.77.0.1";
using Frame = std::vector<std::uint8_t>;

// The settings of the whole process live in a folder of the test's own,
// chosen before anything reads them and removed when the process ends.
const std::filesystem::path& home() {
  static const test::TestFolder folder;
  static const bool chosen = ::setenv("TARNOVEL_HOME", folder.path().c_str(), 1) == 0;
  (void)chosen;
  return folder.path();
}

// ---- The show, as the test sees it: fixtures, their channels, their values

constexpr double kIntensity = 0.6;  // 153 of 255
const ComponentColor kAmber = ComponentColor::rgb(1, 0.2, 0);
constexpr std::array<std::uint8_t, 3> kAmberBytes{255, 51, 0};
constexpr std::uint8_t kIntensityByte = 153;

struct Placed {
  std::string_view profile;
  const char* name;
  std::int64_t universe;
  std::uint64_t address;  // from 0
  std::int64_t mode;
};

// Dimmers in their 8-bit mode (one channel), RGB PARs in their 4-channel
// mode (dimmer, red, green, blue), a moving head, and a pixel bar in its
// 25-channel mode (intensity, then red, green and blue of 8 pixels).
const std::vector<Placed> kRig{
    {BuiltInFixtureProfiles::kDimmer, "Dimmer 1", 1, 0, 0},
    {BuiltInFixtureProfiles::kDimmer, "Dimmer 2", 1, 1, 0},
    {BuiltInFixtureProfiles::kRGBPAR, "PAR 1", 1, 10, 1},
    {BuiltInFixtureProfiles::kRGBPAR, "PAR 2", 1, 14, 1},
    {BuiltInFixtureProfiles::kMovingHead, "Spot", 2, 0, 0},
    {BuiltInFixtureProfiles::kPixelBar, "Bar", 2, 100, 1},
};

// Universe 1's bytes and universe 2's from address 100 on, with a look of
// the intensity byte `dimmer` and the colour `rgb`; the moving head's
// channels (addresses 0-15 of universe 2) are not in the table.
Frame universe1Of(std::uint8_t dimmer, std::array<std::uint8_t, 3> rgb) {
  Frame frame(kUniverseSize, 0);
  frame[0] = frame[1] = dimmer;
  for (std::size_t par : {10, 14}) {
    frame[par] = dimmer;
    std::copy(rgb.begin(), rgb.end(), frame.begin() + static_cast<std::ptrdiff_t>(par) + 1);
  }
  return frame;
}

Frame barOf(std::uint8_t dimmer, std::array<std::uint8_t, 3> rgb) {
  Frame bytes(25, 0);
  bytes[0] = dimmer;
  for (std::size_t pixel = 0; pixel < 8; ++pixel)
    std::copy(rgb.begin(), rgb.end(), bytes.begin() + 1 + 3 * static_cast<std::ptrdiff_t>(pixel));
  return bytes;
}

// The amber look at `master` of full.
std::uint8_t amberDimmer(double master) {
  return static_cast<std::uint8_t>(kIntensityByte * master + 0.5);
}
Frame expectedUniverse1(double master) {
  return universe1Of(amberDimmer(master), kAmberBytes);
}
Frame expectedBar(double master) {
  return barOf(amberDimmer(master), kAmberBytes);
}

// The cuelist's three cues play on universe 1's fixtures; the cue button
// plays on the pixel bar.
struct CueLook {
  const char* name;
  double intensity;
  ComponentColor color;
  std::uint8_t dimmer;
  std::array<std::uint8_t, 3> rgb;
};
const std::vector<CueLook> kCues{
    {"Red", 1.0, ComponentColor::rgb(1, 0, 0), 255, {255, 0, 0}},
    {"Green", 0.4, ComponentColor::rgb(0, 1, 0), 102, {0, 255, 0}},
    {"White", 0.8, ComponentColor::rgb(1, 1, 1), 204, {255, 255, 255}},
};
constexpr double kCueFade = 0.5;
const CueLook kButtonLook{"Bar green", 1.0, ComponentColor::rgb(0, 1, 0), 255, {0, 255, 0}};
const std::set<std::string> kUniverse1Fixtures{"Dimmer 1", "Dimmer 2", "PAR 1", "PAR 2"};

Frame barOf(const Frame& universe2) {
  Frame bytes(universe2.begin() + 100, universe2.begin() + 125);
  return bytes;
}

bool zeroOutside(const Frame& universe2) {
  for (std::size_t channel = 16; channel < kUniverseSize; ++channel)
    if ((channel < 100 || channel >= 125) && universe2[channel] != 0) return false;
  return true;
}

// A preset of the project's list with the intensity and colour of every
// fixture, or of the fixtures named.
std::shared_ptr<Preset> addLook(Document& project, std::string name, double intensity, ComponentColor color,
                                const std::set<std::string>& only = {}) {
  auto look = Preset::make();
  look->setName(std::move(name));
  auto root = project.presetList()->rootPresetGroup();
  root->insertChildNode(look, root->childNodes().size());
  PersistentFPStore::FixtureIDs ids;
  for (const auto& fixture : project.fixtures()->allFixtures())
    if (only.empty() || only.contains(fixture->shortName())) ids.insert(fixture->uuid());
  EXPECT_EQ(ids.size(), only.empty() ? kRig.size() : only.size());
  look->performEditViaEditingPreset([&](PersistentFPStore& store) {
    store.matchFixtures(ids);
    for (const auto& id : ids) {
      auto container = store.container(id);
      if (!container) {
        ADD_FAILURE() << "no container for a fixture of the look";
        return;
      }
      auto node = container->node(FPCNodeSelector::fixture);
      node.setIntensityPayload({intensity});
      ColorPayload payload;
      payload.color = color;
      node.setColorPayload(payload);
      container->setDefined(true, Feature::intensity);
      container->setDefined(true, Feature::color);
    }
  });
  return look;
}

// A live page with a cuelist of the three cues (each waits for a GO and
// fades in over kCueFade) and a cue button playing the bar's look.
void addShowPage(Document& project) {
  auto page = ControlPanel::make();
  page->setName("Show");
  auto pages = project.liveArea()->controlPanels();
  pages.push_back(page);
  project.liveArea()->setControlPanels(pages);
  auto cuelist = CpanCuelist::make();
  cuelist->setRect({{0, 200}, {200, 200}});
  page->canvas()->addItem(cuelist);
  for (const auto& look : kCues) {
    auto cue = Cue::make();
    cue->setName(look.name);
    cue->setFadeDuration(kCueFade);
    cue->setHoldDuration(-1);
    cue->setContents({addLook(project, look.name, look.intensity, look.color, kUniverse1Fixtures)});
    auto node = ZQTreeNode::make<ZQCueNode>();
    node->setCue(cue);
    auto root = cuelist->rootCueGroup();
    root->insertChildNode(node, root->childNodes().size());
  }
  auto button = CpanButton::make();
  button->setRect({{0, 0}, {36, 24}});
  button->setColorName("green");
  button->playbackCue()->setName(kButtonLook.name);
  button->playbackCue()->setContents(
      {addLook(project, kButtonLook.name, kButtonLook.intensity, kButtonLook.color, {"Bar"})});
  page->canvas()->addItems({button});
}

struct ShowPage {
  std::shared_ptr<ControlPanel> page;
  std::shared_ptr<CpanCuelist> cuelist;
  std::shared_ptr<CpanButton> button;
};

ShowPage showPageOf(const Document& project) {
  ShowPage found;
  for (const auto& page : project.liveArea()->controlPanels())
    if (page->name() == "Show") found.page = std::dynamic_pointer_cast<ControlPanel>(page);
  if (!found.page) return found;
  for (const auto& item : *found.page->canvas()->items()) {
    if (auto cuelist = std::dynamic_pointer_cast<CpanCuelist>(item)) found.cuelist = cuelist;
    if (auto button = std::dynamic_pointer_cast<CpanButton>(item)) found.button = button;
  }
  return found;
}

// A new project made in the shell, patched on both universes, with the
// look as a preset, saved to `file` and closed.
void makeAndSaveProject(HeadlessShell& shell, const std::filesystem::path& file) {
  auto created = DocumentController::shared().openUntitledDocumentAndDisplay(true);
  ASSERT_TRUE(created) << created.error().debugDescription();
  auto project = *created;
  auto patch = project->universePatchingDescriptors(true);
  auto& first = std::get<DMXUniversePatchingDescriptor>(patch[0]);
  first.plugInID = 1;
  first.lastKnownDeviceName = "Dummy Device";
  DMXUniversePatchingDescriptor second;
  second.universeIndex = 2;
  second.plugInID = kArtNetPlugIn;
  second.lastKnownDeviceName = std::string("ArtNet [") + kArtNetAddress + "]";
  for (const auto& placed : kRig) {
    auto& universe = placed.universe == 1 ? first : second;
    universe.dmxFixturePatchingDescriptors.push_back(
        test::newDMXFixture(placed.profile, placed.name, placed.address, placed.mode));
  }
  patch.emplace_back(second);
  FixtureAncestryTable ancestry;
  ASSERT_TRUE(test::applyPatch(*project, patch, ancestry));

  addLook(*project, "Amber", kIntensity, kAmber);
  addLook(*project, "Blue", 1.0, ComponentColor::rgb(0, 0, 1));
  addShowPage(*project);

  std::optional<platform::Error> failure;
  project->saveProjectToURL(file, platform::SaveOperation::save,
                            [&](std::optional<platform::Error> error) { failure = std::move(error); });
  project->waitForPendingSave();
  ASSERT_FALSE(failure) << failure->debugDescription();
  shell.closeProject();
}

std::shared_ptr<PresetInterface> presetNamed(const Document& project, std::string_view name) {
  for (const auto& node : project.presetList()->rootPresetGroup()->childNodes())
    if (node->name() == name && asPreset(*node)) return std::dynamic_pointer_cast<PresetInterface>(node);
  return nullptr;
}

// Switches the preset on (output) at once through its controller, as a
// click in the preset list does.
void play(const OutputEngine& engine, const PresetInterface& preset) {
  auto controller = preset.controllerForOutput();
  ASSERT_TRUE(controller);
  controller->setActive(true, engine.wallNow(), FadeParameters::immediate());
}

// Every frame handed to OLA: when, which universe, the bytes.
struct HandedFrame {
  platform::HostTime time;
  std::int64_t universe;
  Frame bytes;
};

class FrameLog {
 public:
  void add(const std::uint8_t* bytes, std::uint32_t length, std::int64_t universe) {
    std::lock_guard lock(mutex_);
    frames_.push_back({platform::Scheduler::real().now(), universe, Frame(bytes, bytes + length)});
  }
  std::vector<HandedFrame> frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<HandedFrame> frames_;
};

// What OLA wrote, for a failure's message.
std::string olaLogOf(const std::filesystem::path& folder) {
  std::ifstream log(folder / "Tarnovel OLA.log");
  return std::string(std::istreambuf_iterator<char>(log), {});
}

bool inSealedNetwork() {
  const char* sealed = std::getenv("TARNOVEL_SEALED_NETWORK");
  return sealed && std::string_view(sealed) == "1";
}

// Art-Net needs an interface other than the loopback: one end of a virtual
// pair inside the private network, whose other end is down and drops every
// packet.
struct ArtNetInterface {
  ArtNetInterface() {
    made = std::system(
               "ip link add tne2e0 type veth peer name tne2e1 && "
               "ip addr add 10.77.0.1/24 dev tne2e0 && ip link set tne2e0 up") == 0;
  }
  ~ArtNetInterface() {
    if (made) (void)std::system("ip link del tne2e0");
  }
  bool made = false;
};

// A shell on a private olad with the dummy plug-in (universe 1) and Art-Net
// on the dummy interface (universe 2): the dummy device has one port only.
struct ShellOnPrivateOLA {
  ShellOnPrivateOLA() {
    HeadlessShellOptions options;
    options.serverEnvironment = test::testServerEnvironment(folder.path());
    options.serverPorts = {freePort(), freePort(), freePort()};
    options.configureOLA = [](ZQOLAConfigurator& configurator) {
      test::useOnlyTheDummyPlugIn(configurator);
      configurator.overrides[kArtNetPlugIn] = {{"enabled", {"true"}}, {"ip", {kArtNetAddress}}};
    };
    options.olaLogPath = folder.path() / "Tarnovel OLA.log";
    shell = HeadlessShell::start(platform::Defaults::standard(), std::move(options));
  }
  ~ShellOnPrivateOLA() { shell->stop(15 * slowdown()); }

  ArtNetInterface artNet;
  test::TestFolder folder;
  std::shared_ptr<HeadlessShell> shell;
};

TEST(HeadlessShow, ASavedProjectPlaysIntoOLAWithTheCurtainsFadesAndEndsInZeroFrames) {
  if (!inSealedNetwork()) GTEST_SKIP() << "makes an interface: runs only in the private network namespace";
  home();
  platform::Defaults::standard().setBool("OutputZeroesAtShutdown", true);
  ShellOnPrivateOLA run;
  ASSERT_TRUE(run.artNet.made);
  auto& shell = *run.shell;
  const auto file = home() / "Show.tarnovelproj";
  makeAndSaveProject(shell, file);
  if (HasFatalFailure()) {
    return;
  }
  ASSERT_FALSE(DocumentController::shared().currentTarnovelDocument());

  ASSERT_TRUE(shell.waitForOLA(15 * slowdown())) << "OLA did not start; see " << run.folder.path();

  FrameLog handed;
  shell.setFrameObserver([&handed](const std::uint8_t* bytes, std::uint32_t length, std::int64_t universe) {
    handed.add(bytes, length, universe);
  });
  auto opened = shell.openProject(file);
  ASSERT_TRUE(opened) << opened.error().debugDescription();
  auto project = *opened;
  EXPECT_EQ(DocumentController::shared().currentTarnovelDocument(), project);
  EXPECT_EQ(BindingsTracker::shared().document(), project) << "external control follows the project";
  EXPECT_TRUE(shell.didFinishRestoringWindows());
  ASSERT_EQ(project->fixtures()->allFixtures().size(), kRig.size()) << "the patch came back from the file";
  auto look = presetNamed(*project, "Amber");
  ASSERT_TRUE(look) << "the preset came back from the file";
  // The curtain went up as the project was taken up: the look plays into
  // the system master's fade.
  play(*shell.engine(), *look);

  ZQOLALog readerLog(run.folder.path() / "reader.log");
  test::SecondClient reader(readerLog, shell.olaController().serverRunner()->port());
  ASSERT_TRUE(reader.isRunning());
  Frame one, two;
  const bool steady = shell.runUntil(
      [&] {
        one = reader.fetch(1).value_or(Frame{});
        two = reader.fetch(2).value_or(Frame{});
        return one == expectedUniverse1(1.0) && two.size() == kUniverseSize && barOf(two) == expectedBar(1.0);
      },
      5 * slowdown());
  EXPECT_TRUE(steady) << olaLogOf(run.folder.path());
  const auto handedFrames = handed.frames();
  for (std::int64_t universe : {1, 2})
    EXPECT_TRUE(std::any_of(handedFrames.begin(), handedFrames.end(),
                            [&](const HandedFrame& frame) { return frame.universe == universe; }))
        << "no frame of universe " << universe << " was handed to OLA";
  EXPECT_EQ(one, expectedUniverse1(1.0));
  ASSERT_EQ(two.size(), kUniverseSize);
  EXPECT_EQ(barOf(two), expectedBar(1.0));
  EXPECT_TRUE(zeroOutside(two));

  // The master's fade as handed to OLA: universe 1's first dimmer never
  // falls, passes through values between dark and the look, and takes about
  // the 0.3 s of the fade (give or take a period at either end, and a late
  // hand-over of the first lit frame on a loaded machine).
  std::vector<std::pair<platform::HostTime, std::uint8_t>> dimmer;
  for (const auto& frame : handed.frames())
    if (frame.universe == 1 && !frame.bytes.empty()) dimmer.emplace_back(frame.time, frame.bytes[0]);
  ASSERT_FALSE(dimmer.empty());
  std::optional<platform::HostTime> firstLit, firstFull;
  std::size_t between = 0;
  for (std::size_t i = 0; i < dimmer.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(dimmer[i].second, dimmer[i - 1].second) << "frame " << i;
    }
    if (dimmer[i].second > 0 && !firstLit) firstLit = dimmer[i].first;
    if (dimmer[i].second == kIntensityByte && !firstFull) firstFull = dimmer[i].first;
    if (dimmer[i].second > 0 && dimmer[i].second < kIntensityByte) ++between;
  }
  ASSERT_TRUE(firstLit && firstFull);
  EXPECT_GE(between, 5u) << "a fade, not a jump";
  const double fade = static_cast<double>(*firstFull - *firstLit) / platform::kNanosPerSecond;
  EXPECT_GT(fade, 0.3 - 3 * kFramePeriod);
  EXPECT_LT(fade, 0.3 + 2 * kFramePeriod * slowdown());

  // A GO: the blue look, played after the amber one, takes over. The engine
  // mixes each frame one period ahead of its hand-over, so the first frame
  // that shows a GO reaches OLA's hand-over within two periods of it: the
  // next mix, then the tick that sends it.
  auto blue = presetNamed(*project, "Blue");
  ASSERT_TRUE(blue);
  const Frame amber = expectedUniverse1(1.0);
  const platform::HostTime go = platform::Scheduler::real().now();
  play(*shell.engine(), *blue);
  Frame blueFrame(kUniverseSize, 0);
  blueFrame[0] = blueFrame[1] = 255;
  for (std::size_t par : {10, 14}) {
    blueFrame[par] = 255;
    blueFrame[par + 3] = 255;
  }
  EXPECT_TRUE(shell.runUntil([&] { return reader.fetch(1) == blueFrame; }, 5 * slowdown()));
  std::optional<platform::HostTime> firstChanged;
  for (const auto& frame : handed.frames())
    if (frame.universe == 1 && frame.time >= go && frame.bytes != amber) {
      firstChanged = frame.time;
      break;
    }
  ASSERT_TRUE(firstChanged);
  const double latency = static_cast<double>(*firstChanged - go) / platform::kNanosPerSecond;
  RecordProperty("go_to_handover_ms", std::to_string(latency * 1000));
  // The frame cycle mixes one period ahead, so a GO reaches the second tick
  // after it; a third period leaves room for the tick itself coming late on
  // a loaded machine (the figure is recorded above).
  EXPECT_LE(latency, 3 * kFramePeriod * slowdown())
      << "the GO's first frame came " << latency * 1000 << " ms later";

  // The show page: the looks go off, the page comes up, the cuelist's GO
  // brings its first cue and the button the bar's look.
  auto show = showPageOf(*project);
  ASSERT_TRUE(show.page && show.cuelist && show.button) << "the live page came back from the file";
  for (const auto& preset : {look, blue})
    preset->controllerForOutput()->setActive(false, shell.engine()->wallNow(), FadeParameters::immediate());
  project->liveArea()->selectControlPanel(show.page, shell.engine()->wallNow(), 0);
  auto cuelist = std::dynamic_pointer_cast<CpanCuelistController>(show.cuelist->controllerForOutput());
  ASSERT_TRUE(cuelist);
  const auto cueFrame = [](const CueLook& cue) { return universe1Of(cue.dimmer, cue.rgb); };
  const auto bytesOf = [](const Frame& frame) {
    std::string text;
    for (auto byte : frame) text += std::to_string(byte) + " ";
    return text;
  };
  // `bar` empty: any bar.
  const auto reaches = [&](const Frame& universe1, const Frame& bar) -> ::testing::AssertionResult {
    if (shell.runUntil(
            [&] {
              one = reader.fetch(1).value_or(Frame{});
              two = reader.fetch(2).value_or(Frame{});
              return one == universe1 && two.size() == kUniverseSize && (bar.empty() || barOf(two) == bar);
            },
            5 * slowdown()))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "universe 1 starts "
           << bytesOf(Frame(one.begin(), one.begin() + std::min<std::ptrdiff_t>(18, std::ssize(one))))
           << "; the bar " << (two.size() == kUniverseSize ? bytesOf(barOf(two)) : "missing");
  };
  cuelist->runState()->go(shell.engine()->wallNow());
  const Frame pressed = barOf(kButtonLook.dimmer, kButtonLook.rgb);
  EXPECT_TRUE(reaches(cueFrame(kCues[0]), {})) << "the first cue";
  EXPECT_NE(barOf(two), pressed) << "the button's look waits for the button";
  show.button->activateCue();
  EXPECT_TRUE(reaches(cueFrame(kCues[0]), pressed)) << "the button's look on the bar";

  // Each GO crosses to the next cue: every channel handed to OLA moves one
  // way only from one cue's value to the next's, through values between.
  for (std::size_t next = 1; next < kCues.size(); ++next) {
    const platform::HostTime started = platform::Scheduler::real().now();
    cuelist->runner()->goForward(std::nullopt, shell.engine()->wallNow());
    EXPECT_TRUE(reaches(cueFrame(kCues[next]), pressed)) << "cue " << kCues[next].name;
    const Frame from = cueFrame(kCues[next - 1]), to = cueFrame(kCues[next]);
    std::vector<Frame> crossing;
    for (const auto& frame : handed.frames())
      if (frame.universe == 1 && frame.time >= started && frame.bytes.size() == kUniverseSize)
        crossing.push_back(frame.bytes);
    ASSERT_FALSE(crossing.empty());
    EXPECT_EQ(crossing.back(), to);
    for (std::size_t channel : {0, 10, 11, 12, 13}) {
      if (from[channel] == to[channel]) continue;
      const bool rises = to[channel] > from[channel];
      std::uint8_t last = from[channel];
      std::size_t between = 0;
      for (const auto& frame : crossing) {
        const std::uint8_t value = frame[channel];
        EXPECT_TRUE(rises ? value >= last : value <= last)
            << "channel " << channel << " towards " << kCues[next].name << ": " << int(last) << " then "
            << int(value);
        if (value != from[channel] && value != to[channel]) ++between;
        last = value;
      }
      EXPECT_GE(between, 5u) << "channel " << channel << " fades towards " << kCues[next].name;
    }
  }
  EXPECT_TRUE(zeroOutside(two));

  // Closing the project lowers the curtain: the master fades out, then
  // zero frames go out, and they are what olad keeps.
  shell.closeProject();
  EXPECT_FALSE(DocumentController::shared().currentTarnovelDocument());
  EXPECT_TRUE(shell.runUntil([&] { return reader.fetch(1) == Frame(kUniverseSize, 0); }, 5 * slowdown()));
  EXPECT_TRUE(shell.runUntil(
      [&] {
        two = reader.fetch(2).value_or(Frame{});
        return two == Frame(kUniverseSize, 0);
      },
      5 * slowdown()))
      << "universe 2 holds "
      << bytesOf(Frame(two.begin(), two.begin() + std::min<std::ptrdiff_t>(130, std::ssize(two))));
}

}  // namespace headless_show_tests
}  // namespace tarnovel
