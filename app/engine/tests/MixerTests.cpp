#include "app/engine/CompositeMixerSource.h"
#include "app/engine/tests/support/EngineTestSupport.h"

#include "FixtureSpecs/FixtureSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tarnovel {
namespace mixer_tests {

using test::PayloadMixerSource;

constexpr std::uint8_t kIntensity = 2;

// A document root over RGB PARs; `floor` is a dark layer at the bottom so
// that a fading layer shows in the mixed values rather than in opacities.
struct Rig {
  test::PatchedFixtures patched;
  std::shared_ptr<test::TestMixingSession> sessionHolder;
  test::TestMixingSession& session;
  ScopedService<MixingSession> current;
  MixingTree tree;
  std::shared_ptr<DocumentMixerSource> root = DocumentMixerSource::make();

  explicit Rig(std::size_t fixtures = 2)
      : patched(test::PatchedFixtures::make(
            std::vector(fixtures, test::builtInEngineProfile(BuiltInFixtureProfiles::kRGBPAR)))),
        sessionHolder(std::make_shared<test::TestMixingSession>(patched.specs)),
        session(*sessionHolder),
        current(sessionHolder),
        tree(session.tree()) {
    root->prepareForSession(session);
  }

  std::shared_ptr<PayloadMixerSource> layer(std::shared_ptr<CompositeMixerSource> parent,
                                            MixerSourcePriority priority, double intensity, double time = 0,
                                            double fade = 0) {
    auto source = PayloadMixerSource::make(priority, session);
    for (std::size_t i = 0; i < patched.specs.size(); ++i)
      source->setIntensity(static_cast<std::int64_t>(i), intensity);
    parent->addSubsource(source);
    test::switchOn(*source, time, fade);
    return source;
  }
  std::shared_ptr<CompositeMixerSource> group(MixingMode mode, bool mergeModes,
                                              MixerSourcePriority priority = {50, 0},
                                              bool localModifiers = false) {
    auto composite = CompositeMixerSource::make(localModifiers, mode, mergeModes, priority);
    root->addSubsource(composite);
    test::switchOn(*composite, 0);
    return composite;
  }
  double mix(double time, std::int64_t fixture = 0) {
    root->advance(session, time);
    root->mixTree(session, tree, time);
    return test::mixedIntensity(*root, fixture);
  }
};

TEST(Mixer, GoldenIntensities) {
  struct Row {
    const char* what;
    std::function<void(Rig&)> build;
    double time;
    double expected;
  };
  auto rising = [] { return FadeCurves::defaultFadeIn(); };
  auto customCurve = [] {
    return *Curve::initValidating({{0, 0}, {0.5, 0.1}, {1, 1}},
                                  {Curve::SegmentType::straight, Curve::SegmentType::straight});
  };
  const Row rows[] = {
      {"higher secondary priority on top",
       [](Rig& r) {
         r.layer(r.root, {50, 0}, 0.2);
         r.layer(r.root, {50, 1}, 0.8);
       },
       0, 0.8},
      {"higher primary priority on top",
       [](Rig& r) {
         r.layer(r.root, {60, 0}, 0.3);
         r.layer(r.root, {50, 9}, 0.9);
       },
       0, 0.3},
      {"equal priorities: the earlier subsource on top",
       [](Rig& r) {
         r.layer(r.root, {50, 0}, 0.3);
         r.layer(r.root, {50, 0}, 0.7);
       },
       0, 0.3},
      {"weighted average",
       [](Rig& r) {
         auto live = r.group(MixingMode::weightedAverage, true);
         r.layer(live, {50, 1}, 0.2);
         r.layer(live, {50, 0}, 0.8);
       },
       0, 0.5},
      {"LTP: the top wins",
       [](Rig& r) {
         auto page = r.group(MixingMode::layered, true);
         r.layer(page, {50, 1}, 0.2);
         r.layer(page, {50, 0}, 0.8);
       },
       0, 0.2},
      {"HTP: the highest wins",
       [](Rig& r) {
         r.session.htp.insert({0, kIntensity});
         auto page = r.group(MixingMode::layered, true);
         r.layer(page, {50, 1}, 0.2);
         r.layer(page, {50, 0}, 0.8);
       },
       0, 0.8},
      {"HTP is ignored where merge modes are not considered",
       [](Rig& r) {
         r.session.htp.insert({0, kIntensity});
         auto page = r.group(MixingMode::layered, false);
         r.layer(page, {50, 1}, 0.2);
         r.layer(page, {50, 0}, 0.8);
       },
       0, 0.2},
      {"crossfade half-way",
       [](Rig& r) {
         r.layer(r.root, {50, 0}, 1.0);
         r.layer(r.root, {50, 1}, 0.0, 0, 2);
       },
       1, 0.5},
      {"timed fade with a custom curve",
       [customCurve](Rig& r) {
         r.layer(r.root, {10, 0}, 1.0);
         auto source = PayloadMixerSource::make({50, 0}, r.session);
         source->setIntensity(0, 0.0);
         r.root->addSubsource(source);
         MixerSourceStateChangeParameters parameters;
         parameters.fadeParameters.duration = 2;
         parameters.fadeParameters.curves = FadeCurves{{FadeConfiguration::Item::make(customCurve())}};
         source->setActive(true, parameters, 0);
       },
       1, 0.9},
      {"fade-out with the mirrored custom curve",
       [customCurve](Rig& r) {
         r.layer(r.root, {10, 0}, 0.0);
         auto source = r.layer(r.root, {50, 0}, 1.0);
         r.mix(0);
         MixerSourceStateChangeParameters parameters;
         parameters.fadeParameters.duration = 2;
         parameters.fadeParameters.curves =
             FadeCurves{{FadeConfiguration::Item::make(customCurve())}}.makeFadeOut();
         source->setActive(false, parameters, 1);
       },
       2, 0.9},
      {"manual fade",
       [](Rig& r) {
         r.layer(r.root, {10, 0}, 0.0);
         auto source = PayloadMixerSource::make({50, 0}, r.session);
         source->setIntensity(0, 1.0);
         r.root->addSubsource(source);
         MixerSourceStateChangeParameters parameters;
         parameters.fadeParameters.isManual = true;
         source->setActive(true, parameters, 0);
         source->setManualFadeProgress(0.25);
       },
       0, 0.25},
      {"user opacity",
       [](Rig& r) {
         r.layer(r.root, {10, 0}, 0.0);
         r.layer(r.root, {50, 0}, 0.8)->setUserOpacity(0.5);
       },
       0, 0.4},
      {"user master intensity",
       [](Rig& r) {
         r.layer(r.root, {50, 0}, 0.8);
         r.root->masterIntensityManager().setUserMasterIntensity(0.5);
       },
       0, 0.4},
      {"system master half-way up",
       [](Rig& r) {
         r.layer(r.root, {50, 0}, 0.8);
         r.root->masterIntensityManager().setSystemMaster(true, true, 10);
         r.mix(10);
       },
       10.15, 0.4},
      {"system master off at once",
       [](Rig& r) {
         r.layer(r.root, {50, 0}, 0.8);
         r.root->masterIntensityManager().setSystemMaster(true, false, 0);
         r.mix(0);
         r.root->masterIntensityManager().setSystemMaster(false, false, 1);
       },
       1, 0.0},
      {"local intensity modifier",
       [](Rig& r) {
         auto cue = r.group(MixingMode::weightedAverage, true, {50, 0}, true);
         r.layer(cue, {50, 0}, 0.8);
         cue->localModifiers()->setValue(0.5, Modifier::intensity);
       },
       0, 0.4},
      {"inherited intensity modifier",
       [](Rig& r) {
         auto frame = r.group(MixingMode::layered, true, {50, 0}, true);
         auto cue = CompositeMixerSource::make(true, MixingMode::weightedAverage, true, {50, 0});
         frame->addSubsource(cue);
         test::switchOn(*cue, 0);
         r.layer(cue, {50, 0}, 0.8);
         frame->localModifiers()->setValue(0.5, Modifier::intensity);
         cue->localModifiers()->setValue(0.5, Modifier::intensity);
       },
       0, 0.2},
      {"relative over absolute",
       [](Rig& r) {
         r.layer(r.root, {50, 0}, 0.5);
         auto offset = r.layer(r.root, {50, 1}, 0.0);
         offset->setIntensity(0, 0.1, true);
       },
       0, 0.6},
  };
  (void)rising;
  for (const auto& row : rows) {
    Rig rig;
    row.build(rig);
    EXPECT_NEAR(rig.mix(row.time), row.expected, 1e-9) << row.what;
  }
}

TEST(Mixer, DisabledOrUnchangedFixturesCostNoRecompute) {
  Rig rig;
  auto a = rig.layer(rig.root, {50, 0}, 0.4);
  std::vector<FeatureMask> reported(2);
  rig.mix(0);
  EXPECT_NE(rig.root->dirtyFeaturesTracker().dirtyFeatures(0), 0u);
  rig.root->finishOutput(rig.tree);
  rig.mix(1);
  EXPECT_EQ(rig.root->dirtyFeaturesTracker().dirtyFeatures(0), 0u) << "nothing changed since the last pass";
  a->setIntensity(1, 0.9);
  rig.mix(2);
  EXPECT_EQ(rig.root->dirtyFeaturesTracker().dirtyFeatures(0), 0u);
  EXPECT_EQ(rig.root->dirtyFeaturesTracker().dirtyFeatures(1), FeatureMask{1} << kIntensity);
  EXPECT_DOUBLE_EQ(test::mixedIntensity(*rig.root, 1), 0.9);
}

TEST(Mixer, AFadeOutThatEndsLeavesTheMixAndTheDefaultsReturn) {
  Rig rig;
  auto a = rig.layer(rig.root, {50, 0}, 0.7);
  EXPECT_DOUBLE_EQ(rig.mix(0), 0.7);
  test::switchOff(*a, 1, 1);
  rig.mix(1.5);
  EXPECT_TRUE(a->isContributing());
  rig.mix(2);
  EXPECT_FALSE(a->isContributing());
  EXPECT_TRUE(rig.root->mixer().contributingSources().empty());
  EXPECT_EQ(rig.root->outputStore()->output(0).container->definedFeatures(), 0u);
}

TEST(Mixer, HueModifierRotatesTheMixedColour) {
  Rig rig(1);
  auto cue = rig.group(MixingMode::layered, true, {50, 0}, true);
  auto look = rig.layer(cue, {50, 0}, 1.0);
  look->setColor(0, ComponentColor::rgb(1, 0, 0));
  cue->localModifiers()->setValue(0.25, Modifier::hue);
  rig.mix(0);
  auto hsb = test::mixedColor(*rig.root, 0).convertedToHSB().components();
  EXPECT_NEAR(hsb[0], 0.25, 1e-9);
  EXPECT_NEAR(hsb[1], 1, 1e-9);
  cue->localModifiers()->setValue(0, Modifier::hue);
  rig.mix(1);
  EXPECT_EQ(test::mixedColor(*rig.root, 0), ComponentColor::rgb(1, 0, 0)) << "hue 0 leaves the colour alone";
}

TEST(Mixer, ModifierChangesReachEverySourceBelowDeepestFirst) {
  Rig rig(1);
  auto frame = rig.group(MixingMode::layered, true, {50, 0}, true);
  auto cue = CompositeMixerSource::make(false, MixingMode::weightedAverage, true, {50, 0});
  frame->addSubsource(cue);
  auto look = rig.layer(cue, {50, 0}, 1.0);
  std::vector<std::string> order;
  look->onEffectiveModifiersChanged = [&](Modifier, WallClockTime) { order.push_back("look"); };
  cue->onEffectiveModifiersChanged = [&](Modifier, WallClockTime) { order.push_back("cue"); };
  frame->onEffectiveModifiersChanged = [&](Modifier, WallClockTime) { order.push_back("frame"); };
  frame->localModifiers()->setValue(2, Modifier::effectSpeed);
  EXPECT_EQ(order, (std::vector<std::string>{"look", "cue", "frame"}));
  EXPECT_EQ(look->effectiveModifierValue(Modifier::effectSpeed), 2.0);
}

TEST(CompositeMixerSource, ContributingSourcesAreSortedByPriority) {
  Rig rig(1);
  auto a = rig.layer(rig.root, {10, 0}, 0.1);
  auto b = rig.layer(rig.root, {40, 0}, 0.2);
  auto c = rig.layer(rig.root, {40, 1}, 0.3);
  rig.mix(0);
  auto sources = rig.root->mixer().contributingSources();
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(sources[0], c);
  EXPECT_EQ(sources[1], b);
  EXPECT_EQ(sources[2], a);
}

TEST(CompositeMixerSource, ReplacingSubsourcesAttachesAndDetaches) {
  Rig rig(1);
  auto parent = CompositeMixerSource::make(false, MixingMode::layered, true, {50, 0});
  auto a = PayloadMixerSource::make({1, 0}, rig.session);
  auto b = PayloadMixerSource::make({1, 0}, rig.session);
  auto c = PayloadMixerSource::make({1, 0}, rig.session);
  parent->setSubsources({a, b});
  parent->setSubsources({b, c});
  EXPECT_EQ(a->supersource(), nullptr);
  EXPECT_EQ(b->supersource(), parent);
  EXPECT_EQ(c->supersource(), parent);
}

TEST(CompositeMixerSource, DetachingFiresStopNoticesChildrenFirst) {
  Rig rig(1);
  auto cue = rig.group(MixingMode::layered, true);
  auto look = rig.layer(cue, {50, 0}, 1.0);
  std::vector<std::string> notices;
  look->onContributionChange = [&](ContributionChange c) {
    if (c == ContributionChange::didStopContributing) notices.push_back("look");
  };
  cue->onContributionChange = [&](ContributionChange c) {
    if (c == ContributionChange::didStopContributing) notices.push_back("cue");
  };
  rig.root->removeSubsource(cue);
  EXPECT_EQ(notices, (std::vector<std::string>{"look", "cue"}));
}

TEST(CompositeMixerSourceDeathTest, AddingASourceThatHasAParentStops) {
  Rig rig(1);
  auto cue = rig.group(MixingMode::layered, true);
  auto other = CompositeMixerSource::make(false, MixingMode::layered, true, {50, 0});
  EXPECT_DEATH(other->addSubsource(cue), "already has a supersource");
}

}  // namespace mixer_tests
}  // namespace tarnovel

namespace tarnovel {
namespace mixer_tests {

// A moving head: pan/tilt offsets and a gobo wheel switched at the half point.
TEST(Mixer, FurtherEmittersBlendLikeTheColour) {
  auto patched = test::PatchedFixtures::make({test::builtInEngineProfile(BuiltInFixtureProfiles::kRGBWPAR)});
  const ColorSpec* colorSpec = patched.specs[0]->color();
  ASSERT_NE(colorSpec, nullptr);
  ASSERT_TRUE(colorSpec->supportsAdditionalColors());
  auto session = std::make_shared<test::TestMixingSession>(patched.specs);
  ScopedService<MixingSession> current(session);
  MixingTree tree = session->tree();
  auto root = DocumentMixerSource::make();
  root->prepareForSession(*session);
  auto cue = CompositeMixerSource::make(false, MixingMode::weightedAverage, false, {50, 0});
  root->addSubsource(cue);
  test::switchOn(*cue, 0);
  auto look = [&](MixerSourcePriority priority, double level) {
    auto source = test::PayloadMixerSource::make(priority, *session);
    source->edit(0, 3, [level](IntermediateFPContainer& container) {
      auto node = container.node(FPCNodeSelector::segment(0));
      ColorPayload payload = node.colorPayload();
      payload.color = ComponentColor::rgb(level, level, level);
      payload.coolWhite = payload.warmWhite = payload.amber = payload.lime = payload.ultraviolet = level;
      node.setColorPayload(payload);
    });
    cue->addSubsource(source);
    test::switchOn(*source, 0);
    return source;
  };
  auto low = look({50, 0}, 0.2);
  auto high = look({50, 1}, 0.6);
  root->advance(*session, 0);
  root->mixTree(*session, tree, 0);
  const ColorPayload mixed =
      root->outputStore()->output(0).container->node(FPCNodeSelector::segment(0)).colorPayload();
  const struct {
    const char* what;
    bool supported;
    double value;
  } rows[] = {{"cool white", colorSpec->supportsCoolWhite(), mixed.coolWhite},
              {"warm white", colorSpec->supportsWarmWhite(), mixed.warmWhite},
              {"amber", colorSpec->supportsAmber(), mixed.amber},
              {"lime", colorSpec->supportsLime(), mixed.lime},
              {"ultraviolet", colorSpec->supportsUltraviolet(), mixed.ultraviolet}};
  for (const auto& row : rows)
    if (row.supported) EXPECT_NEAR(row.value, 0.4, 1e-9) << row.what;
}

TEST(Mixer, GoldenMovingHeadPayloads) {
  auto patched =
      test::PatchedFixtures::make({test::builtInEngineProfile(BuiltInFixtureProfiles::kMovingHead)});
  ASSERT_NE(patched.specs[0]->goboWheel0(), nullptr);
  struct Row {
    const char* what;
    double time;
    double pan;
    double goboAngle;
  };
  const Row rows[] = {
      {"before the half point the lower gobo stays", 0.9, 1.1 + 0.45 * 1.0, 0.1},
      {"after the half point the new gobo is in", 1.1, 1.1 + 0.55 * 1.0, 0.7},
  };
  for (const auto& row : rows) {
    auto session = std::make_shared<test::TestMixingSession>(patched.specs);
    ScopedService<MixingSession> current(session);
    MixingTree tree = session->tree();
    auto root = DocumentMixerSource::make();
    root->prepareForSession(*session);
    auto cue = CompositeMixerSource::make(true, MixingMode::layered, true, {50, 0});
    root->addSubsource(cue);
    test::switchOn(*cue, 0);
    cue->localModifiers()->setValue(0.1, Modifier::panAngle);
    auto gobo = [&](double angle) {
      return [angle](IntermediateFPContainer& container) {
        auto node = container.node(FPCNodeSelector::fixture);
        GoboWheelPayload payload = node.goboWheel0Payload();
        payload.goboAngle = angle;
        node.setGoboWheel0Payload(payload);
      };
    };
    auto base = test::PayloadMixerSource::make({50, 0}, *session);
    base->setPanTilt(0, 1.0, 0.5);
    base->edit(0, 9, gobo(0.1));
    auto next = test::PayloadMixerSource::make({50, 1}, *session);
    next->setPanTilt(0, 2.0, 0.5);
    next->edit(0, 9, gobo(0.7));
    cue->addSubsource(base);
    cue->addSubsource(next);
    test::switchOn(*base, 0);
    test::switchOn(*next, 0, 2);
    root->advance(*session, row.time);
    root->mixTree(*session, tree, row.time);
    auto output = root->outputStore()->output(0).container;
    EXPECT_NEAR(output->node(FPCNodeSelector::segment(0)).panTiltPayload().panAngle, row.pan, 1e-9)
        << row.what;
    EXPECT_NEAR(output->node(FPCNodeSelector::fixture).goboWheel0Payload().goboAngle, row.goboAngle, 1e-9)
        << row.what;
  }
}

}  // namespace mixer_tests
}  // namespace tarnovel
