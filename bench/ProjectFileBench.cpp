// Saving and opening a project of 2,000 fixtures (four DMX universes of 500
// dimmers) and 500 cues (five live pages of 100 cue buttons, each cue with
// values for 40 fixtures in its own preset), plus 100 presets in the preset
// list with values for every fixture. "Save" is the whole save: snapshot,
// encoding, the temporary file, its flush to disk and the rename; "Open" is
// reading the file into a bare document, linking and checking included.
// Both must stay under 300 ms. The save's encoding runs on its writer
// thread, so besides the wall time each benchmark reports the process's CPU
// time per iteration ("cpu_ms"), which a busy machine does not inflate.

#include "app/document/DMXFixture.h"
#include "app/document/Document.h"
#include "app/document/FixturesStore.h"
#include "app/document/LiveArea.h"
#include "app/document/PresetList.h"
#include "app/document/ZQPresetListNode.h"
#include "app/document/tests/support/DocumentTestSupport.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>

namespace tarnovel {
namespace {

namespace fs = std::filesystem;
using test::StandInPreset;

constexpr std::size_t kUniverses = 4;
constexpr std::size_t kFixturesPerUniverse = 500;
constexpr std::size_t kPages = 5;
constexpr std::size_t kCuesPerPage = 100;
constexpr std::size_t kFixturesPerCue = 40;
constexpr std::size_t kPresets = 100;

void setIntensities(StandInPreset& preset, const std::vector<platform::UUID>& fixtures, double level) {
  preset.performEditViaEditingPreset([&](PersistentFPStore& store) {
    store.matchFixtures(PersistentFPStore::FixtureIDs(fixtures.begin(), fixtures.end()));
    for (const auto& id : fixtures) {
      auto container = store.container(id);
      container->setDefined(true, Feature::intensity);
      container->node(FPCNodeSelector::fixture).setIntensityPayload(IntensityPayload{level});
    }
  });
}

struct BigProject {
  test::DocumentTestEnvironment environment;
  std::shared_ptr<Document> document = Document::makeNewProject();
  fs::path url = fs::temp_directory_path() / ("tarnovel-project-bench-" + std::to_string(::getpid())) /
                 "Big.tarnovelproj";

  BigProject() {
    fs::create_directories(url.parent_path());
    std::vector<UniversePatchingDescriptor> patch;
    for (std::size_t u = 0; u < kUniverses; ++u) {
      DMXUniversePatchingDescriptor universe;
      universe.universeIndex = static_cast<std::int64_t>(u + 1);
      for (std::size_t f = 0; f < kFixturesPerUniverse; ++f)
        universe.dmxFixturePatchingDescriptors.push_back(test::newDMXFixture(
            BuiltInFixtureProfiles::kDimmer, "Dimmer " + std::to_string(u * kFixturesPerUniverse + f), f));
      patch.emplace_back(std::move(universe));
    }
    FixtureAncestryTable ancestry;
    if (!test::applyPatch(*document, patch, ancestry)) std::abort();
    std::vector<platform::UUID> ids;
    for (const auto& fixture : document->fixtures()->allFixtures()) ids.push_back(fixture->uuid());
    if (ids.size() != kUniverses * kFixturesPerUniverse) std::abort();

    auto root = document->presetList()->rootPresetGroup();
    for (std::size_t p = 0; p < kPresets; ++p) {
      auto preset = StandInPreset::make();
      preset->setName("Look " + std::to_string(p));
      setIntensities(*preset, ids, static_cast<double>(p) / kPresets);
      root->insertChildNode(preset, p);
    }
    LiveArea::Pages pages;
    for (std::size_t page = 0; page < kPages; ++page) {
      auto livePage = test::TestLivePage::make("Page " + std::to_string(page));
      for (std::size_t c = 0; c < kCuesPerPage; ++c) {
        auto preset = StandInPreset::make();
        const std::size_t first = ((page * kCuesPerPage + c) * kFixturesPerCue) % ids.size();
        setIntensities(*preset,
                       std::vector<platform::UUID>(ids.begin() + static_cast<long>(first),
                                                   ids.begin() + static_cast<long>(first + kFixturesPerCue)),
                       0.5);
        livePage->addButton(test::TestCue::make("Cue " + std::to_string(c), preset));
      }
      pages.push_back(livePage);
    }
    document->liveArea()->setControlPanels(pages);
    document->liveArea()->setSelectedControlPanel(pages.front());
    save();
  }
  ~BigProject() { fs::remove_all(url.parent_path()); }

  void save() {
    document->saveProjectToURL(url, platform::SaveOperation::save, [](std::optional<platform::Error> error) {
      if (error) std::abort();
    });
    document->waitForPendingSave();
  }
};

double processCPUMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

BigProject& bigProject() {
  static BigProject project;
  return project;
}

void BM_SaveProject(benchmark::State& state) {
  auto& project = bigProject();
  const double start = processCPUMilliseconds();
  for (auto _ : state) project.save();
  state.counters["cpu_ms"] = (processCPUMilliseconds() - start) / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(fs::file_size(project.url));
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_OpenProject(benchmark::State& state) {
  auto& project = bigProject();
  std::size_t cues = 0;
  const double start = processCPUMilliseconds();
  for (auto _ : state) {
    auto document = Document::make();
    if (!document->readFromURL(project.url)) std::abort();
    cues = 0;
    document->liveArea()->enumerateCues([&](ZQCueBase&, bool&) { ++cues; });
    benchmark::DoNotOptimize(document);
  }
  state.counters["cpu_ms"] = (processCPUMilliseconds() - start) / static_cast<double>(state.iterations());
  state.counters["cues"] = static_cast<double>(cues);
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnovel
