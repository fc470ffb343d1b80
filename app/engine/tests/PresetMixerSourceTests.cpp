#include "app/engine/CompositeMixerSource.h"
#include "app/engine/PresetMixerSource.h"
#include "app/engine/tests/support/EngineTestSupport.h"

#include "FPStorage/PersistentFPContainer.h"
#include "FPStorage/PersistentFPStore.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

std::shared_ptr<test::FakeStepPreset> presetWithIntensity(const test::PatchedFixtures& patched,
                                                          double intensity) {
  auto preset = test::FakeStepPreset::make("look", 1, 1);
  PersistentFPStore::FixtureIDs ids;
  for (std::size_t i = 0; i < patched.fixtures.size(); ++i) ids.insert(patched.fixtureID(i));
  preset->store->matchFixtures(ids);
  for (std::size_t i = 0; i < patched.fixtures.size(); ++i) {
    auto container = preset->store->container(patched.fixtureID(i));
    container->setDefined(true, Feature::intensity);
    container->node(FPCNodeSelector::segment(0)).setIntensityPayload(IntensityPayload{intensity});
  }
  return preset;
}

struct Show {
  test::PatchedFixtures patched = test::PatchedFixtures::make(
      std::vector(2, test::builtInEngineProfile(BuiltInFixtureProfiles::kRGBPAR)));
  std::shared_ptr<test::TestMixingSession> session = std::make_shared<test::TestMixingSession>(patched.specs);
  ScopedService<MixingSession> current{session};
  MixingTree tree = session->tree();
  std::shared_ptr<DocumentMixerSource> root = DocumentMixerSource::make();

  Show() { root->prepareForSession(*session); }
  std::shared_ptr<PresetMixerSource> play(const std::shared_ptr<test::FakeStepPreset>& preset,
                                          MixerSourcePriority priority, double time, double fade = 0) {
    auto source = std::make_shared<PresetMixerSource>(preset, priority);
    source->prepareForSession(*session);
    root->addSubsource(source);
    test::switchOn(*source, time, fade);
    return source;
  }
  double mix(double time, std::int64_t fixture = 0) {
    root->advance(*session, time);
    root->mixTree(*session, tree, time);
    return test::mixedIntensity(*root, fixture);
  }
};

TEST(PresetMixerSource, TwoPresetsCrossfadeAndFollowEdits) {
  Show show;
  auto dim = presetWithIntensity(show.patched, 0.2);
  auto bright = presetWithIntensity(show.patched, 1.0);
  show.play(dim, {50, 0}, 0);
  auto brightSource = show.play(bright, {50, 1}, 0, 2);
  EXPECT_NEAR(show.mix(1), 0.6, 1e-9);
  EXPECT_NEAR(show.mix(2), 1.0, 1e-9);

  bright->store->container(show.patched.fixtureID(1))
      ->node(FPCNodeSelector::segment(0))
      .setIntensityPayload(IntensityPayload{0.5});
  brightSource->presetDidChange(PresetChange::featureOf(show.patched.specs[1], Feature::intensity));
  EXPECT_NEAR(show.mix(3, 1), 0.5, 1e-9) << "an edit of one feature reaches the mix";
  EXPECT_NEAR(test::mixedIntensity(*show.root, 0), 1.0, 1e-9);
}

TEST(PresetMixerSource, AGonePresetOrAFixtureWithoutPayloadsContributesNothing) {
  Show show;
  auto preset = presetWithIntensity(show.patched, 0.7);
  auto source = std::make_shared<PresetMixerSource>(preset);
  source->prepareForSession(*show.session);
  MixerContext context;
  context.session = show.session.get();
  context.mixingTree = &show.tree;
  EXPECT_NE(source->mixerInput(*show.patched.specs[0], context).container, nullptr);
  EXPECT_EQ(source->description().find("(null)"), std::string::npos);
  preset.reset();
  auto input = source->mixerInput(*show.patched.specs[0], context);
  EXPECT_EQ(input.container, nullptr);
  EXPECT_EQ(input.definedFeatures, 0u);
  EXPECT_NE(source->description().find("(null)"), std::string::npos);
}

TEST(PresetMixerSource, ActivatingAnActiveSourceChangesNothingNotEvenItsPriority) {
  Show show;
  auto source = show.play(presetWithIntensity(show.patched, 0.7), {50, 0}, 0);
  MixerSourceStateChangeParameters parameters;
  parameters.priority = MixerSourcePriority{99, 0};
  source->setActive(true, parameters, 1);
  EXPECT_EQ(source->priority(), (MixerSourcePriority{50, 0}));
}

TEST(PresetMixerSource, AnImmutableStoreIsReadOncePerFixture) {
  Show show;
  auto preset = presetWithIntensity(show.patched, 0.7);
  auto frozen = PersistentFPStore::copy(preset->store, /*isMutable=*/false);
  auto source = std::make_shared<PresetMixerSource>(preset);
  EXPECT_FALSE(source->definitions(*show.patched.specs[0], *preset->store))
      << "a store being edited is not cached";
  auto mask = source->definitions(*show.patched.specs[0], *frozen);
  ASSERT_TRUE(mask);
  EXPECT_EQ(*mask, FeatureMask{1} << 2);
}

}  // namespace
}  // namespace tarnovel
