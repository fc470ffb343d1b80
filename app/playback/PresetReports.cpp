// Developer reports of a preset's content: a summary in the log and a file
// with the fixtures and the content store's JSON form.

#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/DMXFixture.h"
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/playback/Preset.h"
#include "platform/coding/Coding.h"
#include "platform/log/Log.h"

#include <fmt/core.h>

#include <algorithm>
#include <fstream>

namespace tarnovel {

namespace {

std::vector<std::shared_ptr<Fixture>> fixturesByShortName(const Document& document) {
  auto fixtures = document.fixtures()->allFixtures();
  std::stable_sort(fixtures.begin(), fixtures.end(),
                   [](const auto& a, const auto& b) { return a->shortName() < b->shortName(); });
  return fixtures;
}

std::string byteCount(std::int64_t bytes) {
  if (bytes < 1000) return fmt::format("{} bytes", bytes);
  if (bytes < 1000 * 1000) return fmt::format("{:.1f} KB", static_cast<double>(bytes) / 1000);
  return fmt::format("{:.1f} MB", static_cast<double>(bytes) / (1000 * 1000));
}

std::string fixtureDescription(const Fixture& fixture) {
  if (const auto* dmx = dynamic_cast<const DMXFixture*>(&fixture)) return dmx->description();
  return fixture.description();
}

}  // namespace

void Preset::logContents() const {
  auto document = this->document();
  if (!document) return;
  const auto& log = platform::Logger::main();
  auto store = fpStore();
  const auto containers = store->allContainers();
  std::vector<platform::UUID> order;
  std::unordered_map<platform::UUID, std::shared_ptr<Fixture>> fixtures;
  for (const auto& fixture : fixturesByShortName(*document)) {
    fixtures.emplace(fixture->uuid(), fixture);
    if (containers.contains(fixture->uuid())) order.push_back(fixture->uuid());
  }
  for (const auto& [fixtureID, container] : containers)
    if (!fixtures.contains(fixtureID)) order.push_back(fixtureID);

  for (const auto& fixtureID : order) {
    const auto defined = containers.at(fixtureID)->definedFeatures();
    if (defined.empty()) continue;
    auto found = fixtures.find(fixtureID);
    std::shared_ptr<const FixtureSpec> spec = found != fixtures.end() ? found->second->spec() : nullptr;
    std::vector<Feature> features;
    std::unordered_set<Feature> supported;
    if (spec) {
      for (const auto& feature : spec->supportedFeatures()) {
        supported.insert(feature);
        if (defined.contains(feature)) features.push_back(feature);
      }
    }
    for (const auto& feature : defined)
      if (!supported.contains(feature)) features.push_back(feature);
    std::string descriptions;
    for (const auto& feature : features) {
      if (!descriptions.empty()) descriptions += ", ";
      descriptions += feature.stringValue();
      for (const auto& effect : store->effects())
        if (effect->feature() == feature && effect->extent().includesFixture(fixtureID)) descriptions += "*";
      if (!supported.contains(feature)) descriptions += " [unsupported]";
    }
    const std::string name = found != fixtures.end() ? found->second->shortName() : fixtureID.uuidString();
    log.info("  {}: {}", name, descriptions);
  }
  log.info("Memory footprint (underestimated): {}", byteCount(store->estimatedMemoryFootprint()));
}

void Preset::logEncodedContents(const std::filesystem::path& file) const {
  auto document = this->document();
  if (!document) return;
  std::string text = "Fixtures map:\n";
  for (const auto& fixture : fixturesByShortName(*document))
    text += fixtureDescription(*fixture) + " => " + fixture->uuid().uuidString() + "\n";
  text += "\nEncoded data:\n";
  auto json = platform::encodeToJSON(fpStore(),
                                     platform::JSONWritingOptions{.prettyPrinted = true, .sortedKeys = true});
  if (!json) {
    platform::Logger::main().fault("*** Caught error: {}", json.error().description());
    return;
  }
  text += *json;
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream << text;
  if (!stream)
    platform::Logger::main().fault("*** Caught error: could not write the file {}.", file.string());
}

}  // namespace tarnovel
