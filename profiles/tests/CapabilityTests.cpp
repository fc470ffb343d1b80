#include "profiles/tests/support/ProfilesTestSupport.h"

#include "TarnovelBase/CollectionHelpers.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"

#include <algorithm>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::IndexRange;
using platform::IndexSet;

namespace {

class CapabilityTest : public ProfilesTest {};

IndexSet beamRange(std::uint64_t first, std::uint64_t last) {
  return IndexSet(IndexRange{first, last - first + 1});
}

}  // namespace

TEST_F(CapabilityTest, KindsNameThemselvesAndFindTheirFineAndCoarseKinds) {
  EXPECT_EQ(ZQCapabilityClass::allKinds().size(), 42u);
  const auto& fine = ZQIntensityFineCapability::staticCapabilityClass();
  EXPECT_EQ(fine.identifier(), "IntensityFine");
  EXPECT_EQ(fine.localizedName(), platform::localizedString("CapabName-Intensity") + " " +
                                      platform::localizedString("CapabName-FineSuffix"));
  EXPECT_EQ(ZQPanCapability::staticCapabilityClass().localizedName(),
            platform::localizedString("CapabName-Pan-Long"));
  EXPECT_EQ(ZQModeCapability::staticCapabilityClass().identifier(), "Mode");

  EXPECT_EQ(ZQPanCapability::staticCapabilityClass().findMatchingFineCapabilityClass(),
            &ZQPanFineCapability::staticCapabilityClass());
  EXPECT_EQ(ZQColorWheelCapability::staticCapabilityClass().findMatchingFineCapabilityClass(), nullptr);
  EXPECT_EQ(ZQTiltFineCapability::staticCapabilityClass().findMatchingCoarseCapabilityClass(),
            &ZQTiltCapability::staticCapabilityClass());
  for (const ZQCapabilityClass* kind : ZQCapabilityClass::allKinds()) {
    EXPECT_EQ(ZQCapabilityClass::classNamed(kind->className()), kind);
    // Every kind has a name of its own in the strings table.
    EXPECT_FALSE(kind->localizedName().empty()) << kind->className();
    if (!kind->identifier().ends_with("Fine")) {
      EXPECT_EQ(kind->findMatchingCoarseCapabilityClass(), nullptr) << kind->className();
    }
    if (auto* fineKind = kind->findMatchingFineCapabilityClass()) {
      EXPECT_EQ(fineKind->findMatchingCoarseCapabilityClass(), kind);
    }
  }
  EXPECT_TRUE(
      ZQModeCapability::staticCapabilityClass().isSubclassOf(ZQCustomCapability::staticCapabilityClass()));

  platform::LogCapture log;
  EXPECT_EQ(ZQCapability::baseCapabilityClass().capabilityWithChannel(0, true), nullptr);
  EXPECT_TRUE(log.contains("ZQCapability is an abstract class! Please instantiate a concrete subclass."));
}

TEST_F(CapabilityTest, NewCapabilitiesAndTheirSettings) {
  auto dimmer = ZQIntensityCapability::capabilityWithChannel(2, true);
  ASSERT_EQ(dimmer->numberOfSettings(), 1u);
  EXPECT_TRUE(dimmer->setting()->isMutable());
  EXPECT_EQ(dimmer->setting()->range(), (DMXRange{0, 0}));
  EXPECT_EQ(std::dynamic_pointer_cast<ZQMutableSetting>(dimmer->setting())->capability(), dimmer);
  EXPECT_EQ(ZQColorWheelCapability::capabilityWithChannel(0, true)->numberOfSettings(), 0u);
  EXPECT_FALSE(ZQIntensityCapability::capabilityWithChannel(0, false)->setting()->isMutable());

  // Alone on its channel the single setting covers the whole channel.
  auto personality = FakePersonality::make();
  auto alone = personality->addPrepared<ZQFocusCapability>(0);
  EXPECT_EQ(alone->setting()->range(), DMXRange::full());

  auto wheel = ZQColorWheelCapability::capabilityWithChannel(0, true);
  EXPECT_EQ(wheel->unionRange(), (DMXRange{0, 0}));
  wheel->addSettingWithRange({20, 40});
  wheel->addSettingWithRange({0, 10});
  wheel->addSettingWithRange(DMXRange::none());  // covers nothing
  EXPECT_EQ(wheel->unionRange(), (DMXRange{0, 40}));
  IndexSet used(IndexRange{0, 11});
  used.insert(IndexRange{20, 21});
  EXPECT_EQ(wheel->usedValues(), used);

  wheel->setting()->setRange({5, 10});
  EXPECT_EQ(wheel->unionRange(), (DMXRange{0, 10}));
  wheel->settingAtIndex(0)->setRange({20, 40});
  wheel->sortSettingsByRange();
  EXPECT_EQ(wheel->setting()->range(), (DMXRange{0, 10}));
}

TEST_F(CapabilityTest, SettingsLookupsByParametersAndMode) {
  auto custom = ZQCustomCapability::capabilityWithChannel(0, true);
  auto first = custom->addSettingWithRange({0, 9}, {{"mode", 1}, {"name", "A"}});
  auto second = custom->addSettingWithRange({10, 19}, {{"mode", 2}});
  custom->addSettingWithRange({20, 29}, {{"name", "A"}});
  auto third = custom->addSettingWithRange({30, 39}, {{"mode", 1.0}});
  EXPECT_EQ(custom->settingsWithMode(1), (ZQCapability::Settings{first, third}));
  EXPECT_EQ(custom->settingWithMode(2), second);
  EXPECT_EQ(custom->settingWithMode(3), nullptr);
  EXPECT_EQ(custom->settingsMatchingParameters({{"mode", 1}, {"name", "A"}}),
            (ZQCapability::Settings{first}));
  EXPECT_EQ(custom->settingsMatchingParameters({}).size(), 4u);

  std::vector<std::size_t> visited;
  custom->enumerateSettingsUsingBlock([&](const auto&, std::size_t index, bool& stop) {
    visited.push_back(index);
    stop = index == 1;
  });
  EXPECT_EQ(visited, (std::vector<std::size_t>{0, 1}));
}

TEST_F(CapabilityTest, MisuseIsReportedAndIndexesOutOfRangeChangeNothing) {
  platform::LogCapture log;
  auto frozen = ZQColorWheelCapability::capabilityWithChannel(0, false);
  frozen->setChannel(3);  // reported, goes on (decoding migrations rely on it)
  EXPECT_TRUE(log.contains("ZQCapability::setChannel is only available on mutable capabilities."));
  EXPECT_EQ(frozen->channel(), 3u);

  auto single = ZQFocusCapability::capabilityWithChannel(0, true);
  single->addSetting(ZQMutableSetting::setting());
  EXPECT_TRUE(log.contains(
      "ZQCapability::insertSetting was called on a capability that does not allow several settings."));

  single->setSettings({ZQSetting::setting()});
  EXPECT_TRUE(log.contains("Setting's mutability does not match that of the containing capability."));
  single->setCondition(ZQCapabilityCondition::condition(0, {}));
  EXPECT_TRUE(log.contains("Condition's mutability does not match that of the containing capability."));

  auto wheel = ZQColorWheelCapability::capabilityWithChannel(0, true);
  wheel->addSettingWithRange({0, 9});
  log.clear();
  EXPECT_EQ(wheel->settingAtIndex(1), nullptr);
  EXPECT_TRUE(log.contains("The setting index is past the last setting"));
  wheel->removeSettingAtIndex(4);
  wheel->insertSetting(ZQMutableSetting::setting(), 2);
  EXPECT_TRUE(log.contains("The setting index is past the end of the settings"));
  wheel->insertSetting(nullptr, 0);
  EXPECT_TRUE(log.contains("No setting was given to insert"));
  wheel->prepareSettingAtIndex(1);
  EXPECT_TRUE(log.contains("The setting index is past the last setting"));
  wheel->prepareSettingAtIndexAsCopyOfSettingAtIndex(0, 3);
  EXPECT_TRUE(log.contains("The index of the setting to copy is past the last setting"));
  EXPECT_EQ(wheel->numberOfSettings(), 1u);
  EXPECT_EQ(wheel->setting()->range(), (DMXRange{0, 9}));
}

TEST_F(CapabilityTest, CopiesShareImmutableCapabilitiesAndDeepCopyTheRest) {
  auto original = ZQGoboRotationCapability::capabilityWithChannel(4, true);
  original->setBeamIndexes(IndexSet{1, 2});
  original->setCustomName("Spin");
  original->setCondition(ZQMutableCapabilityCondition::condition(1, {0}));
  original->setGoboWheelIndex(2);
  original->addSettingWithRange({0, 127}, {{"mode", 0}});

  auto frozen =
      std::dynamic_pointer_cast<ZQGoboRotationCapability>(ZQCapability::initWithCapability(original, false));
  ASSERT_NE(frozen, nullptr);
  EXPECT_FALSE(frozen->isMutable());
  EXPECT_FALSE(frozen->condition()->isMutable());
  EXPECT_FALSE(frozen->setting()->isMutable());
  EXPECT_EQ(frozen->goboWheelIndex(), 2);
  EXPECT_EQ(describe(*frozen), describe(*original));
  EXPECT_EQ(ZQCapability::initWithCapability(frozen, false), frozen);

  auto editable = ZQCapability::initWithCapability(frozen, true);
  EXPECT_NE(editable, frozen);
  EXPECT_TRUE(editable->isMutable());
  auto setting = std::dynamic_pointer_cast<ZQMutableSetting>(editable->setting());
  ASSERT_NE(setting, nullptr);
  EXPECT_EQ(setting->capability(), editable);
  EXPECT_EQ(std::dynamic_pointer_cast<ZQMutableCapabilityCondition>(editable->condition())->capability(),
            editable);
  EXPECT_EQ(describe(*editable), describe(*original));
}

TEST_F(CapabilityTest, DisplayNamesUseCustomNamesOnlyWhereTheKindAllowsThem) {
  auto custom = ZQCustomCapability::capabilityWithChannel(0, true);
  auto mode = ZQModeCapability::capabilityWithChannel(0, true);
  auto dimmer = ZQIntensityCapability::capabilityWithChannel(0, true);
  for (const auto& capability : {ZQCapabilityPtr(custom), ZQCapabilityPtr(mode), ZQCapabilityPtr(dimmer)})
    capability->setCustomName("Fan");
  EXPECT_EQ(custom->displayName(), "Fan");
  EXPECT_EQ(custom->description(), "<ZQCustomCapability: Fan>");
  EXPECT_EQ(mode->displayName(), platform::localizedString("CapabName-Mode"));
  EXPECT_EQ(dimmer->displayName(), platform::localizedString("CapabName-Intensity"));

  int changes = 0;
  auto observation =
      custom->observe("displayName", platform::ObservingOptions::none, [&](const auto&) { ++changes; });
  custom->setCustomName("Fog");
  EXPECT_EQ(changes, 1);
}

TEST_F(CapabilityTest, OverlapNeedsTwoConditionsThatDoNotConflict) {
  auto a = ZQIntensityCapability::capabilityWithChannel(1, false);
  auto b = ZQIntensityCapability::capabilityWithChannel(1, false);
  EXPECT_FALSE(a->canOverlapWithCapability(*b));
  a->setCondition(ZQCapabilityCondition::condition(0, {0}));
  EXPECT_FALSE(a->canOverlapWithCapability(*b));
  b->setCondition(ZQCapabilityCondition::condition(0, {1}));
  EXPECT_TRUE(a->canOverlapWithCapability(*b));
  b->setCondition(ZQCapabilityCondition::condition(0, {0, 1}));
  EXPECT_FALSE(a->canOverlapWithCapability(*b));

  // Rotation and angle of one gobo wheel may share values without conditions.
  auto rotation = ZQGoboRotationCapability::capabilityWithChannel(2, true);
  auto angle = ZQGoboAngleCapability::capabilityWithChannel(2, true);
  EXPECT_TRUE(rotation->canOverlapWithCapability(*angle));
  EXPECT_TRUE(angle->canOverlapWithCapability(*rotation));
  angle->setGoboWheelIndex(1);
  EXPECT_FALSE(rotation->canOverlapWithCapability(*angle));
  EXPECT_FALSE(rotation->canOverlapWithCapability(*ZQGoboShakeCapability::capabilityWithChannel(2, true)));
}

TEST_F(CapabilityTest, DefaultRangesOfNewSettings) {
  struct Case {
    const char* what;
    std::vector<DMXRange> existing;  // the settings before the new one
    DMXRange expected;               // none: the inserted range {0, 0} stays
  };
  const std::vector<Case> cases{
      {"same width after a range", {{0, 9}}, {10, 19}},
      {"width clipped at the end", {{0, 9}, {10, 199}}, {200, 255}},
      {"no room after 255", {{200, 255}}, {0, 0}},
      {"single values keep their spacing", {{10, 10}, {20, 20}}, {30, 30}},
      {"a step beyond 254 is not taken", {{10, 10}, {250, 250}}, {251, 251}},
      {"the first setting", {}, {0, 255}},
  };
  for (const auto& c : cases) {
    auto personality = FakePersonality::make();
    auto wheel = ZQCustomCapability::capabilityWithChannel(0, true);
    personality->add(wheel);
    for (DMXRange range : c.existing) wheel->addSettingWithRange(range);
    FakePersonality::addPreparedSetting(*wheel);
    EXPECT_EQ(wheel->settings().back()->range(), c.expected) << c.what;
  }

  // A first setting inserted before a setting that starts at 100.
  auto personality = FakePersonality::make();
  auto custom = ZQCustomCapability::capabilityWithChannel(0, true);
  personality->add(custom);
  custom->addSettingWithRange({100, 150});
  custom->insertSetting(ZQMutableSetting::setting(), 0);
  custom->prepareSettingAtIndex(0);
  EXPECT_EQ(custom->setting()->range(), (DMXRange{0, 99}));

  // A new capability on a channel continues after the settings of the others.
  auto other = ZQCustomCapability::capabilityWithChannel(0, true);
  personality->add(other);
  other->prepareCapability();
  EXPECT_EQ(other->setting()->range(), (DMXRange{151, 201}));
  EXPECT_EQ(other->findSettingPrecedingIndex(0), custom->settings().back());
  EXPECT_EQ(custom->findSettingPrecedingIndex(0), nullptr);
}

TEST_F(CapabilityTest, InitialBeamsTakeTheNextFreeGroup) {
  auto personality = FakePersonality::make(12);
  auto first = ZQIntensityCapability::capabilityWithChannel(0, true);
  first->setBeamIndexes(beamRange(0, 3));
  auto second = ZQIntensityCapability::capabilityWithChannel(2, true);
  second->setBeamIndexes(beamRange(4, 7));
  personality->add(first);
  personality->add(second);

  auto third = personality->addPrepared<ZQIntensityCapability>(1);
  EXPECT_EQ(third->beamIndexes(), beamRange(8, 11));
  auto fourth = personality->addPrepared<ZQIntensityCapability>(1);
  EXPECT_EQ(fourth->beamIndexes(), std::nullopt);  // no group left

  // The fine channel takes the beams of its coarse channel.
  auto fine = personality->addPrepared<ZQIntensityFineCapability>(3);
  EXPECT_EQ(fine->beamIndexes(), beamRange(4, 7));

  // A capability for all beams ends the search.
  auto allBeams = FakePersonality::make(12);
  allBeams->add(ZQPanCapability::capabilityWithChannel(0, true));
  EXPECT_EQ(allBeams->addPrepared<ZQPanCapability>(1)->beamIndexes(), std::nullopt);
  // Without others of its kind there is nothing to find.
  EXPECT_EQ(allBeams->addPrepared<ZQTiltCapability>(2)->beamIndexes(), std::nullopt);
}

TEST_F(CapabilityTest, EditsNotifyAndUndoWithTheirActionNames) {
  auto personality = FakePersonality::make();
  auto wheel = ZQColorWheelCapability::capabilityWithChannel(0, true);
  personality->add(wheel);
  wheel->addSettingWithRange({0, 9});
  personality->step();
  personality->undo.removeAllActions();

  std::vector<std::string> changes;
  std::vector<platform::Observation> observations;
  for (const char* key : {"unionRange", "usedValues", "settings"})
    observations.push_back(wheel->observe(
        key, platform::ObservingOptions::prior, [&changes, key](const platform::KeyValueChange& change) {
          changes.push_back((change.isPrior ? "will " : "did ") + std::string(key));
        }));
  auto added = ZQMutableSetting::settingWithRange({10, 19});
  wheel->insertSetting(added, 1);
  personality->step();
  EXPECT_EQ(changes, (std::vector<std::string>{"will unionRange", "will usedValues", "will settings",
                                               "did settings", "did usedValues", "did unionRange"}));
  changes.clear();
  added->setRange({10, 29});  // a setting's range changes the derived values
  EXPECT_EQ(changes, (std::vector<std::string>{"will unionRange", "will usedValues", "did usedValues",
                                               "did unionRange"}));
  personality->step();
  EXPECT_EQ(personality->undo.undoActionName(), platform::localizedString("FED-UndoAction-Setting-range"));

  added->setObjectForParameter("name", ZQParameterValue("Red"));
  personality->step();
  added->setObjectForParameter("name", ZQParameterValue("Red"));  // no change, no step
  personality->step();
  EXPECT_EQ(personality->undo.undoActionName(),
            platform::localizedString("FED-UndoAction-Setting-parameters"));
  wheel->setChannel(5);
  personality->step();
  EXPECT_EQ(personality->undo.undoActionName(),
            platform::localizedString("FED-UndoAction-Capability-channel"));
  EXPECT_EQ(platform::localizedString("FED-UndoAction-Capability-channel"), "Change Channel");
  EXPECT_EQ(personality->undo.undoCount(), 4u);

  personality->undo.undo();
  EXPECT_EQ(wheel->channel(), 0u);
  personality->undo.undo();
  EXPECT_FALSE(added->objectForParameter("name"));
  personality->undo.undo();
  EXPECT_EQ(added->range(), (DMXRange{10, 19}));
  personality->undo.undo();
  EXPECT_EQ(wheel->numberOfSettings(), 1u);
  EXPECT_EQ(added->capability(), nullptr);  // removed from the list
  personality->undo.redo();
  EXPECT_EQ(wheel->settingAtIndex(1), added);
  EXPECT_EQ(added->capability(), wheel);

  // Kinds' own fields are undone under their own names too.
  auto command = ZQCommandCapability::capabilityWithChannel(1, true);
  personality->add(command);
  command->setHoldTime(2.5);
  personality->step();
  EXPECT_EQ(personality->undo.undoActionName(),
            platform::localizedString("FED-UndoAction-Capability-holdTime"));
  ASSERT_TRUE(command->setValueForKey("holdTime", platform::PropertyValue()));  // a cleared field
  EXPECT_EQ(command->holdTime(), 0);
}

// ---------------------------------------------------------------------------
// Canonical order

namespace {

// The comparison exactly as the order is first described: the receiver's
// missing condition is equal to any condition; the other's missing
// condition is mode channel 0 without setting indexes.
int describedCompare(const ZQCapability& a, const ZQCapability& b) {
  if (a.channel() != b.channel()) return a.channel() < b.channel() ? -1 : 1;
  if (a.condition()) {
    const auto other = b.condition() ? b.condition() : ZQCapabilityCondition::condition(0, {});
    if (int c = a.condition()->compare(*other)) return c;
  }
  if (a.unionRange().min != b.unionRange().min) return a.unionRange().min < b.unionRange().min ? -1 : 1;
  return a.identifier().compare(b.identifier()) < 0 ? -1 : (a.identifier() == b.identifier() ? 0 : 1);
}

std::vector<ZQCapabilityPtr> trickyCapabilities() {
  std::vector<ZQCapabilityPtr> list;
  auto add = [&](ZQCapabilityPtr capability, std::vector<DMXRange> ranges,
                 std::shared_ptr<ZQCapabilityCondition> condition = nullptr) {
    if (capability->allowsMultipleSettings()) {
      for (DMXRange range : ranges) capability->addSettingWithRange(range);
    } else if (!ranges.empty()) {
      capability->setting()->setRange(ranges.front());
    }
    if (condition) capability->setCondition(std::move(condition));
    list.push_back(std::move(capability));
  };
  auto mutableCondition = [](std::uint64_t channel, IndexSet indexes) {
    return ZQMutableCapabilityCondition::condition(channel, std::move(indexes));
  };
  for (std::uint64_t channel : {0u, 1u}) {
    add(ZQIntensityCapability::capabilityWithChannel(channel, true), {{50, 60}});
    add(ZQIntensityCapability::capabilityWithChannel(channel, true), {{10, 20}}, mutableCondition(1, {0}));
    add(ZQIntensityCapability::capabilityWithChannel(channel, true), {{0, 0}}, mutableCondition(0, {}));
    add(ZQIntensityCapability::capabilityWithChannel(channel, true), {{0, 5}}, mutableCondition(0, {}));
    add(ZQShutterStrobeCapability::capabilityWithChannel(channel, true), {{0, 0}}, mutableCondition(0, {}));
    add(ZQShutterStrobeCapability::capabilityWithChannel(channel, true), {{70, 80}},
        mutableCondition(0, {2}));
    add(ZQColorWheelCapability::capabilityWithChannel(channel, true), {});
    add(ZQColorWheelCapability::capabilityWithChannel(channel, true), {{255, 0}});
    add(ZQColorWheelCapability::capabilityWithChannel(channel, true), {{0, 10}, {20, 30}});
    add(ZQColorWheelCapability::capabilityWithChannel(channel, true), {{0, 10}, {40, 50}});
    add(ZQColorWheelCapability::capabilityWithChannel(channel, true), {{0, 10}}, mutableCondition(3, {1, 2}));
    add(ZQColorWheelCapability::capabilityWithChannel(channel, true), {{0, 10}}, mutableCondition(3, {1, 5}));
  }
  // Equal but for beams, names, parameters or kind fields.
  auto beams = ZQPanCapability::capabilityWithChannel(2, true);
  beams->setBeamIndexes(IndexSet{1});
  add(beams, {{0, 255}});
  add(ZQPanCapability::capabilityWithChannel(2, true), {{0, 255}});
  auto custom = ZQCustomCapability::capabilityWithChannel(2, true);
  custom->setCustomName("B");
  add(custom, {{0, 9}});
  auto named = ZQCustomCapability::capabilityWithChannel(2, true);
  named->setCustomName("A");
  add(named, {{0, 9}});
  for (auto value :
       {ZQParameterValue(1), ZQParameterValue(2.5), ZQParameterValue("x"), ZQParameterValue(NAN)}) {
    auto withParameter = ZQCustomCapability::capabilityWithChannel(3, true);
    withParameter->addSettingWithRange({0, 9}, {{"mode", value}});
    list.push_back(withParameter);
  }
  for (std::int64_t wheel : {1, 0}) {
    auto rotation = ZQGoboRotationCapability::capabilityWithChannel(4, true);
    rotation->setGoboWheelIndex(wheel);
    list.push_back(rotation);
  }
  return list;
}

}  // namespace

TEST_F(CapabilityTest, CanonicalOrderIsAStrictWeakOrderThatKeepsTheDescribedOrder) {
  const auto list = trickyCapabilities();
  auto less = ZQCapabilityCanonicalLess();
  for (const auto& a : list) {
    EXPECT_FALSE(less(a, a));
    for (const auto& b : list) {
      const int ab = a->compareInCanonicalOrder(*b);
      EXPECT_EQ(ab, -b->compareInCanonicalOrder(*a)) << describe(*a) << "\n" << describe(*b);
      // Where the described comparison answers the same both ways, it holds.
      const int described = describedCompare(*a, *b);
      if (described != 0 && described == -describedCompare(*b, *a)) {
        EXPECT_EQ(ab, described) << describe(*a) << "\n" << describe(*b);
      }
      for (const auto& c : list) {
        if (less(a, b) && less(b, c)) {
          EXPECT_TRUE(less(a, c));
        }
        const bool abEqual = !less(a, b) && !less(b, a);
        const bool bcEqual = !less(b, c) && !less(c, b);
        if (abEqual && bcEqual) {
          EXPECT_TRUE(!less(a, c) && !less(c, a));
        }
      }
    }
  }
  // No two different capabilities of the table are equivalent.
  for (std::size_t i = 0; i < list.size(); ++i)
    for (std::size_t j = i + 1; j < list.size(); ++j)
      EXPECT_NE(list[i]->compareInCanonicalOrder(*list[j]), 0) << describe(*list[i]);

  // Without a condition a capability counts as mode channel 0 with no
  // setting indexes: before other conditions, and by its range among those.
  EXPECT_LT(list[0]->compareInCanonicalOrder(*list[1]), 0);
  EXPECT_GT(list[0]->compareInCanonicalOrder(*list[2]), 0);

  // Every order of the same capabilities sorts the same way.
  std::vector<std::string> expected;
  std::mt19937_64 engine(4711);
  for (int round = 0; round < 20; ++round) {
    auto mixed = tarnovel::shuffled(list, engine);
    std::sort(mixed.begin(), mixed.end(), less);
    std::vector<std::string> order;
    for (const auto& capability : mixed) order.push_back(describe(*capability));
    if (expected.empty()) expected = order;
    EXPECT_EQ(order, expected);
  }
}
