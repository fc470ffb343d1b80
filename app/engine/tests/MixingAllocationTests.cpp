// A steady mixing pass (sources advanced, a tree mixed) touches no heap: the
// inputs buffer, the subsource snapshots and the output containers are kept
// from pass to pass.

#include "app/engine/CompositeMixerSource.h"
#include "app/engine/tests/support/EngineTestSupport.h"
#include "tests/support/AllocationMeter.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

TEST(MixingAllocations, SteadyPassOfTwoLooksAndAFadeAllocatesNothing) {
  if (!test::allocationsAreMetered()) GTEST_SKIP() << "The sanitizer owns operator new.";
  auto patched = test::PatchedFixtures::make(
      std::vector(8, test::builtInEngineProfile(BuiltInFixtureProfiles::kRGBPAR)));
  auto session = std::make_shared<test::TestMixingSession>(patched.specs);
  ScopedService<MixingSession> current(session);
  MixingTree tree = session->tree();
  auto root = DocumentMixerSource::make();
  root->prepareForSession(*session);
  auto cue = CompositeMixerSource::make(true, MixingMode::weightedAverage, true, {50, 0});
  root->addSubsource(cue);
  test::switchOn(*cue, 0);
  cue->localModifiers()->setValue(0.8, Modifier::intensity);

  auto first = test::PayloadMixerSource::make({50, 0}, *session);
  auto second = test::PayloadMixerSource::make({50, 1}, *session);
  for (std::int64_t i = 0; i < 8; ++i) {
    first->setIntensity(i, 1.0);
    first->setColor(i, ComponentColor::rgb(1, 0, 0));
    second->setIntensity(i, 0.2);
    second->setColor(i, ComponentColor::rgb(0, 0, 1));
  }
  cue->addSubsource(first);
  cue->addSubsource(second);
  test::switchOn(*first, 0);
  test::switchOn(*second, 0, 100);  // fading in over every pass below

  auto pass = [&](double t) {
    root->advance(*session, t);
    root->mixTree(*session, tree, t);
  };
  pass(0);
  pass(0.025);
  double before = test::mixedIntensity(*root, 0);

  test::PeakAllocation peak;
  for (int frame = 2; frame < 50; ++frame) pass(frame * 0.025);
  EXPECT_EQ(peak.bytes(), 0u);
  EXPECT_NE(test::mixedIntensity(*root, 0), before) << "the fade went on being mixed";
}

}  // namespace
}  // namespace tarnovel
