#include "app/playback/tests/support/PresetTestSupport.h"

#include "app/document/DMXFixture.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/document/HueFixture.h"
#include "app/document/PresetList.h"
#include "app/document/ZQCuelistNode.h"
#include "app/playback/FixtureMappingTableData.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetExportImportController.h"
#include "app/playback/PresetExportImportModel.h"
#include "app/playback/PresetVariants.h"
#include "app/playback/Sequence.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/files/Files.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringCompare.h"
#include "platform/strings/StringFormat.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace tarnovel;
using namespace tarnovel::test;
namespace Files = BuiltInFixtureProfiles;
using platform::ArchiveValue;
using Nodes = PresetExportImportModel::Nodes;

namespace preset_exchange_tests {

using TemporaryDirectory = test::TemporaryDirectory;

// A group that remembers what the decoding context said about the file's age.
class CreatorFlagProbe final : public ZQPresetGroup {
 public:
  bool initWithCoder(platform::KeyedUnarchiver& coder) override {
    seen.push_back(platform::DecodingContext::boolean("ZQDocumentCreatedBefore5_3"));
    return ZQPresetGroup::initWithCoder(coder);
  }
  static inline std::vector<std::optional<bool>> seen;

 protected:
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<CreatorFlagProbe>(); }
};

class RecordingUserInterface final : public PresetExportImportUserInterface {
 public:
  bool canPresentSheet() const override { return sheetFree; }
  void beep() override { ++beeps; }
  void presentAlert(const platform::Error& error) override { alerts.push_back(error); }
  void presentFixtureMapping(const std::string& projectName, const std::string& fileName,
                             const std::vector<std::shared_ptr<Fixture>>& targets,
                             const std::vector<FixtureDescription>& descriptions,
                             std::function<void(std::optional<FixtureMapping>)> completion) override {
    mappingFileName = fileName;
    for (const auto& target : targets) offeredTargets.push_back(target->shortName());
    auto data = FixtureMappingTableData::make(targets, descriptions);
    completion(answer ? answer(data) : std::optional<FixtureMapping>(data.mapping()));
  }
  void didInsertImportedNodes(const Nodes& nodes) override { inserted = nodes; }

  bool sheetFree = true;
  int beeps = 0;
  std::vector<platform::Error> alerts;
  // The mapping sheet's answer (the automatic proposal when unset).
  std::function<std::optional<FixtureMapping>(const FixtureMappingTableData&)> answer;
  std::string mappingFileName;
  std::vector<std::string> offeredTargets;
  Nodes inserted;
};

double focusOf(const Preset& preset, const platform::UUID& fixture) {
  auto container = preset.fpStore()->container(fixture);
  return container && container->featureIsDefined(Feature::focus)
             ? container->node(FPCNodeSelector::fixture).focusPayload().focus
             : -1;
}

std::shared_ptr<Preset> presetFocusing(TestProject& project, std::string name,
                                       const std::vector<std::pair<std::string, double>>& focus) {
  auto preset = Preset::make();
  preset->setName(std::move(name));
  auto root = project.document->presetList()->rootPresetGroup();
  root->insertChildNode(preset, root->childNodes().size());
  auto edited = preset->performEdit([&](MutablePreset& copy) -> std::expected<void, platform::Error> {
    for (const auto& [fixtureName, value] : focus) {
      auto container = copy.fpStore()->container(project.fixture(fixtureName)->uuid());
      if (!container) return std::unexpected(platform::Error("Test", 1, "no container for " + fixtureName));
      container->node(FPCNodeSelector::fixture).setFocusPayload({value});
      container->setDefined(true, Feature::focus);
    }
    return {};
  });
  EXPECT_TRUE(edited) << (edited ? "" : edited.error().debugDescription());
  preset->removeFromParent();
  return preset;
}

template <class Group = ZQPresetGroup>
std::shared_ptr<Group> groupOf(std::string name, const Nodes& children) {
  auto group = ZQTreeNode::make<Group>();
  group->setName(std::move(name));
  for (const auto& child : children) group->insertChildNode(child, group->childNodes().size());
  return group;
}

std::vector<std::string> namesOf(const ZQTreeNode::Children& nodes) {
  std::vector<std::string> names;
  for (const auto& node : nodes) names.push_back(node->name());
  return names;
}

// A file written key by key, for versions and damage our writer never makes.
platform::Data fileWith(const std::vector<std::pair<std::string, ArchiveValue>>& keys) {
  platform::KeyedArchiver archiver;
  archiver.setClassName<RawRecord>("ZQPresetGroup");
  for (const auto& [key, value] : keys) archiver.encodeValue(value, key);
  auto bytes = archiver.finishEncoding();
  EXPECT_TRUE(bytes);
  return bytes.value_or(platform::Data{});
}

ArchiveValue dmxDescription(std::function<void(ArchiveValue::Dictionary&)> change = {}) {
  DMXFixtureDescription description{platform::UUID::random(), "Dim 1", 1, platform::UUID::random(), "Dimmer",
                                    "Tarnovel Generic",       0};
  ArchiveValue::Dictionary fields = *description.propertyList().dictionaryValue();
  if (change) change(fields);
  return ArchiveValue(ArchiveValue::Array{ArchiveValue(std::move(fields))});
}

class PresetExchangeTest : public ::testing::Test {
 protected:
  PresetExchangeTest() {
    platform::ClassRegistry::shared().registerClass<CreatorFlagProbe, ZQPresetGroup>("TestCreatorFlagProbe");
    CreatorFlagProbe::seen.clear();
    addHueLight(source, "Lamp", "d1");
    source.undo().removeAllActions();
  }

  static void addHueLight(TestProject& project, std::string name, std::string deviceID) {
    auto patch = project.document->universePatchingDescriptors(true);
    HueUniversePatchingDescriptor bridge;
    bridge.bridgeName = "Home";
    HueRoomPatchingDescriptor room;
    room.roomID = "r1";
    room.roomName = "Living";
    room.hueFixturePatchingDescriptors = {newHueLight(name, std::move(deviceID))};
    bridge.hueRoomPatchingDescriptors = {room};
    patch.emplace_back(bridge);
    FixtureAncestryTable ancestry;
    ASSERT_TRUE(applyPatch(*project.document, patch, ancestry));
    project.fixtures = project.document->fixtures()->allFixtures();
    project.specs.build(*project.document);
  }

  std::filesystem::path write(const Nodes& nodes) {
    const auto path = folder.path() / "Show.tarnovelpresets";
    EXPECT_TRUE(PresetExportImportController::writePresetFile(
        nodes, source.document->fixtures()->allFixtures(), path));
    return path;
  }
  std::filesystem::path writeBytes(const platform::Data& bytes) {
    const auto path = folder.path() / "Damaged.tarnovelpresets";
    EXPECT_TRUE(platform::writeFileAtomically(path, bytes));
    return path;
  }

  // What an import may change of the target project.
  std::string snapshot(const TestProject& project) const {
    std::string text;
    for (const auto& node : project.document->presetList()->rootPresetGroup()->childNodes())
      text += node->name() + "(" + std::to_string(node->childNodes().size()) + ") ";
    const auto& detached = project.document->detachedPresets();
    text += "| " + std::to_string(detached->rootGroup()->childNodes().size()) + " detached:";
    for (const auto& preset : detached->detachedPresets()) text += " " + preset->node().name();
    text += project.undo().canUndo() ? " | undo" : " | no undo";
    return text;
  }

  PresetTestEnvironment environment;
  TemporaryDirectory folder;
  TestProject source =
      makeProject({{Files::kDimmer, "Dim 1"}, {Files::kMovingHead, "Spot 1"}, {Files::kDimmer, "Dim 2"}});
  TestProject target =
      makeProject({{Files::kDimmer, "Dim 1"}, {Files::kMovingHead, "Spot 1"}, {Files::kDimmer, "House"}});
  std::shared_ptr<RecordingUserInterface> ui = std::make_shared<RecordingUserInterface>();
  PresetExportImportController controller{ui, [this] { return target.document; }};
};

TEST_F(PresetExchangeTest, AFileReadsBackWithItsNodesAndEveryFixtureDescribed) {
  auto a = presetFocusing(source, "A", {{"Dim 1", 0.25}});
  auto b = presetFocusing(source, "B", {{"Spot 1", 0.5}});
  auto group = groupOf("G", {a, b});
  auto c = presetFocusing(source, "C", {{"Dim 1", 0.75}});
  source.fixture("Dim 2")->setIsDisabled(true);
  // The group and one of its presets both listed: written once, read as one.
  auto bytes = PresetExportImportModel::encodeFile({group, c, a}, source.document->fixtures()->allFixtures());
  ASSERT_TRUE(bytes);
  auto file = PresetExportImportModel::decodeFile(*bytes);
  ASSERT_TRUE(file);

  ASSERT_EQ(namesOf(file->nodes), (std::vector<std::string>{"G", "C", "A"}));
  EXPECT_EQ(namesOf(file->nodes[0]->childNodes()), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(file->nodes[2], file->nodes[0]->childNodes()[0]);
  EXPECT_EQ(focusOf(dynamic_cast<const Preset&>(*file->nodes[1]), source.fixture("Dim 1")->uuid()), 0.75);

  // Every fixture, the disabled one too: DMX first, then Hue, in project order.
  std::vector<std::string> described;
  for (const auto& description : file->fixtureDescriptions) described.push_back(description.shortName());
  EXPECT_EQ(described, (std::vector<std::string>{"Dim 1", "Spot 1", "Dim 2", "Lamp"}));
  const auto& spot = dynamic_cast<const DMXFixture&>(*source.fixture("Spot 1"));
  ASSERT_TRUE(file->fixtureDescriptions[1].dmx());
  EXPECT_EQ(*file->fixtureDescriptions[1].dmx(), DMXFixtureDescription::fromFixture(spot));
  EXPECT_EQ(file->fixtureDescriptions[1].modelKey(), spot.profileUUID().uuidString() + "/0");
  EXPECT_EQ(file->fixtureDescriptions[1].displayModel(), spot.profile()->name());
  EXPECT_EQ(file->fixtureDescriptions[1].displayManufacturer(), spot.manufacturerDisplayName());
  const auto& lamp = dynamic_cast<const HueFixture&>(*source.fixture("Lamp"));
  ASSERT_TRUE(file->fixtureDescriptions[3].hue());
  EXPECT_EQ(*file->fixtureDescriptions[3].hue(), HueFixtureDescription::fromFixture(lamp));
  EXPECT_EQ(file->fixtureDescriptions[3].modelKey(), "LCA001");
  EXPECT_EQ(file->fixtureDescriptions[3].displayModel(), "Hue color lamp");

  // A project without Hue fixtures writes an empty Hue list.
  auto dmxOnly = PresetExportImportModel::encodeFile({c}, target.document->fixtures()->allFixtures());
  ASSERT_TRUE(dmxOnly);
  auto read = PresetExportImportModel::decodeFile(*dmxOnly);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->fixtureDescriptions.size(), 3u);
  EXPECT_FALSE(read->fixtureDescriptions.back().hue());
}

TEST_F(PresetExchangeTest, VersionsDecideWhetherAndHowAFileIsRead) {
  auto probe = ZQTreeNode::make<CreatorFlagProbe>();
  auto nodes =
      ArchiveValue(ArchiveValue::Array{ArchiveValue(std::static_pointer_cast<platform::Archivable>(probe))});
  const ArchiveValue none(ArchiveValue::Array{});
  struct Case {
    std::string name;
    std::optional<ArchiveValue> creator, required;
    std::string running;
    std::optional<bool> before5_3;  // none: refused as too new
  };
  const std::vector<Case> cases{
      {"written by this version", ArchiveValue("5.9"), ArchiveValue("5.3"), "5.9", false},
      {"written before 5.3", ArchiveValue("5.2.1"), ArchiveValue("5.0"), "5.9", true},
      {"no creator version", std::nullopt, ArchiveValue("5.3"), "5.9", true},
      {"a creator version that is no text", ArchiveValue(std::int64_t{6}), ArchiveValue("5.3"), "5.9", true},
      {"no required version, oldest reader", ArchiveValue("5.3"), std::nullopt, "5.0", false},
      {"5.3 equals 5.3.0", ArchiveValue("5.3"), ArchiveValue("5.3.0"), "5.3", false},
      {"5.10 is newer than 5.9", ArchiveValue("5.10"), ArchiveValue("5.10"), "5.9", std::nullopt},
      {"5.3 needed, 5.2 running", ArchiveValue("5.3"), ArchiveValue("5.3"), "5.2", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CreatorFlagProbe::seen.clear();
    std::vector<std::pair<std::string, ArchiveValue>> keys;
    if (c.creator) keys.emplace_back("creatorAppVersion", *c.creator);
    if (c.required) keys.emplace_back("requiredAppVersion", *c.required);
    keys.emplace_back("dmxFixtureDescriptions", none);
    keys.emplace_back("hueFixtureDescriptions", none);
    keys.emplace_back("nodes", nodes);
    auto file = PresetExportImportModel::decodeFile(fileWith(keys), c.running);
    EXPECT_FALSE(platform::DecodingContext::contains("ZQDocumentCreatedBefore5_3"));
    if (!c.before5_3) {
      ASSERT_FALSE(file);
      const auto* error = std::get_if<TarnovelError>(&file.error());
      ASSERT_TRUE(error);
      EXPECT_EQ(*error, TarnovelError::requiresNewerVersion(*c.required->stringValue()));
      EXPECT_TRUE(CreatorFlagProbe::seen.empty()) << "nothing is decoded for a reader that is too old";
      continue;
    }
    ASSERT_TRUE(file);
    EXPECT_EQ(CreatorFlagProbe::seen, (std::vector<std::optional<bool>>{c.before5_3}));
  }
}

TEST_F(PresetExchangeTest, DamagedFilesAreRefusedWithCodeThreeAndChangeNothing) {
  auto a = presetFocusing(source, "A", {{"Dim 1", 0.25}});
  auto inner = groupOf("Inner", {presetFocusing(source, "B", {})});
  auto outer = groupOf("Outer", {inner});
  auto sequence = groupOf<Sequence>("S", {});
  sequence->insertChildNode(groupOf("Not a step", {}), 0);
  auto cycle = std::make_shared<RawRecord>();
  cycle->entries = {{"name", ArchiveValue("Loop")}};
  cycle->entries.emplace_back("childNodes", ArchiveValue(ArchiveValue::Array{ArchiveValue(cycle)}));

  const ArchiveValue none(ArchiveValue::Array{});
  auto nodesOf = [](const Nodes& nodes) { return ArchiveValue::arrayOf(nodes); };
  auto file = [&](ArchiveValue dmx, ArchiveValue nodes, std::string required = "5.3") {
    return fileWith({{"creatorAppVersion", ArchiveValue("5.9")},
                     {"requiredAppVersion", ArchiveValue(required)},
                     {"dmxFixtureDescriptions", std::move(dmx)},
                     {"hueFixtureDescriptions", none},
                     {"nodes", std::move(nodes)}});
  };
  const std::string corrupt = platform::localizedString("PresetImportError-CorruptFile");
  const std::string generic = platform::localizedString("GenericProgramError");
  struct Case {
    std::string name;
    platform::Data bytes;
    std::string suggestion;
    std::optional<std::string> decodingText;
  };
  const std::string dmxText = "Unable to parse DMX fixture descriptions.";
  const std::string nodesText = "Unable to parse preset list nodes.";
  const std::vector<Case> cases{
      {"no keyed archive", platform::Data{'n', 'o', 'p', 'e'}, generic, std::nullopt},
      {"too new", file(none, nodesOf({a}), "99.1"),
       platform::formatString(platform::localizedString("PresetImportError-RequiresNewerVersion"), {"99.1"}),
       std::nullopt},
      {"no DMX descriptions", fileWith({{"hueFixtureDescriptions", none}, {"nodes", nodesOf({a})}}), corrupt,
       dmxText},
      {"a description without personalityIndex",
       file(dmxDescription([](auto& fields) { fields.erase(std::string("personalityIndex")); }),
            nodesOf({a})),
       corrupt, dmxText},
      {"a personalityIndex that is text",
       file(dmxDescription([](auto& fields) { fields[std::string("personalityIndex")] = ArchiveValue("0"); }),
            nodesOf({a})),
       corrupt, dmxText},
      {"a UUID that is no UUID",
       file(dmxDescription([](auto& fields) { fields[std::string("uuid")] = ArchiveValue("G-1"); }),
            nodesOf({a})),
       corrupt, dmxText},
      {"no Hue descriptions", fileWith({{"dmxFixtureDescriptions", none}, {"nodes", nodesOf({a})}}), corrupt,
       "Unable to parse Hue fixture descriptions."},
      {"nodes in a dictionary",
       file(none, ArchiveValue(ArchiveValue::Dictionary{{std::string("a"), ArchiveValue(a)}})), corrupt,
       nodesText},
      {"a cuelist among the nodes", file(none, nodesOf({a, ZQTreeNode::make<ZQCueGroup>()})), corrupt,
       nodesText},
      {"a node listed twice", file(none, nodesOf({a, a})), corrupt, nodesText},
      {"a group both listed and inside a listed group", file(none, nodesOf({outer, inner})), corrupt,
       nodesText},
      {"a sequence with a step that is no preset", file(none, nodesOf({sequence})), corrupt, nodesText},
      {"a group that holds itself", file(none, ArchiveValue(ArchiveValue::Array{ArchiveValue(cycle)})),
       corrupt, nodesText},
  };
  const std::string before = snapshot(target);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = PresetExportImportModel::decodeFile(c.bytes);
    ASSERT_FALSE(read);
    if (c.decodingText) {
      EXPECT_EQ(std::get<TarnovelError>(read.error()), TarnovelError::decodingError(*c.decodingText));
    }
    ui->alerts.clear();
    controller.importPresets(writeBytes(c.bytes));
    ASSERT_EQ(ui->alerts.size(), 1u);
    EXPECT_EQ(ui->alerts[0].domain, "ZQErrorDomain");
    EXPECT_EQ(ui->alerts[0].code, 3);
    EXPECT_EQ(ui->alerts[0].localizedDescription,
              platform::formatString(platform::localizedString("PresetImportError-Message"),
                                     {"Damaged.tarnovelpresets"}));
    EXPECT_EQ(ui->alerts[0].userInfo.at("NSLocalizedRecoverySuggestion"), c.suggestion);
    EXPECT_EQ(snapshot(target), before);
  }
  cycle->entries.clear();
}

TEST_F(PresetExchangeTest, AnImportAppendsRetargetedCopiesAsOneUndoableAction) {
  auto a = presetFocusing(source, "A", {{"Dim 1", 0.25}, {"Dim 2", 0.3}});
  auto b = presetFocusing(source, "B", {{"Spot 1", 0.5}});
  auto group = groupOf("G", {a, b});
  auto c = presetFocusing(source, "C", {{"Dim 2", 0.75}});
  auto step = presetFocusing(source, "Step", {{"Spot 1", 0.125}});
  auto sequence = groupOf<Sequence>("S", {step});
  const auto path = write({group, c, sequence});

  auto root = target.document->presetList()->rootPresetGroup();
  auto existing = Preset::make();
  existing->setName("Existing");
  root->insertChildNode(existing, 0);
  target.undo().removeAllActions();
  const std::string before = snapshot(target);

  // The automatic proposal maps "Dim 1" and "Spot 1" by name and model; the
  // user maps "House" onto the file's (disabled) "Dim 2".
  ui->answer = [&](const FixtureMappingTableData& data) {
    auto mapping = data.mapping();
    EXPECT_EQ(mapping.size(), 2u);
    mapping[target.fixture("House")->uuid()] = source.fixture("Dim 2")->uuid();
    return std::optional<FixtureMapping>(mapping);
  };
  controller.importPresets(path);
  ASSERT_TRUE(ui->alerts.empty()) << ui->alerts[0].debugDescription();
  EXPECT_EQ(ui->mappingFileName, "Show.tarnovelpresets");

  ASSERT_EQ(namesOf(root->childNodes()), (std::vector<std::string>{"Existing", "G", "C", "S"}));
  EXPECT_EQ(namesOf(ui->inserted), (std::vector<std::string>{"G", "C", "S"}));
  const auto& importedGroup = root->childNodes()[1];
  ASSERT_EQ(namesOf(importedGroup->childNodes()), (std::vector<std::string>{"A", "B"}));
  auto importedA = std::dynamic_pointer_cast<Preset>(importedGroup->childNodes()[0]);
  auto importedB = std::dynamic_pointer_cast<Preset>(importedGroup->childNodes()[1]);
  auto importedC = std::dynamic_pointer_cast<Preset>(root->childNodes()[2]);
  auto importedSequence = std::dynamic_pointer_cast<Sequence>(root->childNodes()[3]);
  ASSERT_TRUE(importedA && importedB && importedC && importedSequence);
  EXPECT_EQ(typeid(*importedA), typeid(Preset));
  EXPECT_EQ(importedA->document(), target.document);

  const auto dim1 = target.fixture("Dim 1")->uuid();
  const auto spot = target.fixture("Spot 1")->uuid();
  const auto house = target.fixture("House")->uuid();
  EXPECT_EQ(focusOf(*importedA, dim1), 0.25);
  EXPECT_EQ(focusOf(*importedA, house), 0.3);
  EXPECT_EQ(focusOf(*importedB, spot), 0.5);
  EXPECT_EQ(focusOf(*importedC, house), 0.75);
  EXPECT_EQ(focusOf(*importedC, dim1), -1);
  ASSERT_EQ(importedSequence->childNodes().size(), 1u);
  EXPECT_EQ(focusOf(dynamic_cast<const Preset&>(*importedSequence->childNodes()[0]), spot), 0.125);
  // The file's fixtures are gone from the copies.
  EXPECT_FALSE(importedA->fpStore()->container(source.fixture("Dim 2")->uuid()));

  // No temporary copy is left, and one undo takes the whole import back.
  EXPECT_EQ(target.document->detachedPresets()->rootGroup()->childNodes().size(),
            target.document->detachedPresets()->detachedPresets().size());
  endEvent(target.undo());
  EXPECT_EQ(target.undo().undoActionName(), platform::localizedString("Action-Import"));
  target.undo().undo();
  EXPECT_EQ(snapshot(target), before);
  target.undo().redo();
  EXPECT_EQ(namesOf(root->childNodes()), (std::vector<std::string>{"Existing", "G", "C", "S"}));
}

TEST_F(PresetExchangeTest, TheMappingSheetOffersEnabledFixturesAndItsCancelChangesNothing) {
  target.fixture("House")->setIsDisabled(true);
  const auto path = write({presetFocusing(source, "A", {{"Dim 1", 0.25}})});
  const std::string before = snapshot(target);
  ui->answer = [](const FixtureMappingTableData&) { return std::optional<FixtureMapping>(); };
  controller.importPresets(path);
  EXPECT_EQ(ui->offeredTargets, (std::vector<std::string>{"Dim 1", "Spot 1"}));
  EXPECT_EQ(snapshot(target), before);
  EXPECT_TRUE(ui->alerts.empty());

  // A sheet already attached: only a beep.
  ui->sheetFree = false;
  ui->offeredTargets.clear();
  controller.importPresets(path);
  EXPECT_EQ(ui->beeps, 1);
  EXPECT_TRUE(ui->offeredTargets.empty());
}

TEST_F(PresetExchangeTest, AFailedRetargetingLeavesNoCopyBehindAndTheDetachedPresetsTheirNames) {
  // A file preset named like one of the project's own detached presets.
  auto referenceValues = target.document->detachedPresets()->referenceValuesPreset();
  target.undo().removeAllActions();
  auto good = presetFocusing(source, std::string(kReferenceValuesPresetName), {{"Dim 1", 0.25}});
  auto bad = presetFocusing(source, "Spot look", {{"Spot 1", 0.5}});
  const auto path = write({good, groupOf("G", {bad})});
  const std::string before = snapshot(target);

  // A mapped fixture without a spec: no preset can take its content over.
  target.fixture("Spot 1")->setSpec(nullptr);
  controller.importPresets(path);
  ASSERT_EQ(ui->alerts.size(), 1u);
  EXPECT_EQ(ui->alerts[0].code, 3);
  EXPECT_EQ(ui->alerts[0].userInfo.at("NSLocalizedRecoverySuggestion"),
            platform::localizedString("GenericProgramError"));
  EXPECT_EQ(snapshot(target), before);
  EXPECT_EQ(target.document->detachedPresets()->detachedPresetNamed(kReferenceValuesPresetName),
            referenceValues);

  // Once it succeeds, the project's "Reference Values" is still its own.
  target.specs.build(*target.document);
  controller.importPresets(path);
  ASSERT_EQ(ui->alerts.size(), 1u);
  EXPECT_EQ(target.document->detachedPresets()->detachedPresetNamed(kReferenceValuesPresetName),
            referenceValues);
  EXPECT_EQ(namesOf(target.document->presetList()->rootPresetGroup()->childNodes()),
            (std::vector<std::string>{std::string(kReferenceValuesPresetName), "G"}));
}

TEST_F(PresetExchangeTest, ExportWritesEveryFixtureAndReportsWhatGoesWrong) {
  // Nothing to export: a beep and no file.
  const auto path = folder.path() / "Out.tarnovelpresets";
  PresetExportImportController exporter{ui, [this] { return source.document; }};
  exporter.exportItems({}, path);
  EXPECT_EQ(ui->beeps, 1);
  EXPECT_FALSE(std::filesystem::exists(path));

  exporter.exportItems({presetFocusing(source, "A", {{"Dim 1", 0.25}})}, path);
  ASSERT_TRUE(ui->alerts.empty());
  auto bytes = platform::readFile(path);
  ASSERT_TRUE(bytes);
  auto file = PresetExportImportModel::decodeFile(*bytes);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->fixtureDescriptions.size(), 4u);

  // A folder that does not exist: the write error, with the export message.
  exporter.exportItems({presetFocusing(source, "B", {})}, folder.path() / "missing" / "Out.tarnovelpresets");
  ASSERT_EQ(ui->alerts.size(), 1u);
  EXPECT_EQ(ui->alerts[0].userInfo.at("NSLocalizedFailure"),
            platform::formatString(platform::localizedString("PresetExportError-Message"),
                                   {"Out.tarnovelpresets"}));
}

TEST_F(PresetExchangeTest, TheAutomaticMappingTakesTheFirstMatchOfTheFirstPassThatFindsOne) {
  const auto& spot = dynamic_cast<const DMXFixture&>(*target.fixture("Spot 1"));
  auto described = [&](std::string name, platform::UUID uuid, std::string profileName, std::int64_t mode,
                       platform::UUID profile) {
    return FixtureDescription(DMXFixtureDescription{uuid, std::move(name), 2, profile, std::move(profileName),
                                                    spot.profile()->manufacturer(), mode});
  };
  const auto otherProfile = platform::UUID::random();
  const auto sameModel =
      described("Spot 1", platform::UUID::random(), spot.profile()->name(), 0, spot.profileUUID());
  const auto sameNames =
      described("Spot 1", platform::UUID::random(), spot.profile()->name(), 3, otherProfile);
  const auto sameFixture = described("Spot 1", spot.uuid(), "Renamed", 5, otherProfile);
  const auto otherName = described("Spot 2", spot.uuid(), spot.profile()->name(), 0, spot.profileUUID());
  struct Case {
    std::string name;
    std::vector<FixtureDescription> descriptions;
    std::optional<platform::UUID> expected;
  };
  const std::vector<Case> cases{
      {"the same fixture before the same model", {sameNames, sameModel, sameFixture}, sameFixture.uuid()},
      {"the same model before the same names", {sameNames, sameModel}, sameModel.uuid()},
      {"the same names", {otherName, sameNames}, sameNames.uuid()},
      {"another short name never matches", {otherName}, std::nullopt},
      {"the first in file order",
       {sameNames, described("Spot 1", platform::UUID::random(), spot.profile()->name(), 4, otherProfile)},
       sameNames.uuid()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FixtureMappingTableData::automaticSource(spot, c.descriptions), c.expected);
  }

  // Rows: sections by model in the file browser's order, fixtures by name.
  auto project =
      makeProject({{Files::kDimmer, "Dim 10"}, {Files::kMovingHead, "Spot 1"}, {Files::kDimmer, "Dim 9"}});
  auto data = FixtureMappingTableData::make(project.document->fixtures()->allFixtures(), {sameModel});
  std::vector<std::string> rows;
  for (const auto& item : data.arrangedItems) {
    if (const auto* section = std::get_if<FixtureMappingTableData::Section>(&item))
      rows.push_back("# " + section->title);
    if (const auto* row = std::get_if<FixtureMappingTableData::FixtureRow>(&item))
      rows.push_back(row->target->shortName() + (row->source ? " <- mapped" : ""));
  }
  const std::string dimmer = project.fixture("Dim 9")->modelDisplayName();
  const std::string head = project.fixture("Spot 1")->modelDisplayName();
  ASSERT_TRUE(platform::localizedStandardCompare(dimmer, head) < 0);
  EXPECT_EQ(rows,
            (std::vector<std::string>{"# " + dimmer, "Dim 9", "Dim 10", "# " + head, "Spot 1 <- mapped"}));
  // A choice on a section row changes nothing; none clears a row.
  data.setMapping(0, sameModel.uuid());
  data.setMapping(4, std::nullopt);
  EXPECT_TRUE(data.mapping().empty());
}

}  // namespace preset_exchange_tests
