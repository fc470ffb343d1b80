#include "app/engine/MixerSource.h"

#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"
#include "TarnovelBase/CurveValue.h"
#include "app/engine/MixerSourceLocalModifiers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarnovel {
namespace {

using Phase = MixerSourceFadePhase;

class OneFixtureSession final : public MixingSession {
 public:
  explicit OneFixtureSession(std::shared_ptr<const FixtureSpec> spec) : specs_{std::move(spec)} {}
  const std::vector<std::shared_ptr<const FixtureSpec>>& allFixtureSpecs() const override { return specs_; }
  std::uint64_t sessionID() const override { return 1; }
  bool isHTP(std::int64_t, std::uint8_t) const override { return false; }

 private:
  std::vector<std::shared_ptr<const FixtureSpec>> specs_;
};

// A parent that always contributes, like the document root.
class RootSource final : public MixerSource {
 public:
  RootSource() : MixerSource({0, 0}) {}
  bool isEffectivelyContributing() const override { return true; }
};

// A node with its own modifier values.
class ModifiedSource final : public MixerSource {
 public:
  ModifiedSource() : MixerSource({0, 0}) {}
  MixerSourceLocalModifiers* localModifiers() const override { return &modifiers; }
  mutable MixerSourceLocalModifiers modifiers;
};

struct Fixture {
  std::shared_ptr<test::FakeFixtureSpec> spec;
  std::shared_ptr<OneFixtureSession> session;
  MixingTree tree;
  MixerContext context;
  std::shared_ptr<RootSource> root = std::make_shared<RootSource>();
  std::shared_ptr<MixerSource> source = std::make_shared<MixerSource>(MixerSourcePriority{50, 0});

  explicit Fixture(bool hue = false) {
    test::FakeFixtureSpecOptions options;
    options.features = {StandardFeature::intensity, StandardFeature::color};
    options.fixtureID = platform::UUID::random();
    options.isHue = hue;
    spec = std::make_shared<test::FakeFixtureSpec>(options);
    session = std::make_shared<OneFixtureSession>(spec);
    tree.id = 3;
    tree.fixtureSpecsExcludingDisabled = {spec};
    context.mixingTree = &tree;
    context.session = session.get();
    source->setSupersource(root);
  }
  double opacity(StandardFeature feature) {
    auto input = source->mixerInput(*spec, context);
    return input.opacity(*spec->featureBitForFeature(Feature(feature)));
  }
  void switchOn(double duration, double time) {
    MixerSourceStateChangeParameters parameters;
    parameters.fadeParameters.duration = duration;
    source->setActive(true, parameters, time);
  }
  void switchOff(double duration, double time) {
    MixerSourceStateChangeParameters parameters;
    parameters.fadeParameters.duration = duration;
    parameters.fadeParameters.curves = FadeCurves::defaultFadeOut();
    source->setActive(false, parameters, time);
  }
};

TEST(MixerSource, ImmediateActivationReportsPhaseAndOpacityOnce) {
  Fixture f;
  f.switchOn(0, 1);
  auto [flags, phase] = f.source->advance(*f.session, 1);
  EXPECT_EQ(phase, Phase::active);
  EXPECT_TRUE(hasChange(flags, MixerSourceChange::phaseChanged));
  EXPECT_TRUE(hasChange(flags, MixerSourceChange::opacityChanged));
  EXPECT_TRUE(f.source->mixerInput(*f.spec, f.context).opacityChanged);
  f.source->finishOutput(f.tree);
  EXPECT_FALSE(f.source->mixerInput(*f.spec, f.context).opacityChanged);
  EXPECT_EQ(f.source->advance(*f.session, 2).first, 0);
  EXPECT_EQ(f.opacity(StandardFeature::intensity), 1.0);
}

TEST(MixerSource, SwitchingOffHalfWayThroughAFadeInFadesOutFromThere) {
  Fixture f;
  f.switchOn(2, 0);
  f.source->advance(*f.session, 1);
  EXPECT_DOUBLE_EQ(f.opacity(StandardFeature::intensity), 0.5);
  f.switchOff(2, 1);
  f.source->advance(*f.session, 1);
  EXPECT_DOUBLE_EQ(f.opacity(StandardFeature::intensity), 0.5);
  f.source->advance(*f.session, 1.5);
  EXPECT_DOUBLE_EQ(f.opacity(StandardFeature::intensity), 0.25);
  EXPECT_TRUE(f.source->isContributing());
  auto [flags, phase] = f.source->advance(*f.session, 2);
  EXPECT_EQ(phase, Phase::inactive);
  EXPECT_EQ(f.opacity(StandardFeature::intensity), 0.0);
  EXPECT_FALSE(f.source->isContributing()) << "the fade-out ended";
}

TEST(MixerSource, PausedClockFreezesTheFadeAndTheScratchpad) {
  Fixture f;
  f.switchOn(2, 0);
  f.source->advance(*f.session, 1);
  f.source->setClockPaused(true, WallClockTime(1));
  f.source->advance(*f.session, 5);
  EXPECT_DOUBLE_EQ(f.source->scratchpadOpacity(), 0.5);
  EXPECT_EQ(f.source->scratchpadPhase(), Phase::fadingIn);
  f.source->setClockPaused(false, WallClockTime(10));
  f.source->advance(*f.session, 10.5);
  EXPECT_DOUBLE_EQ(f.source->scratchpadOpacity(), 0.75);
}

TEST(MixerSource, FadeCurvesShapeEachFeature) {
  Fixture f;
  auto curve = *Curve::initValidating({{0, 0}, {0.5, 0.1}, {1, 1}},
                                      {Curve::SegmentType::straight, Curve::SegmentType::straight});
  MixerSourceStateChangeParameters parameters;
  parameters.fadeParameters.duration = 2;
  parameters.fadeParameters.curves = FadeCurves::defaultFadeIn();
  parameters.fadeParameters.curves.items.push_back(
      FadeConfiguration::Item::make(curve, {{Feature(StandardFeature::color)}, {}}));
  f.source->setActive(true, parameters, 0);
  f.source->advance(*f.session, 1);
  EXPECT_DOUBLE_EQ(f.opacity(StandardFeature::intensity), 0.5);
  EXPECT_DOUBLE_EQ(f.opacity(StandardFeature::color), 0.1);
}

// With one curve for every feature its point is worked out once per pass; a
// source that takes another's fade over must not keep its old curve's point.
TEST(MixerSource, ATakenOverCurveReplacesTheSharedPoint) {
  using S = Curve::SegmentType;
  auto low = *Curve::initValidating({{0, 0}, {0.5, 0.1}, {1, 1}}, {S::straight, S::straight});
  auto high = *Curve::initValidating({{0, 0}, {0.5, 0.9}, {1, 1}}, {S::straight, S::straight});
  auto fadeInHalfway = [](Fixture& f, const Curve& curve) {
    MixerSourceStateChangeParameters parameters;
    parameters.fadeParameters.duration = 2;
    parameters.fadeParameters.curves = FadeCurves::defaultFadeIn();
    parameters.fadeParameters.curves.items.front().curve = curve;
    f.source->setActive(true, parameters, 0);
    f.source->advance(*f.session, 1);
  };
  Fixture a, b;
  fadeInHalfway(a, low);
  fadeInHalfway(b, high);
  EXPECT_DOUBLE_EQ(a.opacity(StandardFeature::intensity), 0.1);
  EXPECT_DOUBLE_EQ(b.opacity(StandardFeature::color), 0.9);
  b.source->takeOverState(*a.source);
  EXPECT_DOUBLE_EQ(b.opacity(StandardFeature::intensity), 0.1);
  EXPECT_DOUBLE_EQ(b.opacity(StandardFeature::color), 0.1);
}

TEST(MixerSource, UserOpacityScalesOnlyItsFeatures) {
  Fixture f;
  f.switchOn(0, 0);
  f.source->setUserOpacity(0.5);
  f.source->setUserOpacityFeatures(std::unordered_set<Feature>{Feature(StandardFeature::intensity)});
  auto [flags, phase] = f.source->advance(*f.session, 0);
  EXPECT_TRUE(hasChange(flags, MixerSourceChange::opacityChanged));
  EXPECT_EQ(f.opacity(StandardFeature::intensity), 0.5);
  EXPECT_EQ(f.opacity(StandardFeature::color), 1.0);
  f.source->setUserOpacityFeatures(std::nullopt);
  EXPECT_EQ(f.opacity(StandardFeature::color), 0.5);
}

// A source works its uniform opacity out once per pass; lights that fade by
// themselves and those that do not must each get their own, and narrowing
// the user opacity to some features must not leave the shared value behind.
TEST(MixerSource, SharedOpacityFollowsTheLightAndTheUserOpacityFeatures) {
  Fixture f;
  Fixture hue(/*hue=*/true);
  f.switchOn(2, 0);
  f.source->advance(*f.session, 1);
  auto opacityOf = [&](const test::FakeFixtureSpec& spec) {
    return f.source->mixerInput(spec, f.context)
        .opacity(*spec.featureBitForFeature(Feature(StandardFeature::color)));
  };
  for (int round = 0; round < 2; ++round) {
    EXPECT_DOUBLE_EQ(opacityOf(*f.spec), 0.5);
    EXPECT_DOUBLE_EQ(opacityOf(*hue.spec), 1.0);  // given the end value at once
  }
  f.source->setUserOpacity(0.5);
  f.source->advance(*f.session, 1);
  EXPECT_DOUBLE_EQ(opacityOf(*f.spec), 0.25);
  f.source->setUserOpacityFeatures(std::unordered_set<Feature>{Feature(StandardFeature::intensity)});
  EXPECT_DOUBLE_EQ(opacityOf(*f.spec), 0.5);
  EXPECT_DOUBLE_EQ(f.opacity(StandardFeature::intensity), 0.25);
}

TEST(MixerSource, NonFiniteUserOpacityCountsAsFullOpacity) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    Fixture f;
    f.switchOn(0, 0);
    f.source->advance(*f.session, 0);
    f.source->setUserOpacity(bad);
    EXPECT_EQ(f.source->userOpacity(), 1.0);
    EXPECT_EQ(f.opacity(StandardFeature::intensity), 1.0);
  }
}

TEST(MixerSource, LightsThatFadeByThemselvesGetTheEndValueAtOnce) {
  Fixture f(/*hue=*/true);
  f.switchOn(2, 0);
  f.source->advance(*f.session, 0.1);
  EXPECT_EQ(f.opacity(StandardFeature::intensity), 1.0);
  EXPECT_EQ(f.opacity(StandardFeature::color), 1.0);
  f.switchOff(2, 0.2);
  f.source->advance(*f.session, 0.3);
  EXPECT_EQ(f.opacity(StandardFeature::intensity), 0.0);
}

TEST(MixerSource, DirtyFeaturesIgnoreIndexesOutsideTheTracker) {
  DirtyFeaturesTracker tracker;
  tracker.reset(2);
  EXPECT_EQ(tracker.dirtyFeatures(1), ~FeatureMask{0});
  tracker.clearDirtyFeatures(1);
  tracker.markAsDirty(2, 1);
  tracker.markAsDirtyMask(0b1000, 1);
  EXPECT_EQ(tracker.dirtyFeatures(1), 0b1100u);
  tracker.markAsDirty(2, 5);
  tracker.markAsDirty(2, -1);
  tracker.clearDirtyFeatures(7);
  EXPECT_EQ(tracker.dirtyFeatures(5), 0u);
  EXPECT_EQ(tracker.dirtyFeatures(-1), 0u);
  EXPECT_EQ(tracker.count(), 2u);
}

TEST(MixerSource, ActivationBeforeAttachingTakesEffectWhenAttached) {
  Fixture f;
  auto source = std::make_shared<MixerSource>(MixerSourcePriority{1, 0});
  std::vector<ContributionChange> changes;
  source->onContributionChange = [&](ContributionChange change) { changes.push_back(change); };
  source->setActive(true, {}, 0);
  EXPECT_TRUE(changes.empty()) << "no supersource: not effectively contributing";
  source->setSupersource(f.root);
  EXPECT_EQ(changes, std::vector{ContributionChange::willStartContributing});
  EXPECT_EQ(source->advance(*f.session, 0).second, Phase::active);
  source->setSupersource(nullptr);
  EXPECT_EQ(changes.back(), ContributionChange::didStopContributing);
}

TEST(MixerSource, ActivatingTwiceStartsNoSecondFade) {
  Fixture f;
  f.switchOn(2, 0);
  f.source->advance(*f.session, 1);
  f.switchOn(0, 1);
  f.source->advance(*f.session, 1);
  EXPECT_EQ(f.source->scratchpadPhase(), Phase::fadingIn);
}

TEST(MixerSource, EffectiveModifierValuesFoldDownTheChain) {
  auto frame = std::make_shared<ModifiedSource>();
  auto cue = std::make_shared<ModifiedSource>();
  auto leaf = std::make_shared<MixerSource>(MixerSourcePriority{0, 0});
  cue->setSupersource(frame);
  leaf->setSupersource(cue);
  EXPECT_EQ(leaf->effectiveModifierValue(Modifier::sequenceSpeed), 1.0) << "neutral without values";

  frame->modifiers.setValue(2, Modifier::sequenceSpeed);
  cue->modifiers.setValue(0.5, Modifier::sequenceSpeed);
  frame->modifiers.setValue(0.1, Modifier::timeOffset);
  cue->modifiers.setValue(0.2, Modifier::timeOffset);
  frame->modifiers.setValue(48, Modifier::beatMultiplier);
  cue->modifiers.setValue(3, Modifier::beatMultiplier);
  EXPECT_DOUBLE_EQ(leaf->effectiveModifierValue(Modifier::sequenceSpeed), 1.0);
  EXPECT_DOUBLE_EQ(leaf->effectiveModifierValue(Modifier::timeOffset), 0.3);
  EXPECT_DOUBLE_EQ(leaf->effectiveModifierValue(Modifier::beatMultiplier), 6);

  cue->modifiers.setValue(std::numeric_limits<double>::quiet_NaN(), Modifier::sequenceSpeed);
  EXPECT_DOUBLE_EQ(leaf->effectiveModifierValue(Modifier::sequenceSpeed), 2.0)
      << "a NaN counts as the neutral value instead of poisoning the chain";
}

TEST(MixerSourceLocalModifiers, NeutralValuesAreNotStoredButStillAnnounced) {
  MixerSourceLocalModifiers modifiers;
  std::vector<ModifierChangeEvent> events;
  modifiers.addObserver([&](const ModifierChangeEvent& event) { events.push_back(event); });
  modifiers.setValue(1.0, Modifier::sequenceSpeed);
  EXPECT_FALSE(modifiers.value(Modifier::sequenceSpeed));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, ModifierChangeEvent::Kind::willChange);
  EXPECT_EQ(events[1].kind, ModifierChangeEvent::Kind::didChange);
  EXPECT_EQ(events[0].time.time, events[1].time.time);
  modifiers.setValue(0.25, Modifier::hue);
  EXPECT_EQ(modifiers.value(Modifier::hue), 0.25);
  EXPECT_TRUE(modifiers.hasValues());
}

TEST(MixerSourceLocalModifiers, ResetClearsWhatTheSetsName) {
  MixerSourceLocalModifiers modifiers;
  int events = 0;
  modifiers.addObserver([&](const ModifierChangeEvent&) { ++events; });
  modifiers.setValue(2, Modifier::strobeSpeed);
  modifiers.setValue(3, Modifier::goboCycleSpeed);
  modifiers.setValue(0.5, Modifier::hue);
  events = 0;
  modifiers.resetValues(std::set<MetaModifier>{}, std::nullopt);
  modifiers.resetValues(std::nullopt, std::set<Modifier>{});
  EXPECT_EQ(events, 0) << "an empty set does nothing";
  modifiers.resetValues(std::set{MetaModifier::speed}, std::set{Modifier::strobeSpeed, Modifier::hue});
  EXPECT_FALSE(modifiers.value(Modifier::strobeSpeed));
  EXPECT_EQ(modifiers.value(Modifier::goboCycleSpeed), 3.0);
  EXPECT_EQ(modifiers.value(Modifier::hue), 0.5) << "hue is not driven by speed";
  EXPECT_EQ(events, 2);
  events = 0;
  modifiers.resetValues(std::nullopt, std::nullopt);
  EXPECT_EQ(events, 2 * 27);
  EXPECT_FALSE(modifiers.hasValues());
}

TEST(CurveValue, FollowsStraightSegmentsAndCurvedRuns) {
  using S = Curve::SegmentType;
  auto make = [](std::vector<Curve::Point> points, std::vector<S> types) {
    return *Curve::initValidating(std::move(points), std::move(types));
  };
  auto rising = make({{0, 0}, {1, 1}}, {S::straight});
  auto parabola = make({{0, 0}, {0.5, 1}, {1, 0}}, {S::curved, S::curved});
  auto mixed = make({{0, 0}, {0.5, 1}, {1, 0}}, {S::straight, S::curved});
  auto step = make({{0, 0}, {0.5, 0.2}, {0.5, 0.8}, {1, 1}}, {S::straight, S::straight, S::straight});
  struct Row {
    const Curve* curve;
    double x;
    double expected;
  };
  const Row rows[] = {
      {&rising, 0.25, 0.25},   {&rising, 1, 1},     {&rising, 2, 1},   {&rising, -0.5, -0.5},
      {&parabola, 0.25, 0.75}, {&mixed, 0.75, 0.5}, {&step, 0.5, 0.8}, {&step, 0.4999, 0.19996},
  };
  for (const auto& row : rows) EXPECT_NEAR(curveValueAt(*row.curve, row.x), row.expected, 1e-9) << row.x;
}

}  // namespace
}  // namespace tarnovel
