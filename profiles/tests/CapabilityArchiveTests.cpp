#include "profiles/tests/support/ProfilesTestSupport.h"

#include "BeamLayouts/ZQBeamLayout.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQGobo.h"
#include "platform/log/Log.h"

#include <cmath>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::ArchiveValue;
using platform::IndexSet;
using platform::KeyedArchiveError;

namespace {

// Reads settings archived under "ZQSetting" (and conditions under
// "ZQCapabilityCondition") as these classes, to show the names a file holds.
class NamedSettingProbe : public ZQSetting {};
class NamedConditionProbe : public ZQCapabilityCondition {};

class CapabilityArchiveTest : public ProfilesTest {
 protected:
  static void SetUpTestSuite() {
    ProfilesTest::SetUpTestSuite();
    auto& registry = platform::ClassRegistry::shared();
    registry.registerClass<NamedSettingProbe, ZQSetting>("TestNamedSettingProbe");
    registry.registerClass<NamedConditionProbe, ZQCapabilityCondition>("TestNamedConditionProbe");
  }
};

// A mutable capability of the kind with everything it can hold set.
ZQCapabilityPtr fullCapability(const ZQCapabilityClass& kind) {
  auto capability = kind.capabilityWithChannel(3, true);
  if (kind.allowsBeamSelection()) capability->setBeamIndexes(IndexSet{1, 2, 7});
  capability->setCondition(ZQMutableCapabilityCondition::condition(2, {0, 3}));
  capability->setCustomName("Name of " + kind.identifier());
  // "mode" 0 everywhere: no decoding migration applies.
  const ZQSettingParameters first{{"mode", 0},
                                  {"name", "First"},
                                  {"color", ZQParameterValue(ZQColor::colorNamed("light-blue"))},
                                  {"ratio", 0.25}};
  const ZQSettingParameters second{{"mode", 0},
                                   {"goboIdentifier", "numeric.7"},
                                   {"gobo", ZQParameterValue(ZQGobo::numericGoboWithIdentifier("numeric.7"))},
                                   {"on", true},
                                   {"holdTime", std::int64_t{-3}}};
  // An iris keeps only its first setting (older data held pulses there).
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

}  // namespace

TEST_F(CapabilityArchiveTest, EveryKindRoundTripsWithSettingsAndConditionAsImmutable) {
  for (const ZQCapabilityClass* kind : ZQCapabilityClass::allKinds()) {
    SCOPED_TRACE(kind->className());
    const auto original = fullCapability(*kind);
    const auto decoded = roundTrip(original);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(&decoded->capabilityClass(), kind);
    EXPECT_FALSE(decoded->isMutable());
    ASSERT_NE(decoded->condition(), nullptr);
    EXPECT_FALSE(decoded->condition()->isMutable());
    for (const auto& setting : decoded->settings()) EXPECT_FALSE(setting->isMutable());
    EXPECT_EQ(describe(*decoded), describe(*original));
    // And a second time from the decoded one: nothing drifts.
    EXPECT_EQ(describe(*roundTrip(decoded)), describe(*original));
  }
}

TEST_F(CapabilityArchiveTest, MutablePartsAreWrittenUnderTheirImmutableNames) {
  const auto original = fullCapability(ZQColorWheelCapability::staticCapabilityClass());
  const platform::Data data = archive(original);
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
  ASSERT_TRUE(unarchiver);
  unarchiver->setClass<NamedSettingProbe>("ZQSetting");
  unarchiver->setClass<NamedConditionProbe>("ZQCapabilityCondition");
  auto decoded = unarchiver->decodeTopLevelObjectOfClass<ZQCapability>("root");
  ASSERT_TRUE(decoded && *decoded) << (decoded ? "" : decoded.error().debugDescription());
  EXPECT_NE(std::dynamic_pointer_cast<NamedConditionProbe>((*decoded)->condition()), nullptr);
  ASSERT_EQ((*decoded)->numberOfSettings(), 2u);
  for (const auto& setting : (*decoded)->settings())
    EXPECT_NE(std::dynamic_pointer_cast<NamedSettingProbe>(setting), nullptr);

  // An archive that names the mutable classes still reads immutable objects.
  auto raw = rawCapability(1, {rawSetting({0, 9}, ArchiveValue::Dictionary{})});
  platform::KeyedArchiver archiver;
  archiver.setClassName<RawCapability>("ZQLampCapability");
  archiver.setClassName<RawSetting>("ZQMutableSetting");
  archiver.setClassName<RawCondition>("ZQMutableCapabilityCondition");
  auto condition = std::make_shared<RawCondition>();
  condition->set("modeChannel", 0).set("settingIndexes", IndexSet{1});
  raw->set("condition", condition);
  archiver.encodeObject(raw, "root");
  auto named = archiver.finishEncoding();
  ASSERT_TRUE(named);
  auto read = decodeCapability(*named);
  ASSERT_TRUE(read && *read) << (read ? "" : read.error().debugDescription());
  EXPECT_FALSE((*read)->setting()->isMutable());
  EXPECT_FALSE((*read)->condition()->isMutable());
}

TEST_F(CapabilityArchiveTest, TheOldResetClassNameReadsAsACommand) {
  auto command = ZQCommandCapability::capabilityWithChannel(0, true);
  command->addSettingWithRange({0, 9}, {{"name", "Reset"}});
  platform::KeyedArchiver archiver;
  archiver.setClassName<ZQCommandCapability>("ZQResetCapability");
  archiver.encodeObject(command, "root");
  auto data = archiver.finishEncoding();
  ASSERT_TRUE(data);

  auto decoded = decodeCapability(*data);
  ASSERT_TRUE(decoded && *decoded);
  EXPECT_NE(std::dynamic_pointer_cast<ZQCommandCapability>(*decoded), nullptr);

  // A reader that does not translate the name cannot read it.
  auto plain = platform::KeyedUnarchiver::unarchivedObjectOfClass<ZQCapability>(*data, "root");
  ASSERT_FALSE(plain);
  EXPECT_EQ(archiveErrorCode(plain.error()), static_cast<std::int64_t>(KeyedArchiveError::unknownClass));
}

TEST_F(CapabilityArchiveTest, ClassesOutsideTheAllowedOnesAreRefusedAtEveryDepth) {
  struct Case {
    const char* what;
    std::shared_ptr<RawCapability> capability;
  };
  auto foreignLayout = ZQBeamLayout(SingleBeamLayout()).objectForEncoding();
  std::vector<Case> cases;
  {
    auto raw = rawCapability(0, {});
    raw->values.back().second = ArchiveValue::arrayOf(std::vector{std::make_shared<RawCondition>()});
    cases.push_back({"a condition among the settings", raw});
  }
  cases.push_back(
      {"a UUID as a parameter",
       rawCapability(0, {rawSetting({0, 9}, ArchiveValue::Dictionary{{"id", platform::UUID()}})})});
  cases.push_back(
      {"a beam layout as a parameter",
       rawCapability(
           0, {rawSetting({0, 9}, ArchiveValue::Dictionary{{"layout", ArchiveValue(foreignLayout)}})})});
  cases.push_back(
      {"an array as a parameter",
       rawCapability(0, {rawSetting({0, 9}, ArchiveValue::Dictionary{
                                                {"list", ArchiveValue::arrayOf(std::vector{1, 2})}})})});
  {
    auto raw = rawCapability(0, {});
    raw->set("condition", rawSetting({0, 1}, ArchiveValue::Dictionary{}));
    cases.push_back({"a setting as the condition", raw});
  }
  {
    auto raw = rawCapability(0, {});
    raw->set("beamIndexes", ArchiveValue::arrayOf(std::vector{1, 2}));
    cases.push_back({"an array as beam indexes", raw});
  }
  for (const auto& c : cases) {
    auto decoded = decodeCapability(rawArchive(c.capability, "ZQIntensityCapability"));
    ASSERT_FALSE(decoded) << c.what;
    EXPECT_GE(archiveErrorCode(decoded.error()),
              static_cast<std::int64_t>(KeyedArchiveError::classNotAllowed))
        << c.what << ": " << decoded.error().debugDescription();
  }

  // Something that is no capability under the root key.
  auto setting = archive(ZQSetting::settingWithRange({0, 1}));
  auto decoded = decodeCapability(setting);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(archiveErrorCode(decoded.error()), static_cast<std::int64_t>(KeyedArchiveError::classNotAllowed));
}

TEST_F(CapabilityArchiveTest, DamagedDataGivesAnErrorOrANormalisedValue) {
  platform::LogCapture log;
  using Check = std::function<void(const ZQCapability&)>;
  struct Case {
    const char* what;
    std::string className;
    std::shared_ptr<RawCapability> capability;
    std::optional<KeyedArchiveError> error;  // none: reads, then the check holds
    Check check;
  };
  auto with = [](std::shared_ptr<RawCapability> capability, std::string key, ArchiveValue value) {
    capability->set(std::move(key), std::move(value));
    return capability;
  };
  auto oneSetting = [](std::vector<std::int64_t> range, ArchiveValue params) {
    return rawCapability(0, {rawSetting(std::move(range), std::move(params))});
  };
  auto longRange = std::make_shared<RawSetting>();
  longRange->integers(platform::ArchivedIntegerType::uint8, {1, 2, 3})
      .set("params", ArchiveValue::Dictionary{});
  auto wideRange = std::make_shared<RawSetting>();
  wideRange->integers(platform::ArchivedIntegerType::int16, {1, 2}).set("params", ArchiveValue::Dictionary{});
  auto noRange = std::make_shared<RawSetting>();
  noRange->set("params", ArchiveValue::Dictionary{{"mode", 1}});
  auto badCondition = std::make_shared<RawCondition>();
  badCondition->set("modeChannel", -5);

  const std::vector<Case> cases{
      {"a negative channel",
       "ZQIntensityCapability",
       rawCapability(-1, {}),
       KeyedArchiveError::corruptArchive,
       {}},
      {"a negative mode channel",
       "ZQIntensityCapability",
       with(rawCapability(0, {}), "condition", badCondition),
       KeyedArchiveError::corruptArchive,
       {}},
      {"a range of three bytes",
       "ZQIntensityCapability",
       rawCapability(0, {longRange}),
       KeyedArchiveError::wrongType,
       {}},
      {"a range of 16-bit numbers",
       "ZQIntensityCapability",
       rawCapability(0, {wideRange}),
       KeyedArchiveError::wrongType,
       {}},
      {"settings that are a text",
       "ZQIntensityCapability",
       with(rawCapability(0, {}), "settings", "none"),
       KeyedArchiveError::classNotAllowed,
       {}},
      {"a custom name that is a number",
       "ZQCustomCapability",
       with(rawCapability(0, {}), "customName", 4),
       KeyedArchiveError::wrongType,
       {}},
      {"gobo wheel 500",
       "ZQGoboShakeCapability",
       with(rawCapability(0, {}), "goboWheelIndex", 500),
       KeyedArchiveError::corruptArchive,
       {}},
      {"prism wheel -1",
       "ZQPrismAngleCapability",
       with(rawCapability(0, {}), "prismWheelIndex", -1),
       KeyedArchiveError::corruptArchive,
       {}},
      {"a missing range", "ZQIntensityCapability", rawCapability(0, {noRange}), std::nullopt,
       [](const ZQCapability& c) {
         EXPECT_EQ(c.setting()->range(), (DMXRange{0, 0}));
         EXPECT_EQ(c.setting()->integerForParameter("mode"), 1);
       }},
      {"an invalid range is kept and covers nothing", "ZQIntensityCapability",
       oneSetting({200, 100}, ArchiveValue::Dictionary{}), std::nullopt,
       [](const ZQCapability& c) {
         EXPECT_EQ(c.setting()->range(), (DMXRange{200, 100}));
         EXPECT_TRUE(c.usedValues().empty());
       }},
      {"parameters that are a text", "ZQIntensityCapability", oneSetting({0, 9}, "mode"), std::nullopt,
       [](const ZQCapability& c) { EXPECT_TRUE(c.setting()->parameters().empty()); }},
      {"parameters with a number as name and a nested dictionary", "ZQIntensityCapability",
       oneSetting({0, 9},
                  ArchiveValue::Dictionary{
                      {std::int64_t{3}, 1}, {"nested", ArchiveValue::Dictionary{{"a", 1}}}, {"kept", 2}}),
       std::nullopt,
       [](const ZQCapability& c) {
         EXPECT_EQ(c.setting()->parameters(), (ZQSettingParameters{{"kept", 2}}));
       }},
      {"beam indexes beyond 65535", "ZQIntensityCapability",
       with(rawCapability(0, {}), "beamIndexes", IndexSet{5, 70000, 1ull << 40}), std::nullopt,
       [](const ZQCapability& c) { EXPECT_EQ(c.beamIndexes(), (IndexSet{5})); }},
      {"a hold time that is no number", "ZQCommandCapability", with(rawCapability(0, {}), "holdTime", NAN),
       std::nullopt,
       [](const ZQCapability& c) { EXPECT_EQ(static_cast<const ZQCommandCapability&>(c).holdTime(), 0); }},
      {"a hold time of ages", "ZQCommandCapability", with(rawCapability(0, {}), "holdTime", 1e300),
       std::nullopt,
       [](const ZQCapability& c) {
         EXPECT_EQ(static_cast<const ZQCommandCapability&>(c).holdTime(),
                   ZQCommandCapability::kMaxDecodedHoldTime);
       }},
  };
  for (const auto& c : cases) {
    auto decoded = decodeCapability(rawArchive(c.capability, c.className));
    if (c.error) {
      ASSERT_FALSE(decoded) << c.what;
      EXPECT_EQ(archiveErrorCode(decoded.error()), static_cast<std::int64_t>(*c.error))
          << c.what << ": " << decoded.error().debugDescription();
    } else {
      ASSERT_TRUE(decoded && *decoded)
          << c.what << ": " << (decoded ? "none" : decoded.error().debugDescription());
      c.check(**decoded);
    }
  }

  // Bytes that are no archive at all, and an archive cut short.
  const std::vector<std::uint8_t> garbage{'b', 'p', 'l', 'i', 's', 't', '0', '0', 1, 2, 3};
  EXPECT_FALSE(decodeCapability(platform::Data(garbage.begin(), garbage.end())));
  platform::Data whole = archive(ZQIntensityCapability::capabilityWithChannel(1, true));
  for (std::size_t length : {whole.size() / 2, whole.size() - 1})
    EXPECT_FALSE(decodeCapability(platform::Data(whole.begin(), whole.begin() + std::ptrdiff_t(length))));
}

TEST_F(CapabilityArchiveTest, ChannelsBeyondTheFootprintAreFoundForTheDecoders) {
  std::vector<ZQCapabilityPtr> capabilities{ZQIntensityCapability::capabilityWithChannel(0, false),
                                            ZQPanCapability::capabilityWithChannel(3, false)};
  EXPECT_TRUE(ZQValidateCapabilityChannels(capabilities, 4));
  auto refused = ZQValidateCapabilityChannels(capabilities, 3);
  ASSERT_FALSE(refused);
  EXPECT_EQ(archiveErrorCode(refused.error()), static_cast<std::int64_t>(KeyedArchiveError::corruptArchive));
  EXPECT_NE(refused.error().localizedDescription.find("ZQPanCapability"), std::string::npos);
}

TEST_F(CapabilityArchiveTest, CopiedCapabilitiesPasteAsImmutableOnes) {
  const auto original = fullCapability(ZQGoboRotationCapability::staticCapabilityClass());
  EXPECT_EQ(original->writableTypesForPasteboard(),
            (std::vector<std::string>{"org.tarnovel.tarnovel.capability"}));
  EXPECT_EQ(ZQCapability::readingOptionsForType(ZQCapability::pasteboardType()),
            ZQCapability::PasteboardReading::asKeyedArchive);
  EXPECT_EQ(ZQCapability::readingOptionsForType("public.utf8-plain-text"),
            ZQCapability::PasteboardReading::asData);
  EXPECT_FALSE(original->pasteboardPropertyListForType("public.utf8-plain-text"));

  auto data = original->pasteboardPropertyListForType(ZQCapability::pasteboardType());
  ASSERT_TRUE(data);
  auto pasted = ZQCapability::initWithPasteboardPropertyList(*data, ZQCapability::pasteboardType());
  ASSERT_TRUE(pasted && *pasted);
  EXPECT_FALSE((*pasted)->isMutable());
  EXPECT_EQ(describe(**pasted), describe(*original));

  // Foreign pasteboard contents are refused with an error.
  EXPECT_FALSE(ZQCapability::initWithPasteboardPropertyList(*data, "public.data"));
  EXPECT_FALSE(ZQCapability::initWithPasteboardPropertyList(archive(ZQSetting::setting()),
                                                            ZQCapability::pasteboardType()));
  auto foreign = rawCapability(0, {rawSetting({0, 9}, ArchiveValue::Dictionary{{"date", platform::Date{}}})});
  EXPECT_FALSE(ZQCapability::initWithPasteboardPropertyList(rawArchive(foreign, "ZQIntensityCapability"),
                                                            ZQCapability::pasteboardType()));
}
