#include "profiles/tests/support/ProfilesTestSupport.h"

#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQGobo.h"
#include "platform/coding/Coding.h"
#include "platform/files/Files.h"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tarnovel::test {

namespace {

namespace fs = std::filesystem;

// The tests read the application's resources through a copy of the resource
// folder (links to every entry) whose gobo mapping table names one renamed
// gobo, so that the legacy identifiers of the archived forms can be seen.
// Set up before main, so before any table is read.
struct TestResources {
  fs::path folder;
  TestResources() {
    char pattern[] = "/tmp/tarnovel-profiles-tests-XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder = pattern;
    const fs::path resources = folder / "resources";
    fs::create_directories(resources);
    for (const auto& entry : fs::directory_iterator(platform::buildTree().resources)) {
      if (entry.path().filename() == "Built-in Gobo Mapping.strings") continue;
      fs::create_symlink(fs::absolute(entry.path()), resources / entry.path().filename());
    }
    std::ofstream(resources / "Built-in Gobo Mapping.strings")
        << '"' << kRenamedGoboLegacy << "\" = \"" << kRenamedGoboCurrent << "\";\n";
    setenv("TARNOVEL_RESOURCES", resources.c_str(), 1);
    fs::create_directories(folder / "home");
    setenv("TARNOVEL_HOME", (folder / "home").c_str(), 1);
  }
  ~TestResources() {
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }
};
const TestResources testResources;

// A layout's keyed serialised form, to show every field of it.
struct LayoutText {
  const AnyBeamLayout* layout;
  void encode(platform::Encoder& encoder) const { encodeBeamLayout(encoder, *layout); }
};

std::string text(const std::optional<platform::IndexSet>& set) {
  if (!set) return "all";
  std::string result = "{";
  for (const auto& range : set->ranges())
    result += range.length == 1 ? fmt::format("{} ", range.location)
                                : fmt::format("{}-{} ", range.location, range.end() - 1);
  return result + "}";
}

}  // namespace

void ProfilesTest::SetUpTestSuite() {
  registerProfilesArchivedClasses();
  platform::ClassRegistry::shared().registerClass<RawCapability>("TestRawCapability");
  platform::ClassRegistry::shared().registerClass<RawSetting>("TestRawSetting");
  platform::ClassRegistry::shared().registerClass<RawCondition>("TestRawCondition");
}

// ---- FakePersonality

std::shared_ptr<FakePersonality> FakePersonality::make(std::uint64_t numberOfBeams) {
  auto personality = std::make_shared<FakePersonality>();
  personality->beams = numberOfBeams;
  personality->undo.setGroupsByEvent(true);
  return personality;
}

FakePersonality::~FakePersonality() {
  settingsObservations_.clear();
  for (const auto& capability : capabilities) {
    helper.stopObservingObjects(capability->settings());
    helper.stopObservingObject(*capability);
  }
}

void FakePersonality::add(const ZQCapabilityPtr& capability) {
  capabilities.push_back(capability);
  capability->setPersonality(std::static_pointer_cast<ZQCapabilityOwner>(shared_from_this()));
  helper.startObservingObject(*capability);
  helper.startObservingObjects(capability->settings());
  // Settings inserted or removed later are observed for undo too.
  settingsObservations_.push_back(capability->observe(
      "settings", platform::ObservingOptions::oldValue | platform::ObservingOptions::newValue,
      [this](const platform::KeyValueChange& change) {
        if (const auto* added = change.newValue.array())
          for (const auto& value : *added)
            if (auto setting = value.as<std::shared_ptr<ZQSetting>>(); setting && *setting)
              helper.startObservingObject(**setting);
        if (const auto* removed = change.oldValue.array())
          for (const auto& value : *removed)
            if (auto setting = value.as<std::shared_ptr<ZQSetting>>(); setting && *setting)
              helper.stopObservingObject(**setting);
      }));
}

void FakePersonality::addPreparedSetting(ZQCapability& capability) {
  capability.addSetting(ZQMutableSetting::setting());
  capability.prepareSettingAtIndex(capability.numberOfSettings() - 1);
}

std::vector<ZQCapabilityPtr> FakePersonality::orderedCapabilities() const {
  auto ordered = capabilities;
  sortCapabilitiesInCanonicalOrder(ordered);
  return ordered;
}

std::vector<ZQCapabilityPtr> FakePersonality::capabilitiesForChannel(std::uint64_t channel) const {
  std::vector<ZQCapabilityPtr> onChannel;
  for (const auto& capability : orderedCapabilities())
    if (capability->channel() == channel) onChannel.push_back(capability);
  return onChannel;
}

// ---- Descriptions

std::string describe(const ZQSetting& setting) {
  std::string result = fmt::format("{} - {}", setting.range().min, setting.range().max);
  // Values with their kind (1 and true are equal, but not stored alike).
  for (const auto& [name, value] : setting.parameters())
    result += fmt::format(", {}: {} ({})", name, value.description(), static_cast<int>(value.kind()));
  return result;
}

std::string describe(const ZQCapability& capability) {
  std::string result =
      fmt::format("{} ch {} beams {} name {}", capability.capabilityClass().className(), capability.channel(),
                  text(capability.beamIndexes()), capability.customName().value_or("(none)"));
  if (auto condition = capability.condition())
    result += fmt::format(" if {} in {}", condition->modeChannel(), text(condition->settingIndexes()));
  if (const auto* command = dynamic_cast<const ZQCommandCapability*>(&capability))
    result += fmt::format(" hold {}", command->holdTime());
  if (const auto* custom = dynamic_cast<const ZQCustomCapability*>(&capability))
    result += fmt::format(" dmx {}", custom->showsDMXValues());
  if (const auto* gobo = dynamic_cast<const ZQGoboWheelMovementCapability*>(&capability))
    result += fmt::format(" gobo wheel {}", gobo->goboWheelIndex());
  if (const auto* prism = dynamic_cast<const ZQPrismWheelMovementCapability*>(&capability))
    result += fmt::format(" prism wheel {}", prism->prismWheelIndex());
  for (const auto& setting : capability.settings()) result += "\n  " + describe(*setting);
  return result;
}

std::string describe(const ZQPersonality& personality) {
  std::string result = fmt::format("footprint {} name {} mutable {}", personality.footprint(),
                                   personality.customName().value_or("(none)"), personality.isMutable());
  for (const auto& capability : personality.orderedCapabilities()) result += "\n" + describe(*capability);
  return result;
}

std::string describe(const ZQFixtureProfile& profile) {
  std::string result = fmt::format(
      "{} / {} / {} type {} flexible {} source {} beamType {} spread {} pan {} {} tilt {} {} {} comments {} "
      "merge {} {}",
      profile.UUID().uuidString(), profile.manufacturer(), profile.name(), static_cast<int>(profile.type()),
      profile.isFlexible(), profile.sourceFilename().value_or("(none)"), static_cast<int>(profile.beamType()),
      profile.beamSpread(), profile.panRange(), profile.panTime(), profile.tiltRange(), profile.tiltCenter(),
      profile.tiltTime(), profile.comments().value_or("(none)"),
      static_cast<int>(profile.intensityMergeMode()), static_cast<int>(profile.colorMergeMode()));
  if (auto info = profile.additionalInfo())
    for (const auto& [key, value] : *info) result += fmt::format("\ninfo {} = {}", key, value);
  const auto& configuration = profile.beamsConfiguration()->wrappedConfiguration();
  result += fmt::format("\nlayout {} beams {}", typeName(configuration.beamLayout), profile.numberOfBeams());
  if (auto json = platform::JSONEncoder{}.encode(LayoutText{&configuration.beamLayout}))
    result += " " + std::string(json->begin(), json->end());
  for (const auto& region : configuration.additionalBeamsRegions)
    result += fmt::format("\nregion {} {}", region.name, region.numberOfBeams);
  for (const auto& [identifier, gobo] : profile.embeddedGobos())
    result += fmt::format("\ngobo {} -> {}", identifier, gobo ? gobo->identifier() : "(none)");
  for (const auto& personality : profile.personalities()) result += "\nmode " + describe(*personality);
  return result;
}

// ---- Archives

platform::Data archive(const std::shared_ptr<const platform::Archivable>& object) {
  auto data = platform::KeyedArchiver::archivedData(object, "root");
  EXPECT_TRUE(data.has_value()) << (data ? "" : data.error().debugDescription());
  return data ? *data : platform::Data();
}

std::expected<ZQCapabilityPtr, platform::Error> decodeCapability(const platform::Data& data) {
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
  if (!unarchiver) return std::unexpected(unarchiver.error());
  prepareUnarchiverForCapabilities(*unarchiver);
  auto capability = unarchiver->decodeTopLevelObjectOfClass<ZQCapability>("root");
  unarchiver->finishDecoding();
  return capability;
}

ZQCapabilityPtr roundTrip(const ZQCapabilityPtr& capability) {
  auto decoded = decodeCapability(archive(capability));
  EXPECT_TRUE(decoded.has_value()) << (decoded ? "" : decoded.error().debugDescription());
  return decoded ? *decoded : nullptr;
}

std::int64_t archiveErrorCode(const platform::Error& error) {
  return error.domain == platform::kKeyedArchiveErrorDomain ? error.code : -1;
}

platform::Data rawArchive(const std::shared_ptr<RawCapability>& capability, std::string_view className) {
  platform::KeyedArchiver archiver;
  archiver.setClassName<RawCapability>(std::string(className));
  archiver.setClassName<RawSetting>("ZQSetting");
  archiver.setClassName<RawCondition>("ZQCapabilityCondition");
  archiver.encodeObject(capability, "root");
  auto data = archiver.finishEncoding();
  EXPECT_TRUE(data.has_value()) << (data ? "" : data.error().debugDescription());
  return data ? *data : platform::Data();
}

std::shared_ptr<RawSetting> rawSetting(std::vector<std::int64_t> rangeBytes, platform::ArchiveValue params) {
  auto setting = std::make_shared<RawSetting>();
  setting->integers(platform::ArchivedIntegerType::uint8, std::move(rangeBytes));
  setting->set("params", std::move(params));
  return setting;
}

std::shared_ptr<RawCapability> rawCapability(std::int64_t channel,
                                             std::vector<std::shared_ptr<RawSetting>> settings) {
  auto capability = std::make_shared<RawCapability>();
  capability->set("channel", channel);
  capability->set("settings", platform::ArchiveValue::arrayOf(settings));
  return capability;
}

}  // namespace tarnovel::test
