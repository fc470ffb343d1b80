#pragma once

// Stand-ins for the subsystems above the document model, each speaking the
// narrow interface the model declares: controllers that record every call,
// presets holding real payload stores, cues, live pages with buttons and a
// cuelist widget, canvas items and groups, bindings categories, effect
// templates, a clock and an output session. DocumentTestEnvironment installs
// them all for one test.

#include "FixtureSpecs/FixtureInterface.h"
#include "TarnovelBase/TarnovelError.h"
#include "app/document/BindingsStore.h"
#include "app/document/DocumentStores.h"
#include "app/document/LiveArea.h"
#include "app/document/LivePages.h"
#include "app/document/OutputSession.h"
#include "app/document/PatchingDescriptors.h"
#include "app/document/PresetInterfaces.h"
#include "app/document/ServiceSlot.h"
#include "app/document/StageInterfaces.h"
#include "app/document/ZQCanvas.h"
#include "app/document/ZQCueBase.h"
#include "app/document/ZQCuelistNode.h"
#include "app/document/ZQPresetListNode.h"
#include "platform/undo/UndoManager.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnovel {
class HueBridge;
class HueDevice;
class HueEnvironment;
}  // namespace tarnovel

namespace tarnovel::test {

// ---- Controllers

// One call a controller received.
struct ControllerCall {
  std::string outputable;  // the outputable's label
  OutputDesignation designation = OutputDesignation::output;
  std::string call;  // "setActive", "freeze", "detach", ...
  bool active = false;
  std::optional<double> time;
  std::optional<FadeParameters> fade;
};

// Every call of every recording controller, in order.
class ControllerLog {
 public:
  void add(ControllerCall call) { calls.push_back(std::move(call)); }
  // The calls of one kind, made on the outputable with this label.
  std::vector<ControllerCall> callsOf(std::string_view outputable, std::string_view call) const;
  std::vector<ControllerCall> calls;
};

// The label a recording controller gives its outputable in the log.
std::string labelOf(const Outputable& outputable);

template <class Base>
class RecordingControllerOf : public Base {
 public:
  RecordingControllerOf(std::shared_ptr<ControllerLog> log, const std::shared_ptr<Outputable>& outputable,
                        OutputDesignation designation)
      : log_(std::move(log)),
        outputable_(outputable),
        designation_(designation),
        label_(outputable ? labelOf(*outputable) : "") {}

  OutputDesignation designation() const override { return designation_; }
  std::shared_ptr<Outputable> outputable() const override { return outputable_.lock(); }
  std::shared_ptr<OutputController> parentController() const override { return parent_.lock(); }
  void setParentController(const std::shared_ptr<OutputController>& parent) override { parent_ = parent; }
  void attachMixerSourceToParent() override { record("attach"); }
  bool isActive() const override { return active_; }
  double activationTime() const override { return activationTime_; }
  void setActive(bool active, std::optional<double> time, std::optional<FadeParameters> fade) override {
    record("setActive", active, time, fade);
    if (active && !active_) activationTime_ = time.value_or(0);
    active_ = active;
  }
  std::shared_ptr<OutputController> copyForDesignation(OutputDesignation designation) const override;
  void adoptState(const OutputController& other) override {
    record("adoptState");
    adoptedFrom = &other;
  }
  void detachFromOutputable() override {
    record("detach");
    outputable_.reset();
  }
  void freeze(double time) override { record("freeze", false, time); }
  void unfreeze(double time) override { record("unfreeze", false, time); }

  const OutputController* adoptedFrom = nullptr;

 protected:
  void record(std::string call, bool active = false, std::optional<double> time = std::nullopt,
              std::optional<FadeParameters> fade = std::nullopt) const {
    // Names are often given after the controllers exist, so the label is taken at each call.
    if (auto outputable = outputable_.lock()) label_ = labelOf(*outputable);
    log_->add({label_, designation_, std::move(call), active, time, std::move(fade)});
  }
  std::shared_ptr<ControllerLog> log_;

 private:
  std::weak_ptr<Outputable> outputable_;
  std::weak_ptr<OutputController> parent_;
  OutputDesignation designation_;
  mutable std::string label_;
  bool active_ = false;
  double activationTime_ = 0;
};

using RecordingController = RecordingControllerOf<OutputController>;

class RecordingPresetController : public RecordingControllerOf<PresetOutputControllerInterface> {
 public:
  using RecordingControllerOf::RecordingControllerOf;
  void takeOverEffectRunners(const OutputController& source,
                             const PersistentFPStore::EffectsMap& mapping) override;
  const OutputController* effectsSource = nullptr;
  std::size_t mappedEffects = 0;
};

class RecordingDocumentController : public RecordingControllerOf<DocumentOutputControllerInterface> {
 public:
  using RecordingControllerOf::RecordingControllerOf;
  double systemMasterIntensity() const override { return systemMaster; }
  void setSystemMasterIntensity(double intensity) override { systemMaster = intensity; }
  double userMasterIntensity() const override { return userMaster; }
  void setUserMasterIntensity(double intensity) override { userMaster = intensity; }
  void restoreUserMasterIntensity(double intensity) override {
    userMaster = intensity;
    record("restoreUserMasterIntensity");
  }
  double systemMaster = 0;
  double userMaster = 1;
};

class RecordingControllerFactory : public OutputControllerFactory {
 public:
  std::shared_ptr<OutputController> makeController(const std::shared_ptr<Outputable>& outputable,
                                                   OutputDesignation designation) override;
  std::shared_ptr<ControllerLog> log = std::make_shared<ControllerLog>();
};

// ---- Output session, clock, fade curves

class TestOutputSession : public OutputSessionService {
 public:
  bool sessionExists() const override { return true; }
  bool isInBlindMode() const override { return blind; }
  bool isResetting() const override { return resetting; }
  void reset(const std::shared_ptr<Document>& document, std::function<void()> updateClosure) override;
  void tearDown(std::function<void()> updateClosure) override;
  bool blind = false;
  bool resetting = false;
  int resets = 0;
  int tearDowns = 0;
};

class TestClock : public ModelClock {
 public:
  double now() const override { return time; }
  double time = 1000;
};

class TestFadeCurveCatalogue : public BuiltInFadeCurveCatalogue {
 public:
  std::optional<Curve> curveWithIdentifier(std::string_view identifier) const override;
};

class TestLiveTriggers : public LiveTriggersService {
 public:
  void setLiveBindingsNeedUpdate(bool needsUpdate) override { updates += needsUpdate ? 1 : 0; }
  int updates = 0;
};

// ---- Presets

// A preset of the presets subsystem as far as the model needs one: a real
// payload store in a box and controllers made through the factory.
class StandInPreset : public ZQPresetListNode, public PresetInterface {
 public:
  static std::shared_ptr<StandInPreset> make(bool mutableStore = false);

  ZQPresetListNode& node() override { return *this; }
  std::shared_ptr<PersistentFPStore> fpStore() const override { return store_.value(); }
  void setFPStore(std::shared_ptr<PersistentFPStore> store) { store_.setValue(std::move(store)); }
  void setContentStore(const PresetInterface& source, PersistentFPStore::EffectsMap* mapping) override;
  void performEditViaEditingPreset(const std::function<void(PersistentFPStore& store)>& edit) override;
  bool keepsMutableStore() const { return mutableStore_; }

  std::shared_ptr<OutputController> controllerForOutput() const override { return controllers_.output(); }
  std::shared_ptr<OutputController> controllerForPreview() const override { return controllers_.preview(); }
  void setControllerForPreview(std::shared_ptr<OutputController> controller) override {
    controllers_.setPreview(std::move(controller));
  }
  std::shared_ptr<Outputable> parentOutputable() const override;

  // The fixture IDs of the store.
  std::unordered_set<platform::UUID> affectedFixtureIDs() const override;

  // The node's keys and the content store as a property list ("fpStore").
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 protected:
  void setUp(const CopyOptions& options) override;
  std::shared_ptr<ZQTreeNode> makeSameKind() const override;

 private:
  bool mutableStore_ = false;
  Atomic<std::shared_ptr<PersistentFPStore>> store_;
  OutputControllerBoxes controllers_;
};

class StandInSequence : public ZQPresetGroup, public SequenceInterface {
 public:
  static std::shared_ptr<StandInSequence> make();
  void endMetaModifierUndoCoalescing() override { ++coalescingEnds; }
  int coalescingEnds = 0;

  std::shared_ptr<OutputController> controllerForOutput() const override { return controllers_.output(); }
  std::shared_ptr<OutputController> controllerForPreview() const override { return controllers_.preview(); }
  void setControllerForPreview(std::shared_ptr<OutputController> controller) override {
    controllers_.setPreview(std::move(controller));
  }
  std::shared_ptr<Outputable> parentOutputable() const override;

 protected:
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<StandInSequence>(); }

 private:
  OutputControllerBoxes controllers_;
};

class StandInPresetFactory : public PresetFactory {
 public:
  std::shared_ptr<PresetInterface> makeDetachedPreset() override { return StandInPreset::make(true); }
  std::shared_ptr<PresetInterface> makeOverridesPreset() override { return StandInPreset::make(true); }
  std::shared_ptr<PresetInterface> makeDefaultsPreset() override { return StandInPreset::make(true); }
};

// ---- Cues, pages, canvas items

class TestCue : public ZQCueBase {
 public:
  static std::shared_ptr<TestCue> make(std::string name,
                                       std::shared_ptr<PresetInterface> adHocPreset = nullptr);

  platform::UUID uuid() const override { return uuid_; }
  void setUUID(platform::UUID uuid) { uuid_ = uuid; }
  std::string name() const override { return name_; }
  void setName(std::string name) override { changeProperty("name", name_, std::move(name)); }
  double intensity() const { return intensity_; }
  void setIntensity(double intensity) override { intensity_ = intensity; }
  bool requiresUnlockedApp() const override { return requiresUnlockedApp_; }
  void setRequiresUnlockedApp(bool required) override { requiresUnlockedApp_ = required; }
  std::shared_ptr<PresetInterface> adHocPreset() const override { return adHocPreset_; }
  void endUndoCoalescing() override { ++coalescingEnds; }
  void migrateSpeedControl() override { ++speedMigrations; }
  std::shared_ptr<ZQCueBase> copyCue(const CopyOptions& options) const override;
  std::optional<platform::CodingValue> cuePropertyList() const override;

  platform::UndoManager* undoManager() const override;
  std::vector<std::string> keysToObserveForUndo() const override { return {"name"}; }

  std::shared_ptr<OutputController> controllerForOutput() const override { return controllers_.output(); }
  std::shared_ptr<OutputController> controllerForPreview() const override { return controllers_.preview(); }
  void setControllerForPreview(std::shared_ptr<OutputController> controller) override {
    controllers_.setPreview(std::move(controller));
  }
  std::shared_ptr<Outputable> parentOutputable() const override { return nullptr; }

  // "UUID", "name", "intensity" and "adHocPreset" when it has one.
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

  int coalescingEnds = 0;
  int speedMigrations = 0;

 private:
  platform::UUID uuid_ = platform::UUID::random();
  std::string name_;
  double intensity_ = 1;
  bool requiresUnlockedApp_ = false;
  std::shared_ptr<PresetInterface> adHocPreset_;
  OutputControllerBoxes controllers_;
};

// Makes TestCues from their property lists ({"UUID", "name", "intensity", "requiresUnlockedApp"}).
class TestCueFactory : public CueFactory {
 public:
  std::shared_ptr<ZQCueBase> makeCueFromPropertyList(const platform::CodingValue& propertyList) override;
};

// A plain rectangle item ("rect" archived).
class TestCanvasItem : public ZQCanvasItemBase {
 public:
  static std::shared_ptr<TestCanvasItem> make(std::string label, platform::Rect rect = {});

  platform::Rect rect() const override { return rect_; }
  void setRect(platform::Rect rect) override { changeProperty("rect", rect_, rect); }
  platform::Point center() const override { return {rect_.midX(), rect_.midY()}; }
  void setInitialSize() override { rect_.size = {10, 10}; }
  platform::Point alignmentPointForRect(platform::Rect rect) const override { return rect.origin; }
  std::shared_ptr<CanvasItemGroupBase> group() const override { return group_.lock(); }
  void setGroup(const std::shared_ptr<CanvasItemGroupBase>& group) { group_ = group; }
  std::shared_ptr<ZQCanvasItemBase> copyItem() const override;
  std::vector<std::string> keysToObserveForUndo() const override { return {"rect"}; }

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

  std::string label;

 private:
  platform::Rect rect_;
  std::weak_ptr<CanvasItemGroupBase> group_;
};

class TestCanvasItemGroup : public CanvasItemGroupBase {
 public:
  Members members() const override { return members_; }
  void setMembers(Members members) override;
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  Members members_;
};

class TestCuelistWidget : public TestCanvasItem, public CuelistWidgetInterface {
 public:
  static std::shared_ptr<TestCuelistWidget> make(std::shared_ptr<ZQRootCueGroup> root);

  std::shared_ptr<ZQRootCueGroup> rootCueGroup() const override { return root_; }
  std::shared_ptr<Document> document() const override { return document_.lock(); }
  void setDocument(const std::shared_ptr<Document>& document);
  void noteNodesChanged() override { ++nodeChanges; }
  void setExpandedNodeUUIDs(std::set<platform::UUID> uuids) override { expandedNodeUUIDs = std::move(uuids); }
  void setRect(platform::Rect rect) override { TestCanvasItem::setRect(rect); }
  void setShowsXfadeSlider(bool shows) override { showsXfadeSlider = shows; }
  std::shared_ptr<ZQCanvasItemBase> canvasItem() override {
    return std::static_pointer_cast<ZQCanvasItemBase>(shared_from_this());
  }

  std::shared_ptr<OutputController> controllerForOutput() const override { return controllers_.output(); }
  std::shared_ptr<OutputController> controllerForPreview() const override { return controllers_.preview(); }
  void setControllerForPreview(std::shared_ptr<OutputController> controller) override {
    controllers_.setPreview(std::move(controller));
  }
  std::shared_ptr<Outputable> parentOutputable() const override { return nullptr; }

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

  int nodeChanges = 0;
  std::set<platform::UUID> expandedNodeUUIDs;
  bool showsXfadeSlider = false;

 private:
  std::shared_ptr<ZQRootCueGroup> root_;
  std::weak_ptr<Document> document_;
  OutputControllerBoxes controllers_;
};

class TestButton : public CpanButtonInterface {
 public:
  explicit TestButton(std::shared_ptr<ZQCueBase> cue) : cue_(std::move(cue)) {}
  std::shared_ptr<ZQCueBase> cue() const override { return cue_; }

 private:
  std::shared_ptr<ZQCueBase> cue_;
};

class TestLivePage : public ZQLivePageBase {
 public:
  static std::shared_ptr<TestLivePage> make(std::string name, double fadeDuration = 1);

  void setDocument(const std::shared_ptr<Document>& document) override;
  platform::UUID uuid() const override { return uuid_; }
  void setUUID(const platform::UUID& uuid) override { uuid_ = uuid; }
  std::string name() const override { return name_; }
  void setName(std::string name) override { name_ = std::move(name); }
  double fadeDuration() const override { return fadeDuration_; }
  void setFadeDuration(double seconds) override { fadeDuration_ = seconds; }
  std::vector<std::shared_ptr<CpanButtonInterface>> buttons() const override { return buttons_; }
  std::vector<std::shared_ptr<CpanFrameInterface>> frames() const override { return {}; }
  std::vector<std::shared_ptr<Outputable>> clusters() const override { return {}; }
  std::shared_ptr<CuelistWidgetInterface> cuelist() const override;
  std::shared_ptr<ZQControlPanelCanvas> canvas() const override { return canvas_; }
  void activateCuesAtStartup(bool reset, double time) override;
  // Runs `onShutdown` (when set) and answers what it returns.
  bool activateCuesAtShutdown() override { return onShutdown ? onShutdown() : false; }
  std::shared_ptr<ZQLivePageBase> copyWithOptions(
      const CopyOptions& options, std::map<platform::UUID, platform::UUID>* uuidsMap) const override;

  void addButton(std::shared_ptr<ZQCueBase> cue) {
    buttons_.push_back(std::make_shared<TestButton>(std::move(cue)));
  }
  // Adds a cuelist widget (with an empty root) to the page's canvas.
  std::shared_ptr<TestCuelistWidget> addCuelist();

  std::shared_ptr<OutputController> controllerForOutput() const override { return controllers_.output(); }
  std::shared_ptr<OutputController> controllerForPreview() const override { return controllers_.preview(); }
  void setControllerForPreview(std::shared_ptr<OutputController> controller) override {
    controllers_.setPreview(std::move(controller));
  }
  std::shared_ptr<Outputable> parentOutputable() const override;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  std::vector<std::pair<bool, double>> startupActivations;
  std::function<bool()> onShutdown;

 private:
  platform::UUID uuid_ = platform::UUID::random();
  std::string name_;
  double fadeDuration_ = 1;
  std::vector<std::shared_ptr<CpanButtonInterface>> buttons_;
  std::shared_ptr<ZQControlPanelCanvas> canvas_ = std::make_shared<ZQControlPanelCanvas>();
  OutputControllerBoxes controllers_;
};

class TestLivePageFactory : public LivePageFactory {
 public:
  std::shared_ptr<ZQLivePageBase> makeControlPanel(const CopyOptions& options) override;
  std::shared_ptr<CuelistWidgetInterface> makeCuelistWidget(
      const std::shared_ptr<ZQRootCueGroup>& root) override;
};

class TestObsoleteCuelist : public ObsoleteCuelistInterface {
 public:
  platform::UUID uuid() const override { return uuid_; }
  std::string name() const override { return name_; }
  std::shared_ptr<ZQRootCueGroup> rootCueGroup() const override { return root_; }
  std::set<platform::UUID> expandedNodeUUIDs() const override { return expanded_; }
  double fadeDuration() const override { return fadeDuration_; }
  void encodeWithCoder(platform::KeyedArchiver&) const override {}
  bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }

  platform::UUID uuid_ = platform::UUID::random();
  std::string name_;
  std::shared_ptr<ZQRootCueGroup> root_;
  std::set<platform::UUID> expanded_;
  double fadeDuration_ = 0;
};

// ---- Bindings, effect templates

class TestBinding : public BindingInterface {
 public:
  explicit TestBinding(ActionParameters parameters) : parameters_(std::move(parameters)) {}
  platform::UUID uuid() const override { return uuid_; }
  ActionParameters actionParameters() const override { return parameters_; }

 private:
  platform::UUID uuid_ = platform::UUID::random();
  ActionParameters parameters_;
};

class TestBindingsConfiguration : public BindingsConfigurationInterface {
 public:
  std::vector<std::shared_ptr<BindingInterface>> bindings() const override { return bindings_; }
  std::shared_ptr<BindingInterface> bindingWithUUID(const platform::UUID& uuid) const override;
  std::vector<std::shared_ptr<BindingInterface>> bindingsMatchingActionParameters(
      const ActionParameters& parameters) const override;
  std::shared_ptr<BindingInterface> add(ActionParameters parameters);

 private:
  std::vector<std::shared_ptr<BindingInterface>> bindings_;
};

class TestBindingsCategory : public BindingsCategoryInterface {
 public:
  std::string identifier() const override { return identifier_; }
  std::vector<std::shared_ptr<BindingsConfigurationInterface>> configurations() const override {
    return {configurations_.begin(), configurations_.end()};
  }
  std::shared_ptr<BindingsConfigurationInterface> currentConfiguration() const override { return current_; }
  std::shared_ptr<Document> document() const override { return document_.lock(); }
  void setDocument(const std::shared_ptr<Document>& document) override { document_ = document; }
  // "identifier" and the number of configurations.
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  std::shared_ptr<TestBindingsConfiguration> addConfiguration();
  void setCurrent(std::shared_ptr<TestBindingsConfiguration> configuration) {
    current_ = std::move(configuration);
  }

  std::string identifier_;
  std::vector<std::shared_ptr<TestBindingsConfiguration>> configurations_;

 private:
  std::shared_ptr<TestBindingsConfiguration> current_;
  std::weak_ptr<Document> document_;
};

class TestBindingsCategoryFactory : public BindingsCategoryFactory {
 public:
  std::shared_ptr<BindingsCategoryInterface> makeCategory(std::string_view identifier) override;
};

class TestEffectTemplate : public EffectTemplateInterface {
 public:
  explicit TestEffectTemplate(std::string name = {}) : name(std::move(name)) {}
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;
  std::string name;
};

// ---- Stage

class StandInFixtureStageItem : public TestCanvasItem, public FixtureStageItemInterface {
 public:
  static std::shared_ptr<StandInFixtureStageItem> make(std::shared_ptr<Fixture> fixture,
                                                       std::uint64_t instanceIndex);

  std::shared_ptr<Fixture> fixture() const override { return fixture_; }
  std::uint64_t instanceIndex() const override { return instanceIndex_; }
  ZQFixtureType fixtureType() const override { return fixtureType_; }
  bool isDisabled() const override { return disabled_; }
  void setIsDisabled(bool disabled) override;
  void adoptLayout(const FixtureStageItemInterface& other) override;
  void fixSizeIfNeeded() override { ++sizeFixes; }
  std::shared_ptr<ZQCanvasItemBase> canvasItem() override {
    return std::static_pointer_cast<ZQCanvasItemBase>(shared_from_this());
  }
  // With the fixture (conditionally) and the instance index.
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  int sizeFixes = 0;

 private:
  std::shared_ptr<Fixture> fixture_;
  std::uint64_t instanceIndex_ = 0;
  ZQFixtureType fixtureType_ = ZQFixtureType::unknown;
  bool disabled_ = false;
};

// The stage: its canvas's delegate, with the fixture items by fixture.
class StandInStage : public StageInterface,
                     public ZQCanvasDelegate,
                     public std::enable_shared_from_this<StandInStage> {
 public:
  static std::shared_ptr<StandInStage> make();

  std::shared_ptr<ZQCanvas> canvas() const override { return canvas_; }
  FixtureStageItems fixtureItems() const override;
  std::map<platform::UUID, FixtureStageItems> fixtureItemsMap() const override;
  bool isAddingNewFixtureItems() const override { return adding_; }
  void setIsAddingNewFixtureItems(bool adding) override;
  std::shared_ptr<Document> document() const override { return document_.lock(); }
  void setDocument(const std::shared_ptr<Document>& document) override { document_ = document; }
  platform::UndoManager* undoManagerForCanvas(const ZQCanvas& canvas) override;
  void canvasDidAddItems(ZQCanvas& canvas, const Items& items) override;
  void reorderItemsForMigration() override { ++reorderings; }
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  int reorderings = 0;
  // The items added while the flag was set (placed automatically).
  std::size_t placedItems = 0;
  std::vector<bool> addingFlagsSeen;

 private:
  std::shared_ptr<ZQCanvas> canvas_ = ZQCanvas::make();
  std::weak_ptr<Document> document_;
  bool adding_ = false;
};

class StandInStageFactory : public StageFactory {
 public:
  std::shared_ptr<StageInterface> makeStage() override { return StandInStage::make(); }
  std::shared_ptr<FixtureStageItemInterface> makeFixtureItem(const std::shared_ptr<Fixture>& fixture,
                                                             std::uint64_t instanceIndex) override {
    return StandInFixtureStageItem::make(fixture, instanceIndex);
  }
};

// ---- Hue bridge model

// A bridge of the Hue output whose model is read from a resource document of
// ours instead of from the network. It has an environment of its own (log in
// the test folder, no service browsing) and never sends anything.
class HueBridgeModel {
 public:
  // `resources`: the "data" array of a bridge's resource document, as JSON.
  explicit HueBridgeModel(std::string_view resources);
  ~HueBridgeModel();

  // Waits until the work handed to the Hue model executor so far has run.
  void drain() const;
  std::shared_ptr<HueDevice> device(const std::string& id) const;

  std::shared_ptr<const HueEnvironment> environment;
  std::shared_ptr<HueBridge> bridge;

 private:
  std::unordered_map<std::string, std::shared_ptr<HueDevice>> devices_;
};

// ---- Specs

// Builds each fixture's spec as the output session does at a reset, and
// keeps the specs (the fixtures hold them weakly).
class SpecBuilder {
 public:
  void build(const Document& document);
  std::vector<std::shared_ptr<const FixtureSpec>> specs;
};

// ---- Patches

// A built-in profile by its file name (made once per run).
std::shared_ptr<const ZQFixtureProfile> builtInProfile(std::string_view fileName);
DMXFixturePatchingDescriptor newDMXFixture(std::string_view profileFile, std::string name,
                                           std::uint64_t address, std::int64_t mode = 0);
HueFixturePatchingDescriptor newHueLight(std::string name, std::string deviceID,
                                         std::string archetype = "sultan_bulb");
// A bridge "Hue" with the room "Studio" of two lights, "Hue 1" and "Hue 2".
HueUniversePatchingDescriptor newHueBridgeWithTwoLights();
// Applies the patch inside an output-session reset, as the patching data
// store does.
std::expected<void, TarnovelError> applyPatch(Document& document,
                                              std::vector<UniversePatchingDescriptor>& patch,
                                              FixtureAncestryTable& ancestry);
// The project written as a project file and read back into a new document,
// as saving and opening do (without the disk).
std::expected<std::shared_ptr<Document>, platform::Error> reopenedThroughProjectFile(Document& project);

// ---- The whole environment

// Installs every stand-in for one test (and registers the archived classes);
// the document's undo manager groups explicitly (no event loop runs).
class DocumentTestEnvironment {
 public:
  DocumentTestEnvironment();
  ~DocumentTestEnvironment();

  std::shared_ptr<RecordingControllerFactory> controllers = std::make_shared<RecordingControllerFactory>();
  std::shared_ptr<TestOutputSession> session = std::make_shared<TestOutputSession>();
  std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
  std::shared_ptr<TestLiveTriggers> liveTriggers = std::make_shared<TestLiveTriggers>();

  ControllerLog& log() { return *controllers->log; }

 private:
  ScopedService<OutputControllerFactory> controllersSlot_;
  ScopedService<OutputSessionService> sessionSlot_;
  ScopedService<ModelClock> clockSlot_;
  ScopedService<PresetFactory> presetsSlot_;
  ScopedService<CueFactory> cuesSlot_;
  ScopedService<LivePageFactory> pagesSlot_;
  ScopedService<BindingsCategoryFactory> bindingsSlot_;
  ScopedService<BuiltInFadeCurveCatalogue> fadeCurvesSlot_;
  ScopedService<LiveTriggersService> liveTriggersSlot_;
  ScopedService<StageFactory> stagesSlot_;
};

// Ends the undo group of the current "event" (tests run no event loop).
void endEvent(platform::UndoManager& undo);

}  // namespace tarnovel::test
