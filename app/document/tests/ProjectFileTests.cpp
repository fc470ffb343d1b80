#include "app/document/tests/support/DocumentTestSupport.h"

#include "TarnovelBase/Curve.h"
#include "app/document/ArchiveClassMigration.h"
#include "app/document/BindingsStore.h"
#include "app/document/DMXFixture.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Document.h"
#include "app/document/DocumentStores.h"
#include "app/document/FixturesStore.h"
#include "app/document/HueFixture.h"
#include "app/document/LiveArea.h"
#include "app/document/LivePages.h"
#include "app/document/PresetList.h"
#include "app/document/Universe.h"
#include "app/document/UserMovementPathsStore.h"
#include "app/document/ZQPresetListNode.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/defaults/Defaults.h"
#include "platform/files/Files.h"
#include "platform/plist/PropertyList.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace tarnovel;
using namespace tarnovel::test;
namespace fs = std::filesystem;
namespace plist = tarnovel::platform::plist;

namespace project_file_tests {

using Patch = std::vector<UniversePatchingDescriptor>;
namespace Files = BuiltInFixtureProfiles;

constexpr const char* kContextKeys[] = {
    "ZQDocumentBeingRead",        "ZQDocumentCreatorVersion",   "ZQDocumentCreatedBetween2_5And3_1_1",
    "ZQDocumentCreatedBefore3_2", "ZQDocumentCreatedBefore4_3", "ZQDocumentCreatedBefore5_3"};

void expectNoDecodingContext() {
  for (const char* key : kContextKeys) EXPECT_FALSE(platform::DecodingContext::contains(key)) << key;
}

// An effect template that notes the decoding context it was read in.
class ContextProbe final : public EffectTemplateInterface {
 public:
  void encodeWithCoder(platform::KeyedArchiver& coder) const override { coder.encodeString("probe", "name"); }
  bool initWithCoder(platform::KeyedUnarchiver&) override {
    seen.creator = platform::DecodingContext::string("ZQDocumentCreatorVersion");
    seen.between2_5And3_1_1 = platform::DecodingContext::boolean("ZQDocumentCreatedBetween2_5And3_1_1");
    seen.before3_2 = platform::DecodingContext::boolean("ZQDocumentCreatedBefore3_2");
    seen.before4_3 = platform::DecodingContext::boolean("ZQDocumentCreatedBefore4_3");
    seen.before5_3 = platform::DecodingContext::boolean("ZQDocumentCreatedBefore5_3");
    seen.document = platform::DecodingContext::contains("ZQDocumentBeingRead");
    return true;
  }
  struct Seen {
    std::optional<std::string> creator;
    std::optional<bool> between2_5And3_1_1, before3_2, before4_3, before5_3;
    bool document;
  };
  static inline Seen seen{};
};

// A saved project's keyed archive, opened as a property list so that tests
// can damage it the way a broken disk or a foreign program would.
class ArchiveSurgery {
 public:
  explicit ArchiveSurgery(const platform::Data& bytes) {
    auto read = plist::read(bytes, {.uids = true});
    EXPECT_TRUE(read);
    if (read) root_ = std::move(*read);
  }
  plist::Dict& top() { return *entry(*root_.get<plist::Dict>(), "$top")->get<plist::Dict>(); }
  plist::Array& objects() { return *entry(*root_.get<plist::Dict>(), "$objects")->get<plist::Array>(); }
  std::uint64_t topUID(std::string_view key) { return entry(top(), key)->get<plist::Uid>()->value; }
  plist::Node& object(std::uint64_t uid) { return objects().at(uid); }
  plist::Dict& dict(std::uint64_t uid) { return *object(uid).get<plist::Dict>(); }
  plist::Array& elements(std::uint64_t arrayUID) {
    return *entry(dict(arrayUID), "NS.objects")->get<plist::Array>();
  }
  // The archived objects of a class, by their UIDs.
  std::vector<std::uint64_t> objectsOfClass(std::string_view name) {
    std::vector<std::uint64_t> found;
    for (std::uint64_t uid = 0; uid < objects().size(); ++uid) {
      auto* fields = object(uid).get<plist::Dict>();
      if (!fields) continue;
      auto* klass = entry(*fields, "$class");
      if (!klass) continue;
      auto* description = object(klass->get<plist::Uid>()->value).get<plist::Dict>();
      if (*entry(*description, "$classname")->get<std::string>() == name) found.push_back(uid);
    }
    return found;
  }
  void renameClass(std::string_view from, std::string_view to) {
    for (auto& node : objects()) {
      auto* fields = node.get<plist::Dict>();
      if (!fields) continue;
      if (auto* name = entry(*fields, "$classname"); name && *name->get<std::string>() == from) {
        *name = plist::Node(std::string(to));
        auto& chain = *entry(*fields, "$classes")->get<plist::Array>();
        chain.front() = plist::Node(std::string(to));
      }
    }
  }
  void erase(plist::Dict& fields, std::string_view key) {
    std::erase_if(fields, [&](const auto& field) { return field.first == key; });
  }
  void set(plist::Dict& fields, std::string_view key, plist::Node value) {
    if (auto* existing = entry(fields, key)) {
      *existing = std::move(value);
    } else {
      fields.emplace_back(std::string(key), std::move(value));
    }
  }
  // A new string object for a top-level key.
  void setTopString(std::string_view key, std::string value) {
    objects().emplace_back(std::move(value));
    set(top(), key, plist::Uid{objects().size() - 1});
  }
  platform::Data bytes() const { return plist::writeBinary(root_).value_or(platform::Data{}); }

  static plist::Node* entry(plist::Dict& fields, std::string_view key) {
    for (auto& [name, value] : fields)
      if (name == key) return &value;
    return nullptr;
  }

 private:
  plist::Node root_;
};

class ProjectFileTest : public ::testing::Test {
 protected:
  ProjectFileTest() {
    static const bool registered = [] {
      platform::ClassRegistry::shared().registerClass<ContextProbe, EffectTemplateInterface>(
          "ProjectFileTestsContextProbe");
      return true;
    }();
    (void)registered;
    folder = fs::temp_directory_path() / ("tarnovel-project-file-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  ~ProjectFileTest() override {
    platform::Defaults::standard().removeObjectForKey("BypassProjectVersionCheck");
    fs::remove_all(folder);
  }

  // Two DMX universes with three kinds of fixture, a Hue bridge with a room
  // of two lights; presets in a group; two pages, the second selected; every
  // document-level setting away from its default.
  std::shared_ptr<Document> makeRichProject() {
    auto project = Document::makeNewProject();
    Patch patch = project->universePatchingDescriptors(true);
    auto& first = std::get<DMXUniversePatchingDescriptor>(patch[0]);
    first.dmxFixturePatchingDescriptors = {newDMXFixture(Files::kDimmer, "Dimmer", 0),
                                           newDMXFixture(Files::kMovingHead, "Spot", 10)};
    DMXUniversePatchingDescriptor second;
    second.universeIndex = 2;
    auto par = newDMXFixture(Files::kRGBPAR, "Par", 100);
    par.instanceCount = 2;
    auto strip = newDMXFixture(Files::kFlexibleStrip, "Strip", 200);
    strip.flexWidth = 4;
    second.dmxFixturePatchingDescriptors = {par, strip};
    patch.emplace_back(second);
    patch.emplace_back(newHueBridgeWithTwoLights());
    FixtureAncestryTable ancestry;
    auto applied = applyPatch(*project, patch, ancestry);
    EXPECT_TRUE(applied) << (applied ? "" : applied.error().debugDescription());

    auto root = project->presetList()->rootPresetGroup();
    auto group = ZQTreeNode::make<ZQPresetGroup>();
    group->setName("Washes");
    root->insertChildNode(group, 0);
    auto warm = StandInPreset::make();
    warm->setName("Warm");
    group->insertChildNode(warm, 0);
    auto cold = StandInPreset::make();
    cold->setName("Cold");
    root->insertChildNode(cold, 1);

    auto opening = TestLivePage::make("Opening");
    auto finale = TestLivePage::make("Finale");
    project->liveArea()->setControlPanels({opening, finale});
    project->liveArea()->setSelectedControlPanel(finale);
    project->liveArea()->setDefaultButtonSize({90, 40});
    project->liveArea()->setDefaultButtonColorName("systemRed");
    project->liveArea()->setDefaultTextAlignment(2);
    project->liveArea()->setDefaultTextColor(platform::RGBAColor{0.5, 0.25, 0, 1});

    project->setDefaultStageTextFont(platform::FontDescriptor::userFont(18));
    project->setDefaultStageTextUnderlineStyle(1);
    project->setDefaultStageTextColor(platform::RGBAColor{1, 0, 0, 1});
    project->setFeaturesDisplayOrder(std::vector<std::string>{"Intensity", "Color"});
    project->setHiddenFeatures(std::set<std::string>{"Fog"});
    project->setExpandedNodeUUIDs(std::vector<platform::UUID>{group->uuid().value()});
    project->setSelectedUniverseUUID(project->universes()->allUniverses().front()->uuid());
    project->setStageSnapshotData(platform::Data{0x89, 'P', 'N', 'G'});
    project->setColorFavorites({ExtendedComponentColor(ComponentColor::rgb(0, 0, 1))});
    project->fadeCurves()->setCurves({Curve::sine()});
    project->movementPaths()->setMovementPaths({{MovementPath::Identifier::user(platform::UUID::random()),
                                                 "Sweep",
                                                 MovementPath::InterpolationMethod::catmullRomSpline,
                                                 {{0.1, 0.5}, {0.9, 0.5}, {0.5, 0.2}}}});
    project->effectTemplates()->setAllEffectTemplates({std::make_shared<TestEffectTemplate>("Chase")});
    project->featureSettingsStore()->setMixingMode(MergeMode::htp, Feature::intensity);
    return project;
  }

  platform::Data save(Document& project, const fs::path& url) {
    std::optional<platform::Error> result = platform::Error("not called", 0);
    project.saveProjectToURL(url, platform::SaveOperation::saveAs,
                             [&](std::optional<platform::Error> error) { result = std::move(error); });
    project.waitForPendingSave();
    EXPECT_EQ(result, std::nullopt) << (result ? result->debugDescription() : "");
    return platform::readFile(url).value_or(platform::Data{});
  }

  std::expected<std::shared_ptr<Document>, platform::Error> open(
      const platform::Data& bytes, std::string_view type = kProjectTypeIdentifier) {
    auto document = Document::make();
    auto read = document->readFromData(bytes, type);
    if (!read) return std::unexpected(std::move(read.error()));
    return document;
  }

  DocumentTestEnvironment environment;
  fs::path folder;
};

TEST_F(ProjectFileTest, ASavedProjectReopensFieldByFieldAndPlistlibOpensIt) {
  auto project = makeRichProject();
  const fs::path url = folder / "Show.tarnovelproj";
  const auto bytes = save(*project, url);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(project->fileURL(), url);
  EXPECT_FALSE(project->isDocumentEdited());

  // Another program reads the file: the keys, the stamps, no top-level fixtures.
  std::ofstream(folder / "check.py") << R"(import plistlib, sys
d = plistlib.load(open(sys.argv[1], "rb"))
assert d["$archiver"] == "NSKeyedArchiver"
t = d["$top"]
o = d["$objects"]
assert "fixtures" not in t, sorted(t)
for key in ["universes", "stages", "adHocPreset", "defaultsPreset", "fixtureProfiles", "rootPresetGroup",
            "livePanels", "selectedLivePanel", "fadeCurves", "movementPaths", "colorFavorites",
            "DMXBindingsCategory", "MIDIBindingsCategory", "keyBindingsCategory", "mixingModesDict"]:
    assert key in t, key
assert o[t["requiredAppVersion"].data] == "5.9"
assert t["panAnglesIncludeInversion"] is True
universe = o[o[t["universes"].data]["NS.objects"][0].data]
assert o[universe["$class"].data]["$classname"] == "ZQDMXUniverse"
print("ok")
)";
  const std::string command =
      "python3 '" + (folder / "check.py").string() + "' '" + url.string() + "' > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;

  auto reopened = Document::make();
  ASSERT_TRUE(reopened->readFromURL(url));
  expectNoDecodingContext();
  EXPECT_EQ(reopened->fileURL(), url);
  EXPECT_EQ(reopened->creatorVersion(), "5.9");
  EXPECT_TRUE(reopened->panAnglesIncludeInversion());

  // Universes and fixtures, in order, with their fields and links.
  const auto universesBefore = project->universes()->allUniverses();
  const auto universesAfter = reopened->universes()->allUniverses();
  ASSERT_EQ(universesAfter.size(), universesBefore.size());
  for (std::size_t i = 0; i < universesBefore.size(); ++i) {
    EXPECT_EQ(universesAfter[i]->uuid(), universesBefore[i]->uuid());
    EXPECT_EQ(universesAfter[i]->displayName(), universesBefore[i]->displayName());
    EXPECT_EQ(universesAfter[i]->fixtures().size(), universesBefore[i]->fixtures().size());
    EXPECT_EQ(universesAfter[i]->document(), reopened);
  }
  ASSERT_EQ(reopened->fixtures()->allDMXFixtures().size(), 4u);
  for (const auto& before : project->fixtures()->allDMXFixtures()) {
    auto after = std::dynamic_pointer_cast<DMXFixture>(reopened->fixtureWithID(before->uuid()));
    ASSERT_TRUE(after) << before->shortName();
    EXPECT_EQ(after->shortName(), before->shortName());
    EXPECT_EQ(after->address(), before->address());
    EXPECT_EQ(after->personalityIndex(), before->personalityIndex());
    EXPECT_EQ(after->instanceCount(), before->instanceCount());
    ASSERT_TRUE(after->dmxUniverse());
    EXPECT_EQ(after->dmxUniverse()->uuid(), before->dmxUniverse()->uuid());
    ASSERT_TRUE(after->profile());
    EXPECT_EQ(after->profile()->UUID(), before->profile()->UUID());
  }
  const auto hueBefore = project->fixtures()->allHueFixtures();
  const auto hueAfter = reopened->fixtures()->allHueFixtures();
  ASSERT_EQ(hueAfter.size(), 2u);
  for (std::size_t i = 0; i < hueBefore.size(); ++i) {
    EXPECT_EQ(hueAfter[i]->uuid(), hueBefore[i]->uuid());
    EXPECT_EQ(hueAfter[i]->deviceID(), hueBefore[i]->deviceID());
  }
  EXPECT_EQ(reopened->fixtures()->fixtureProfilesByUUID().size(),
            project->fixtures()->fixtureProfilesByUUID().size());
  EXPECT_EQ(reopened->stage()->document(), reopened);

  // The preset tree, by name and UUID in walking order.
  std::vector<std::pair<std::string, std::optional<platform::UUID>>> treeBefore, treeAfter;
  for (auto node = std::static_pointer_cast<ZQTreeNode>(project->presetList()->rootPresetGroup()); node;
       node = node->nextNode())
    treeBefore.emplace_back(node->name(), node->uuid());
  for (auto node = std::static_pointer_cast<ZQTreeNode>(reopened->presetList()->rootPresetGroup()); node;
       node = node->nextNode())
    treeAfter.emplace_back(node->name(), node->uuid());
  EXPECT_EQ(treeAfter, treeBefore);
  EXPECT_EQ(reopened->presetList()->rootPresetGroup()->document(), reopened);

  // Detached presets: the overrides in force became the saved overrides; the
  // defaults preset is active.
  ASSERT_TRUE(reopened->detachedPresets()->savedOverridesPreset());
  EXPECT_EQ(reopened->detachedPresets()->savedOverridesPreset()->node().name(), "SavedOverridesPreset");
  EXPECT_EQ(reopened->detachedPresets()->savedOverridesPreset()->node().uuid(),
            project->detachedPresets()->overridesPresetInForce()->node().uuid());
  ASSERT_TRUE(reopened->detachedPresets()->defaultsPreset());
  EXPECT_EQ(reopened->detachedPresets()->defaultsPreset()->node().uuid(),
            project->detachedPresets()->defaultsPreset()->node().uuid());
  EXPECT_TRUE(reopened->detachedPresets()->overridesPresetForOutput());

  // Pages and the selected one.
  const auto pages = reopened->liveArea()->controlPanels();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0]->name(), "Opening");
  EXPECT_EQ(pages[1]->name(), "Finale");
  EXPECT_EQ(pages[1]->uuid(), project->liveArea()->controlPanels()[1]->uuid());
  EXPECT_EQ(reopened->liveArea()->selectedControlPanel(), pages[1]);

  // Styles and settings.
  const LiveArea& area = *reopened->liveArea();
  EXPECT_EQ(area.defaultButtonSize(), (platform::Size{90, 40}));
  EXPECT_EQ(area.defaultButtonColorName(), "systemRed");
  EXPECT_EQ(area.defaultTextAlignment(), 2);
  EXPECT_EQ(area.defaultTextColor(), (platform::RGBAColor{0.5, 0.25, 0, 1}));
  EXPECT_EQ(area.defaultButtonFont(), project->liveArea()->defaultButtonFont());
  EXPECT_EQ(reopened->defaultStageTextFont(), platform::FontDescriptor::userFont(18));
  EXPECT_EQ(reopened->defaultStageTextUnderlineStyle(), 1);
  EXPECT_EQ(reopened->defaultStageTextAlignment(), project->defaultStageTextAlignment());
  EXPECT_EQ(reopened->defaultStageTextColor(), (platform::RGBAColor{1, 0, 0, 1}));
  EXPECT_EQ(reopened->featuresDisplayOrder(), project->featuresDisplayOrder());
  EXPECT_EQ(reopened->hiddenFeatures(), project->hiddenFeatures());
  EXPECT_EQ(reopened->expandedNodeUUIDs(), project->expandedNodeUUIDs());
  EXPECT_EQ(reopened->selectedUniverseUUID(), project->selectedUniverseUUID());
  EXPECT_EQ(reopened->stageSnapshotDataForSaving(), (platform::Data{0x89, 'P', 'N', 'G'}));
  EXPECT_EQ(reopened->colorFavorites(), project->colorFavorites());
  EXPECT_EQ(reopened->fadeCurves()->curves(), project->fadeCurves()->curves());
  EXPECT_EQ(reopened->movementPaths()->movementPaths(), project->movementPaths()->movementPaths());
  ASSERT_EQ(reopened->effectTemplates()->allEffectTemplates().size(), 1u);
  EXPECT_EQ(
      std::dynamic_pointer_cast<TestEffectTemplate>(reopened->effectTemplates()->allEffectTemplates()[0])
          ->name,
      "Chase");
  EXPECT_EQ(reopened->featureSettingsStore()->mixingMode(Feature::intensity), MergeMode::htp);
  EXPECT_EQ(reopened->featureSettingsStore()->mixingMode(Feature::color), MergeMode::standard);
  ASSERT_TRUE(reopened->bindings());
  EXPECT_EQ(reopened->bindings()->dmxCategory()->identifier(), kDMXBindingsCategoryID);
  EXPECT_EQ(reopened->bindings()->keyCategory()->document(), reopened);
  // Reading registers no undo.
  EXPECT_FALSE(reopened->undoManager()->canUndo());
}

TEST_F(ProjectFileTest, AProjectWithoutOptionalSettingsWritesNoneOfTheirKeys) {
  auto project = Document::makeNewProject();
  // In blind mode the preview overrides are the ones written.
  project->detachedPresets()->enterBlindMode();
  const auto bytes = save(*project, folder / "Empty.tarnovelproj");
  ArchiveSurgery archive(bytes);
  for (const char* key :
       {"defaultStageTextFont", "featureIdentifiersDisplayOrder", "hiddenFeatureIdentifiers",
        "expandedNodeUUIDs", "selectedUniverseUUID", "stageSnapshotData", "fixtures"})
    EXPECT_EQ(ArchiveSurgery::entry(archive.top(), key), nullptr) << key;
  auto reopened = open(bytes);
  ASSERT_TRUE(reopened);
  EXPECT_EQ((*reopened)->detachedPresets()->savedOverridesPreset()->node().uuid(),
            project->detachedPresets()->overridesPresetForPreview()->node().uuid());
  EXPECT_FALSE((*reopened)->featuresDisplayOrder());
  EXPECT_FALSE((*reopened)->stageSnapshotDataForSaving());
}

TEST_F(ProjectFileTest, OtherTypesAreRefusedWith2003AndNothingIsWritten) {
  auto project = Document::makeNewProject();
  platform::SaveContext context;
  auto data = project->dataOfType("org.tarnovel.tarnovel.fixtureprofile", context);
  ASSERT_FALSE(data);
  EXPECT_EQ(data.error(), platform::Error(platform::kZQErrorDomain, 2003));
  EXPECT_TRUE(data.error().userInfo.empty());

  std::optional<platform::Error> result;
  project->saveToURL(folder / "Show.tarnovelproj", "public.data", platform::SaveOperation::saveAs,
                     [&](std::optional<platform::Error> error) { result = std::move(error); });
  project->waitForPendingSave();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->code, 2003);
  EXPECT_FALSE(fs::exists(folder / "Show.tarnovelproj"));

  const auto bytes = save(*project, folder / "Show.tarnovelproj");
  auto read = open(bytes, "public.data");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), platform::Error(platform::kZQErrorDomain, 2003));
}

// Each damaged project is refused with its code, and no read leaves its
// context behind.
TEST_F(ProjectFileTest, DamagedProjectsAreRefusedWithTheirCode) {
  auto project = makeRichProject();
  const auto good = save(*project, folder / "Good.tarnovelproj");
  struct Case {
    const char* name;
    std::function<void(ArchiveSurgery&)> damage;
    std::int64_t code;
  };
  auto firstOf = [](ArchiveSurgery& a, std::string_view klass) -> plist::Dict& {
    return a.dict(a.objectsOfClass(klass).at(0));
  };
  const std::vector<Case> cases{
      {"no universes", [](ArchiveSurgery& a) { a.erase(a.top(), "universes"); }, 2000},
      {"empty universes", [](ArchiveSurgery& a) { a.elements(a.topUID("universes")).clear(); }, 2000},
      {"universes of another class",
       [](ArchiveSurgery& a) { a.set(a.top(), "universes", plist::Uid{a.topUID("rootPresetGroup")}); }, 2000},
      {"duplicate universe UUIDs",
       [](ArchiveSurgery& a) {
         auto& list = a.elements(a.topUID("universes"));
         list.push_back(list.front());
       },
       2000},
      {"no fixture profiles", [](ArchiveSurgery& a) { a.erase(a.top(), "fixtureProfiles"); }, 2000},
      {"unknown profile", [](ArchiveSurgery& a) { a.elements(a.topUID("fixtureProfiles")).clear(); }, 2000},
      {"duplicate profile UUIDs",
       [](ArchiveSurgery& a) {
         auto& list = a.elements(a.topUID("fixtureProfiles"));
         list.push_back(list.front());
       },
       2000},
      {"two stages",
       [](ArchiveSurgery& a) {
         auto& list = a.elements(a.topUID("stages"));
         list.push_back(list.front());
       },
       2000},
      {"no root preset group", [](ArchiveSurgery& a) { a.erase(a.top(), "rootPresetGroup"); }, 2000},
      {"live pages of another class",
       [](ArchiveSurgery& a) { a.set(a.top(), "livePanels", plist::Uid{a.topUID("universes")}); }, 2000},
      {"negative address", [&](ArchiveSurgery& a) { a.set(firstOf(a, "ZQDMXFixture"), "address", -1); },
       2000},
      {"negative mode", [&](ArchiveSurgery& a) { a.set(firstOf(a, "ZQDMXFixture"), "personalityIndex", -2); },
       2000},
      {"no fixture profile UUID",
       [&](ArchiveSurgery& a) { a.erase(firstOf(a, "ZQDMXFixture"), "fixtureProfileUUID"); }, 2000},
      {"Hue light without its device",
       [&](ArchiveSurgery& a) { a.erase(firstOf(a, "ZQHueFixture"), "deviceID"); }, 2000},
      {"unknown class", [](ArchiveSurgery& a) { a.renameClass("ZQDMXFixture", "ZQNoSuchFixture"); }, 2000},
      {"expanded nodes of another kind",
       [](ArchiveSurgery& a) { a.set(a.top(), "expandedNodeUUIDs", plist::Uid{a.topUID("universes")}); },
       2000},
      {"no app version", [](ArchiveSurgery& a) { a.erase(a.top(), "appVersion"); }, 2002},
      {"too old", [](ArchiveSurgery& a) { a.setTopString("appVersion", "1.9.9"); }, 2002},
      {"too new", [](ArchiveSurgery& a) { a.setTopString("requiredAppVersion", "12.0"); }, 2002},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    ArchiveSurgery archive(good);
    entry.damage(archive);
    auto read = open(archive.bytes());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().domain, platform::kZQErrorDomain);
    EXPECT_EQ(read.error().code, entry.code) << read.error().debugDescription();
    expectNoDecodingContext();
  }

  // Bytes that are no keyed archive give the unarchiver's own error.
  for (const auto& bytes :
       {platform::Data(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
        platform::Data{'n', 'o', 't', ' ', 'a', ' ', 'p', 'l', 'i', 's', 't'}, platform::Data{}}) {
    auto read = open(bytes);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().domain, platform::kZQErrorDomain);
    expectNoDecodingContext();
  }
}

TEST_F(ProjectFileTest, VersionErrorsCarryTheirRecoveryAndTheBypassOpensAnyVersion) {
  auto project = Document::makeNewProject();
  ArchiveSurgery archive(save(*project, folder / "New.tarnovelproj"));
  archive.setTopString("requiredAppVersion", "12.0");
  auto read = open(archive.bytes());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().code, 2002);
  EXPECT_NE(read.error().userInfo.at("NSLocalizedRecoverySuggestion").find("12.0"), std::string::npos);
  EXPECT_EQ(read.error().userInfo.at("NSLocalizedRecoveryOptions"), "OK\nOpen Downloads Page");

  struct Shell : DocumentShellServices {
    bool didFinishRestoringWindows() const override { return true; }
    void synchronizeWindowTitleWithDocumentName() override {}
    void openDownloadsWebsite() override { ++websites; }
    int websites = 0;
  };
  auto shell = std::make_shared<Shell>();
  ScopedService<DocumentShellServices> installed(shell);
  EXPECT_FALSE(project->attemptRecoveryFromError(read.error(), 0));
  EXPECT_EQ(shell->websites, 0);
  EXPECT_FALSE(project->attemptRecoveryFromError(read.error(), 1));
  EXPECT_EQ(shell->websites, 1);

  platform::Defaults::standard().setBool("BypassProjectVersionCheck", true);
  EXPECT_TRUE(open(archive.bytes()));
  archive.erase(archive.top(), "appVersion");
  auto old = open(archive.bytes());
  ASSERT_TRUE(old);
  EXPECT_EQ((*old)->creatorVersion(), "1.0");
}

// Older projects: the context their decoders see, the old class names, and
// the migrations and defaults of their age.
TEST_F(ProjectFileTest, OlderProjectsAreReadWithTheirAgeAndOldClassNames) {
  auto project = makeRichProject();
  project->effectTemplates()->setAllEffectTemplates({std::make_shared<ContextProbe>()});
  const auto good = save(*project, folder / "Good.tarnovelproj");

  struct Age {
    const char* version;
    bool between2_5And3_1_1, before3_2, before4_3, before5_3, before3_1;
    int reorderings;
  };
  for (const Age& age :
       {Age{"2.7", true, true, true, true, true, 1}, Age{"3.1", true, true, true, true, false, 0},
        Age{"3.2", false, false, true, true, false, 0}, Age{"4.3", false, false, false, true, false, 0},
        Age{"5.3", false, false, false, false, false, 0}}) {
    SCOPED_TRACE(age.version);
    ArchiveSurgery archive(good);
    archive.setTopString("appVersion", age.version);
    ContextProbe::seen = ContextProbe::Seen{};
    auto read = open(archive.bytes());
    ASSERT_TRUE(read) << read.error().debugDescription();
    EXPECT_EQ(ContextProbe::seen.creator, age.version);
    EXPECT_TRUE(ContextProbe::seen.document);
    EXPECT_EQ(ContextProbe::seen.between2_5And3_1_1, age.between2_5And3_1_1);
    EXPECT_EQ(ContextProbe::seen.before3_2, age.before3_2);
    EXPECT_EQ(ContextProbe::seen.before4_3, age.before4_3);
    EXPECT_EQ(ContextProbe::seen.before5_3, age.before5_3);
    EXPECT_EQ((*read)->creatorVersionIsBefore3_1(), age.before3_1);
    EXPECT_EQ((*read)->creatorVersionIsBefore3_2(), age.before3_2);
    EXPECT_EQ(std::dynamic_pointer_cast<StandInStage>((*read)->stage())->reorderings, age.reorderings);
    expectNoDecodingContext();
  }

  // Old class names of fixtures and universes read as the DMX classes.
  ArchiveSurgery renamed(good);
  renamed.renameClass("ZQDMXFixture", "ZQFixture");
  renamed.renameClass("ZQDMXUniverse", "ZQUniverse");
  auto read = open(renamed.bytes());
  ASSERT_TRUE(read) << read.error().debugDescription();
  EXPECT_EQ((*read)->fixtures()->allDMXFixtures().size(), 4u);
  EXPECT_EQ((*read)->universes()->allDMXUniverses().size(), 2u);

  // A file without the style keys keeps the bare document's styles; one
  // without defaults preset or live pages gets new ones.
  ArchiveSurgery bare(good);
  for (const char* key :
       {"defaultCpanButtonSize", "defaultsPreset", "livePanels", "selectedLivePanel", "adHocPreset"})
    bare.erase(bare.top(), key);
  read = open(bare.bytes());
  ASSERT_TRUE(read) << read.error().debugDescription();
  EXPECT_EQ((*read)->defaultStageTextFont(), std::nullopt);
  EXPECT_EQ((*read)->defaultStageTextColor(), platform::RGBAColor::white());
  EXPECT_EQ((*read)->liveArea()->defaultButtonSize(), LiveArea::make()->defaultButtonSize());
  ASSERT_TRUE((*read)->detachedPresets()->defaultsPreset());
  EXPECT_EQ((*read)->detachedPresets()->defaultsPreset()->node().name(), "Defaults Preset");
  EXPECT_FALSE((*read)->detachedPresets()->savedOverridesPreset());
  ASSERT_EQ((*read)->liveArea()->controlPanels().size(), 1u);
  EXPECT_EQ((*read)->liveArea()->selectedControlPanel(), (*read)->liveArea()->controlPanels()[0]);
}

TEST_F(ProjectFileTest, TheClassTableMapsEveryOldNameOnce) {
  const auto table = documentClassTranslations();
  ASSERT_EQ(table.size(), 28u);
  std::set<std::string_view> names;
  for (const auto& entry : table) EXPECT_TRUE(names.insert(entry.oldName).second) << entry.oldName;
  // An archive whose classes carry current names reads the same with the table.
  platform::KeyedArchiver archiver;
  archiver.encodeObject(ZQTreeNode::make<ZQRootPresetGroup>(), "root");
  auto bytes = archiver.finishEncoding();
  ASSERT_TRUE(bytes);
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(*bytes);
  ASSERT_TRUE(unarchiver);
  setUpClassTranslationMappingForDocuments(*unarchiver);
  EXPECT_TRUE(unarchiver->decodeTopLevelObjectOfClass<ZQRootPresetGroup>("root").value_or(nullptr));
}

// A save killed half way leaves the previous file whole: the new bytes go to
// a temporary file that only a finished save renames over the project.
TEST_F(ProjectFileTest, ASaveKilledHalfWayLeavesThePreviousFileReadable) {
  auto project = makeRichProject();
  const fs::path url = folder / "Show.tarnovelproj";
  const auto first = save(*project, url);
  ASSERT_FALSE(first.empty());
  // Many more fixtures, so that a save takes long enough to be caught in the middle.
  Patch patch = project->universePatchingDescriptors(true);
  for (std::size_t u = 0; u < 8; ++u) {
    DMXUniversePatchingDescriptor universe;
    universe.universeIndex = static_cast<std::int64_t>(10 + u);
    for (std::uint64_t i = 0; i < 100; ++i)
      universe.dmxFixturePatchingDescriptors.push_back(newDMXFixture(Files::kDimmer, "Dim", i));
    patch.emplace_back(universe);
  }
  FixtureAncestryTable ancestry;
  ASSERT_TRUE(applyPatch(*project, patch, ancestry));

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (;;) {
      project->saveToURL(url, kProjectTypeIdentifier, platform::SaveOperation::save, nullptr);
      project->waitForPendingSave();
    }
  }
  // Kill it while a temporary file of a save is in the folder.
  const std::string prefix = "." + url.filename().string() + ".";
  bool caught = false;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!caught && std::chrono::steady_clock::now() < giveUp) {
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().starts_with(prefix)) caught = true;
    if (!caught) std::this_thread::yield();
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(caught);

  auto reopened = Document::make();
  auto read = reopened->readFromURL(url);
  ASSERT_TRUE(read) << read.error().debugDescription();
  EXPECT_GE(reopened->fixtures()->allDMXFixtures().size(), 3u);
}

}  // namespace project_file_tests
