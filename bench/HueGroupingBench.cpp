// The Hue optimiser's work per frame: one list of light requests merged and
// grouped for a bridge with 50 lights in ten rooms of five, two zones and the
// home. One run has every light agree (the home takes everything); the other
// has every light differ in colour (nothing but `on` is lifted).

#include "HueOutput/HueRequestsOptimizer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace tarnovel {
namespace {

constexpr int kLights = 50;

std::vector<HueRequestGroup> bridgeGroups() {
  auto group = [](const std::string& id, int first, int count) {
    HueRequestGroup made{.address = "/clip/v2/resource/grouped_light/" + id};
    for (int light = first; light < first + count; ++light) {
      made.lightAddresses.push_back("/clip/v2/resource/light/" + std::to_string(light));
      made.lightNames.push_back("Light " + std::to_string(light));
    }
    return made;
  };
  std::vector<HueRequestGroup> groups{group("home", 0, kLights), group("zone-a", 0, 25),
                                      group("zone-b", 25, 25)};
  for (int room = 0; room < 10; ++room) groups.push_back(group("room-" + std::to_string(room), room * 5, 5));
  return groups;
}

std::vector<HueRequest> frame(bool agree) {
  std::vector<HueRequest> requests;
  for (int light = 0; light < kLights; ++light)
    requests.push_back(HueRequest{.address = "/clip/v2/resource/light/" + std::to_string(light),
                                  .tag = "Light " + std::to_string(light),
                                  .on = true,
                                  .intensity = 0.75,
                                  .color = HueColorPoint{agree ? 0.3 : 0.2 + light * 0.001, 0.3},
                                  .duration = 100});
  return requests;
}

void groupFrame(benchmark::State& state, bool agree) {
  const std::vector<HueRequestGroup> groups = bridgeGroups();
  const std::vector<HueRequest> requests = frame(agree);
  for (auto _ : state) {
    std::vector<HueRequest> grouped =
        groupHueRequests(requests, groups, kHueGroupingAllPropertiesSoftwareVersion);
    benchmark::DoNotOptimize(grouped.data());
  }
  state.SetItemsProcessed(state.iterations() * kLights);
}

void BM_HueGroupingEveryLightAgrees(benchmark::State& state) {
  groupFrame(state, true);
}
void BM_HueGroupingEveryColourDiffers(benchmark::State& state) {
  groupFrame(state, false);
}
BENCHMARK(BM_HueGroupingEveryLightAgrees);
BENCHMARK(BM_HueGroupingEveryColourDiffers);

}  // namespace
}  // namespace tarnovel
