#include "app/document/tests/support/DocumentTestSupport.h"

#include "FixtureSpecs/DMXFixtureSpec.h"
#include "FixtureSpecs/HueFixtureSpec.h"
#include "HueOutput/HueBridge.h"
#include "HueOutput/HueBridgeResources.h"
#include "HueOutput/HueDevice.h"
#include "HueOutput/HueEnvironment.h"
#include "HueOutput/HueLog.h"
#include "HueOutput/HueRoom.h"
#include "app/document/ArchivedClasses.h"
#include "app/document/DMXFixture.h"
#include "app/document/Document.h"
#include "app/document/FixedOutputable.h"
#include "app/document/FixturesStore.h"
#include "app/document/HueFixture.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/coding/Serialization.h"
#include "platform/log/Assert.h"
#include "platform/net/ServiceBrowser.h"
#include "profiles/tools/BuiltInFixtureProfileDefinitions.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>

namespace tarnovel::test {

namespace fs = std::filesystem;

namespace {

// Settings and files of the tests live in a folder of their own, never in a
// real home folder.
struct TestHome {
  TestHome() {
    folder = fs::temp_directory_path() / ("tarnovel-document-tests-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    setenv("TARNOVEL_HOME", folder.c_str(), 1);
  }
  ~TestHome() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder;
};
const TestHome testHome;

std::shared_ptr<OutputController> makeRecording(const std::shared_ptr<ControllerLog>& log,
                                                const std::shared_ptr<Outputable>& outputable,
                                                OutputDesignation designation) {
  if (std::dynamic_pointer_cast<Document>(outputable))
    return std::make_shared<RecordingDocumentController>(log, outputable, designation);
  if (std::dynamic_pointer_cast<PresetInterface>(outputable))
    return std::make_shared<RecordingPresetController>(log, outputable, designation);
  return std::make_shared<RecordingController>(log, outputable, designation);
}

void registerTestClasses() {
  registerDocumentArchivedClasses();
  auto& registry = platform::ClassRegistry::shared();
  registry.registerClass<StandInPreset, ZQPresetListNode>("StandInPreset");
  registry.registerClass<StandInSequence, ZQPresetGroup>("StandInSequence");
  registry.registerClass<TestCue, ZQCueBase>("TestCue");
  registry.registerClass<TestCanvasItem, ZQCanvasItemBase>("TestCanvasItem");
  registry.registerClass<TestCanvasItemGroup, CanvasItemGroupBase>("TestCanvasItemGroup");
  registry.registerClass<TestLivePage, ZQLivePageBase>("TestLivePage");
  registry.registerClass<TestBindingsCategory, BindingsCategoryInterface>("TestBindingsCategory");
  registry.registerClass<TestEffectTemplate, EffectTemplateInterface>("TestEffectTemplate");
  registry.registerClass<StandInStage, StageInterface>("StandInStage");
  registry.registerClass<StandInFixtureStageItem, TestCanvasItem>("StandInFixtureStageItem");
}

}  // namespace

std::vector<ControllerCall> ControllerLog::callsOf(std::string_view outputable, std::string_view call) const {
  std::vector<ControllerCall> found;
  for (const auto& entry : calls)
    if (entry.outputable == outputable && entry.call == call) found.push_back(entry);
  return found;
}

std::string labelOf(const Outputable& outputable) {
  if (dynamic_cast<const Document*>(&outputable)) return "document";
  if (dynamic_cast<const LiveArea*>(&outputable)) return "live area";
  if (const auto* fixed = dynamic_cast<const FixedOutputable*>(&outputable))
    return fixed->kind() == FixedOutputable::Kind::fallback ? "fallback" : "calibration";
  if (const auto* node = dynamic_cast<const ZQTreeNode*>(&outputable)) return node->name();
  if (const auto* page = dynamic_cast<const ZQLivePageBase*>(&outputable)) return page->name();
  if (const auto* cue = dynamic_cast<const ZQCueBase*>(&outputable)) return cue->name();
  if (dynamic_cast<const CuelistWidgetInterface*>(&outputable)) return "cuelist";
  return "?";
}

template <class Base>
std::shared_ptr<OutputController> RecordingControllerOf<Base>::copyForDesignation(
    OutputDesignation designation) const {
  record("copy");
  auto copy = makeRecording(log_, outputable(), designation);
  if (active_) copy->setActive(true, activationTime_, std::nullopt);
  return copy;
}

template class RecordingControllerOf<OutputController>;
template class RecordingControllerOf<PresetOutputControllerInterface>;
template class RecordingControllerOf<DocumentOutputControllerInterface>;

void RecordingPresetController::takeOverEffectRunners(const OutputController& source,
                                                      const PersistentFPStore::EffectsMap& mapping) {
  record("takeOverEffectRunners");
  effectsSource = &source;
  mappedEffects = mapping.size();
}

std::shared_ptr<OutputController> RecordingControllerFactory::makeController(
    const std::shared_ptr<Outputable>& outputable, OutputDesignation designation) {
  return makeRecording(log, outputable, designation);
}

void TestOutputSession::reset(const std::shared_ptr<Document>&, std::function<void()> updateClosure) {
  if (resetting) {
    platform::softAssert(false, "The output session was reset during a reset. Ignored.");
    return;
  }
  resetting = true;
  ++resets;
  if (updateClosure) updateClosure();
  resetting = false;
}

void TestOutputSession::tearDown(std::function<void()> updateClosure) {
  ++tearDowns;
  if (updateClosure) updateClosure();
}

std::optional<Curve> TestFadeCurveCatalogue::curveWithIdentifier(std::string_view identifier) const {
  if (identifier == "easeIn")
    return *Curve::initValidating({{0, 0}, {0.5, 0.2}, {1, 1}},
                                  {Curve::SegmentType::curved, Curve::SegmentType::curved});
  return std::nullopt;
}

// ---- Presets

std::shared_ptr<StandInPreset> StandInPreset::make(bool mutableStore) {
  auto preset = std::make_shared<StandInPreset>();
  preset->mutableStore_ = mutableStore;
  preset->setUUID(platform::UUID::random());
  preset->setUp({});
  return preset;
}

void StandInPreset::encodeWithCoder(platform::KeyedArchiver& coder) const {
  ZQPresetListNode::encodeWithCoder(coder);
  if (auto data = platform::encodeToPropertyList(fpStore())) coder.encodeData(*data, "fpStore");
}

bool StandInPreset::initWithCoder(platform::KeyedUnarchiver& coder) {
  if (!ZQPresetListNode::initWithCoder(coder)) return false;
  if (auto data = coder.decodeData("fpStore")) {
    auto store = platform::decodeFromPropertyList<std::shared_ptr<PersistentFPStore>>(*data);
    if (!store) return false;
    setFPStore(std::move(*store));
  }
  return true;
}

void StandInPreset::setUp(const CopyOptions& options) {
  ZQPresetListNode::setUp(options);
  auto store = PersistentFPStore::make(mutableStore_);
  std::weak_ptr<StandInPreset> weakSelf = std::static_pointer_cast<StandInPreset>(shared_from_this());
  store->setGetUndoManager([weakSelf]() -> platform::UndoManager* {
    auto self = weakSelf.lock();
    return self ? self->undoManager() : nullptr;
  });
  store_.setValue(std::move(store));
  controllers_.makeControllers(std::static_pointer_cast<StandInPreset>(shared_from_this()),
                               ControllerActivation::none);
}

std::shared_ptr<ZQTreeNode> StandInPreset::makeSameKind() const {
  auto preset = std::make_shared<StandInPreset>();
  preset->mutableStore_ = mutableStore_;
  return preset;
}

std::shared_ptr<Outputable> StandInPreset::parentOutputable() const {
  return document();
}

std::unordered_set<platform::UUID> StandInPreset::affectedFixtureIDs() const {
  std::unordered_set<platform::UUID> ids;
  for (const auto& [id, container] : fpStore()->allContainers()) ids.insert(id);
  return ids;
}

void StandInPreset::setContentStore(const PresetInterface& source, PersistentFPStore::EffectsMap* mapping) {
  if (auto* undo = undoManager()) {
    std::weak_ptr<StandInPreset> weakSelf = std::static_pointer_cast<StandInPreset>(shared_from_this());
    undo->registerUndo(this, [weakSelf, previous = fpStore()] {
      if (auto self = weakSelf.lock()) self->setFPStore(previous);
    });
  }
  PersistentFPStore::EffectsMap local;
  auto copy = PersistentFPStore::copy(source.fpStore(), mutableStore_, mapping ? *mapping : local);
  copy->setGetUndoManager(fpStore()->getUndoManager());
  setFPStore(std::move(copy));
}

void StandInPreset::performEditViaEditingPreset(const std::function<void(PersistentFPStore& store)>& edit) {
  if (mutableStore_) {
    edit(*fpStore());
    return;
  }
  // Like a detached editing preset, the copy holds a container for every
  // fixture of the project while the edit runs, and the commit keeps only those.
  auto editing = PersistentFPStore::copy(fpStore(), true);
  auto document = this->document();
  PersistentFPStore::FixtureIDs projectFixtures;
  if (document)
    for (const auto& fixture : document->fixtures()->allFixtures()) projectFixtures.insert(fixture->uuid());
  PersistentFPStore::FixtureIDs before;
  for (const auto& [id, container] : editing->allContainers()) before.insert(id);
  if (document) {
    PersistentFPStore::FixtureIDs during = projectFixtures;
    during.insert(before.begin(), before.end());
    editing->matchFixtures(during);
  }
  edit(*editing);
  if (document) {
    PersistentFPStore::FixtureIDs kept;
    for (const auto& [id, container] : editing->allContainers())
      if (projectFixtures.contains(id) && (before.contains(id) || !container->isEmpty())) kept.insert(id);
    editing->matchFixtures(kept);
  }
  if (auto* undo = undoManager()) {
    std::weak_ptr<StandInPreset> weakSelf = std::static_pointer_cast<StandInPreset>(shared_from_this());
    undo->registerUndo(this, [weakSelf, previous = fpStore()] {
      if (auto self = weakSelf.lock()) self->setFPStore(previous);
    });
  }
  auto committed = PersistentFPStore::copy(editing, false);
  committed->setGetUndoManager(fpStore()->getUndoManager());
  setFPStore(std::move(committed));
}

std::shared_ptr<StandInSequence> StandInSequence::make() {
  auto sequence = ZQTreeNode::make<StandInSequence>();
  sequence->controllers_.makeControllers(sequence, ControllerActivation::none);
  return sequence;
}

std::shared_ptr<Outputable> StandInSequence::parentOutputable() const {
  return document();
}

// ---- Cues

std::shared_ptr<TestCue> TestCue::make(std::string name, std::shared_ptr<PresetInterface> adHocPreset) {
  auto cue = std::make_shared<TestCue>();
  cue->name_ = std::move(name);
  cue->adHocPreset_ = std::move(adHocPreset);
  cue->controllers_.makeControllers(cue, ControllerActivation::none);
  return cue;
}

std::shared_ptr<ZQCueBase> TestCue::copyCue(const CopyOptions& options) const {
  auto copy = make(name_, adHocPreset_);
  if (copyOptionIsTrue(options, kCopyOptionKeepUUIDs)) copy->uuid_ = uuid_;
  copy->intensity_ = intensity_;
  copy->requiresUnlockedApp_ = requiresUnlockedApp_;
  return copy;
}

std::optional<platform::CodingValue> TestCue::cuePropertyList() const {
  return platform::CodingValue(
      platform::CodingDictionary{{"UUID", platform::CodingValue(uuid_.uuidString())},
                                 {"name", platform::CodingValue(name_)},
                                 {"intensity", platform::CodingValue(intensity_)},
                                 {"requiresUnlockedApp", platform::CodingValue(requiresUnlockedApp_)}});
}

platform::UndoManager* TestCue::undoManager() const {
  auto node = this->node();
  return node ? node->undoManager() : nullptr;
}

void TestCue::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeUUID(uuid_, "UUID");
  coder.encodeString(name_, "name");
  coder.encodeDouble(intensity_, "intensity");
  if (adHocPreset_)
    coder.encodeObject(
        std::dynamic_pointer_cast<const platform::Archivable>(adHocPreset_->node().shared_from_this()),
        "adHocPreset");
}

bool TestCue::initWithCoder(platform::KeyedUnarchiver& coder) {
  uuid_ = coder.decodeUUID("UUID").value_or(platform::UUID::random());
  name_ = coder.decodeString("name").value_or("");
  intensity_ = coder.decodeDouble("intensity");
  adHocPreset_ =
      std::dynamic_pointer_cast<PresetInterface>(coder.decodeObjectOfClass<ZQPresetListNode>("adHocPreset"));
  controllers_.makeControllers(std::static_pointer_cast<TestCue>(shared_from_this()),
                               ControllerActivation::none);
  return true;
}

const platform::ObservableClass& TestCue::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<TestCue>("TestCue").property("name", &TestCue::name,
                                                                       &TestCue::setName);
  return description;
}

std::shared_ptr<ZQCueBase> TestCueFactory::makeCueFromPropertyList(
    const platform::CodingValue& propertyList) {
  const auto* list = propertyList.dictionaryValue();
  if (!list) return nullptr;
  const auto* name = list->find("name");
  if (!name || !name->stringValue()) return nullptr;
  auto cue = TestCue::make(*name->stringValue());
  if (const auto* uuid = list->find("UUID"); uuid && uuid->stringValue())
    if (auto parsed = platform::UUID::fromString(*uuid->stringValue())) cue->setUUID(*parsed);
  if (const auto* intensity = list->find("intensity")) cue->setIntensity(intensity->realValue().value_or(1));
  if (const auto* required = list->find("requiresUnlockedApp"))
    cue->setRequiresUnlockedApp(required->boolValue().value_or(false));
  return cue;
}

// ---- Canvas items

std::shared_ptr<TestCanvasItem> TestCanvasItem::make(std::string label, platform::Rect rect) {
  auto item = std::make_shared<TestCanvasItem>();
  item->label = std::move(label);
  item->rect_ = rect;
  return item;
}

std::shared_ptr<ZQCanvasItemBase> TestCanvasItem::copyItem() const {
  return make(label + " copy", rect_);
}

void TestCanvasItem::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeString(label, "label");
  coder.encodeRect(rect_, "rect");
}

bool TestCanvasItem::initWithCoder(platform::KeyedUnarchiver& coder) {
  label = coder.decodeString("label").value_or("");
  rect_ = coder.decodeRect("rect").value_or(platform::Rect{});
  return true;
}

const platform::ObservableClass& TestCanvasItem::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<TestCanvasItem>("TestCanvasItem")
          .property("rect", &TestCanvasItem::rect, &TestCanvasItem::setRect);
  return description;
}

void TestCanvasItemGroup::setMembers(Members members) {
  for (const auto& item : members_)
    if (auto test = std::dynamic_pointer_cast<TestCanvasItem>(item)) test->setGroup(nullptr);
  members_ = std::move(members);
  auto self = std::static_pointer_cast<CanvasItemGroupBase>(shared_from_this());
  for (const auto& item : members_)
    if (auto test = std::dynamic_pointer_cast<TestCanvasItem>(item)) test->setGroup(self);
}

void TestCanvasItemGroup::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeValue(platform::ArchiveValue::setOf(members_), "members");
}

bool TestCanvasItemGroup::initWithCoder(platform::KeyedUnarchiver& coder) {
  auto value =
      coder.decodeValue("members", {platform::ValueClass::set, platform::classOf<ZQCanvasItemBase>()});
  auto items = value.objectArray<ZQCanvasItemBase>();
  if (!items) return false;
  setMembers(Members(items->begin(), items->end()));
  return true;
}

std::shared_ptr<TestCuelistWidget> TestCuelistWidget::make(std::shared_ptr<ZQRootCueGroup> root) {
  auto widget = std::make_shared<TestCuelistWidget>();
  widget->label = "cuelist";
  widget->root_ = std::move(root);
  widget->controllers_.makeControllers(widget, ControllerActivation::none);
  widget->root_->setCuelist(widget);
  return widget;
}

void TestCuelistWidget::setDocument(const std::shared_ptr<Document>& document) {
  willChangeValueForKey("document");
  document_ = document;
  didChangeValueForKey("document");
}

const platform::ObservableClass& TestCuelistWidget::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<TestCuelistWidget, TestCanvasItem>("TestCuelistWidget")
          .readOnly<std::shared_ptr<Document>>(
              "document", [](const TestCuelistWidget& widget) { return widget.document(); });
  return description;
}

// ---- Pages

std::shared_ptr<TestLivePage> TestLivePage::make(std::string name, double fadeDuration) {
  auto page = std::make_shared<TestLivePage>();
  page->name_ = std::move(name);
  page->fadeDuration_ = fadeDuration;
  page->controllers_.makeControllers(page, ControllerActivation::none);
  page->canvas_->setControlPanel(page);
  return page;
}

void TestLivePage::setDocument(const std::shared_ptr<Document>& document) {
  ZQLivePageBase::setDocument(document);
  if (auto widget = std::dynamic_pointer_cast<TestCuelistWidget>(cuelist())) widget->setDocument(document);
}

std::shared_ptr<CuelistWidgetInterface> TestLivePage::cuelist() const {
  for (const auto& item : *canvas_->items())
    if (auto widget = std::dynamic_pointer_cast<TestCuelistWidget>(item)) return widget;
  return nullptr;
}

std::shared_ptr<TestCuelistWidget> TestLivePage::addCuelist() {
  auto widget = TestCuelistWidget::make(ZQTreeNode::make<ZQRootCueGroup>());
  widget->setDocument(document());
  canvas_->addItem(widget);
  return widget;
}

void TestLivePage::activateCuesAtStartup(bool reset, double time) {
  startupActivations.emplace_back(reset, time);
}

std::shared_ptr<ZQLivePageBase> TestLivePage::copyWithOptions(
    const CopyOptions& options, std::map<platform::UUID, platform::UUID>* uuidsMap) const {
  auto copy = make(name_, fadeDuration_);
  if (copyOptionIsTrue(options, kCopyOptionKeepUUIDs)) copy->uuid_ = uuid_;
  for (const auto& button : buttons_)
    if (auto cue = button->cue()) copy->addButton(cue->copyCue(options));
  if (uuidsMap) (*uuidsMap)[uuid_] = copy->uuid_;
  return copy;
}

std::shared_ptr<Outputable> TestLivePage::parentOutputable() const {
  return document();
}

void TestLivePage::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeUUID(uuid_, "UUID");
  coder.encodeString(name_, "name");
  std::vector<std::shared_ptr<ZQCueBase>> cues;
  for (const auto& button : buttons_) cues.push_back(button->cue());
  coder.encodeArrayOfObjects(cues, "cues");
}

bool TestLivePage::initWithCoder(platform::KeyedUnarchiver& coder) {
  uuid_ = coder.decodeUUID("UUID").value_or(platform::UUID::random());
  name_ = coder.decodeString("name").value_or("");
  for (auto& cue : coder.decodeArrayOfObjectsOfClass<ZQCueBase>("cues").value_or(
           std::vector<std::shared_ptr<ZQCueBase>>{}))
    addButton(std::move(cue));
  return true;
}

std::shared_ptr<ZQLivePageBase> TestLivePageFactory::makeControlPanel(const CopyOptions&) {
  return TestLivePage::make("Page");
}

std::shared_ptr<CuelistWidgetInterface> TestLivePageFactory::makeCuelistWidget(
    const std::shared_ptr<ZQRootCueGroup>& root) {
  return TestCuelistWidget::make(root);
}

// ---- Bindings, templates

std::shared_ptr<BindingInterface> TestBindingsConfiguration::bindingWithUUID(
    const platform::UUID& uuid) const {
  for (const auto& binding : bindings_)
    if (binding->uuid() == uuid) return binding;
  return nullptr;
}

std::vector<std::shared_ptr<BindingInterface>> TestBindingsConfiguration::bindingsMatchingActionParameters(
    const ActionParameters& parameters) const {
  std::vector<std::shared_ptr<BindingInterface>> found;
  for (const auto& binding : bindings_)
    if (actionParametersMatch(binding->actionParameters(), parameters)) found.push_back(binding);
  return found;
}

std::shared_ptr<BindingInterface> TestBindingsConfiguration::add(ActionParameters parameters) {
  bindings_.push_back(std::make_shared<TestBinding>(std::move(parameters)));
  return bindings_.back();
}

std::shared_ptr<TestBindingsConfiguration> TestBindingsCategory::addConfiguration() {
  configurations_.push_back(std::make_shared<TestBindingsConfiguration>());
  if (!current_) current_ = configurations_.back();
  return configurations_.back();
}

void TestBindingsCategory::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeString(identifier_, "identifier");
  coder.encodeInt64(static_cast<std::int64_t>(configurations_.size()), "configurationCount");
}

bool TestBindingsCategory::initWithCoder(platform::KeyedUnarchiver& coder) {
  identifier_ = coder.decodeString("identifier").value_or("");
  const auto count = coder.decodeInt64("configurationCount");
  for (std::int64_t i = 0; i < count && i < 16; ++i) addConfiguration();
  return true;
}

std::shared_ptr<BindingsCategoryInterface> TestBindingsCategoryFactory::makeCategory(
    std::string_view identifier) {
  auto category = std::make_shared<TestBindingsCategory>();
  category->identifier_ = std::string(identifier);
  category->addConfiguration();
  return category;
}

void TestEffectTemplate::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeString(name, "name");
}

bool TestEffectTemplate::initWithCoder(platform::KeyedUnarchiver& coder) {
  name = coder.decodeString("name").value_or("");
  return true;
}

// ---- Stage

std::shared_ptr<StandInFixtureStageItem> StandInFixtureStageItem::make(std::shared_ptr<Fixture> fixture,
                                                                       std::uint64_t instanceIndex) {
  auto item = std::make_shared<StandInFixtureStageItem>();
  item->label = fixture->shortName() + " #" + std::to_string(instanceIndex);
  item->fixtureType_ = fixture->fixtureType();
  item->fixture_ = std::move(fixture);
  item->instanceIndex_ = instanceIndex;
  item->setInitialSize();
  return item;
}

void StandInFixtureStageItem::encodeWithCoder(platform::KeyedArchiver& coder) const {
  TestCanvasItem::encodeWithCoder(coder);
  coder.encodeObject(fixture_, "fixture");
  coder.encodeInt64(static_cast<std::int64_t>(instanceIndex_), "instanceIndex");
  coder.encodeBool(disabled_, "disabled");
}

bool StandInFixtureStageItem::initWithCoder(platform::KeyedUnarchiver& coder) {
  if (!TestCanvasItem::initWithCoder(coder)) return false;
  fixture_ = coder.decodeObjectOfClass<Fixture>("fixture");
  if (!fixture_) return false;
  instanceIndex_ = static_cast<std::uint64_t>(std::max<std::int64_t>(coder.decodeInt64("instanceIndex"), 0));
  disabled_ = coder.decodeBool("disabled");
  return true;
}

void StandInFixtureStageItem::setIsDisabled(bool disabled) {
  disabled_ = disabled;
  fixture_->updateIsDisabled();
}

void StandInFixtureStageItem::adoptLayout(const FixtureStageItemInterface& other) {
  const auto& model = dynamic_cast<const StandInFixtureStageItem&>(other);
  setRect(model.rect());
  disabled_ = model.disabled_;
}

std::shared_ptr<StandInStage> StandInStage::make() {
  auto stage = std::make_shared<StandInStage>();
  stage->canvas_->setDelegate(stage);
  return stage;
}

FixtureStageItems StandInStage::fixtureItems() const {
  FixtureStageItems items;
  for (const auto& item : *canvas_->items())
    if (auto fixtureItem = std::dynamic_pointer_cast<StandInFixtureStageItem>(item))
      items.push_back(fixtureItem);
  return items;
}

std::map<platform::UUID, FixtureStageItems> StandInStage::fixtureItemsMap() const {
  std::map<platform::UUID, FixtureStageItems> map;
  for (const auto& item : fixtureItems()) map[item->fixture()->uuid()].push_back(item);
  for (auto& [id, items] : map)
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a->instanceIndex() < b->instanceIndex(); });
  return map;
}

void StandInStage::setIsAddingNewFixtureItems(bool adding) {
  adding_ = adding;
}

platform::UndoManager* StandInStage::undoManagerForCanvas(const ZQCanvas&) {
  auto document = this->document();
  return document ? document->undoManager() : nullptr;
}

void StandInStage::canvasDidAddItems(ZQCanvas&, const Items& items) {
  addingFlagsSeen.push_back(adding_);
  if (adding_) placedItems += items.size();
}

void StandInStage::encodeWithCoder(platform::KeyedArchiver& coder) const {
  canvas_->encodeItemsAndGroups(coder);
}

bool StandInStage::initWithCoder(platform::KeyedUnarchiver& coder) {
  canvas_->setDelegate(std::static_pointer_cast<StandInStage>(shared_from_this()));
  canvas_->decodeItemsAndGroups(coder);
  return true;
}

// ---- Hue

HueBridgeModel::HueBridgeModel(std::string_view resources) {
  HueEnvironment::Setup setup;
  setup.log = std::make_shared<HueLog>(testHome.folder / "Tarnovel Hue.log");
  setup.bridgeCAFile = testHome.folder / "Hue Bridge CA.pem";
  setup.makeServiceBrowser = [] { return std::unique_ptr<platform::ServiceBrowser>(); };
  setup.computerName = "Document tests";
  environment = HueEnvironment::make(std::move(setup));
  bridge = HueBridge::make("127.0.0.1", 9, "ecb5fafffe000001", "BSB002", environment);
  auto data = platform::readJSON(resources);
  if (!data || !data->arrayValue()) platform::fatal("The test's Hue resources are no JSON array.");
  environment->model().call([&] {
    auto reading = parseHueResources(*data->arrayValue(), environment);
    for (const auto& room : reading.rooms) bridge->insertRoom(room);
    devices_ = std::move(reading.devicesByID);
  });
}

HueBridgeModel::~HueBridgeModel() {
  // The model's objects belong to its executor: let them go there.
  environment->model().call([&] {
    devices_.clear();
    bridge.reset();
  });
}

void HueBridgeModel::drain() const {
  environment->model().call([] {});
}

std::shared_ptr<HueDevice> HueBridgeModel::device(const std::string& id) const {
  auto found = devices_.find(id);
  return found == devices_.end() ? nullptr : found->second;
}

// ---- Specs

void SpecBuilder::build(const Document& document) {
  specs.clear();
  std::int64_t index = 0;
  for (const auto& fixture : document.fixtures()->allFixtures()) {
    std::shared_ptr<const FixtureSpec> spec;
    if (auto dmx = std::dynamic_pointer_cast<DMXFixture>(fixture))
      spec = DMXFixtureSpec::make(dmx, index, 1);
    else if (auto hue = std::dynamic_pointer_cast<HueFixture>(fixture))
      spec = std::make_shared<const HueFixtureSpec>(hue, index, 1);
    fixture->setSpec(spec);
    specs.push_back(std::move(spec));
    ++index;
  }
}

// ---- Patches

std::shared_ptr<const ZQFixtureProfile> builtInProfile(std::string_view fileName) {
  static const auto profiles = [] {
    std::map<std::string, std::shared_ptr<const ZQFixtureProfile>, std::less<>> made;
    for (const auto& definition : builtInFixtureProfileDefinitions())
      made.emplace(definition.fileName, definition.make());
    return made;
  }();
  return profiles.at(std::string(fileName));
}

DMXFixturePatchingDescriptor newDMXFixture(std::string_view profileFile, std::string name,
                                           std::uint64_t address, std::int64_t mode) {
  DMXFixturePatchingDescriptor descriptor;
  descriptor.fixtureProfile = builtInProfile(profileFile);
  descriptor.shortName = std::move(name);
  descriptor.address = address;
  descriptor.personalityIndex = mode;
  descriptor.isNewFixture = true;
  return descriptor;
}

HueFixturePatchingDescriptor newHueLight(std::string name, std::string deviceID, std::string archetype) {
  HueFixturePatchingDescriptor descriptor;
  descriptor.shortName = std::move(name);
  descriptor.deviceID = std::move(deviceID);
  descriptor.deviceName = descriptor.shortName;
  descriptor.productName = "Hue color lamp";
  descriptor.manufacturerName = "Signify Netherlands B.V.";
  descriptor.modelID = "LCA001";
  descriptor.archetype = std::move(archetype);
  descriptor.address = "/light/" + descriptor.deviceID;
  descriptor.isNewFixture = true;
  return descriptor;
}

HueUniversePatchingDescriptor newHueBridgeWithTwoLights() {
  HueUniversePatchingDescriptor bridge;
  bridge.bridgeID = "ECB5FAFFFE000000";
  bridge.bridgeName = "Hue";
  HueRoomPatchingDescriptor room;
  room.roomID = "room";
  room.roomName = "Studio";
  room.hueFixturePatchingDescriptors = {newHueLight("Hue 1", "d1"), newHueLight("Hue 2", "d2")};
  bridge.hueRoomPatchingDescriptors = {room};
  return bridge;
}

std::expected<void, TarnovelError> applyPatch(Document& document,
                                              std::vector<UniversePatchingDescriptor>& patch,
                                              FixtureAncestryTable& ancestry) {
  std::expected<void, TarnovelError> result;
  resetOutputSession(std::static_pointer_cast<Document>(document.shared_from_this()),
                     [&] { result = document.applyPatching(patch, ancestry); });
  return result;
}

std::expected<std::shared_ptr<Document>, platform::Error> reopenedThroughProjectFile(Document& project) {
  platform::SaveContext context;
  auto file = project.dataOfType(kProjectTypeIdentifier, context);
  if (!file) return std::unexpected(std::move(file.error()));
  auto reopened = Document::make();
  if (auto opened = reopened->readFromData(*file, kProjectTypeIdentifier); !opened)
    return std::unexpected(std::move(opened.error()));
  return reopened;
}

// ---- Environment

DocumentTestEnvironment::DocumentTestEnvironment()
    : controllersSlot_(controllers),
      sessionSlot_(session),
      clockSlot_(clock),
      presetsSlot_(std::make_shared<StandInPresetFactory>()),
      cuesSlot_(std::make_shared<TestCueFactory>()),
      pagesSlot_(std::make_shared<TestLivePageFactory>()),
      bindingsSlot_(std::make_shared<TestBindingsCategoryFactory>()),
      fadeCurvesSlot_(std::make_shared<TestFadeCurveCatalogue>()),
      liveTriggersSlot_(liveTriggers),
      stagesSlot_(std::make_shared<StandInStageFactory>()) {
  registerTestClasses();
}

DocumentTestEnvironment::~DocumentTestEnvironment() = default;

void endEvent(platform::UndoManager& undo) {
  undo.eventLoopTurnDidEnd();
}

}  // namespace tarnovel::test
