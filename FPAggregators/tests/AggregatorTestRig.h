#pragma once

// A headless project for the aggregator tests: fixtures of the built-in
// profiles with their specs, the overrides, defaults and reference values
// stores (the overrides reporting to the shared overrides notifier, as the
// overrides preset does), preview states, the headless selection and the
// aggregators set up for them. The notifier's deliveries run on the rig's
// virtual main queue: turn() runs one turn.

#include "FPAggregators/CustomAggregator.h"
#include "FPAggregators/FPAggregator.h"
#include "FPAggregators/FPAggregatorsManager.h"
#include "FPAggregators/HeadlessFixtureSelection.h"
#include "FPAggregators/OverridesNotifier.h"
#include "FPStorage/LiveFixtureState.h"
#include "FPStorage/PersistentFPStore.h"
#include "FixtureSpecs/DMXFixtureSpec.h"
#include "FixtureSpecs/tests/support/DMXTestSupport.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/undo/UndoManager.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/tools/BuiltInFixtureProfileDefinitions.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel::test {

inline std::shared_ptr<ZQFixtureProfile> builtInProfile(std::string_view fileName) {
  for (const auto& definition : builtInFixtureProfileDefinitions())
    if (definition.fileName == fileName) return definition.make();
  ADD_FAILURE() << "No built-in profile " << fileName;
  return nullptr;
}

// A small fixture with what no built-in profile has: on/off (channel 1),
// an iris of 0.2 ... 1.0 (channel 2) and a dimmer (channel 3).
inline std::shared_ptr<ZQFixtureProfile> lampBoxProfile() {
  ModeBuilder builder;
  auto onOff = builder.add<ZQOnOffCapability>(0);
  onOff->addSettingWithRange({0, 127}, {{"on", false}});
  onOff->addSettingWithRange({128, 255}, {{"on", true}});
  builder.add<ZQIrisCapability>(1)->addSettingWithRange({0, 255},
                                                        {{"mode", 0}, {"minSize", 0.2}, {"maxSize", 1.0}});
  builder.addSingle<ZQIntensityCapability>(2);
  return builder.finish();
}

class AggregatorRig {
 public:
  AggregatorRig() {
    OverridesNotifier::shared()->setScheduler(scheduler);
    undoManager.setGroupsByEvent(false);
    // As the document does: every checkpoint ends the stores' undo coalescing.
    checkpoints = undoManager.notificationCenter().addObserver(
        platform::kUndoManagerCheckpointNotification, &undoManager, [this](const platform::Notification&) {
          if (overrides) overrides->breakUndoCoalescing();
        });
  }
  ~AggregatorRig() {
    FPAggregator::resetAggregators();
    FPAggregator::setFixtureSelectionKeeper(nullptr);
    FixtureRefsKeeper::shared().setPublisher({});
    FixtureRefsKeeper::shared().setSelectedFixtureRefs({});
    FPAggregator::setOverridesLocked(false);
    for (const std::string& key : changedDefaults) platform::Defaults::standard().removeObjectForKey(key);
    scheduler.runUntilIdle();
    OverridesNotifier::shared()->setScheduler(platform::Scheduler::real());
  }
  AggregatorRig(const AggregatorRig&) = delete;
  AggregatorRig& operator=(const AggregatorRig&) = delete;

  // Adds a fixture of a built-in profile's mode; call before setUp().
  platform::UUID add(std::string_view profile, std::int64_t mode) {
    fixtures.push_back(std::make_shared<FakeDMXFixture>(builtInProfile(profile), mode, 0));
    return fixtures.back()->uuid();
  }

  platform::UUID add(std::shared_ptr<const ZQFixtureProfile> profile, std::int64_t mode) {
    fixtures.push_back(std::make_shared<FakeDMXFixture>(std::move(profile), mode, 0));
    return fixtures.back()->uuid();
  }

  // Builds the specs, the stores and the selection, and sets up the aggregators.
  void setUp() {
    specs.clear();
    specsByID.clear();
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
      auto spec = DMXFixtureSpec::make(fixtures[i], static_cast<std::int64_t>(i), sessionID);
      specs.push_back(spec);
      specsByID[fixtures[i]->uuid()] = spec;
    }
    std::unordered_set<platform::UUID> ids;
    for (const auto& fixture : fixtures) ids.insert(fixture->uuid());
    for (const auto& make : otherSpecs) {
      auto spec = make(static_cast<std::int64_t>(specs.size()), sessionID);
      specs.push_back(spec);
      specsByID[*spec->fixtureID()] = spec;
      ids.insert(*spec->fixtureID());
    }
    for (auto* store : {&overrides, &defaults, &reference}) {
      *store = PersistentFPStore::make(true);
      (*store)->setSpeculator(speculator());
      (*store)->matchFixtures(ids);
    }
    overrides->setGetUndoManager([this] { return &undoManager; });
    overrides->setChangeNotifier([](const PersistentFPStore::Change& change) {
      if (change.kind == PersistentFPStore::Change::Kind::property)
        OverridesNotifier::shared()->overridesChanged(change.fixtureID, {change.feature});
    });
    preview = std::make_shared<FixtureStatesStore>(specs, OutputDesignation::preview, sessionID, scheduler);
    selection = HeadlessFixtureSelection::install(speculator(), [this] { return overrides; });
    FPAggregator::setUpAggregators(specs, creationInfo());
  }

  PersistentFPStore::Speculator speculator() {
    return [this](const platform::UUID& id) -> std::shared_ptr<const FixtureSpec> {
      auto found = specsByID.find(id);
      return found == specsByID.end() ? nullptr : found->second;
    };
  }

  FPAggregator::CreationInfo creationInfo() {
    return {.sessionID = sessionID,
            .getOverridesStore = [this] { return overrides; },
            .getDefaultsStore = [this] { return defaults; },
            .getReferenceValuesStore = [this] { return reference; },
            .getPreviewStatesStore = [this] { return preview; },
            .getLocalizedFeatureName = [](const Feature& feature, const FPAggregator::FixtureSpecs&)
                -> std::optional<std::string> { return feature.stringValue(); },
            .setFixtureFadeDurations =
                [this](const std::vector<platform::UUID>& ids) { fadeDurationCalls.push_back(ids); },
            .speculator = speculator()};
  }

  // Selects fixtures by their order of adding.
  void select(std::initializer_list<std::size_t> indexes) {
    std::vector<platform::UUID> ids;
    for (std::size_t index : indexes) ids.push_back(fixtures.at(index)->uuid());
    selection->selectFixtures(ids);
  }

  template <class Aggregator = FPAggregator>
  std::shared_ptr<Aggregator> aggregator(const Feature& feature) const {
    auto found = std::dynamic_pointer_cast<Aggregator>(FPAggregator::findAggregator(feature));
    EXPECT_TRUE(found) << "No aggregator of " << feature.stringValue();
    return found;
  }

  void setChangeMode(FPAggregator& aggregator, std::int64_t mode) {
    aggregator.setChangeMode(mode);
    changedDefaults.push_back("ChangeModeFor" + aggregator.zqFeature());
  }

  // The overrides container of the fixture added at `index`.
  PersistentFPContainer& container(std::size_t index) const {
    return *overrides->container(fixtures.at(index)->uuid());
  }
  PersistentFPCNode node(std::size_t index, FPCNodeSelector selector = FPCNodeSelector::fixture) const {
    return container(index).node(selector);
  }

  // One turn of the main queue: the notifier's delivery and what it causes.
  void turn() { scheduler.runUntilIdle(); }

  // One group of undo for an edit, as the user interface makes one per event.
  template <class Edit>
  void edit(Edit&& body) {
    undoManager.beginUndoGrouping();
    body();
    undoManager.endUndoGrouping();
    turn();
  }

  platform::VirtualScheduler scheduler;
  platform::UndoManager undoManager;
  std::uint64_t sessionID = 7;
  std::vector<std::shared_ptr<FakeDMXFixture>> fixtures;
  // Specs of fixtures that are not DMX fixtures (Hue lights), made after the
  // DMX ones from their index and the session ID; add before setUp().
  std::vector<std::function<std::shared_ptr<const FixtureSpec>(std::int64_t, std::uint64_t)>> otherSpecs;
  FPAggregator::FixtureSpecs specs;
  std::map<platform::UUID, std::shared_ptr<const FixtureSpec>> specsByID;
  std::shared_ptr<PersistentFPStore> overrides, defaults, reference;
  std::shared_ptr<FixtureStatesStore> preview;
  std::shared_ptr<HeadlessFixtureSelection> selection;
  std::vector<std::vector<platform::UUID>> fadeDurationCalls;
  std::vector<std::string> changedDefaults;
  platform::NotificationObserver checkpoints;
};

// The headless project of the aggregator tests: one fixture of each kind,
// and a second spot.
namespace project_fixtures {
enum ProjectFixture : std::size_t {
  dimmer,
  rgbPar,
  rgbwPar,
  spot,
  pixelBar,
  fogMachine,
  laser,
  lampBox,
  spot2
};
}

struct HeadlessProject : AggregatorRig {
  HeadlessProject() {
    namespace profiles = BuiltInFixtureProfiles;
    add(profiles::kDimmer, 0);
    add(profiles::kRGBPAR, 1);
    add(profiles::kRGBWPAR, 1);
    add(profiles::kMovingHead, 0);
    add(profiles::kPixelBar, 1);
    add(profiles::kFogMachine, 1);
    add(profiles::kCustomFeatures, 0);
    add(lampBoxProfile(), 0);
    add(profiles::kMovingHead, 0);
    setUp();
  }

  // The custom feature whose spec has this name.
  static Feature customFeature(std::string_view name) {
    for (const auto& aggregator : FPAggregator::allAggregators())
      if (auto custom = std::dynamic_pointer_cast<CustomAggregator>(aggregator);
          custom && custom->customSpec().name() == name)
        return custom->feature();
    ADD_FAILURE() << "No custom feature " << name;
    return Feature::onOff;
  }

  // The laser's "Pattern" feature, defined with this option and value.
  void setPattern(std::size_t fixture, std::int64_t option, double value) {
    const Feature pattern = customFeature("Pattern");
    container(fixture).setDefined(true, pattern);
    node(fixture).setCustomPayload(CustomPayload{{option, value}}, pattern.customIdentifier(),
                                   *specs[fixture]);
  }
  CustomValue pattern(std::size_t fixture) const {
    return node(fixture).customPayload(customFeature("Pattern").customIdentifier(), *specs[fixture]).value;
  }
};

}  // namespace tarnovel::test
