// The project file: writing the document's stores into one keyed archive and
// reading them back into a bare document, with the version checks, the
// defaults of older files and their migrations.

#include "TarnovelBase/ZQCompareVersionStrings.h"
#include "app/document/ArchiveClassMigration.h"
#include "app/document/BindingsStore.h"
#include "app/document/DMXFixture.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Document.h"
#include "app/document/DocumentStores.h"
#include "app/document/FixturesStore.h"
#include "app/document/LiveArea.h"
#include "app/document/LivePages.h"
#include "app/document/PresetInterfaces.h"
#include "app/document/PresetList.h"
#include "app/document/ProjectReadingServices.h"
#include "app/document/ServiceSlot.h"
#include "app/document/StageInterfaces.h"
#include "app/document/Universe.h"
#include "app/document/UserMovementPathsStore.h"
#include "app/document/ZQPresetListNode.h"
#include "app/effects/values/MovementPath.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/defaults/Defaults.h"
#include "platform/files/InfoDictionary.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/RGBAColor.h"
#include "platform/log/Log.h"
#include "platform/log/Signpost.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "platform/undo/UndoManager.h"
#include "profiles/ZQFixtureProfile.h"

#include <QImage>

namespace tarnovel {

namespace {

using platform::ArchiveValue;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using platform::OnRefusal;
using platform::ValueClass;

constexpr std::int64_t kReadErrorCode = 2000;
constexpr std::int64_t kVersionErrorCode = 2002;
constexpr std::int64_t kWrongTypeErrorCode = 2003;

// The user-information keys of the version errors.
constexpr const char* kRecoverySuggestionKey = "NSLocalizedRecoverySuggestion";
constexpr const char* kRecoveryOptionsKey = "NSLocalizedRecoveryOptions";
constexpr const char* kRecoveryAttempterKey = "NSRecoveryAttempter";

constexpr const char* kMixingModesKey = "mixingModesDict";

platform::Error wrongTypeError() {
  return platform::Error(platform::kZQErrorDomain, kWrongTypeErrorCode);
}

bool versionBelow(std::string_view version, std::string_view other) {
  return ZQCompareVersionStrings(version, other) < 0;
}

std::string runningAppVersion() {
  return platform::infoDictionaryString("CFBundleVersion").value_or(std::string(kProjectRequiredAppVersion));
}

// The allowed class of a read: the class registered under the archive name
// when a higher module registered it, else the nearest class this module knows.
template <class Fallback>
platform::AllowedClass registeredClassOr(std::string_view archivedName) {
  if (const auto* info = platform::ClassRegistry::shared().classNamed(archivedName))
    return platform::AllowedClass(info->type);
  return platform::classOf<Fallback>();
}

// A preset read from a single-object key: none when it is missing, of
// another class, or no preset at all.
std::shared_ptr<PresetInterface> decodePreset(KeyedUnarchiver& coder, std::string_view key,
                                              std::string_view archivedName) {
  auto object =
      coder.decodeObject(key, {registeredClassOr<ZQPresetListNode>(archivedName)}, OnRefusal::readAsMissing);
  return std::dynamic_pointer_cast<PresetInterface>(object);
}

[[noreturn]] void failRead(KeyedUnarchiver& coder, std::string_view reason) {
  platform::Logger::main().error("*** ERROR: Cannot read the project: {}.", reason);
  coder.failWithError(Document::projectReadError());
}

// Replaces the cuelists of projects from before live pages by live pages.
class ObsoleteCuelistReplacer final : public platform::KeyedUnarchiverDelegate {
 public:
  std::shared_ptr<platform::Archivable> unarchiverDidDecodeObject(
      KeyedUnarchiver&, std::shared_ptr<platform::Archivable> object) override {
    if (auto cuelist = std::dynamic_pointer_cast<ObsoleteCuelistInterface>(object)) {
      if (auto page = LiveArea::migrateCuelistToControlPanel(*cuelist)) return page;
    }
    return object;
  }
};

// What the writer copies before the caller goes on, and encodes afterwards.
struct SaveSnapshot {
  std::vector<std::shared_ptr<ZQFixtureProfile>> fixtureProfiles;
  std::shared_ptr<ZQTreeNode> rootPresetGroup;
  std::vector<std::shared_ptr<ZQLivePageBase>> livePanels;
  std::shared_ptr<ZQLivePageBase> selectedLivePanel;
  std::vector<Curve> fadeCurves;
  std::vector<std::shared_ptr<ZQMovementPath>> movementPaths;
  std::vector<ExtendedComponentColor> colorFavorites;
  std::map<std::string, std::int64_t> mixingModes;
};

}  // namespace

void Document::registerProjectDocumentType() {
  platform::PlatformDocument::registerDocumentType(
      {std::string(kProjectTypeIdentifier), std::string(kProjectFileExtension)});
}

bool Document::canAsynchronouslyWriteToURL(const std::filesystem::path&, std::string_view,
                                           platform::SaveOperation) const {
  return true;
}

// ---- Writing

std::expected<platform::Data, platform::Error> Document::dataOfType(std::string_view type,
                                                                    platform::SaveContext& save) {
  if (type != kProjectTypeIdentifier) return std::unexpected(wrongTypeError());
  const std::optional<std::string> appVersion = platform::infoDictionaryString("CFBundleVersion");
  auto& signposts = platform::Signposter::fileIO();

  SaveSnapshot snapshot;
  {
    platform::SignpostScope phase(signposts, "doc_saving_snapshot");
    for (const auto& [uuid, profile] : fixtures_->fixtureProfilesByUUID())
      if (profile) snapshot.fixtureProfiles.push_back(ZQFixtureProfile::initWithFixtureProfile(profile));

    CopyOptions options{{std::string(kCopyOptionKeepUUIDs), true},
                        {"ZQKeepActiveFlags", true},
                        {std::string(kCopyOptionThrowawayObjects), true}};
    auto root = presetList_->rootPresetGroup();
    CuePresetNodesMap nodesMap;
    if (root) {
      snapshot.rootPresetGroup = root->copyWithOptions(options);
      // The copy has the source's shape: walk both in step.
      std::shared_ptr<ZQTreeNode> source = root;
      std::shared_ptr<ZQTreeNode> copy = snapshot.rootPresetGroup;
      while (source && copy) {
        if (auto node = std::dynamic_pointer_cast<ZQPresetListNode>(copy)) nodesMap[source.get()] = node;
        source = source->nextNode();
        copy = copy->nextNode();
      }
    }
    options[std::string(kCopyOptionCuePresetNodesMap)] = platform::AnyValue(std::move(nodesMap));
    const auto pages = liveArea_->controlPanels();
    const auto selected = liveArea_->selectedControlPanelIfAny();
    for (const auto& page : pages) {
      snapshot.livePanels.push_back(page ? page->copyWithOptions(options, nullptr) : nullptr);
      if (page && page == selected) snapshot.selectedLivePanel = snapshot.livePanels.back();
    }
    if (!snapshot.selectedLivePanel && !snapshot.livePanels.empty())
      snapshot.selectedLivePanel = snapshot.livePanels.front();

    snapshot.fadeCurves = fadeCurves_->curves();
    snapshot.colorFavorites = colorFavorites_;
    for (const auto& path : movementPaths_->movementPaths())
      snapshot.movementPaths.push_back(ZQMovementPath::initWithMovementPath(path));
    for (const auto& [feature, mode] : featureSettingsStore_->mixingModesDict())
      snapshot.mixingModes[feature.stringValue()] = static_cast<std::int64_t>(mode);
  }

  KeyedArchiver coder;
  {
    platform::SignpostScope phase(signposts, "doc_saving_encoding_blocking");
    coder.encodeValue(ArchiveValue::arrayOf(universes_->allUniverses()), "universes");
    coder.encodeValue(ArchiveValue::arrayOf(std::vector<std::shared_ptr<StageInterface>>{stage_}), "stages");
    // Chosen under the blind-mode lock, encoded after it was let go.
    const auto overrides = detachedPresets_->overridesPresetInForce();
    coder.encodeObject(overrides ? std::dynamic_pointer_cast<const platform::Archivable>(
                                       overrides->node().shared_from_this())
                                 : nullptr,
                       "adHocPreset");
    const auto defaultsPreset = detachedPresets_->defaultsPreset();
    coder.encodeObject(defaultsPreset ? std::dynamic_pointer_cast<const platform::Archivable>(
                                            defaultsPreset->node().shared_from_this())
                                      : nullptr,
                       "defaultsPreset");
    platform::encodeFont(coder, defaultStageTextFont_, "defaultStageTextFont");
    coder.encodeInt64(defaultStageTextUnderlineStyle_, "defaultStageTextUnderlineStyle");
    coder.encodeInt64(defaultStageTextAlignment_, "defaultStageTextAlignment");
    platform::encodeColor(coder, defaultStageTextColor_, "defaultStageTextColor");
    const LiveArea& area = *liveArea_;
    coder.encodeSize(area.defaultButtonSize(), "defaultCpanButtonSize");
    platform::encodeFont(coder, area.defaultButtonFont(), "defaultCpanButtonFont");
    coder.encodeInt64(area.defaultButtonUnderlineStyle(), "defaultCpanButtonUnderlineStyle");
    coder.encodeInt64(area.defaultButtonAlignment(), "defaultCpanButtonAlignment");
    if (area.defaultButtonColorName())
      coder.encodeString(*area.defaultButtonColorName(), "defaultCpanButtonColorName");
    platform::encodeFont(coder, area.defaultFrameFont(), "defaultCpanFrameFont");
    coder.encodeInt64(area.defaultFrameUnderlineStyle(), "defaultCpanFrameUnderlineStyle");
    coder.encodeInt64(area.defaultFrameAlignment(), "defaultCpanFrameAlignment");
    platform::encodeFont(coder, area.defaultTextFont(), "defaultCpanTextFont");
    coder.encodeInt64(area.defaultTextUnderlineStyle(), "defaultCpanTextUnderlineStyle");
    coder.encodeInt64(area.defaultTextAlignment(), "defaultCpanTextAlignment");
    platform::encodeColor(coder, area.defaultTextColor(), "defaultCpanTextColor");
    effectTemplates_->encodeTemplates(coder, "effectTemplates");
    if (featuresDisplayOrder_)
      coder.encodeValue(ArchiveValue::arrayOf(*featuresDisplayOrder_), "featureIdentifiersDisplayOrder");
    if (hiddenFeatures_) coder.encodeValue(ArchiveValue::setOf(*hiddenFeatures_), "hiddenFeatureIdentifiers");
    if (expandedNodeUUIDs_)
      coder.encodeValue(ArchiveValue::arrayOf(*expandedNodeUUIDs_), "expandedNodeUUIDs");
    if (selectedUniverseUUID_) coder.encodeUUID(*selectedUniverseUUID_, "selectedUniverseUUID");
    if (auto snapshotData = stageSnapshotDataForSaving())
      coder.encodeData(*snapshotData, "stageSnapshotData");
    if (bindings_) bindings_->encode(coder);
  }

  save.unblockUserInteraction();

  {
    platform::SignpostScope phase(signposts, "doc_saving_encoding_nonblocking");
    coder.encodeValue(ArchiveValue::arrayOf(snapshot.fixtureProfiles), "fixtureProfiles");
    coder.encodeObject(snapshot.rootPresetGroup, "rootPresetGroup");
    coder.encodeValue(ArchiveValue::arrayOf(snapshot.livePanels), "livePanels");
    coder.encodeObject(snapshot.selectedLivePanel, "selectedLivePanel");
    if (auto curves = FadeCurvesStore::propertyListOfCurves(snapshot.fadeCurves)) {
      coder.encodeData(*curves, "fadeCurves");
    } else {
      platform::Logger::main().error("*** ERROR: The fade curves were left out of the project: {}",
                                     curves.error().debugDescription);
    }
    coder.encodeValue(ArchiveValue::arrayOf(snapshot.movementPaths), "movementPaths");
    if (auto favorites = platform::encodeToPropertyList(snapshot.colorFavorites)) {
      coder.encodeData(*favorites, "colorFavorites");
    } else {
      platform::Logger::main().error("*** ERROR: The colour favourites were left out of the project: {}",
                                     favorites.error().debugDescription);
    }
    if (appVersion) coder.encodeString(*appVersion, "appVersion");
    coder.encodeString(kProjectRequiredAppVersion, "requiredAppVersion");
    coder.encodeBool(true, "panAnglesIncludeInversion");
    // The merge modes of the features (intensity and colour mixed highest
    // first); without them a reopened project would mix every feature the
    // standard way.
    ArchiveValue::Dictionary modes;
    for (const auto& [feature, mode] : snapshot.mixingModes) modes.emplace(feature, mode);
    coder.encodeValue(ArchiveValue(std::move(modes)), kMixingModesKey);
  }
  return coder.finishEncoding();
}

// ---- Reading

std::expected<void, platform::Error> Document::readFromData(std::span<const std::uint8_t> data,
                                                            std::string_view type) {
  if (type != kProjectTypeIdentifier) return std::unexpected(wrongTypeError());

  auto self = std::static_pointer_cast<Document>(shared_from_this());
  platform::SignpostScope reading(platform::Signposter::pointsOfInterest(), "doc_reading");
  // Whatever way the read ends: the flags back, the context gone.
  struct CleanUp {
    Document& document;
    ~CleanUp() {
      document.undoManager_->enableUndoRegistration();
      document.isReadingDocument_ = false;
    }
  };
  isReadingDocument_ = true;
  undoManager_->disableUndoRegistration();
  CleanUp cleanUp{*this};
  platform::DecodingContextScope context;
  context.set("ZQDocumentBeingRead", std::any(std::weak_ptr<Document>(self)));

  auto unarchiver = KeyedUnarchiver::forReadingFrom(data);
  if (!unarchiver) return std::unexpected(std::move(unarchiver.error()));
  KeyedUnarchiver& coder = *unarchiver;
  auto replacer = std::make_shared<ObsoleteCuelistReplacer>();
  coder.setDelegate(replacer);
  coder.setDefaultRefusal(OnRefusal::readAsMissing);
  setUpClassTranslationMappingForDocuments(coder);

  // Version stamps.
  auto stamps = coder.read([](KeyedUnarchiver& c) {
    return std::pair{c.decodeString("appVersion").value_or("1.0"),
                     c.decodeString("requiredAppVersion").value_or("1.0")};
  });
  if (!stamps) return std::unexpected(Document::projectReadError().withUnderlying(std::move(stamps.error())));
  const auto [appVersion, requiredAppVersion] = *stamps;
  if (!platform::Defaults::standard().boolForKey("BypassProjectVersionCheck")) {
    if (versionBelow(appVersion, "2.0")) {
      platform::Logger::main().error("Cannot open document created with version {}.", appVersion);
      platform::Error error(platform::kZQErrorDomain, kVersionErrorCode);
      error.userInfo[kRecoverySuggestionKey] = platform::formatString(
          platform::localizedString("ProjectTooOldErrorDescription"), {requiredAppVersion});
      error.localizedDescription = error.userInfo[kRecoverySuggestionKey];
      return std::unexpected(std::move(error));
    }
    const std::string running = runningAppVersion();
    if (versionBelow(running, requiredAppVersion)) {
      platform::Logger::main().error("Cannot open document: Requires app version {}, current version is {}.",
                                     requiredAppVersion, running);
      platform::Error error(platform::kZQErrorDomain, kVersionErrorCode);
      error.userInfo[kRecoverySuggestionKey] = platform::formatString(
          platform::localizedString("ProjectTooNewErrorDescription"), {requiredAppVersion});
      error.userInfo[kRecoveryOptionsKey] = platform::localizedString("OK") + "\n" +
                                            platform::localizedString("ProjectTooNewOpenWebsiteButton");
      error.userInfo[kRecoveryAttempterKey] = "Document";
      error.localizedDescription = error.userInfo[kRecoverySuggestionKey];
      return std::unexpected(std::move(error));
    }
  }

  // Publish the version to the decoders.
  creatorVersion_ = appVersion;
  platform::Logger::main().info("Reading document \"{}\" created with v{}.",
                                fileURL() ? displayName() : std::string("?"), appVersion);
  context.set("ZQDocumentCreatorVersion", appVersion);
  creatorVersionIsBefore3_1_ = versionBelow(appVersion, "3.1");
  creatorVersionIsBefore3_2_ = versionBelow(appVersion, "3.2");
  context.set("ZQDocumentCreatedBetween2_5And3_1_1",
              std::any(!versionBelow(appVersion, "2.5") && versionBelow(appVersion, "3.1.1")));
  context.set("ZQDocumentCreatedBefore3_2", std::any(versionBelow(appVersion, "3.2")));
  context.set("ZQDocumentCreatedBefore4_3", std::any(versionBelow(appVersion, "4.3")));
  context.set("ZQDocumentCreatedBefore5_3", std::any(versionBelow(appVersion, "5.3")));

  auto body = coder.read([&](KeyedUnarchiver& c) { readProjectKeys(c, appVersion); });
  if (!body) {
    if (body.error().domain == platform::kZQErrorDomain && body.error().code == kReadErrorCode)
      return std::unexpected(std::move(body.error()));
    platform::Logger::main().error("*** ERROR: Cannot read the project: {}", body.error().debugDescription());
    return std::unexpected(Document::projectReadError().withUnderlying(std::move(body.error())));
  }
  coder.finishDecoding();
  return {};
}

void Document::readProjectKeys(KeyedUnarchiver& coder, const std::string& appVersion) {
  auto self = std::static_pointer_cast<Document>(shared_from_this());

  // Universes and fixtures.
  auto universes = coder.decodeArrayOfObjectsOfClass<Universe>("universes", OnRefusal::fail);
  if (!universes || universes->empty() ||
      std::ranges::any_of(*universes, [](const auto& universe) { return universe == nullptr; }))
    failRead(coder, "\"universes\" is missing or empty");
  {
    std::unordered_set<platform::UUID> seen;
    for (const auto& universe : *universes)
      if (!seen.insert(universe->uuid()).second) failRead(coder, "two universes have the same UUID");
  }
  universes_->setAllUniverses(std::move(*universes));

  auto profiles = coder.decodeArrayOfObjectsOfClass<ZQFixtureProfile>("fixtureProfiles", OnRefusal::fail);
  if (!profiles) failRead(coder, "\"fixtureProfiles\" is missing");
  {
    std::unordered_set<platform::UUID> seen;
    FixturesStore::Profiles table;
    for (const auto& profile : *profiles) {
      if (!profile) failRead(coder, "a fixture profile is missing");
      if (!seen.insert(profile->UUID()).second) failRead(coder, "two fixture profiles have the same UUID");
      table.push_back(profile);
    }
    if (auto set = fixtures_->setFixtureProfiles(table); !set)
      failRead(coder, set.error().text().value_or("the fixture profiles do not fit"));
  }

  if (coder.containsValueForKey("fixtures")) {
    auto fixtures = coder.decodeArrayOfObjectsOfClass<Fixture>("fixtures", OnRefusal::fail);
    if (!fixtures) failRead(coder, "\"fixtures\" is damaged");
    std::vector<std::shared_ptr<DMXFixture>> dmxFixtures;
    for (const auto& fixture : *fixtures) {
      auto dmx = std::dynamic_pointer_cast<DMXFixture>(fixture);
      if (!dmx) failRead(coder, "\"fixtures\" holds something other than a DMX fixture");
      dmx->migrateUniverseIndexToUUIDWithUniverses(*universes_);
      dmxFixtures.push_back(std::move(dmx));
    }
    fixtures_->rescueOrphanedDMXFixtures(dmxFixtures);
    if (auto linked = fixtures_->migrateUniversesFromPre40Document(dmxFixtures); !linked)
      failRead(coder, linked.error().text().value_or("the fixtures do not fit their universes"));
  } else if (auto linked = fixtures_->linkFixturesToUniverses(); !linked) {
    failRead(coder, linked.error().text().value_or("the fixtures do not fit their universes"));
  }
  removeUnusedDMXUniverses();

  // Stage, movement paths, flags, presets.
  auto stages = coder.decodeArrayOfObjectsOfClass<StageInterface>("stages", OnRefusal::fail);
  if (!stages || stages->size() != 1 || !stages->front())
    failRead(coder, "\"stages\" does not hold one stage");
  stage_ = stages->front();
  stage_->setDocument(self);

  if (coder.containsValueForKey("movementPaths")) {
    auto paths = UserMovementPathsStore::decodeMovementPaths(coder, "movementPaths");
    if (!paths) failRead(coder, "\"movementPaths\" is damaged");
    movementPaths_->setMovementPaths(*paths);
  }
  panAnglesIncludeInversion_ = coder.decodeBool("panAnglesIncludeInversion");

  auto root = coder.decodeObjectOfClass<ZQRootPresetGroup>("rootPresetGroup", OnRefusal::fail);
  if (!root) failRead(coder, "\"rootPresetGroup\" is missing");
  if (auto bare = presetList_->rootPresetGroup()) bare->setDocument(nullptr);
  presetList_->setRootPresetGroup(root);
  root->setDocument(self);

  if (auto saved = decodePreset(coder, "adHocPreset", "ZQOverridesPreset")) {
    saved->node().setName("SavedOverridesPreset");
    if (auto controller = saved->controllerForOutput())
      controller->setActive(false, std::nullopt, std::nullopt);
    detachedPresets_->addDetachedPreset(saved);
    detachedPresets_->setSavedOverridesPreset(saved);
  }
  auto defaultsPreset = decodePreset(coder, "defaultsPreset", "ZQDefaultsPreset");
  if (!defaultsPreset) {
    if (auto factory = ServiceSlot<PresetFactory>::current()) {
      defaultsPreset = factory->makeDefaultsPreset();
      defaultsPreset->node().setName("Defaults Preset");
    }
  }
  if (defaultsPreset) {
    if (auto controller = defaultsPreset->controllerForOutput())
      controller->setActive(true, std::nullopt, std::nullopt);
    detachedPresets_->addDetachedPreset(defaultsPreset);
    detachedPresets_->setDefaultsPreset(defaultsPreset);
  }

  // Live pages and styles. The delegate has turned old cuelists into pages.
  const platform::AllowedClasses pageClasses{ValueClass::array, platform::classOf<ZQLivePageBase>(),
                                             platform::classOf<ObsoleteCuelistInterface>()};
  LiveArea::Pages pages;
  if (coder.containsValueForKey("livePanels")) {
    auto value = coder.decodeValue("livePanels", pageClasses, OnRefusal::fail);
    auto decoded = value.objectArray<ZQLivePageBase>();
    if (!decoded || decoded->empty()) failRead(coder, "\"livePanels\" is damaged");
    pages = std::move(*decoded);
  } else if (auto factory = ServiceSlot<LivePageFactory>::current()) {
    pages.push_back(factory->makeControlPanel({}));
  }
  liveArea_->setControlPanels(pages);
  LiveArea::Page selected;
  if (coder.containsValueForKey("selectedLivePanel")) {
    selected = std::dynamic_pointer_cast<ZQLivePageBase>(coder.decodeObject(
        "selectedLivePanel",
        {platform::classOf<ZQLivePageBase>(), platform::classOf<ObsoleteCuelistInterface>()},
        OnRefusal::fail));
    if (!selected) failRead(coder, "\"selectedLivePanel\" is damaged");
  } else if (!pages.empty()) {
    selected = pages.front();
  }
  if (selected) liveArea_->selectControlPanel(selected, modelNow(), -1);

  if (coder.containsValueForKey("defaultCpanButtonSize")) {
    defaultStageTextFont_ = platform::decodeFont(coder, "defaultStageTextFont");
    defaultStageTextUnderlineStyle_ = coder.decodeInt64("defaultStageTextUnderlineStyle");
    defaultStageTextAlignment_ = coder.decodeInt64("defaultStageTextAlignment");
    defaultStageTextColor_ =
        platform::decodeColor(coder, "defaultStageTextColor").value_or(platform::RGBAColor::white());
    LiveArea& area = *liveArea_;
    if (auto size = coder.decodeSize("defaultCpanButtonSize")) area.setDefaultButtonSize(*size);
    area.setDefaultButtonFont(platform::decodeFont(coder, "defaultCpanButtonFont"));
    area.setDefaultButtonUnderlineStyle(coder.decodeInt64("defaultCpanButtonUnderlineStyle"));
    area.setDefaultButtonAlignment(coder.decodeInt64("defaultCpanButtonAlignment"));
    area.setDefaultButtonColorName(coder.decodeString("defaultCpanButtonColorName"));
    area.setDefaultFrameFont(platform::decodeFont(coder, "defaultCpanFrameFont"));
    area.setDefaultFrameUnderlineStyle(coder.decodeInt64("defaultCpanFrameUnderlineStyle"));
    area.setDefaultFrameAlignment(coder.decodeInt64("defaultCpanFrameAlignment"));
    area.setDefaultTextFont(platform::decodeFont(coder, "defaultCpanTextFont"));
    area.setDefaultTextUnderlineStyle(coder.decodeInt64("defaultCpanTextUnderlineStyle"));
    area.setDefaultTextAlignment(coder.decodeInt64("defaultCpanTextAlignment"));
    area.setDefaultTextColor(
        platform::decodeColor(coder, "defaultCpanTextColor").value_or(platform::RGBAColor::white()));
  }

  // Document-level stores and settings.
  if (auto curvesData = coder.decodeData("fadeCurves")) {
    if (auto curves = FadeCurvesStore::curvesFromPropertyList(*curvesData)) {
      fadeCurves_->setCurves(std::move(*curves));
    } else {
      platform::Logger::main().error("*** WARNING: Kept the fade curves: the project's are damaged ({}).",
                                     curves.error().debugDescription);
    }
  }
  if (auto favoritesData = coder.decodeData("colorFavorites")) {
    if (auto favorites =
            platform::decodeFromPropertyList<std::vector<ExtendedComponentColor>>(*favoritesData)) {
      setColorFavorites(std::move(*favorites));
    } else {
      platform::Logger::main().error(
          "*** WARNING: Kept the colour favourites: the project's are damaged ({}).",
          favorites.error().debugDescription);
    }
  }
  if (coder.containsValueForKey("effectTemplates")) {
    auto templates = DocumentEffectTemplatesStore::decodeTemplates(coder, "effectTemplates");
    if (!templates) failRead(coder, "\"effectTemplates\" is damaged");
    effectTemplates_->setAllEffectTemplates(std::move(*templates));
  }
  bindings_ = BindingsStore::decode(coder, self);

  std::optional<std::vector<std::string>> displayOrder;
  if (coder.containsValueForKey("featureIdentifiersDisplayOrder")) {
    displayOrder = coder.decodeArrayOfStrings("featureIdentifiersDisplayOrder", OnRefusal::fail);
    if (!displayOrder) failRead(coder, "\"featureIdentifiersDisplayOrder\" is damaged");
  }
  std::optional<std::set<std::string>> hidden;
  if (coder.containsValueForKey("hiddenFeatureIdentifiers")) {
    hidden =
        coder.decodeValue("hiddenFeatureIdentifiers", {ValueClass::set, ValueClass::string}, OnRefusal::fail)
            .stringSet();
    if (!hidden) failRead(coder, "\"hiddenFeatureIdentifiers\" is damaged");
  }
  featuresDisplayOrder_ = std::move(displayOrder);
  hiddenFeatures_ = std::move(hidden);
  expandedNodeUUIDs_.reset();
  if (coder.containsValueForKey("expandedNodeUUIDs")) {
    expandedNodeUUIDs_ =
        coder.decodeValue("expandedNodeUUIDs", {ValueClass::array, ValueClass::uuid}, OnRefusal::fail)
            .uuidArray();
    if (!expandedNodeUUIDs_) failRead(coder, "\"expandedNodeUUIDs\" is damaged");
  }
  selectedUniverseUUID_ = coder.decodeUUID("selectedUniverseUUID");
  setStageSnapshotData(coder.decodeData("stageSnapshotData"));

  if (coder.containsValueForKey(kMixingModesKey)) {
    auto modes =
        coder.decodeValue(kMixingModesKey, {ValueClass::dictionary, ValueClass::string, ValueClass::number});
    if (const auto* entries = modes.dictionaryValue()) {
      for (const auto& [key, value] : *entries) {
        const auto* name = std::get_if<std::string>(&key);
        const auto feature = name ? Feature::initFromString(*name) : std::nullopt;
        const auto mode = value.integerValue();
        if (!feature || !mode || (*mode != 0 && *mode != 1)) {
          platform::Logger::main().error("*** WARNING: Dropped a merge mode the project cannot use.");
          continue;
        }
        featureSettingsStore_->setMixingMode(static_cast<MergeMode>(*mode), *feature);
      }
    }
  }

  // Migrations, checks and completion.
  if (versionBelow(appVersion, "2.8")) stage_->reorderItemsForMigration();
  if (versionBelow(appVersion, "4.0.5"))
    if (auto triggers = ServiceSlot<LegacyLiveTriggersService>::current())
      triggers->markAbletonLiveTriggersNeedUpdate();

  fixtures_->verifyFixtureProfiles();
  fixtures_->verifyPersonalityIndexes();
  verifyStageItems();
  platform::NotificationCenter::defaultCenter().post(std::string(kDocumentVerifyFixturesNotification), self);
  presetList_->notePresetListNodesChanged();
  liveArea_->noteCuesChanged();
  detachedPresets_->createOverridesPresets();
  const auto stageItems = stage_->fixtureItemsMap();
  for (const auto& fixture : fixtures_->allFixtures()) fixture->updateIsDisabled(stageItems);
}

// ---- Saving with the shell, recovery

void Document::saveProjectToURL(const std::filesystem::path& url, platform::SaveOperation operation,
                                Completion completion) {
  if (auto services = ServiceSlot<ProjectSaveServices>::current()) {
    services->documentWillSave(url, operation);
    if (snapshotChangedSinceLastSave_) {
      auto image = stageSnapshotImage();
      setStageSnapshotImage(image);
      services->storeSnapshot(url, image);
      snapshotChangedSinceLastSave_ = false;
    } else if (operation == platform::SaveOperation::saveAs) {
      if (auto from = fileURL()) services->noteProjectCopied(*from, url);
    }
  }
  saveToURL(url, kProjectTypeIdentifier, operation, std::move(completion));
}

void Document::moveProjectToURL(const std::filesystem::path& url, Completion completion) {
  const auto from = fileURL();
  moveToURL(url, [this, from, completion = std::move(completion)](std::optional<platform::Error> error) {
    const auto to = fileURL();
    if (!error && from && to && *from != *to)
      if (auto services = ServiceSlot<ProjectSaveServices>::current()) services->noteProjectMoved(*from, *to);
    if (completion) completion(std::move(error));
  });
}

bool Document::attemptRecoveryFromError(const platform::Error& error, std::size_t optionIndex) {
  if (error.domain == platform::kZQErrorDomain && error.code == kVersionErrorCode && optionIndex == 1)
    if (auto shell = ServiceSlot<DocumentShellServices>::current()) shell->openDownloadsWebsite();
  return false;
}

}  // namespace tarnovel
