#pragma once

// The world of the preset tests: the document's stand-ins for the subsystems
// above it (recording controllers, an output session, a clock), the preset
// variants installed as the detached presets' factory, a virtual scheduler
// for the presets' background work, and projects patched with fixtures of
// the built-in profiles.

#include "app/document/tests/support/DocumentTestSupport.h"

#include "FPStorage/TemporaryFPStore.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/playback/PresetChangeTracking.h"
#include "app/playback/PresetServices.h"
#include "app/playback/PresetVariants.h"
#include "app/playback/Sequence.h"
#include "platform/archive/ArchiveValue.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/notify/ObservableObject.h"
#include "platform/undo/UndoManager.h"

#include <functional>
#include <optional>
#include <variant>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnovel::test {

// Copies of sequence controllers are sequence controllers.
template <>
std::shared_ptr<OutputController>
RecordingControllerOf<SequenceOutputControllerInterface>::copyForDesignation(
    OutputDesignation designation) const;

// A sequence controller as the engine's will be: it records the calls and
// announces "isActive" to observers.
class RecordingSequenceController : public platform::ObservableObject,
                                    public RecordingControllerOf<SequenceOutputControllerInterface> {
 public:
  using RecordingControllerOf::RecordingControllerOf;
  void setActive(bool active, std::optional<double> time, std::optional<FadeParameters> fade) override {
    willChangeValueForKey("isActive");
    RecordingControllerOf::setActive(active, time, fade);
    didChangeValueForKey("isActive");
  }
  void sequenceBeatTimingDidChange() override {
    if (isActive()) ++retimings;
  }
  void sequenceStepsDidChange(const ZQTreeNode::Children& formerSteps,
                              const ZQTreeNode::Children& currentSteps) override {
    stepChanges.emplace_back(formerSteps.size(), currentSteps.size());
  }
  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

  int retimings = 0;
  std::vector<std::pair<std::size_t, std::size_t>> stepChanges;
};

// The document's recording controllers, with sequence controllers of the kind above.
class PresetTestControllerFactory : public OutputControllerFactory {
 public:
  explicit PresetTestControllerFactory(std::shared_ptr<RecordingControllerFactory> base)
      : base_(std::move(base)) {}
  std::shared_ptr<OutputController> makeController(const std::shared_ptr<Outputable>& outputable,
                                                   OutputDesignation designation) override;

 private:
  std::shared_ptr<RecordingControllerFactory> base_;
};

class PresetTestEnvironment {
 public:
  PresetTestEnvironment();
  ~PresetTestEnvironment();

  // Runs the presets' queued work (change trackers, icons) to the end.
  void drain() { scheduler.runUntilIdle(); }
  ControllerLog& log() { return documentEnvironment.log(); }

  // Declared first: everything made on it goes before it.
  platform::VirtualScheduler scheduler;
  ScopedPresetsScheduler schedulerScope{scheduler};
  DocumentTestEnvironment documentEnvironment;
  ScopedService<PresetFactory> presets{std::make_shared<PresetVariantsFactory>()};
  ScopedService<OutputControllerFactory> controllers{
      std::make_shared<PresetTestControllerFactory>(documentEnvironment.controllers)};
};

// ---- Archives written key by key

// An object whose keys are given: archived under whatever class name the
// archiver is told (setClassName<RawRecord>), to write the archives of other
// versions and damaged ones.
class RawRecord : public platform::Archivable {
 public:
  using Entry = std::variant<platform::ArchiveValue, std::shared_ptr<platform::Archivable>>;
  RawRecord() = default;
  explicit RawRecord(std::vector<std::pair<std::string, Entry>> entries) : entries(std::move(entries)) {}
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }
  std::vector<std::pair<std::string, Entry>> entries;
};

// The keyed archive of one record under "root", archived as `className`.
platform::Data archiveRecord(const std::shared_ptr<RawRecord>& record, const std::string& className);

// A new project patched with fixtures (profile file, short name) on its first
// universe, one after another, with their specs built as a reset would.
struct TestProject {
  std::shared_ptr<Document> document;
  std::vector<std::shared_ptr<Fixture>> fixtures;
  SpecBuilder specs;

  // The project's fixture of a short name.
  std::shared_ptr<Fixture> fixture(std::string_view shortName) const;
  platform::UndoManager& undo() const { return *document->undoManager(); }
};
// Hue lights, when given, sit in one room of one bridge after the DMX fixtures.
TestProject makeProject(const std::vector<std::pair<std::string_view, std::string>>& fixtures = {},
                        const std::vector<HueFixturePatchingDescriptor>& hueLights = {});
// A Hue light of a model whose capabilities are given as flags
// ("supportsDimming", "supportsColor", ...); none: a plug that only switches.
HueFixturePatchingDescriptor hueLight(std::string name, std::string model,
                                      const std::vector<std::string>& capabilities);

// One user action: an undo group with the action, closed as the event loop
// closes it (the document runs its checkpoint then). Changes made before it
// outside any action are closed into a group of their own first.
template <class Body>
void userAction(Document& document, Body&& body) {
  auto& undo = *document.undoManager();
  undo.eventLoopTurnDidEnd();
  undo.beginUndoGrouping();
  body();
  undo.endUndoGrouping();
}

// Presets holding content of a project with RGB pars, a moving head, a
// dimmer, a fog machine and a Hue plug (names and icons are computed from such content).
class PresetContentTest : public ::testing::Test {
 protected:
  using Write = std::function<void(PersistentFPContainer& container, const Fixture& fixture)>;

  // A preset of the project holding content: the writer runs for each
  // fixture named, then the effects are added.
  std::shared_ptr<Preset> presetWith(const std::vector<std::pair<std::string, Write>>& writes,
                                     const std::vector<std::shared_ptr<Effect>>& effects = {});
  // Its default name.
  std::optional<std::string> nameOf(const std::vector<std::pair<std::string, Write>>& writes,
                                    const std::vector<std::shared_ptr<Effect>>& effects = {});
  static Write intensity(double value) {
    return [value](PersistentFPContainer& container, const Fixture&) {
      container.node(FPCNodeSelector::fixture).setIntensityPayload({value});
      container.setDefined(true, Feature::intensity);
    };
  }
  static Write color(ComponentColor value) {
    return [value](PersistentFPContainer& container, const Fixture&) {
      ColorPayload payload;
      payload.color = value;
      container.node(FPCNodeSelector::fixture).setColorPayload(payload);
      container.setDefined(true, Feature::color);
    };
  }
  static Write shutter(std::int8_t state, double speed = 0.5) {
    return [state, speed](PersistentFPContainer& container, const Fixture&) {
      container.node(FPCNodeSelector::fixture).setShutterPayload({state, speed, 0});
      container.setDefined(true, Feature::shutter);
    };
  }
  static Write panTilt() {
    return [](PersistentFPContainer& container, const Fixture&) {
      container.node(FPCNodeSelector::fixture).setPanTiltPayload({0.1, 0.2});
      container.setDefined(true, Feature::panTilt);
    };
  }
  // A standard feature's payload, written at the fixture level and defined.
  template <StandardFeature feature>
  static Write payload(StandardFeaturePayload<feature> value) {
    return [value](PersistentFPContainer& container, const Fixture&) {
      container.node(FPCNodeSelector::fixture).template writeStandardPayload<feature>(value);
      container.setDefined(true, Feature(feature));
    };
  }
  static Write both(Write first, Write second) {
    return [first, second](PersistentFPContainer& container, const Fixture& fixture) {
      first(container, fixture);
      second(container, fixture);
    };
  }
  std::shared_ptr<Effect> effectOn(std::string_view fixture, EffectClass effectClass, Feature feature,
                                   EffectParameters parameters = {}) {
    auto effect = MutableEffect::make(effectClass, std::move(feature), std::move(parameters));
    effect->setExtent(EffectExtent::allBeamsOfFixtures({project.fixture(fixture)->uuid()}));
    return effect;
  }

  PresetTestEnvironment environment;
  TestProject project = makeProject({{BuiltInFixtureProfiles::kRGBPAR, "Par 1"},
                                     {BuiltInFixtureProfiles::kRGBPAR, "Par 2"},
                                     {BuiltInFixtureProfiles::kRGBPAR, "Par 3"},
                                     {BuiltInFixtureProfiles::kRGBPAR, "Par 4"},
                                     {BuiltInFixtureProfiles::kRGBPAR, "Par 5"},
                                     {BuiltInFixtureProfiles::kMovingHead, "Spot"},
                                     {BuiltInFixtureProfiles::kMovingHead, "Spot 2"},
                                     {BuiltInFixtureProfiles::kDimmer, "Dim"},
                                     {BuiltInFixtureProfiles::kFogMachine, "Fog"}},
                                    {hueLight("Plug", "LOM001", {})});
};

}  // namespace tarnovel::test
