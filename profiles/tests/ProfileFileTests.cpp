#include "profiles/tests/support/ProfilesTestSupport.h"

#include "TarnovelBase/ApplicationFolders.h"
#include "TarnovelBase/ZQColor.h"
#include "platform/archive/DecodingContext.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/plist/PropertyList.h"
#include "platform/strings/LocalizedStrings.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"
#include "profiles/ZQFixtureProfileFileAccessor.h"
#include "profiles/tools/BuiltInFixtureProfileDefinitions.h"
#include "tests/support/AllocationMeter.h"

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::ArchiveValue;
using platform::IndexSet;
using Accessor = ZQFixtureProfileFileAccessor;

namespace {

namespace fs = std::filesystem;

using RawFileProfile = RawObject<40>;
using RawFileLayout = RawObject<41>;

class ProfileFileTest : public ProfilesTest {
 protected:
  static void SetUpTestSuite() {
    ProfilesTest::SetUpTestSuite();
    platform::ClassRegistry::shared().registerClass<RawFileProfile>("TestRawFileProfile");
    platform::ClassRegistry::shared().registerClass<RawFileLayout>("TestRawFileLayout");
  }
  void SetUp() override {
    folder = fs::path(std::getenv("TARNOVEL_HOME")) / "profile-files" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    // Every read, whichever way it ended, leaves the decoding context as it found it.
    EXPECT_FALSE(platform::DecodingContext::contains("ZQFEDDocumentCreatorVersion"));
    EXPECT_FALSE(platform::DecodingContext::contains("ZQDocumentCreatorVersion"));
  }

  fs::path write(std::string_view name, const platform::Data& data) {
    const fs::path path = folder / name;
    EXPECT_TRUE(platform::writeFileAtomically(path, data).has_value());
    return path;
  }

  fs::path folder;
};

// A profile file with any root entries: the object under "fixtureProfile"
// (raw profiles under "ZQFixtureProfile", raw layouts under the given name)
// and the version stamps when given.
platform::Data profileFile(const std::shared_ptr<const platform::Archivable>& object,
                           std::optional<std::string> required = "5.9",
                           std::optional<std::string> saving = "5.9", std::string_view layoutClassName = "",
                           const std::function<void(platform::KeyedArchiver&)>& configure = {}) {
  platform::KeyedArchiver archiver;
  archiver.setClassName<RawFileProfile>("ZQFixtureProfile");
  if (!layoutClassName.empty()) archiver.setClassName<RawFileLayout>(std::string(layoutClassName));
  if (configure) configure(archiver);
  archiver.encodeObject(object, "fixtureProfile");
  if (saving) archiver.encodeString(*saving, "savingAppVersion");
  if (required) archiver.encodeString(*required, "requiredAppVersion");
  auto data = archiver.finishEncoding();
  EXPECT_TRUE(data.has_value()) << (data ? "" : data.error().debugDescription());
  return data ? *data : platform::Data();
}

// One personality of one focus capability on a channel, with a footprint.
std::shared_ptr<ZQPersonality> focusMode(std::uint64_t channel = 0, std::uint64_t footprint = 1) {
  auto personality = ZQPersonality::personality();
  personality->setFootprint(footprint);
  personality->setCapabilities({ZQFocusCapability::capabilityWithChannel(channel, false)});
  return personality;
}

// A raw profile of the type with the given layout object and personalities.
std::shared_ptr<RawFileProfile> rawProfile(std::int64_t type, ArchiveValue layout,
                                           std::vector<std::shared_ptr<ZQPersonality>> personalities) {
  auto profile = std::make_shared<RawFileProfile>();
  profile->set("type", type);
  profile->set("name", "Damaged");
  if (!layout.isNull()) profile->set("beamLayout", std::move(layout));
  profile->set("personalities", ArchiveValue::arrayOf(personalities));
  return profile;
}

ArchiveValue layoutObject(const std::shared_ptr<ZQBeamLayout>& layout) {
  return ArchiveValue(layout->objectForEncoding());
}

// A capability of the kind with everything it can hold (values that no
// decoding migration changes).
ZQCapabilityPtr fullCapability(const ZQCapabilityClass& kind, std::uint64_t channel) {
  auto capability = kind.capabilityWithChannel(channel, true);
  if (kind.allowsBeamSelection()) capability->setBeamIndexes(IndexSet{1, 2});
  capability->setCondition(ZQMutableCapabilityCondition::condition(0, {0}));
  capability->setCustomName("Name of " + kind.identifier());
  const ZQSettingParameters first{{"mode", 0},
                                  {"name", "First"},
                                  {"color", ZQParameterValue(ZQColor::colorNamed("light-blue"))},
                                  {"ratio", 0.25}};
  const ZQSettingParameters second{{"mode", 0}, {"goboIdentifier", "numeric.7"}, {"on", true}};
  if (kind.allowsMultipleSettings()) {
    capability->addSettingWithRange({0, 99}, first);
    if (&kind != &ZQIrisCapability::staticCapabilityClass())
      capability->addSettingWithRange({100, 255}, second);
  } else {
    capability->setting()->setRange({5, 250});
    std::dynamic_pointer_cast<ZQMutableSetting>(capability->setting())->setParameters(first);
  }
  if (auto command = std::dynamic_pointer_cast<ZQCommandCapability>(capability)) command->setHoldTime(2.5);
  if (auto custom = std::dynamic_pointer_cast<ZQCustomCapability>(capability))
    custom->setShowsDMXValues(true);
  if (auto gobo = std::dynamic_pointer_cast<ZQGoboWheelMovementCapability>(capability))
    gobo->setGoboWheelIndex(2);
  if (auto prism = std::dynamic_pointer_cast<ZQPrismWheelMovementCapability>(capability))
    prism->setPrismWheelIndex(1);
  return capability;
}

std::shared_ptr<ZQFixtureProfile> readBack(const std::shared_ptr<const ZQFixtureProfile>& profile,
                                           const fs::path& path) {
  Accessor accessor(path);
  auto written = accessor.writeFixtureProfileUncoordinated(profile);
  EXPECT_TRUE(written.has_value()) << (written ? "" : written.error().debugDescription());
  auto read = accessor.readFixtureProfileUncoordinated();
  EXPECT_TRUE(read.has_value()) << (read ? "" : read.error().debugDescription());
  return read ? *read : nullptr;
}

}  // namespace

TEST_F(ProfileFileTest, EveryCapabilityKindTravelsThroughAFile) {
  auto profile = ZQMutableFixtureProfile::profile();
  profile->setType(ZQFixtureType::LEDStrip);
  profile->setBeamsConfiguration(std::make_shared<ZQBeamsConfiguration>(
      *ZQBeamLayout::stripBeamLayoutWithLength(4, ZQBeamShape::round)));
  auto mode = profile->mutablePersonalityAtIndex(0);
  std::uint64_t channel = 1;
  for (const ZQCapabilityClass* kind : ZQCapabilityClass::allKinds())
    mode->addCapability(fullCapability(*kind, channel++));
  mode->setFootprintFromCapabilities();
  ASSERT_EQ(mode->orderedCapabilities().size(), 42u);

  auto read = readBack(profile, folder / "kinds.tarnovelfxt");
  ASSERT_TRUE(read);
  // Mutable objects go in; immutable ones under the same names come out.
  EXPECT_EQ(typeid(*read), typeid(ZQFixtureProfile));
  EXPECT_EQ(typeid(*read->personalityAtIndex(0)), typeid(ZQPersonality));
  EXPECT_EQ(describe(*read), describe(*ZQFixtureProfile::initWithFixtureProfile(profile)));
}

TEST_F(ProfileFileTest, EveryBeamLayoutTravelsThroughAFile) {
  HexagonsBeamLayout hexagons;
  hexagons.setNumberOfSegments(6, 1);
  RingsBeamLayout rings;
  rings.setNumberOfSegments(8, 1);
  rings.setNumberOfSegments(16, 3);
  const std::vector<std::pair<ZQFixtureType, AnyBeamLayout>> layouts{
      {ZQFixtureType::PAR, SingleBeamLayout(ZQBeamShape::round)},
      {ZQFixtureType::LEDStrip, StripBeamLayout(12, ZQBeamShape::flat)},
      {ZQFixtureType::LEDMatrix, GridBeamLayout({{0, 0}, {1, 0}, {2, 1}}, ZQBeamShape::round)},
      {ZQFixtureType::panel, RowsBeamLayout({{2, 3}, {1, 5}}, ZQBeamShape::round)},
      {ZQFixtureType::PAR, rings},
      {ZQFixtureType::PAR, hexagons},
      {ZQFixtureType::PAR, CoronaBeamLayout(16, ZQBeamShape::round)},
      {ZQFixtureType::PARArray, ArrayBeamLayout(4)},
      {ZQFixtureType::fogMachine, NoBeamLayout()},
      {ZQFixtureType::unknown, UndefinedBeamLayout(6)},
  };
  for (const auto& [type, layout] : layouts) {
    SCOPED_TRACE(typeName(layout));
    auto profile = ZQMutableFixtureProfile::profile();
    profile->setType(type);
    BeamsConfiguration configuration(layout, {{"Strobe", 2}});
    profile->setBeamsConfiguration(std::make_shared<ZQBeamsConfiguration>(configuration));
    auto read = readBack(profile, folder / "layout.tarnovelfxt");
    ASSERT_TRUE(read);
    // Reading migrates an undefined layout to what the type uses; every
    // other layout comes back as it was.
    configuration.migrateUndefinedBeamLayout(type);
    EXPECT_EQ(read->beamsConfiguration()->wrappedConfiguration(), configuration);
    auto expected = ZQMutableFixtureProfile::initWithFixtureProfile(profile);
    expected->doSetBeamsConfiguration(std::make_shared<ZQBeamsConfiguration>(configuration));
    EXPECT_EQ(describe(*read), describe(*ZQFixtureProfile::initWithFixtureProfile(expected)));
  }
}

TEST_F(ProfileFileTest, FilesCarryTheirVersionStamps) {
  const fs::path path = folder / "stamps.tarnovelfxt";
  ASSERT_TRUE(readBack(ZQFixtureProfile::profile(), path));
  auto data = platform::readFile(path);
  ASSERT_TRUE(data.has_value());
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(*data);
  ASSERT_TRUE(unarchiver.has_value());
  EXPECT_EQ(unarchiver->decodeString("requiredAppVersion"), "5.9");
  EXPECT_EQ(unarchiver->decodeString("savingAppVersion"), "5.9");
  EXPECT_EQ(Accessor::uniformTypeIdentifier(), "org.tarnovel.tarnovel.fixtureprofile");
}

TEST_F(ProfileFileTest, DamagedFilesGiveTheirErrorsAndNothingElse) {
  auto good = profileFile(ZQFixtureProfile::profile());
  const platform::Data truncated(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
  const std::string text = "This is a text file, not a fixture profile.\n";
  auto sharedBeam = ZQBeam::beamWithPosition({0, 0});
  auto oddRings = std::make_shared<RawFileLayout>();
  oddRings->set("beamsByRing", ArchiveValue::arrayOf(std::vector<std::int64_t>{1, 6, 12, 18, 24}));
  auto tooManyBeams = rawProfile(std::int64_t(ZQFixtureType::LEDStrip), nullptr, {focusMode()});
  tooManyBeams->set("beams", ArchiveValue::arrayOf(std::vector(65536, sharedBeam)));
  auto notFinite = rawProfile(std::int64_t(ZQFixtureType::LEDStrip), nullptr, {focusMode()});
  notFinite->set("beams", ArchiveValue::arrayOf(std::vector{sharedBeam, ZQBeam::beamWithPosition({NAN, 1})}));
  auto singleBeam = layoutObject(ZQBeamLayout::singleBeamLayoutWithBeamShape(ZQBeamShape::round));
  auto flexibleTwoModes = rawProfile(1, singleBeam, {focusMode(), focusMode()});
  flexibleTwoModes->set("flexible", true);

  struct Case {
    std::string name;
    platform::Data data;
    std::string domain;
    std::int64_t code;
  };
  const std::string archiveDomain = platform::kKeyedArchiveErrorDomain;
  const std::string zq = platform::kZQErrorDomain;
  const std::vector<Case> cases{
      {"truncated", truncated, archiveDomain, 1},
      {"text", platform::Data(text.begin(), text.end()), archiveDomain, 1},
      {"wrong root class", profileFile(focusMode()), zq, 4000},
      {"no profile", profileFile(nullptr), zq, 4000},
      {"root entry is a text",
       profileFile(nullptr, "5.9", "5.9", "",
                   [](platform::KeyedArchiver& a) { a.encodeString("x", "fixtureProfile"); }),
       zq, 4000},
      {"version is a number",
       profileFile(ZQFixtureProfile::profile(), std::nullopt, "5.9", "",
                   [](platform::KeyedArchiver& a) { a.encodeInt64(6, "requiredAppVersion"); }),
       zq, 4000},
      {"too new", profileFile(ZQFixtureProfile::profile(), "99.0"), zq, 4005},
      {"no beams",
       profileFile(
           rawProfile(0, layoutObject(std::make_shared<ZQBeamLayout>(NoBeamLayout())), {focusMode()})),
       zq, 4000},
      {"more beams than indexes", profileFile(tooManyBeams), zq, 4000},
      {"legacy beam not finite", profileFile(notFinite), zq, 4000},
      {"five ring counts",
       profileFile(rawProfile(1, ArchiveValue(oddRings), {focusMode()}), "5.9", "5.9", "ZQRingsBeamLayout"),
       zq, 4000},
      {"channel beyond the footprint", profileFile(rawProfile(1, singleBeam, {focusMode(3, 3)})), zq, 4000},
      {"footprint beyond a universe", profileFile(rawProfile(1, singleBeam, {focusMode(0, 600)})), zq, 4000},
      {"no personalities", profileFile(rawProfile(1, singleBeam, {})), zq, 4000},
      {"flexible with two modes", profileFile(flexibleTwoModes), zq, 4000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = write("damaged.tarnovelfxt", c.data);
    platform::LogCapture log;
    auto read = Accessor(path).readFixtureProfileUncoordinated();
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().domain, c.domain);
    EXPECT_EQ(read.error().code, c.code);
    if (c.code == 4000) {
      EXPECT_EQ(read.error().localizedDescription,
                platform::localizedString("FixtureProfileReadErrorDescription"));
      EXPECT_NE(read.error().localizedDescription, "FixtureProfileReadErrorDescription");
    }
  }

  // A file that is not there gives the file error.
  auto missing = Accessor(folder / "missing.tarnovelfxt").readFixtureProfileUncoordinated();
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().domain, platform::kFileErrorDomain);
}

// A profile whose additional information shares one large text under
// thousands of keys: each key hands out a copy, so a 350 KB file would
// decode into a gigabyte. It is refused with the read error, in memory
// that stays in proportion to the file.
TEST_F(ProfileFileTest, ATextSharedByThousandsOfKeysIsRefusedInBoundedMemory) {
  auto profile = ZQMutableFixtureProfile::profile();
  const std::string large(256 * 1024, 'x');
  profile->setAdditionalInfo(ZQFixtureProfile::AdditionalInfo{{"note", large}});
  auto data = Accessor::archivedDataWithFixtureProfile(profile);
  ASSERT_TRUE(data.has_value());

  // Every further key of the dictionary refers to the same text object.
  auto tree = platform::plist::read(*data, {.uids = true});
  ASSERT_TRUE(tree.has_value());
  auto& objects =
      *std::find_if(tree->get<platform::plist::Dict>()->begin(), tree->get<platform::plist::Dict>()->end(),
                    [](const auto& entry) { return entry.first == "$objects"; })
           ->second.get<platform::plist::Array>();
  objects.reserve(objects.size() + 4000);  // the entries found below stay where they are
  const auto largeObject =
      std::find_if(objects.begin(), objects.end(), [&](const platform::plist::Node& node) {
        const auto* text = node.get<std::string>();
        return text && *text == large;
      });
  ASSERT_NE(largeObject, objects.end());
  const platform::plist::Uid largeUid{static_cast<std::uint64_t>(largeObject - objects.begin())};
  platform::plist::Dict* info = nullptr;
  for (auto& object : objects) {
    auto* entries = object.get<platform::plist::Dict>();
    const auto* values = object.find("NS.objects");
    const auto* references = values ? values->get<platform::plist::Array>() : nullptr;
    if (entries && references && references->size() == 1 &&
        references->front() == platform::plist::Node(largeUid))
      info = entries;
  }
  ASSERT_NE(info, nullptr);
  auto entry = [&](std::string_view key) -> platform::plist::Array& {
    return *std::find_if(info->begin(), info->end(), [&](const auto& e) {
              return e.first == key;
            })->second.get<platform::plist::Array>();
  };
  for (int i = 0; i < 4000; ++i) {
    objects.emplace_back("k" + std::to_string(i));
    entry("NS.keys").emplace_back(platform::plist::Uid{objects.size() - 1});
    entry("NS.objects").emplace_back(largeUid);
  }
  auto hostile = platform::plist::writeBinary(*tree);
  ASSERT_TRUE(hostile.has_value());
  ASSERT_LT(hostile->size(), 360u * 1024);

  tarnovel::test::PeakAllocation peak;
  auto read = Accessor(write("shared.tarnovelfxt", *hostile)).readFixtureProfileUncoordinated();
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().domain, platform::kZQErrorDomain);
  EXPECT_EQ(read.error().code, Accessor::kReadErrorCode);
  ASSERT_TRUE(read.error().underlying);
  EXPECT_EQ(read.error().underlying->domain, platform::kKeyedArchiveErrorDomain);
  EXPECT_EQ(read.error().underlying->code, std::int64_t(platform::KeyedArchiveError::corruptArchive));
  if (tarnovel::test::allocationsAreMetered()) {
    EXPECT_LT(peak.bytes(), 32u << 20);
  }
}

TEST_F(ProfileFileTest, TooNewFilesOfferTheDownloadsPage) {
  const fs::path path = write("new.tarnovelfxt", profileFile(ZQFixtureProfile::profile(), "99.0"));
  auto read = Accessor(path).readFixtureProfileUncoordinated();
  ASSERT_FALSE(read.has_value());
  ASSERT_EQ(read.error().code, 4005);
  const auto& info = read.error().userInfo;
  ASSERT_TRUE(info.contains(std::string(Accessor::kRecoverySuggestionKey)));
  EXPECT_NE(info.at(std::string(Accessor::kRecoverySuggestionKey)).find("99.0"), std::string::npos);
  EXPECT_EQ(info.at(std::string(Accessor::kRecoveryOptionsKey)), "OK\nOpen Downloads Page");

  std::vector<std::string> opened;
  Accessor::setWebPageOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  EXPECT_FALSE(Accessor::attemptRecoveryFromError(read.error(), 0));
  EXPECT_TRUE(opened.empty());
  int context = 0;
  bool called = false;
  Accessor::attemptRecoveryFromError(
      read.error(), 1,
      [&](bool didRecover, void* contextInfo) {
        called = true;
        EXPECT_FALSE(didRecover);
        EXPECT_EQ(contextInfo, &context);
      },
      &context);
  EXPECT_TRUE(called);
  EXPECT_EQ(opened, std::vector<std::string>{downloadsWebsiteURL()});
  Accessor::setWebPageOpener({});

  // The user default lets it be read anyway.
  platform::Defaults::standard().setBool(Accessor::kBypassVersionCheckDefaultsKey, true);
  auto bypassed = Accessor(path).readFixtureProfileUncoordinated();
  platform::Defaults::standard().removeObjectForKey(Accessor::kBypassVersionCheckDefaultsKey);
  EXPECT_TRUE(bypassed.has_value());
}

TEST_F(ProfileFileTest, MissingStampsReadAsVersionOne) {
  // A strobe with a round single beam and the beam shape of old files:
  // strobes stored before 3.2 had flat beams.
  auto strobe = rawProfile(std::int64_t(ZQFixtureType::strobe),
                           layoutObject(ZQBeamLayout::singleBeamLayoutWithBeamShape(ZQBeamShape::round)),
                           {focusMode()});
  strobe->set("beamShape", 0);
  auto old = Accessor::readFixtureProfileFromURL(
      write("old.tarnovelfxt", profileFile(strobe, std::nullopt, std::nullopt)));
  ASSERT_TRUE(old.has_value()) << old.error().debugDescription();
  EXPECT_EQ((*old)->beamLayout()->beamShape(), ZQBeamShape::flat);
  auto current = Accessor::readFixtureProfileFromURL(write("current.tarnovelfxt", profileFile(strobe)));
  ASSERT_TRUE(current.has_value());
  EXPECT_EQ((*current)->beamLayout()->beamShape(), ZQBeamShape::round);

  // The file's version wins over a project's and ends with the read; the
  // project's entry stays.
  {
    platform::DecodingContextScope project;
    project.set("ZQDocumentCreatorVersion", "5.9");
    auto inProject = Accessor::readFixtureProfileFromURL(folder / "old.tarnovelfxt");
    ASSERT_TRUE(inProject.has_value());
    EXPECT_EQ((*inProject)->beamLayout()->beamShape(), ZQBeamShape::flat);
    EXPECT_FALSE(platform::DecodingContext::contains("ZQFEDDocumentCreatorVersion"));
    EXPECT_EQ(platform::DecodingContext::string("ZQDocumentCreatorVersion"), "5.9");
  }
}

TEST_F(ProfileFileTest, TheOldNameOfCommandsReadsAsCommands) {
  auto profile = ZQMutableFixtureProfile::profile();
  auto command = ZQCommandCapability::capabilityWithChannel(0, true);
  command->addSettingWithRange({0, 9}, {{"name", "Reset"}});
  command->setHoldTime(1);
  profile->mutablePersonalityAtIndex(0)->addCapability(command);
  const auto data = profileFile(profile, "5.9", "5.9", "", [](platform::KeyedArchiver& archiver) {
    archiver.setClassName<ZQCommandCapability>("ZQResetCapability");
  });
  auto read = Accessor::readFixtureProfileFromData(data);
  ASSERT_TRUE(read.has_value()) << read.error().debugDescription();
  auto commands = (*read)->personalityAtIndex(0)->capabilitiesOfKind<ZQCommandCapability>();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0]->holdTime(), 1);
}

TEST_F(ProfileFileTest, ProfilesInsideOtherArchivesAreCheckedToo) {
  // A project archive holds profiles directly; their decoder refuses
  // capabilities beyond the footprint as the file reader does.
  auto profile = rawProfile(1, layoutObject(ZQBeamLayout::singleBeamLayoutWithBeamShape(ZQBeamShape::round)),
                            {focusMode(2, 2)});
  platform::KeyedArchiver archiver;
  archiver.setClassName<RawFileProfile>("ZQFixtureProfile");
  archiver.encodeObject(profile, "root");
  auto data = archiver.finishEncoding();
  ASSERT_TRUE(data.has_value());
  auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<ZQFixtureProfile>(*data);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(archiveErrorCode(read.error()), std::int64_t(platform::KeyedArchiveError::corruptArchive));
}

TEST_F(ProfileFileTest, HandlersRunOnTheMainQueue) {
  platform::VirtualScheduler scheduler;
  const fs::path path = folder / "handlers.tarnovelfxt";
  auto profile = ZQMutableFixtureProfile::profile();
  profile->setName("Queued");
  Accessor accessor(path, scheduler);

  std::optional<std::optional<platform::Error>> written;
  accessor.writeFixtureProfile(profile,
                               [&](std::optional<platform::Error> error) { written = std::move(error); });
  EXPECT_FALSE(written);
  scheduler.runUntilIdle();
  ASSERT_TRUE(written);
  EXPECT_FALSE(*written);

  std::shared_ptr<ZQFixtureProfile> read;
  accessor.readFixtureProfileUsingCompletionHandler(
      [&](std::shared_ptr<ZQFixtureProfile> profile, std::optional<platform::Error> error) {
        EXPECT_FALSE(error);
        read = std::move(profile);
      });
  scheduler.runUntilIdle();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->name(), "Queued");

  std::vector<std::pair<bool, std::optional<platform::Error>>> removals;
  accessor.removeFixtureProfileUsingCompletionHandler(
      [&](bool success, std::optional<platform::Error> error) {
        removals.emplace_back(success, std::move(error));
      });
  accessor.removeFixtureProfileUsingCompletionHandler(
      [&](bool success, std::optional<platform::Error> error) {
        removals.emplace_back(success, std::move(error));
      });
  scheduler.runUntilIdle();
  ASSERT_EQ(removals.size(), 2u);
  EXPECT_TRUE(removals[0].first);
  EXPECT_FALSE(removals[0].second);
  EXPECT_FALSE(removals[1].first);
  ASSERT_TRUE(removals[1].second);
  EXPECT_EQ(removals[1].second->domain, platform::kFileErrorDomain);
  EXPECT_EQ(removals[1].second->code, ENOENT);

  // Reading a file that is gone reaches the handler with the file error.
  bool failed = false;
  accessor.readFixtureProfileUsingCompletionHandler(
      [&](std::shared_ptr<ZQFixtureProfile> profile, std::optional<platform::Error> error) {
        failed = !profile && error && error->domain == platform::kFileErrorDomain;
      });
  scheduler.runUntilIdle();
  EXPECT_TRUE(failed);

  // A missing profile fails at once, with 4001.
  platform::LogCapture log;
  std::optional<platform::Error> refused;
  accessor.writeFixtureProfile(nullptr,
                               [&](std::optional<platform::Error> error) { refused = std::move(error); });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, 4001);
  EXPECT_TRUE(log.contains("No fixture profile was given to write"));
}

// ---------------------------------------------------------------------------
// Built-in profiles

TEST_F(ProfileFileTest, BuiltInProfilesReadBackAsTheyWereMade) {
  const auto definitions = builtInFixtureProfileDefinitions();
  ASSERT_EQ(definitions.size(), BuiltInFixtureProfiles::kAllFiles.size());
  for (const auto& definition : definitions) {
    SCOPED_TRACE(std::string(definition.fileName));
    platform::LogCapture log;
    auto read = ZQReadBuiltInFixtureProfile(definition.fileName);
    ASSERT_TRUE(read.has_value()) << read.error().debugDescription();
    const auto made = definition.make();
    EXPECT_EQ(describe(**read), describe(*made));
    EXPECT_EQ((*read)->manufacturer(), BuiltInFixtureProfiles::kManufacturer);
    // Clean profiles: nothing to report while reading, every footprint right.
    EXPECT_TRUE(log.records().empty()) << log.records().front().message;
    for (const auto& personality : (*read)->personalities()) {
      EXPECT_TRUE(personality->validateFootprint());
      EXPECT_TRUE(personality->customName());
      for (std::uint64_t channel = 0; channel < personality->footprint(); ++channel)
        EXPECT_FALSE(personality->capabilitiesForChannel(channel).empty()) << "channel " << channel;
    }
  }
}

TEST_F(ProfileFileTest, BuiltInProfilesHaveTheirModes) {
  struct Expected {
    std::string_view file;
    ZQFixtureType type;
    std::int64_t beams;
    std::vector<std::uint64_t> footprints;
  };
  namespace B = BuiltInFixtureProfiles;
  const std::vector<Expected> expected{
      {B::kDimmer, ZQFixtureType::PAR, 1, {1, 2}},
      {B::kRGBPAR, ZQFixtureType::PAR, 1, {3, 4}},
      {B::kRGBWPAR, ZQFixtureType::PAR, 1, {4, 6}},
      {B::kMovingHead, ZQFixtureType::movingHead, 1, {15, 9}},
      {B::kPixelBar, ZQFixtureType::LEDBar, 8, {3, 25}},
      {B::kFlexibleStrip, ZQFixtureType::LEDStrip, 1, {3}},
      {B::kFogMachine, ZQFixtureType::fogMachine, 1, {1, 2}},
      {B::kCustomFeatures, ZQFixtureType::laser, 1, {7}},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(std::string(e.file));
    auto profile = ZQReadBuiltInFixtureProfile(e.file);
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ((*profile)->type(), e.type);
    EXPECT_EQ((*profile)->numberOfBeams(), e.beams);
    std::vector<std::uint64_t> footprints;
    for (const auto& personality : (*profile)->personalities())
      footprints.push_back(personality->footprint());
    EXPECT_EQ(footprints, e.footprints);
  }

  // The moving head: 16-bit pan and tilt, wheels, prism, a shared dimmer and
  // shutter channel, and a mode channel whose conditions switch channel 13.
  auto spot = *ZQReadBuiltInFixtureProfile(B::kMovingHead);
  EXPECT_EQ(spot->guessFixtureType(), ZQFixtureType::movingHead);
  auto standard = spot->personalityAtIndex(0);
  EXPECT_EQ(standard->capabilitiesOfKind<ZQPanFineCapability>().size(), 1u);
  EXPECT_EQ(standard->capabilitiesOfKind<ZQTiltFineCapability>().size(), 1u);
  EXPECT_EQ(standard->capabilitiesOfKind<ZQColorWheelCapability>().size(), 1u);
  EXPECT_EQ(standard->capabilitiesOfKind<ZQPrismCapability>().size(), 1u);
  const auto shared = standard->capabilitiesForChannel(11);
  ASSERT_EQ(shared.size(), 2u);
  EXPECT_TRUE(shared[0]->isKindOfClass(ZQShutterStrobeCapability::staticCapabilityClass()));
  EXPECT_TRUE(shared[1]->isKindOfClass(ZQIntensityCapability::staticCapabilityClass()));
  const auto switched = standard->capabilitiesForChannel(13);
  ASSERT_EQ(switched.size(), 2u);
  for (const auto& capability : switched) {
    ASSERT_TRUE(capability->condition());
    EXPECT_EQ(capability->condition()->modeChannel(), 12u);
  }
  EXPECT_TRUE(standard->capabilityOfKind<ZQModeCapability>());

  // The pixel bar drives its pixels one by one under a master dimmer.
  auto bar = *ZQReadBuiltInFixtureProfile(B::kPixelBar);
  auto pixels = bar->personalityAtIndex(1);
  EXPECT_EQ(pixels->capabilitiesOfKind<ZQColorComponentCapability>().size(), 24u);
  EXPECT_EQ(pixels->capabilitiesForChannel(22)[0]->beamIndexes(), IndexSet{7});
  EXPECT_EQ(pixels->capabilityOfKind<ZQIntensityCapability>()->beamIndexes(), std::nullopt);

  // The flexible strip grows with its width.
  auto strip = *ZQReadBuiltInFixtureProfile(B::kFlexibleStrip);
  EXPECT_TRUE(strip->isFlexible());
  auto long_ = strip->applyingFlexWidth(30, 1);
  EXPECT_EQ(long_->numberOfBeams(), 30);
  EXPECT_EQ(long_->personalityAtIndex(0)->footprint(), 90u);

  // The laser's features are all custom, one with a fine channel.
  auto laser = *ZQReadBuiltInFixtureProfile(B::kCustomFeatures);
  const auto custom = laser->personalityAtIndex(0)->capabilitiesOfKind<ZQCustomCapability>();
  EXPECT_EQ(custom.size(), 7u);
  EXPECT_EQ(custom[3]->customName(), "Size Fine");
  EXPECT_EQ(laser->guessFixtureType(), ZQFixtureType::unknown);
  EXPECT_EQ((*ZQReadBuiltInFixtureProfile(B::kFogMachine))->guessFixtureType(), ZQFixtureType::fogMachine);
}
