#include "app/playback/tests/support/PresetTestSupport.h"

#include "app/document/DetachedPresetsStore.h"
#include "app/document/Fixture.h"
#include "app/document/PresetList.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetServices.h"
#include "app/playback/PresetVariants.h"
#include "app/playback/Sequence.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Log.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tarnovel;
using namespace tarnovel::test;
namespace Files = BuiltInFixtureProfiles;

namespace {

constexpr std::string_view kEditingName = "#####ZQPresetEditingPreset#####";

std::expected<void, platform::Error> setFocus(MutablePreset& preset, const platform::UUID& fixture,
                                              double focus) {
  auto container = preset.fpStore()->container(fixture);
  if (!container) return std::unexpected(platform::Error("Test", 1, "no container"));
  container->node(FPCNodeSelector::fixture).setFocusPayload({focus});
  container->setDefined(true, Feature::focus);
  return {};
}

double focusOf(const Preset& preset, const platform::UUID& fixture) {
  auto container = preset.fpStore()->container(fixture);
  return container && container->featureIsDefined(Feature::focus)
             ? container->node(FPCNodeSelector::fixture).focusPayload().focus
             : -1;
}

class PresetEditingTest : public ::testing::Test {
 protected:
  std::shared_ptr<Preset> presetInList(std::shared_ptr<Preset> preset = Preset::make()) {
    auto root = project.document->presetList()->rootPresetGroup();
    root->insertChildNode(preset, root->childNodes().size());
    return preset;
  }
  // Whether the detached presets hold an editing copy, by name or as a child.
  bool editingCopyLeft() const {
    const auto& detached = project.document->detachedPresets();
    if (detached->detachedPresetNamed(kEditingName)) return true;
    for (const auto& child : detached->rootGroup()->childNodes())
      if (child->name() == kEditingName) return true;
    return false;
  }

  PresetTestEnvironment environment;
  TestProject project = makeProject({{Files::kDimmer, "A"}, {Files::kDimmer, "B"}});
  platform::UUID a = project.fixture("A")->uuid();
  platform::UUID b = project.fixture("B")->uuid();
};

TEST_F(PresetEditingTest, AnEditOfAPlainPresetIsOneUndoStepThroughACopy) {
  auto preset = presetInList();
  userAction(*project.document,
             [&] { (void)preset->performEdit([&](MutablePreset& copy) { return setFocus(copy, a, 0.5); }); });
  const auto first = preset->fpStore();
  EXPECT_FALSE(first->isMutable());
  EXPECT_EQ(focusOf(*preset, a), 0.5);
  std::shared_ptr<Preset> seenCopy;
  userAction(*project.document, [&] {
    auto result = preset->performEdit([&](MutablePreset& copy) {
      seenCopy = std::static_pointer_cast<Preset>(copy.shared_from_this());
      EXPECT_EQ(copy.name(), kEditingName);
      EXPECT_NE(copy.document(), nullptr);
      EXPECT_TRUE(copy.fpStore()->disablesUndo());
      EXPECT_FALSE(copy.controllerForOutput()->isActive());
      return setFocus(copy, b, 0.75);
    });
    EXPECT_TRUE(result);
  });
  EXPECT_NE(seenCopy, nullptr);
  EXPECT_NE(seenCopy.get(), preset.get());
  EXPECT_EQ(focusOf(*preset, a), 0.5);
  EXPECT_EQ(focusOf(*preset, b), 0.75);
  EXPECT_FALSE(editingCopyLeft());
  project.undo().undo();
  EXPECT_EQ(preset->fpStore(), first);
  EXPECT_EQ(focusOf(*preset, b), -1);
  EXPECT_FALSE(editingCopyLeft());
  project.undo().redo();
  EXPECT_EQ(focusOf(*preset, b), 0.75);
}

TEST_F(PresetEditingTest, AFailingEditLeavesThePresetAsItWas) {
  auto preset = presetInList();
  const auto before = preset->fpStore();
  auto result = preset->performEdit([&](MutablePreset& copy) -> std::expected<void, platform::Error> {
    (void)setFocus(copy, a, 0.5);
    return std::unexpected(platform::Error("Test", 7, "refused"));
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, 7);
  EXPECT_EQ(preset->fpStore(), before);
  EXPECT_FALSE(editingCopyLeft());
}

TEST_F(PresetEditingTest, MutablePresetsAreEditedThemselvesAndLoosePresetsNotAtAll) {
  auto mutablePreset = presetInList(Preset::makeOf<MutablePreset>());
  const auto children = project.document->detachedPresets()->rootGroup()->childNodes().size();
  MutablePreset* edited = nullptr;
  EXPECT_TRUE(mutablePreset->performEdit([&](MutablePreset& preset) {
    edited = &preset;
    return setFocus(preset, a, 0.25);
  }));
  EXPECT_EQ(edited, mutablePreset.get());
  EXPECT_EQ(project.document->detachedPresets()->rootGroup()->childNodes().size(), children);

  auto loose = Preset::make();
  bool ran = false;
  EXPECT_TRUE(loose->performEdit([&](MutablePreset&) -> std::expected<void, platform::Error> {
    ran = true;
    return {};
  }));
  EXPECT_FALSE(ran);
}

TEST_F(PresetEditingTest, TheCopyIsFoundAgainByIdentityNotByItsName) {
  auto namesake = Preset::makeOf<DetachedPreset>();
  namesake->setName(std::string(kEditingName));
  project.document->detachedPresets()->addDetachedPreset(namesake);
  auto preset = presetInList();
  EXPECT_TRUE(preset->performEdit([&](MutablePreset& copy) { return setFocus(copy, a, 0.5); }));
  EXPECT_EQ(focusOf(*preset, a), 0.5);
  // The other preset of that name is still there; the copy is gone.
  const auto& children = project.document->detachedPresets()->rootGroup()->childNodes();
  EXPECT_EQ(std::count_if(children.begin(), children.end(),
                          [](const auto& child) { return child->name() == kEditingName; }),
            1);
  EXPECT_NE(std::find(children.begin(), children.end(), namesake), children.end());
}

TEST_F(PresetEditingTest, ARefreshDropsContainersOfMissingFixturesAsAnUndoableReplacement) {
  auto source = Preset::makeOf<DetachedPreset>();
  const platform::UUID gone = platform::UUID::random();
  source->fpStore()->matchFixtures({a, gone});
  (void)setFocus(*source, a, 0.5);
  (void)setFocus(*source, gone, 0.5);
  auto preset = presetInList();
  preset->setContentStore(*source, nullptr);
  ASSERT_TRUE(preset->fpStore()->container(gone));
  const auto before = preset->fpStore();
  userAction(*project.document, [&] { preset->refreshContent(); });
  EXPECT_FALSE(preset->fpStore()->container(gone));
  EXPECT_EQ(focusOf(*preset, a), 0.5);
  project.undo().undo();
  EXPECT_EQ(preset->fpStore(), before);
  // The document's clean-up goes the same way.
  project.document->removeOrphanedPresetContainers();
  EXPECT_FALSE(preset->fpStore()->container(gone));
}

// ---- Movement paths

class MovementDefaults : public EffectParameterDefaults {
 public:
  std::optional<platform::ArchiveValue> defaultParameterValue(EffectClass effectClass, const Feature&,
                                                              std::string_view key) const override {
    if (effectClass == EffectClass::movement && key == "movementPathIdentifier")
      return platform::ArchiveValue(std::string("builtin.010"));
    return std::nullopt;
  }
};

std::optional<std::string> pathParameter(const Effect& effect) {
  auto parameters = effect.parameters();
  auto found = parameters->find("movementPathIdentifier");
  if (found == parameters->end() || !found->second.stringValue()) return std::nullopt;
  return *found->second.stringValue();
}

TEST_F(PresetEditingTest, DeletedMovementPathsAreReplacedInOneStep) {
  ScopedService<EffectParameterDefaults> defaults(std::make_shared<MovementDefaults>());
  const std::string user = "user." + platform::UUID::random().uuidString();
  auto source = Preset::makeOf<DetachedPreset>();
  source->fpStore()->matchFixtures({a, b});
  // The class default, a user path, another path, and the user path on no fixture.
  source->fpStore()->addEffect(MutableEffect::make(EffectClass::movement, Feature::panTilt, {}),
                               EffectExtent::allBeamsOfFixtures({a}));
  source->fpStore()->addEffect(
      MutableEffect::make(EffectClass::movement, Feature::panTilt,
                          {{"movementPathIdentifier", platform::ArchiveValue(user)}}),
      EffectExtent::allBeamsOfFixtures({b}));
  source->fpStore()->addEffect(
      MutableEffect::make(EffectClass::movement, Feature::panTilt,
                          {{"movementPathIdentifier", platform::ArchiveValue(std::string("builtin.080"))}}),
      EffectExtent::allBeamsOfFixtures({a}));
  auto hidden = Preset::makeOf<DetachedPreset>();
  hidden->fpStore()->addEffect(
      MutableEffect::make(EffectClass::movement, Feature::panTilt,
                          {{"movementPathIdentifier", platform::ArchiveValue(user)}}),
      EffectExtent());
  auto preset = presetInList();
  preset->setContentStore(*source, nullptr);
  EXPECT_TRUE(preset->usesMovementPath("builtin.010"));
  EXPECT_TRUE(preset->usesMovementPath(user));
  EXPECT_FALSE(preset->usesMovementPath("builtin.020"));
  // An effect on no fixture counts for the replacement, not for the usage test.
  auto onlyHidden = presetInList();
  onlyHidden->setContentStore(*hidden, nullptr);
  EXPECT_FALSE(onlyHidden->usesMovementPath(user));

  project.undo().eventLoopTurnDidEnd();
  const auto steps = project.undo().undoCount();
  userAction(*project.document, [&] { EXPECT_TRUE(preset->replaceMovementPath(user, "builtin.010")); });
  EXPECT_EQ(project.undo().undoCount(), steps + 1);
  auto effects = preset->fpStore()->effects();
  ASSERT_EQ(effects.size(), 3u);
  EXPECT_EQ(pathParameter(*effects[0]), std::nullopt);
  // The replacement equals the class default, so the parameter is left out.
  EXPECT_EQ(pathParameter(*effects[1]), std::nullopt);
  EXPECT_EQ(pathParameter(*effects[2]), "builtin.080");
  // Replacing the default writes the replacement explicitly.
  EXPECT_TRUE(preset->replaceMovementPath("builtin.010", "builtin.030"));
  effects = preset->fpStore()->effects();
  EXPECT_EQ(pathParameter(*effects[0]), "builtin.030");
  EXPECT_EQ(pathParameter(*effects[1]), "builtin.030");
  EXPECT_TRUE(onlyHidden->replaceMovementPath(user, "builtin.010"));
  EXPECT_EQ(pathParameter(*onlyHidden->fpStore()->effects().front()), std::nullopt);
  // Without effects nothing happens at all.
  auto empty = presetInList();
  const auto store = empty->fpStore();
  EXPECT_TRUE(empty->replaceMovementPath(user, "builtin.010"));
  EXPECT_EQ(empty->fpStore(), store);
}

// ---- Remote switching

class TestAppLock : public AppLock {
 public:
  bool isLocked() const override { return locked; }
  void tryUnlock(std::function<void()> successHandler) override {
    ++requests;
    pending = std::move(successHandler);
  }
  bool locked = true;
  int requests = 0;
  std::function<void()> pending;
};

TEST_F(PresetEditingTest, RemoteSwitchingWaitsForTheUnlockWhereTheLockCoversThePresets) {
  auto lock = std::make_shared<TestAppLock>();
  ScopedService<AppLock> lockScope(lock);
  auto& defaults = platform::Defaults::standard();
  defaults.setBool("LocksDesignViewAndPresetList", true);
  auto sequence = Sequence::make();
  project.document->presetList()->rootPresetGroup()->insertChildNode(sequence, 0);
  sequence->controllerForOutput()->setActive(true, 1, std::nullopt);
  sequence->remoteDeactivate(5, -1);
  EXPECT_EQ(lock->requests, 1);
  EXPECT_TRUE(sequence->controllerForOutput()->isActive());
  lock->locked = false;
  lock->pending();
  EXPECT_FALSE(sequence->controllerForOutput()->isActive());
  // A lock that does not cover the presets switches at once.
  defaults.setBool("LocksDesignViewAndPresetList", false);
  lock->locked = true;
  auto preset = presetInList();
  preset->remoteActivate(6, -1);
  EXPECT_EQ(lock->requests, 1);
  EXPECT_TRUE(preset->controllerForOutput()->isActive());
  defaults.removeObjectForKey("LocksDesignViewAndPresetList");
}

TEST_F(PresetEditingTest, RemoteTogglesUseTheGivenFadeOrTheObjectsOwn) {
  auto preset = presetInList();
  preset->setName("P");
  preset->remoteToggle(10, -1);
  preset->remoteToggle(11, 2);
  auto calls = environment.log().callsOf("P", "setActive");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[0].active);
  EXPECT_EQ(calls[0].time, 10);
  EXPECT_EQ(calls[0].fade, std::nullopt);
  EXPECT_FALSE(calls[1].active);
  EXPECT_EQ(calls[1].time, 11);
  ASSERT_TRUE(calls[1].fade);
  EXPECT_EQ(calls[1].fade->duration, 2);
  // Without controllers (a throwaway copy) nothing is switched.
  Preset::make({{std::string(kCopyOptionThrowawayObjects), true}})->remoteActivate(12, -1);
}

// ---- Developer reports

TEST_F(PresetEditingTest, TheReportsListTheContentPerFixture) {
  auto preset = presetInList();
  (void)preset->performEdit([&](MutablePreset& copy) -> std::expected<void, platform::Error> {
    (void)setFocus(copy, b, 0.5);
    copy.fpStore()->container(a)->node(FPCNodeSelector::fixture).setIntensityPayload({0.5});
    copy.fpStore()->container(a)->setDefined(true, Feature::intensity);
    copy.fpStore()->addEffect(MutableEffect::make(EffectClass::pattern, Feature::intensity, {}),
                              EffectExtent::allBeamsOfFixtures({a}));
    return {};
  });
  platform::LogCapture log;
  preset->logContents();
  EXPECT_TRUE(log.contains("  A: Intensity*"));
  // The dimmer has no focus feature.
  EXPECT_TRUE(log.contains("  B: Focus [unsupported]"));
  EXPECT_TRUE(log.contains("Memory footprint (underestimated): "));

  const auto file = std::filesystem::temp_directory_path() / "tarnovel-preset-report.txt";
  preset->logEncodedContents(file);
  std::ifstream stream(file);
  std::stringstream text;
  text << stream.rdbuf();
  EXPECT_EQ(text.str().rfind("Fixtures map:\n", 0), 0u);
  EXPECT_NE(text.str().find(" => " + a.uuidString()), std::string::npos);
  EXPECT_NE(text.str().find("\nEncoded data:\n{"), std::string::npos);
  std::filesystem::remove(file);
  // Without a project nothing is written.
  Preset::make()->logEncodedContents(file);
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
