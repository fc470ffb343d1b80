// One mixed frame of 1, 16 and 64 universes of 170 RGB PARs, with two looks
// crossfading under a cue: every frame re-mixes every fixture's intensity and
// colour through the blender (both sources' opacities change each frame).
// Reported as ns per output channel per frame (the counter "ns_per_channel").
// A session holds at most 32 trees, so 64 universes are mixed as two
// sessions of 32.

#include "app/engine/CompositeMixerSource.h"
#include "app/engine/tests/support/EngineTestSupport.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <benchmark/benchmark.h>

namespace tarnovel {
namespace {

constexpr std::size_t kFixturesPerUniverse = 170;
constexpr std::size_t kTreesPerSession = 32;

struct CrossfadeSession {
  test::PatchedFixtures patched;
  std::shared_ptr<test::TestMixingSession> session;
  std::vector<MixingTree> trees;
  std::shared_ptr<DocumentMixerSource> root = DocumentMixerSource::make();
  std::shared_ptr<test::PayloadMixerSource> from, to;

  CrossfadeSession(const std::shared_ptr<const ZQFixtureProfile>& profile, std::size_t universes)
      : patched(test::PatchedFixtures::make(std::vector(universes * kFixturesPerUniverse, profile))),
        session(std::make_shared<test::TestMixingSession>(patched.specs)) {
    ScopedService<MixingSession> current(session);
    for (std::size_t u = 0; u < universes; ++u) {
      MixingTree tree{static_cast<std::int64_t>(u + 1), {}};
      for (std::size_t f = 0; f < kFixturesPerUniverse; ++f)
        tree.fixtureSpecsExcludingDisabled.push_back(patched.specs[u * kFixturesPerUniverse + f]);
      trees.push_back(std::move(tree));
    }
    root->prepareForSession(*session);
    auto cue = CompositeMixerSource::make(true, MixingMode::weightedAverage, true, {50, 0});
    root->addSubsource(cue);
    test::switchOn(*cue, 0);
    from = test::PayloadMixerSource::make({50, 0}, *session);
    to = test::PayloadMixerSource::make({50, 1}, *session);
    for (std::size_t i = 0; i < patched.specs.size(); ++i) {
      auto index = static_cast<std::int64_t>(i);
      from->setIntensity(index, 1.0);
      from->setColor(index, ComponentColor::rgb(1, 0.5, 0));
      to->setIntensity(index, 0.3);
      to->setColor(index, ComponentColor::rgb(0, 0.2, 1));
    }
    cue->addSubsource(from);
    cue->addSubsource(to);
    test::switchOn(*from, 0);
    test::switchOn(*to, 0, 1e6);
  }

  void frame(double t) {
    root->advance(*session, t);
    for (const auto& tree : trees) root->mixTree(*session, tree, t);
  }
};

// The steady frames alone, apart from the first pass: profile them with
//   valgrind --tool=callgrind --toggle-collect='*mixSteadyFrame*' MixingBench --benchmark_min_time=0
// (one iteration: the instructions counted are those of one frame).
[[gnu::noinline]] void mixSteadyFrame(std::vector<std::unique_ptr<CrossfadeSession>>& sessions, double t) {
  for (auto& session : sessions) session->frame(t);
}

void BM_MixFrameWithCrossfade(benchmark::State& run) {
  const auto universes = static_cast<std::size_t>(run.range(0));
  auto profile = test::builtInEngineProfile(BuiltInFixtureProfiles::kRGBPAR);
  std::vector<std::unique_ptr<CrossfadeSession>> sessions;
  for (std::size_t done = 0; done < universes; done += kTreesPerSession)
    sessions.push_back(
        std::make_unique<CrossfadeSession>(profile, std::min(kTreesPerSession, universes - done)));
  const double channels =
      static_cast<double>(universes * kFixturesPerUniverse * profile->personalityAtIndex(0)->footprint());
  double t = 0;
  for (auto& session : sessions) session->frame(t);  // the first pass lays out the outputs
  for (auto _ : run) {
    t += 0.025;
    mixSteadyFrame(sessions, t);
  }
  run.counters["ns_per_channel"] = benchmark::Counter(
      channels * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  run.counters["channels"] = channels;
}
BENCHMARK(BM_MixFrameWithCrossfade)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnovel
