#include "profiles/tests/support/ProfilesTestSupport.h"

#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQGobo.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"

using namespace tarnovel;
using namespace tarnovel::test;
using platform::ArchiveValue;
using platform::IndexSet;

namespace {

class CapabilityKindsTest : public ProfilesTest {};

// The texts of what the settings of a colour wheel show.
std::vector<std::string> colorsOf(const ZQCapability& wheel) {
  std::vector<std::string> colors;
  for (const auto& setting : wheel.settings()) {
    auto color = ZQColorForSetting(*setting);
    colors.push_back(color ? color->description() : "none");
  }
  return colors;
}

std::vector<std::string> gobosOf(const ZQCapability& wheel) {
  std::vector<std::string> gobos;
  for (const auto& setting : wheel.settings()) {
    auto gobo = ZQGoboForSetting(*setting, nullptr);
    gobos.push_back(gobo ? gobo->identifier() : "none");
  }
  return gobos;
}

template <class Kind>
std::shared_ptr<Kind> preparedWithSettings(const std::shared_ptr<FakePersonality>& personality,
                                           std::size_t count, std::uint64_t channel = 0) {
  auto capability = personality->addPrepared<Kind>(channel);
  while (capability->numberOfSettings() < count) FakePersonality::addPreparedSetting(*capability);
  return capability;
}

}  // namespace

TEST_F(CapabilityKindsTest, TraitsOfTheKindsTable) {
  // MC MS CN BS FC OV, as the fixture editor and the fixture spec builders read them.
  const std::map<std::string, std::string> expected{
      {"ColorComponent", "Y..YY."},
      {"ColorWheel", "YY...."},
      {"ColorFilter", "YY.Y.."},
      {"ColorFilterFine", "Y..YY."},
      {"GreenSaturation", "YY.Y.."},
      {"GreenSaturationFine", "Y..YY."},
      {"XfadeToColor", "Y..YY."},
      {"XfadeToColorFine", "Y..YY."},
      {"Command", "YY...."},
      {"Custom", "YYY..."},
      {"Mode", ".Y...."},
      {"Focus", "......"},
      {"FocusFine", "....Y."},
      {"Fog", "......"},
      {"Frost", ".Y...."},
      {"FrostFine", "....Y."},
      {"Gobo", "YY...."},
      {"GoboRotation", "YY...Y"},
      {"GoboRotationFine", "Y...Y."},
      {"GoboAngle", "Y....Y"},
      {"GoboAngleFine", "Y...Y."},
      {"GoboShake", "Y....."},
      {"Intensity", "Y..Y.."},
      {"IntensityFine", "Y..YY."},
      {"Iris", ".Y...."},
      {"IrisFine", "....Y."},
      {"Lamp", "YY...."},
      {"OnOff", ".Y...."},
      {"Pan", "Y..YY."},
      {"PanFine", "Y..YY."},
      {"Tilt", "Y..YY."},
      {"TiltFine", "Y..YY."},
      {"InfinitePan", "YY.Y.."},
      {"InfiniteTilt", "YY.Y.."},
      {"PanTiltSpeed", ".Y...."},
      {"Prism", "YY...."},
      {"PrismRotation", "YY...."},
      {"PrismAngle", "Y....."},
      {"PrismAngleFine", "Y...Y."},
      {"ShutterStrobe", "YY.Y.."},
      {"Zoom", "......"},
      {"ZoomFine", "....Y."},
  };
  ASSERT_EQ(expected.size(), 42u);
  for (const ZQCapabilityClass* kind : ZQCapabilityClass::allKinds()) {
    std::string traits;
    for (bool trait :
         {kind->allowsMultipleCapabilities(), kind->allowsMultipleSettings(), kind->allowsCustomName(),
          kind->allowsBeamSelection(), kind->wantsFullChannel(), kind->allowsOverlappingCapabilities()})
      traits += trait ? 'Y' : '.';
    EXPECT_EQ(traits, expected.at(kind->identifier())) << kind->identifier();
  }
  EXPECT_EQ(
      ZQGoboShakeCapability::staticCapabilityClass().keysToObserveForUndo(),
      (std::vector<std::string>{"channel", "beamIndexes", "condition", "customName", "goboWheelIndex"}));
}

TEST_F(CapabilityKindsTest, ColourWheelSlotsProposeTheirColours) {
  auto personality = FakePersonality::make();
  auto wheel = preparedWithSettings<ZQColorWheelCapability>(personality, 4);
  EXPECT_EQ(colorsOf(*wheel), (std::vector<std::string>{"ffffff", "#1", "#2", "#3"}));

  auto rainbow = preparedWithSettings<ZQColorWheelCapability>(personality, 1, 1);
  ZQApplyColorToSetting(ZQColor::specialColorWithName("Rainbow CW"),
                        *std::dynamic_pointer_cast<ZQMutableSetting>(rainbow->setting()));
  FakePersonality::addPreparedSetting(*rainbow);
  EXPECT_EQ(colorsOf(*rainbow).back(), "Rainbow CCW");

  auto random = preparedWithSettings<ZQColorWheelCapability>(personality, 1, 2);
  ZQApplyColorToSetting(ZQColor::specialColorWithName("Random1"),
                        *std::dynamic_pointer_cast<ZQMutableSetting>(random->setting()));
  for (int i = 0; i < 3; ++i) FakePersonality::addPreparedSetting(*random);
  EXPECT_EQ(colorsOf(*random), (std::vector<std::string>{"Random1", "Random2", "Random", "ffffff"}));

  // Split colours: after a split, its second half; then the next split pair.
  auto split = ZQColorWheelCapability::capabilityWithChannel(3, true);
  personality->add(split);
  auto red = std::dynamic_pointer_cast<const ZQHomogeneousColor>(ZQColor::colorNamed("red"));
  auto blue = std::dynamic_pointer_cast<const ZQHomogeneousColor>(ZQColor::colorNamed("blue"));
  split->addSettingWithRange({0, 0}, {{"mode", 0}, {"color", ZQParameterValue(red)}});
  split->addSettingWithRange({1, 1}, {{"mode", 0}, {"color", ZQParameterValue(blue)}});
  split->addSettingWithRange(
      {2, 2}, {{"mode", 0}, {"color", ZQParameterValue(ZQColor::splitColorWithColor1(red, blue))}});
  EXPECT_TRUE(ZQColorsEqual(split->initialColorForSettingAtIndex(3),
                            ZQColor::splitColorWithColor1(blue, ZQColor::colorWithRed(1, 1, 1))));
  EXPECT_TRUE(ZQColorsEqual(split->findSecondColorWithColor(red), blue));
  EXPECT_TRUE(split->findSecondColorWithColor(blue)->isWhite());
  EXPECT_EQ(split->findSettingWithColorBeforeIndex(blue, 2), split->settingAtIndex(1));
  EXPECT_EQ(split->findSettingWithColorBeforeIndex(blue, 1), nullptr);
  platform::LogCapture log;
  EXPECT_EQ(split->findSettingWithColorBeforeIndex(blue, 3), nullptr);
  EXPECT_TRUE(log.contains("The setting index is past the last setting"));
}

TEST_F(CapabilityKindsTest, CopiedSlotsCountOn) {
  auto personality = FakePersonality::make();
  auto wheel = ZQColorWheelCapability::capabilityWithChannel(0, true);
  personality->add(wheel);
  wheel->addSettingWithRange(
      {0, 9},
      {{"mode", 0}, {"color", ZQParameterValue(ZQColor::numericColorWithNumber(9))}, {"name", "Colour 9"}});
  wheel->addSettingWithRange({10, 19}, {{"mode", 0}, {"name", "Deep Red"}});
  auto copyAfter = [&](std::size_t origIndex) {
    wheel->addSetting(ZQMutableSetting::initWithSetting(wheel->settingAtIndex(origIndex)));
    wheel->prepareSettingAtIndexAsCopyOfSettingAtIndex(wheel->numberOfSettings() - 1, origIndex);
    return wheel->settings().back();
  };
  auto nine = copyAfter(0);
  EXPECT_EQ(nine->stringForParameter("name"), "Colour 10");
  EXPECT_EQ(ZQColorForSetting(*nine)->description(), "#10");
  EXPECT_EQ(nine->range(), (DMXRange{20, 29}));
  EXPECT_EQ(copyAfter(1)->stringForParameter("name"), "Deep Red");
  EXPECT_EQ(ZQCapability::incrementedName("Gobo 099"), "Gobo 100");
  EXPECT_EQ(ZQCapability::incrementedName("7"), "8");
  EXPECT_EQ(ZQCapability::incrementedName("Slot 99999999999999999999"), "Slot 99999999999999999999");

  auto custom = ZQCustomCapability::capabilityWithChannel(1, true);
  personality->add(custom);
  custom->addSettingWithRange({0, 9}, {{"name", "Speed 1"}, {"default", true}});
  custom->addSetting(ZQMutableSetting::initWithSetting(custom->setting()));
  custom->prepareSettingAtIndexAsCopyOfSettingAtIndex(1, 0);
  EXPECT_EQ(custom->settingAtIndex(1)->parameters(),
            (ZQSettingParameters{{"name", "Speed 2"}, {"default", false}}));

  auto gobos = ZQGoboCapability::capabilityWithChannel(2, true);
  personality->add(gobos);
  gobos->addSettingWithRange({0, 9}, {{"mode", 0}, {"goboIdentifier", "numeric.4"}, {"goboName", "Dots 4"}});
  gobos->addSetting(ZQMutableSetting::initWithSetting(gobos->setting()));
  gobos->prepareSettingAtIndexAsCopyOfSettingAtIndex(1, 0);
  EXPECT_EQ(gobos->settingAtIndex(1)->stringForParameter("goboIdentifier"), "numeric.5");
  EXPECT_EQ(gobos->settingAtIndex(1)->stringForParameter("goboName"), "Dots 5");
}

TEST_F(CapabilityKindsTest, GoboWheelSlotsProposeTheirGobos) {
  auto personality = FakePersonality::make();
  auto wheel = preparedWithSettings<ZQGoboCapability>(personality, 4);
  EXPECT_EQ(gobosOf(*wheel),
            (std::vector<std::string>{"builtin.open", "numeric.1", "numeric.2", "numeric.3"}));
  EXPECT_FALSE(wheel->setting()->boolForParameter("rotating"));

  // Static A, B, C, then rotating A and B: the next proposes rotating C.
  auto sequence = ZQGoboCapability::capabilityWithChannel(1, true);
  personality->add(sequence);
  for (const char* identifier : {"builtin.a", "builtin.b", "builtin.c"})
    sequence->addSettingWithRange({0, 0}, {{"mode", 0}, {"goboIdentifier", identifier}});
  for (const char* identifier : {"builtin.a", "builtin.b"})
    sequence->addSettingWithRange({0, 0}, {{"mode", 0}, {"goboIdentifier", identifier}, {"rotating", true}});
  FakePersonality::addPreparedSetting(*sequence);
  const auto next = sequence->settings().back();
  EXPECT_EQ(next->stringForParameter("goboIdentifier"), "builtin.c");
  EXPECT_TRUE(next->boolForParameter("rotating"));  // moves as the slot before it
  EXPECT_EQ(sequence->findGobosWithMovement(ZQGoboMovement::rotating, 5).size(), 2u);

  // Cycles follow each other in both directions; random gobos take turns.
  auto cycles = ZQGoboCapability::capabilityWithChannel(2, true);
  personality->add(cycles);
  cycles->addSettingWithRange({0, 9}, {{"mode", 3}, {"direction", 0}});
  FakePersonality::addPreparedSetting(*cycles);
  EXPECT_EQ(gobosOf(*cycles).back(), "special.gobowheelrotccw");
  auto randoms = ZQGoboCapability::capabilityWithChannel(3, true);
  personality->add(randoms);
  randoms->addSettingWithRange({0, 9}, {{"mode", 0}, {"goboIdentifier", "special.random1"}});
  FakePersonality::addPreparedSetting(*randoms);
  FakePersonality::addPreparedSetting(*randoms);
  EXPECT_EQ(gobosOf(*randoms),
            (std::vector<std::string>{"special.random1", "special.random2", "special.random"}));
}

TEST_F(CapabilityKindsTest, NewSettingsOfTheOtherKinds) {
  auto personality = FakePersonality::make();
  auto shutter = preparedWithSettings<ZQShutterStrobeCapability>(personality, 3, 0);
  std::vector<std::int64_t> modes;
  for (const auto& setting : shutter->settings()) modes.push_back(setting->integerForParameter("mode"));
  EXPECT_EQ(modes, (std::vector<std::int64_t>{1, 2, 1}));

  auto prism = preparedWithSettings<ZQPrismCapability>(personality, 3, 1);
  EXPECT_EQ(prism->settingAtIndex(0)->integerForParameter("type"), 0);
  EXPECT_EQ(prism->settingAtIndex(1)->integerForParameter("type"), 3);
  EXPECT_EQ(prism->settingAtIndex(2)->integerForParameter("type"), 4);

  auto lamp = preparedWithSettings<ZQLampCapability>(personality, 2, 2);
  EXPECT_EQ(lamp->settingAtIndex(0)->range(), (DMXRange{0, 127}));
  EXPECT_TRUE(lamp->settingAtIndex(0)->boolForParameter("on"));
  EXPECT_EQ(lamp->settingAtIndex(1)->range(), (DMXRange{128, 255}));
  EXPECT_FALSE(lamp->settingAtIndex(1)->boolForParameter("on"));
  auto onOff = preparedWithSettings<ZQOnOffCapability>(personality, 2, 3);
  EXPECT_EQ(onOff->settingAtIndex(0)->range(), (DMXRange{0, 127}));
  EXPECT_FALSE(onOff->settingAtIndex(0)->boolForParameter("on"));
  EXPECT_EQ(onOff->settingAtIndex(1)->range(), (DMXRange{128, 255}));
  EXPECT_TRUE(onOff->settingAtIndex(1)->boolForParameter("on"));

  auto frost = preparedWithSettings<ZQFrostCapability>(personality, 1, 4);
  frost->settingAtIndex(0)->setRange({0, 9});
  std::dynamic_pointer_cast<ZQMutableSetting>(frost->setting())->setIntegerForParameter(10, "mode");
  FakePersonality::addPreparedSetting(*frost);
  FakePersonality::addPreparedSetting(*frost);
  EXPECT_EQ(frost->settingAtIndex(1)->integerForParameter("mode"), 11);
  EXPECT_EQ(frost->settingAtIndex(2)->integerForParameter("mode"), 0);

  auto saturation = preparedWithSettings<ZQGreenSaturationCapability>(personality, 4, 5);
  modes.clear();
  for (const auto& setting : saturation->settings()) modes.push_back(setting->integerForParameter("mode"));
  EXPECT_EQ(modes, (std::vector<std::int64_t>{3, 0, 1, 0}));

  auto speed = ZQPanTiltSpeedCapability::capabilityWithChannel(6, true);
  personality->add(speed);
  speed->addSettingWithRange({0, 225}, {{"mode", 1}});
  FakePersonality::addPreparedSetting(*speed);
  EXPECT_EQ(speed->settingAtIndex(1)->integerForParameter("mode"), 10);
  EXPECT_EQ(speed->settingAtIndex(1)->range(), (DMXRange{226, 235}));
  EXPECT_EQ(speed->settingAtIndex(1)->integerForParameter("transformation"), 1);
  FakePersonality::addPreparedSetting(*speed);
  EXPECT_EQ(speed->settingAtIndex(2)->integerForParameter("mode"), 11);
  EXPECT_EQ(speed->settingAtIndex(2)->range(), (DMXRange{236, 245}));

  auto iris = preparedWithSettings<ZQIrisCapability>(personality, 1, 7);
  EXPECT_EQ(iris->setting()->objectForParameter("mode"), ZQParameterValue(0));
}

TEST_F(CapabilityKindsTest, NewCapabilitiesTakeTheirWheelsBeamsAndSettingsFromTheOthers) {
  auto personality = FakePersonality::make(8);
  for (std::uint64_t channel : {2u, 3u})
    personality->add(ZQGoboCapability::capabilityWithChannel(channel, true));
  EXPECT_EQ(personality->addPrepared<ZQGoboRotationCapability>(5)->goboWheelIndex(), 1);
  EXPECT_EQ(personality->addPrepared<ZQGoboShakeCapability>(3)->goboWheelIndex(), 0);
  EXPECT_EQ(personality->addPrepared<ZQGoboAngleCapability>(0)->goboWheelIndex(), 0);
  personality->add(ZQPrismCapability::capabilityWithChannel(1, true));
  EXPECT_EQ(personality->addPrepared<ZQPrismRotationCapability>(6)->prismWheelIndex(), 0);

  // Shutters and colour filters copy the settings of the first other one.
  auto shutter = personality->addPrepared<ZQShutterStrobeCapability>(10);
  shutter->addSettingWithRange({50, 99}, {{"mode", 2}, {"minSpeed", 0.5}});
  auto copied = personality->addPrepared<ZQShutterStrobeCapability>(11);
  ASSERT_EQ(copied->numberOfSettings(), 2u);
  EXPECT_EQ(describe(*copied->settingAtIndex(1)), describe(*shutter->settingAtIndex(1)));
  EXPECT_NE(copied->settingAtIndex(1), shutter->settingAtIndex(1));
  EXPECT_TRUE(copied->settingAtIndex(1)->isMutable());

  auto xfade = personality->addPrepared<ZQXfadeToColorCapability>(12);
  std::dynamic_pointer_cast<ZQMutableSetting>(xfade->setting())->setIntegerForParameter(2, "transform");
  EXPECT_EQ(
      personality->addPrepared<ZQXfadeToColorCapability>(13)->setting()->integerForParameter("transform"), 2);
  auto filter = personality->addPrepared<ZQColorFilterCapability>(14);
  filter->setBeamIndexes(IndexSet{2, 3});
  EXPECT_EQ(personality->addPrepared<ZQColorFilterFineCapability>(15)->beamIndexes(), (IndexSet{2, 3}));
}

TEST_F(CapabilityKindsTest, ColourComponentsJoinTheBeamGroupBeforeThem) {
  auto personality = FakePersonality::make(4);
  auto component = [&](std::uint64_t channel, const char* name, std::optional<IndexSet> beams) {
    auto capability = ZQColorComponentCapability::capabilityWithChannel(channel, true);
    std::dynamic_pointer_cast<ZQMutableSetting>(capability->setting())
        ->setObjectForParameter("componentName", name);
    if (beams) capability->setBeamIndexes(beams);
    personality->add(capability);
    return capability;
  };
  component(0, "Red", IndexSet{0});
  component(1, "Green", IndexSet{0});
  auto blue = component(2, "Blue", std::nullopt);
  blue->prepareCapability();
  EXPECT_EQ(blue->beamIndexes(), (IndexSet{0}));  // the group lacks blue
  EXPECT_EQ(blue->displayName(), "Blue");
  EXPECT_FALSE(blue->wantsDetailsView());

  auto red = component(3, "Red", std::nullopt);
  red->prepareCapability();
  EXPECT_EQ(red->beamIndexes(), (IndexSet{1}));  // the next group of beams
  auto fine = component(4, "RedFine", std::nullopt);
  fine->prepareCapability();
  EXPECT_EQ(fine->beamIndexes(), (IndexSet{1}));  // with its coarse channel
  EXPECT_EQ(fine->displayName(), "Red " + platform::localizedString("CapabName-FineSuffix"));
  EXPECT_EQ(ZQColorComponentCapability::displayNameForColorComponentName("CoolWhite"), "Cool White");
  EXPECT_EQ(ZQColorComponentCapability::displayNameForColorComponentName("Infrared"), "Infrared");
  EXPECT_TRUE(component(5, "Cyan", std::nullopt)->wantsDetailsView());

  int changes = 0;
  auto observation =
      red->observe("displayName", platform::ObservingOptions::none, [&](const auto&) { ++changes; });
  std::dynamic_pointer_cast<ZQMutableSetting>(red->setting())
      ->setObjectForParameter("componentName", "Amber");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(red->displayName(), "Amber");
}

TEST_F(CapabilityKindsTest, DecodingMigratesOldData) {
  auto decode = [](std::shared_ptr<RawCapability> raw, std::string_view className) {
    auto decoded = decodeCapability(rawArchive(raw, className));
    EXPECT_TRUE(decoded && *decoded) << (decoded ? "none" : decoded.error().debugDescription());
    return decoded ? *decoded : nullptr;
  };
  auto settingsOf = [](std::vector<std::pair<std::vector<std::int64_t>, ArchiveValue::Dictionary>> list) {
    std::vector<std::shared_ptr<RawSetting>> settings;
    for (auto& [range, params] : list) settings.push_back(rawSetting(range, params));
    return settings;
  };

  // Commands without a hold time are resets; with one they stay as they are.
  const auto commands =
      settingsOf({{{0, 9}, {}}, {{10, 19}, {{"name", ""}}}, {{20, 29}, {{"name", "LampOn"}}}});
  auto old = decode(rawCapability(0, commands), "ZQCommandCapability");
  ASSERT_TRUE(old);
  const std::string reset = ZQCommandCapability::standardCommandNames().at("Reset");
  EXPECT_EQ(old->settingAtIndex(0)->stringForParameter("name"), reset);
  EXPECT_EQ(old->settingAtIndex(1)->stringForParameter("name"), reset);
  EXPECT_EQ(old->settingAtIndex(2)->stringForParameter("name"), "LampOn");
  auto current = rawCapability(0, commands);
  current->set("holdTime", 0.0);
  auto kept = decode(current, "ZQCommandCapability");
  EXPECT_FALSE(kept->settingAtIndex(0)->objectForParameter("name"));
  EXPECT_EQ(kept->settingAtIndex(1)->stringForParameter("name"), "");

  // An iris keeps only a first setting of mode 0.
  auto iris = decode(
      rawCapability(
          0,
          settingsOf({{{0, 99}, {{"mode", 0}}}, {{100, 199}, {{"mode", 1}}}, {{200, 255}, {{"mode", 0}}}})),
      "ZQIrisCapability");
  ASSERT_EQ(iris->numberOfSettings(), 1u);
  EXPECT_EQ(iris->setting()->range(), (DMXRange{0, 99}));
  EXPECT_EQ(decode(rawCapability(0, settingsOf({{{0, 99}, {{"mode", 2}}}})), "ZQIrisCapability")
                ->numberOfSettings(),
            0u);

  // Old random strobes.
  auto shutter = decode(
      rawCapability(0, settingsOf({{{0, 9}, {{"mode", 2}, {"style", 1}, {"minSpeed", 1}, {"maxSpeed", 9}}},
                                   {{10, 19}, {{"mode", 2}, {"style", 0}}}})),
      "ZQShutterStrobeCapability");
  EXPECT_EQ(shutter->settingAtIndex(0)->parameters(), (ZQSettingParameters{{"mode", 10}}));
  EXPECT_EQ(shutter->settingAtIndex(1)->integerForParameter("mode"), 2);

  // Colour filters without modes.
  auto filter = decode(rawCapability(0, settingsOf({{{0, 9}, {}}, {{10, 19}, {{"mode", 1}}}})),
                       "ZQColorFilterCapability");
  EXPECT_EQ(filter->settingAtIndex(0)->objectForParameter("mode"), ZQParameterValue(0));
  EXPECT_EQ(filter->settingAtIndex(1)->integerForParameter("mode"), 1);
  for (const auto& setting : filter->settings()) EXPECT_FALSE(setting->isMutable());
}
