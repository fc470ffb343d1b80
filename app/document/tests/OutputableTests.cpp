#include "app/document/tests/support/DocumentTestSupport.h"

#include "app/document/DetachedPresetsStore.h"
#include "app/document/Document.h"
#include "app/document/FixedOutputable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

class OutputableTest : public ::testing::Test {
 protected:
  DocumentTestEnvironment environment;
};

}  // namespace

TEST_F(OutputableTest, FixedOutputablesOutsideBlindModeShareOneActiveController) {
  auto fallback = FixedOutputable::make(FixedOutputable::Kind::fallback);
  auto output = fallback->controllerForOutput();
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(fallback->controllerForPreview(), output);
  EXPECT_EQ(fallback->controllerForDesignation(OutputDesignation::preview), output);
  EXPECT_TRUE(output->isActive());
  EXPECT_EQ(output->activationTime(), environment.clock->time);
  // Activated with the linear curve and no duration, before it was stored.
  auto activations = environment.log().callsOf("fallback", "setActive");
  ASSERT_EQ(activations.size(), 1u);
  EXPECT_EQ(activations[0].fade->duration, 0);
  EXPECT_EQ(activations[0].fade->item.curve, FadeCurveItem::linearCurve());
  EXPECT_TRUE(fallback->affectedFixtureIDs().empty());

  int bodies = 0;
  fallback->forEachController([&](OutputController&) { ++bodies; });
  EXPECT_EQ(bodies, 1);
}

TEST_F(OutputableTest, FixedOutputablesInBlindModeHaveTwoControllers) {
  environment.session->blind = true;
  auto calibration = FixedOutputable::make(FixedOutputable::Kind::calibration);
  auto output = calibration->controllerForOutput();
  auto preview = calibration->controllerForPreview();
  ASSERT_TRUE(output && preview);
  EXPECT_NE(output, preview);
  EXPECT_EQ(output->designation(), OutputDesignation::output);
  EXPECT_EQ(preview->designation(), OutputDesignation::preview);
  EXPECT_TRUE(output->isActive() && preview->isActive());
  int bodies = 0;
  calibration->forEachController([&](OutputController&) { ++bodies; });
  EXPECT_EQ(bodies, 2);
}

TEST_F(OutputableTest, ParentLinksFollowTheDocumentAndTeardownDetaches) {
  environment.session->blind = true;
  auto document = Document::make();
  auto calibration = FixedOutputable::make(FixedOutputable::Kind::calibration);
  calibration->setDocument(document);
  EXPECT_EQ(calibration->controllerForOutput()->parentController(), document->controllerForOutput());
  EXPECT_EQ(calibration->controllerForPreview()->parentController(), document->controllerForPreview());
  EXPECT_EQ(environment.log().callsOf("calibration", "attach").size(), 2u);

  calibration->setDocument(nullptr);
  EXPECT_EQ(calibration->controllerForOutput()->parentController(), nullptr);
  EXPECT_EQ(calibration->controllerForPreview()->parentController(), nullptr);

  calibration.reset();
  EXPECT_EQ(environment.log().callsOf("calibration", "detach").size(), 2u);
}

TEST_F(OutputableTest, BlindModeSetUpAndHandOverOfPreviewControllers) {
  auto page = TestLivePage::make("Page");
  auto output = page->controllerForOutput();
  ASSERT_EQ(page->controllerForPreview(), output);
  output->setActive(true, 5, std::nullopt);

  page->updatePreviewControllerForBlindMode(true);
  auto preview = page->controllerForPreview();
  ASSERT_NE(preview, output);
  EXPECT_EQ(preview->designation(), OutputDesignation::preview);
  EXPECT_TRUE(preview->isActive());
  page->syncPreviewControllerFromOutput(true);
  EXPECT_EQ(static_cast<RecordingController&>(*preview).adoptedFrom, output.get());

  // The preview's state goes to the output as of its activation time, without fade.
  preview->setActive(false, 9, std::nullopt);
  Outputable::applyPreviewStateToOutput(page.get());
  auto applied = environment.log().callsOf("Page", "setActive").back();
  EXPECT_FALSE(applied.active);
  EXPECT_EQ(applied.designation, OutputDesignation::output);
  EXPECT_FALSE(applied.fade.has_value());

  page->syncPreviewControllerFromOutput(false);  // outside blind mode: nothing
  page->updatePreviewControllerForBlindMode(false);
  EXPECT_EQ(page->controllerForPreview(), output);
  EXPECT_EQ(environment.log().callsOf("Page", "detach").size(), 1u);  // the separate preview controller
}

TEST_F(OutputableTest, WithoutAControllerFactoryOutputablesHaveNoControllers) {
  ScopedService<OutputControllerFactory> none(nullptr);
  auto fallback = FixedOutputable::make(FixedOutputable::Kind::fallback);
  EXPECT_EQ(fallback->controllerForOutput(), nullptr);
  int bodies = 0;
  fallback->forEachController([&](OutputController&) { ++bodies; });
  fallback->updateParentControllers();
  EXPECT_EQ(bodies, 0);
}

namespace {

class DetachedPresetsTest : public ::testing::Test {
 protected:
  DetachedPresetsTest() {
    store.createOverridesPresets();
    output = std::static_pointer_cast<StandInPreset>(store.overridesPresetForOutput());
    preview = std::static_pointer_cast<StandInPreset>(store.overridesPresetForPreview());
  }
  DocumentTestEnvironment environment;
  std::shared_ptr<Document> document = Document::make();
  DetachedPresetsStore& store = *document->detachedPresets();
  std::shared_ptr<StandInPreset> output;
  std::shared_ptr<StandInPreset> preview;
};

// Stores a focus value for a fixture in a mutable store.
void setFocus(PersistentFPStore& store, const platform::UUID& fixture, double focus) {
  if (!store.container(fixture)) {
    auto ids = PersistentFPStore::FixtureIDs{fixture};
    for (const auto& [id, container] : store.allContainers()) ids.insert(id);
    store.matchFixtures(ids);
  }
  auto container = store.container(fixture);
  container->setDefined(true, Feature::focus);
  container->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{focus});
}

std::optional<double> focusOf(const PersistentFPStore& store, const platform::UUID& fixture) {
  auto container = store.container(fixture);
  if (!container || !container->featureIsDefined(Feature::focus)) return std::nullopt;
  return container->node(FPCNodeSelector::fixture).focusPayload().focus;
}

}  // namespace

TEST_F(DetachedPresetsTest, OverridesPresetsAreMadeNamedAndRegistered) {
  EXPECT_EQ(output->name(), "Overrides Preset (Output)");
  EXPECT_EQ(preview->name(), "Overrides Preset (Preview)");
  EXPECT_EQ(store.detachedPresetNamed("Overrides Preset (Output)").get(),
            static_cast<PresetInterface*>(output.get()));
  EXPECT_TRUE(output->controllerForOutput()->isActive());
  EXPECT_FALSE(preview->controllerForOutput()->isActive());
  EXPECT_EQ(store.overridesPresetInForce().get(), static_cast<PresetInterface*>(output.get()));
  EXPECT_EQ(store.rootGroup()->childNodes().size(), 2u);
}

TEST_F(DetachedPresetsTest, ReferenceValuesAndPresetsOfOneName) {
  auto reference = store.referenceValuesPreset();
  EXPECT_EQ(store.referenceValuesPreset(), reference);
  EXPECT_EQ(store.rootGroup()->childNodes().size(), 3u);

  auto first = StandInPreset::make(true);
  first->setName("Temp");
  auto second = StandInPreset::make(true);
  second->setName("Temp");
  store.addDetachedPreset(first);
  store.addDetachedPreset(second);
  EXPECT_EQ(store.detachedPresetNamed("Temp").get(), static_cast<PresetInterface*>(second.get()));
  EXPECT_EQ(store.rootGroup()->childNodes().size(), 5u);
  store.removeDetachedPreset("Temp");
  EXPECT_EQ(store.detachedPresetNamed("Temp"), nullptr);
  EXPECT_EQ(second->parentNode(), store.rootGroup());  // still a child
}

TEST_F(DetachedPresetsTest, BlindModeCopiesTheOverridesAndSwitchesThePreviewControllers) {
  const auto fixture = platform::UUID::random();
  setFocus(*output->fpStore(), fixture, 0.25);

  store.enterBlindMode();
  EXPECT_TRUE(store.isInBlindMode());
  EXPECT_EQ(store.overridesPresetInForce().get(), static_cast<PresetInterface*>(preview.get()));
  EXPECT_EQ(focusOf(*preview->fpStore(), fixture), 0.25);
  EXPECT_FALSE(output->controllerForPreview()->isActive());  // one controller serves both here
  EXPECT_TRUE(preview->controllerForPreview()->isActive());
  // Effects go on in the preview from the output's state.
  auto& handOver = static_cast<RecordingPresetController&>(*preview->controllerForPreview());
  EXPECT_EQ(handOver.effectsSource, output->controllerForOutput().get());

  setFocus(*preview->fpStore(), fixture, 0.75);  // an edit made blind
  EXPECT_EQ(focusOf(*output->fpStore(), fixture), 0.25);

  store.leaveBlindMode();
  EXPECT_FALSE(store.isInBlindMode());
  EXPECT_EQ(store.overridesPresetInForce().get(), static_cast<PresetInterface*>(output.get()));
  EXPECT_EQ(focusOf(*preview->fpStore(), fixture), std::nullopt);
  EXPECT_EQ(focusOf(*output->fpStore(), fixture), 0.25);
  EXPECT_TRUE(output->controllerForPreview()->isActive());
  EXPECT_FALSE(preview->controllerForPreview()->isActive());
}

TEST_F(DetachedPresetsTest, GoingLiveTakesOverTheBlindEdits) {
  const auto fixture = platform::UUID::random();
  store.enterBlindMode();
  setFocus(*preview->fpStore(), fixture, 0.5);
  store.applyPreviewOverridesToOutput();
  EXPECT_EQ(focusOf(*output->fpStore(), fixture), 0.5);
  auto& handOver = static_cast<RecordingPresetController&>(*output->controllerForOutput());
  EXPECT_EQ(handOver.effectsSource, preview->controllerForPreview().get());
}

TEST_F(DetachedPresetsTest, ClosingDeactivatesTheOverridesAndTheDefaults) {
  auto defaults = StandInPreset::make(true);
  defaults->setName("Defaults Preset");
  defaults->controllerForOutput()->setActive(true, std::nullopt, std::nullopt);
  store.setDefaultsPreset(defaults);
  store.deactivateForClose();
  EXPECT_EQ(store.rootGroup()->document(), nullptr);
  EXPECT_FALSE(output->controllerForOutput()->isActive());
  EXPECT_FALSE(defaults->controllerForOutput()->isActive());
}

TEST_F(DetachedPresetsTest, ReadersPickTheOverridesInForceWhileBlindModeSwitches) {
  // Under tsan: the flag and the choice are read under the blind-mode lock
  // while the main thread switches back and forth.
  std::atomic<bool> done{false};
  std::atomic<int> sawOutput{0};
  std::atomic<int> sawPreview{0};
  std::thread reader([&] {
    do {
      auto chosen = store.overridesPresetInForce();
      (chosen.get() == static_cast<PresetInterface*>(output.get()) ? sawOutput : sawPreview)++;
      auto saved = store.savedOverridesPreset();  // an atomic box, readable anywhere
      (void)saved;
    } while (!done.load());
  });
  // Switching goes on until the reader has picked in between.
  for (int round = 0; round < 300 || sawOutput.load() + sawPreview.load() < 20; ++round) {
    store.enterBlindMode();
    store.setSavedOverridesPreset(round % 2 ? output : nullptr);
    store.leaveBlindMode();
  }
  done = true;
  reader.join();
  EXPECT_GT(sawOutput.load() + sawPreview.load(), 0);
  EXPECT_FALSE(store.isInBlindMode());
}
