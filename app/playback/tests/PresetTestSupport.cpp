#include "PresetTestSupport.h"

#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/playback/PresetServices.h"

#include <gtest/gtest.h>

namespace tarnovel::test {

PresetTestEnvironment::PresetTestEnvironment() {
  registerPresetArchivedClasses();
  registerPresetDefaults();
}

PresetTestEnvironment::~PresetTestEnvironment() {
  scheduler.runUntilIdle();
}

std::shared_ptr<Fixture> TestProject::fixture(std::string_view shortName) const {
  for (const auto& fixture : fixtures)
    if (fixture->shortName() == shortName) return fixture;
  ADD_FAILURE() << "No fixture " << shortName;
  return nullptr;
}

TestProject makeProject(const std::vector<std::pair<std::string_view, std::string>>& fixtures) {
  TestProject project;
  project.document = Document::makeNewProject();
  if (!fixtures.empty()) {
    std::vector<UniversePatchingDescriptor> patch = project.document->universePatchingDescriptors(true);
    auto& descriptors = std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors;
    std::uint64_t address = 0;
    for (const auto& [file, name] : fixtures) {
      descriptors.push_back(newDMXFixture(file, name, address));
      address += 40;
    }
    FixtureAncestryTable ancestry;
    auto applied = applyPatch(*project.document, patch, ancestry);
    EXPECT_TRUE(applied) << (applied ? "" : applied.error().debugDescription());
  }
  project.document->undoManager()->removeAllActions();
  for (const auto& [file, name] : fixtures)
    for (const auto& fixture : project.document->fixtures()->allFixtures())
      if (fixture->shortName() == name) project.fixtures.push_back(fixture);
  project.specs.build(*project.document);
  return project;
}

}  // namespace tarnovel::test
