#include "profiles/tests/support/ProfilesTestSupport.h"

#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQGobo.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"

using namespace tarnovel;
using namespace tarnovel::test;
using platform::IndexSet;

namespace {

// Reads a setting archived under "ZQSetting" and keeps the raw "goboIdentifier"
// of its stored parameters, to show what the file holds.
class SettingProbe : public ZQSetting {
 public:
  bool initWithCoder(platform::KeyedUnarchiver& coder) override {
    auto params = coder.decodeValue(
        "params", {platform::ValueClass::dictionary, platform::ValueClass::number,
                   platform::ValueClass::string, platform::classOf<ZQColor>(), platform::classOf<ZQGobo>()});
    if (const auto* stored = params.find("goboIdentifier"))
      if (const auto* text = stored->stringValue()) storedGoboIdentifier = *text;
    return ZQSetting::initWithCoder(coder);
  }
  std::string storedGoboIdentifier;
};

class SettingTest : public ProfilesTest {
 protected:
  static void SetUpTestSuite() {
    ProfilesTest::SetUpTestSuite();
    platform::ClassRegistry::shared().registerClass<SettingProbe, ZQSetting>("TestSettingProbe");
  }
};

std::shared_ptr<ZQSetting> decodeSetting(const platform::Data& data, bool probe = false) {
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
  if (!unarchiver) return nullptr;
  if (probe) unarchiver->setClass<SettingProbe>("ZQSetting");
  auto setting = unarchiver->decodeTopLevelObjectOfClass<ZQSetting>("root");
  return setting ? *setting : nullptr;
}

}  // namespace

TEST_F(SettingTest, ParametersReadTypedAndMatchNumbersAcrossKinds) {
  auto setting = ZQMutableSetting::settingWithRange(
      {10, 20}, {{"mode", 2}, {"speed", 0.75}, {"on", true}, {"name", "Open"}, {"big", 1e300}});
  EXPECT_EQ(setting->integerForParameter("mode"), 2);
  EXPECT_EQ(setting->doubleForParameter("speed"), 0.75);
  EXPECT_TRUE(setting->boolForParameter("on"));
  EXPECT_EQ(setting->integerForParameter("on"), 1);
  EXPECT_EQ(setting->stringForParameter("name"), "Open");
  // Missing parameters and texts read as 0; large numbers saturate.
  EXPECT_EQ(setting->integerForParameter("missing"), 0);
  EXPECT_FALSE(setting->boolForParameter("missing"));
  EXPECT_EQ(setting->integerForParameter("name"), 0);
  EXPECT_EQ(setting->charForParameter("big"), 127);
  EXPECT_EQ(setting->middleValue(), 15);

  EXPECT_EQ(ZQParameterValue(1), ZQParameterValue(true));
  EXPECT_EQ(ZQParameterValue(3), ZQParameterValue(3.0));
  EXPECT_NE(ZQParameterValue(3), ZQParameterValue("3"));

  // "parameters." key paths reach single parameters.
  EXPECT_EQ(setting->valueForKeyPath("parameters.mode"), platform::PropertyValue(std::int64_t{2}));
  EXPECT_EQ(setting->valueForKeyPath("parameters.missing"), platform::PropertyValue());
  ASSERT_TRUE(setting->setValueForKeyPath("parameters.mode", platform::PropertyValue(std::int64_t{5})));
  EXPECT_EQ(setting->integerForParameter("mode"), 5);
  ASSERT_TRUE(setting->setValueForKeyPath("parameters.name", platform::PropertyValue()));
  EXPECT_FALSE(setting->objectForParameter("name"));
  EXPECT_FALSE(setting->setValueForKeyPath("parameters.mode", platform::PropertyValue(IndexSet{1})));

  EXPECT_EQ(ZQSetting::settingWithRange({0, 9}, {{"mode", 1}})->description(),
            "<ZQSetting value range: 0 - 9, mode: 1>");
}

TEST_F(SettingTest, EqualParameterValueChangesNothingAndNoneRemoves) {
  auto setting = ZQMutableSetting::settingWithRange({0, 9}, {{"mode", 1}});
  int changes = 0;
  auto observation = setting->observe("parameters", platform::ObservingOptions::none,
                                      [&](const platform::KeyValueChange&) { ++changes; });
  setting->setIntegerForParameter(1, "mode");
  setting->setBoolForParameter(true, "mode");  // equal as a number
  EXPECT_EQ(changes, 0);
  setting->setIntegerForParameter(2, "mode");
  setting->setObjectForParameter("mode", std::nullopt);
  setting->setObjectForParameter("absent", std::nullopt);
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(setting->parameters().empty());
  // A null colour is no value.
  setting->setObjectForParameter("color", ZQParameterValue(ZQParameterValue::Color()));
  EXPECT_FALSE(setting->objectForParameter("color"));
}

TEST_F(SettingTest, CopiesShareImmutableSettingsAndCopyEverythingElse) {
  auto immutable = ZQSetting::settingWithRange({1, 2}, {{"name", "A"}});
  EXPECT_EQ(ZQSetting::initWithSetting(immutable), immutable);
  auto mutableCopy = ZQMutableSetting::initWithSetting(immutable);
  EXPECT_TRUE(mutableCopy->isMutable());
  EXPECT_EQ(mutableCopy->range(), (DMXRange{1, 2}));
  mutableCopy->setObjectForParameter("name", ZQParameterValue("B"));
  EXPECT_EQ(immutable->stringForParameter("name"), "A");
  auto frozen = ZQSetting::initWithSetting(mutableCopy);
  EXPECT_FALSE(frozen->isMutable());
  EXPECT_NE(frozen, std::static_pointer_cast<ZQSetting>(mutableCopy));
  EXPECT_EQ(frozen->stringForParameter("name"), "B");

  platform::LogCapture log;
  EXPECT_EQ(ZQSetting::initWithSetting(nullptr), nullptr);
  EXPECT_TRUE(log.contains("No setting was given"));
}

TEST_F(SettingTest, ArchivedUnderTheImmutableNameWithLegacyGoboIdentifiers) {
  auto red = ZQColor::colorNamed("red");
  auto gobo = ZQGobo::numericGoboWithIdentifier("numeric.4");
  auto setting =
      ZQMutableSetting::settingWithRange({12, 40}, {{"mode", 0},
                                                    {"goboIdentifier", ZQParameterValue(kRenamedGoboCurrent)},
                                                    {"color", ZQParameterValue(red)},
                                                    {"gobo", ZQParameterValue(gobo)},
                                                    {"speed", -0.5},
                                                    {"flag", false}});
  const platform::Data data = archive(setting);

  // The file holds the legacy identifier under the immutable class name.
  auto probe = std::dynamic_pointer_cast<SettingProbe>(decodeSetting(data, true));
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->storedGoboIdentifier, kRenamedGoboLegacy);

  auto decoded = decodeSetting(data);
  ASSERT_NE(decoded, nullptr);
  EXPECT_FALSE(decoded->isMutable());
  EXPECT_EQ(decoded->range(), (DMXRange{12, 40}));
  EXPECT_EQ(decoded->parameters(), setting->parameters());
  EXPECT_EQ(decoded->stringForParameter("goboIdentifier"), kRenamedGoboCurrent);
  EXPECT_EQ(decoded->objectForParameter("flag")->kind(), ZQParameterValue::Kind::boolean);
  EXPECT_EQ(decoded->objectForParameter("gobo")->goboValue(), gobo);  // the live gobo

  // Identifiers the table does not list pass unchanged both ways.
  const ZQSettingParameters plain{{"goboIdentifier", ZQParameterValue("numeric.3")}};
  EXPECT_EQ(ZQSetting::mangleParametersBeforeEncoding(plain), plain);
  EXPECT_EQ(ZQSetting::demangleParametersAfterDecoding(plain), plain);
}

TEST_F(SettingTest, ConditionsCompareConflictAndCopy) {
  auto a = ZQCapabilityCondition::condition(2, {0, 1});
  auto b = ZQCapabilityCondition::condition(2, {1, 3});
  auto c = ZQCapabilityCondition::condition(2, {0});
  auto d = ZQCapabilityCondition::condition(2, {2});
  auto other = ZQCapabilityCondition::condition(3, {0, 1});
  EXPECT_TRUE(a->conflictsWithCondition(*b));
  EXPECT_FALSE(c->conflictsWithCondition(*d));
  EXPECT_FALSE(a->conflictsWithCondition(*other));

  // Mode channel first, then the first setting index; an empty set first.
  EXPECT_EQ(ZQCapabilityCondition::condition(1, {5})->compare(*ZQCapabilityCondition::condition(2, {0})), -1);
  EXPECT_EQ(ZQCapabilityCondition::condition(2, {})->compare(*c), -1);
  EXPECT_EQ(c->compare(*ZQCapabilityCondition::condition(2, {3})), -1);
  EXPECT_EQ(a->compare(*c), 0);
  EXPECT_EQ(d->compare(*c), 1);

  EXPECT_EQ(ZQCapabilityCondition::initWithCondition(a), a);
  auto editable = ZQMutableCapabilityCondition::initWithCondition(a);
  EXPECT_TRUE(editable->isMutable());
  EXPECT_FALSE(editable->isEqualToCondition(*a));  // another class
  auto frozen = ZQCapabilityCondition::initWithCondition(editable);
  EXPECT_TRUE(frozen->isEqualToCondition(*a));
  EXPECT_EQ(frozen->description(), "<ZQCapabilityCondition mode channel: 2, settings: 0-1>");

  // Archived under the immutable name; read back immutable.
  platform::KeyedArchiver archiver;
  archiver.encodeObject(editable, "root");
  auto data = archiver.finishEncoding();
  ASSERT_TRUE(data);
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(*data);
  ASSERT_TRUE(unarchiver);
  auto decoded = unarchiver->decodeTopLevelObjectOfClass<ZQCapabilityCondition>("root");
  ASSERT_TRUE(decoded && *decoded);
  EXPECT_FALSE((*decoded)->isMutable());
  EXPECT_TRUE((*decoded)->isEqualToCondition(*a));
}

TEST_F(SettingTest, MutableConditionUndoesItsOwnEditsThroughItsCapability) {
  auto personality = FakePersonality::make();
  auto capability = ZQIntensityCapability::capabilityWithChannel(1, true);
  personality->add(capability);
  auto condition = ZQMutableCapabilityCondition::condition(0, {0});
  capability->setCondition(condition);
  EXPECT_EQ(condition->capability(), capability);
  personality->step();
  personality->undo.removeAllActions();

  condition->setModeChannel(4);
  personality->step();
  EXPECT_EQ(personality->undo.undoActionName(),
            platform::localizedString("FED-UndoAction-CapabilityCondition"));
  EXPECT_NE(personality->undo.undoActionName(), "FED-UndoAction-CapabilityCondition");  // a text of ours
  condition->setSettingIndexes({1, 2});
  personality->step();
  personality->undo.undo();
  EXPECT_EQ(condition->settingIndexes(), (IndexSet{0}));
  personality->undo.undo();
  EXPECT_EQ(condition->modeChannel(), 0u);
  personality->undo.redo();
  EXPECT_EQ(condition->modeChannel(), 4u);

  // A replaced condition loses its capability.
  capability->setCondition(nullptr);
  EXPECT_EQ(condition->capability(), nullptr);
}
