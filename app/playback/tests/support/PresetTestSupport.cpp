#include "app/playback/tests/support/PresetTestSupport.h"

#include "FPStorage/BaseFPCNode.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/playback/PresetNames.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <gtest/gtest.h>

namespace tarnovel::test {

const platform::ObservableClass& RecordingSequenceController::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<RecordingSequenceController>("RecordingSequenceController")
          .readOnly<bool>("isActive", [](const RecordingSequenceController& controller) {
            return controller.isActive();
          });
  return description;
}

template <>
std::shared_ptr<OutputController>
RecordingControllerOf<SequenceOutputControllerInterface>::copyForDesignation(
    OutputDesignation designation) const {
  record("copy");
  auto copy = std::make_shared<RecordingSequenceController>(log_, outputable(), designation);
  if (isActive()) copy->setActive(true, activationTime(), std::nullopt);
  return copy;
}

std::shared_ptr<OutputController> PresetTestControllerFactory::makeController(
    const std::shared_ptr<Outputable>& outputable, OutputDesignation designation) {
  if (std::dynamic_pointer_cast<Sequence>(outputable))
    return std::make_shared<RecordingSequenceController>(base_->log, outputable, designation);
  return base_->makeController(outputable, designation);
}

void RawRecord::encodeWithCoder(platform::KeyedArchiver& coder) const {
  for (const auto& [key, entry] : entries) {
    if (const auto* value = std::get_if<platform::ArchiveValue>(&entry))
      coder.encodeValue(*value, key);
    else
      coder.encodeObject(std::get<std::shared_ptr<platform::Archivable>>(entry), key);
  }
}

platform::Data archiveRecord(const std::shared_ptr<RawRecord>& record, const std::string& className) {
  platform::KeyedArchiver archiver;
  archiver.setClassName<RawRecord>(className);
  archiver.encodeObject(record, "root");
  auto data = archiver.finishEncoding();
  EXPECT_TRUE(data) << (data ? "" : data.error().debugDescription());
  return data ? *data : platform::Data{};
}

PresetTestEnvironment::PresetTestEnvironment() {
  registerPresetArchivedClasses();
  registerPresetDefaults();
  auto& registry = platform::ClassRegistry::shared();
  registry.registerClass<RawRecord>("TestRawRecord");
}

PresetTestEnvironment::~PresetTestEnvironment() {
  scheduler.runUntilIdle();
}

std::shared_ptr<Preset> PresetContentTest::presetWith(
    const std::vector<std::pair<std::string, Write>>& writes,
    const std::vector<std::shared_ptr<Effect>>& effects) {
  // Written before the preset joins the project, so that the payloads are
  // taken as they are (the project's specs would hold them in their ranges).
  auto preset = Preset::makeOf<DetachedPreset>();
  std::unordered_set<platform::UUID> ids;
  for (const auto& fixture : project.fixtures) ids.insert(fixture->uuid());
  preset->fpStore()->matchFixtures(ids);
  for (const auto& [name, write] : writes) {
    auto fixture = project.fixture(name);
    write(*preset->fpStore()->container(fixture->uuid()), *fixture);
  }
  for (const auto& effect : effects) preset->fpStore()->addEffect(effect);
  project.document->detachedPresets()->addDetachedPreset(preset);
  return preset;
}

std::optional<std::string> PresetContentTest::nameOf(const std::vector<std::pair<std::string, Write>>& writes,
                                                     const std::vector<std::shared_ptr<Effect>>& effects) {
  return presetWith(writes, effects)->defaultName();
}

std::shared_ptr<Fixture> TestProject::fixture(std::string_view shortName) const {
  for (const auto& fixture : fixtures)
    if (fixture->shortName() == shortName) return fixture;
  ADD_FAILURE() << "No fixture " << shortName;
  return nullptr;
}

TestProject makeProject(const std::vector<std::pair<std::string_view, std::string>>& fixtures,
                        const std::vector<HueFixturePatchingDescriptor>& hueLights) {
  TestProject project;
  project.document = Document::makeNewProject();
  if (!fixtures.empty() || !hueLights.empty()) {
    std::vector<UniversePatchingDescriptor> patch = project.document->universePatchingDescriptors(true);
    auto& descriptors = std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors;
    std::uint64_t address = 0;
    for (const auto& [file, name] : fixtures) {
      descriptors.push_back(newDMXFixture(file, name, address));
      address += 40;
    }
    if (!hueLights.empty()) {
      HueRoomPatchingDescriptor room;
      room.roomID = "room";
      room.roomName = "Room";
      room.hueFixturePatchingDescriptors = hueLights;
      HueUniversePatchingDescriptor bridge;
      bridge.bridgeName = "Bridge";
      bridge.hueRoomPatchingDescriptors = {room};
      patch.emplace_back(bridge);
    }
    FixtureAncestryTable ancestry;
    auto applied = applyPatch(*project.document, patch, ancestry);
    EXPECT_TRUE(applied) << (applied ? "" : applied.error().debugDescription());
  }
  project.document->undoManager()->removeAllActions();
  std::vector<std::string> names;
  for (const auto& [file, name] : fixtures) names.push_back(name);
  for (const auto& light : hueLights) names.push_back(light.shortName);
  for (const auto& name : names)
    for (const auto& fixture : project.document->fixtures()->allFixtures())
      if (fixture->shortName() == name) project.fixtures.push_back(fixture);
  project.specs.build(*project.document);
  return project;
}

HueFixturePatchingDescriptor hueLight(std::string name, std::string model,
                                      const std::vector<std::string>& capabilities) {
  auto descriptor = newHueLight(name, "device-" + name);
  descriptor.modelID = std::move(model);
  descriptor.productName = "Hue " + descriptor.modelID;
  for (const auto& capability : capabilities)
    descriptor.capabilities.set(capability, platform::CodingValue(true));
  return descriptor;
}

}  // namespace tarnovel::test
