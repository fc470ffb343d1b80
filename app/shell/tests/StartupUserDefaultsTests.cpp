#include "app/shell/StartupUserDefaults.h"
#include "app/shell/tests/ShellFixture.h"

#include "app/ui/controls/ZQSlider.h"

#include "platform/defaults/Defaults.h"
#include "platform/files/Files.h"

#include <gmock/gmock.h>

#include <QtTest/QTest>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::Defaults;
using platform::DefaultsValue;

namespace {

std::unique_ptr<Defaults> freshDefaults() {
  return std::make_unique<Defaults>(makeTestFolder("startup-defaults") / "org.tarnovel.Tarnovel.plist");
}

TEST(StartupUserDefaultsTests, AFreshDomainReadsTheRegisteredValues) {
  auto defaults = freshDefaults();
  registerStartupUserDefaults(*defaults, false);
  EXPECT_EQ(startupUserDefaults(false).size(), 65u);
  EXPECT_EQ(defaults->objectForKey("OSCInputPort"), DefaultsValue(std::int64_t{21600}));
  EXPECT_EQ(defaults->objectForKey("E131Revision"), DefaultsValue(std::string("0.46")));
  EXPECT_EQ(defaults->objectForKey("DefaultCueHoldDuration"), DefaultsValue(-1.0));
  EXPECT_EQ(defaults->objectForKey("ColorSaturationGestureMask"), DefaultsValue(std::int64_t{720897}));
  EXPECT_EQ(defaults->objectForKey("StrobeSpeedTranslationFunc"), DefaultsValue(std::string("Exp10")));
  EXPECT_TRUE(defaults->boolForKey("ApplicationTerminatedPeacefully"));
  EXPECT_DOUBLE_EQ(defaults->doubleForKey("LampOffDurationAtShutdown"), 5.0);
  // Registered values live for the process only.
  EXPECT_FALSE(defaults->storedObjectForKey("OSCInputPort").has_value());
}

TEST(StartupUserDefaultsTests, LiveTriggersDefaultToWhetherLiveIsInstalledAndTheUserWins) {
  for (bool installed : {false, true}) {
    SCOPED_TRACE(installed);
    auto defaults = freshDefaults();
    registerStartupUserDefaults(*defaults, installed);
    EXPECT_EQ(defaults->boolForKey("EnableAbletonLiveTriggers"), installed);
    defaults->setBool("EnableAbletonLiveTriggers", !installed);
    EXPECT_EQ(defaults->boolForKey("EnableAbletonLiveTriggers"), !installed);
  }
  // Live has no build for this system: the application's finder finds none.
  EXPECT_FALSE(ShellServiceProvider().abletonLiveVersion().has_value());
}

TEST(StartupUserDefaultsTests, ThePinchFeatureOfEarlierVersionsBecomesItsName) {
  struct Case {
    const char* name;
    std::optional<DefaultsValue> stored;
    std::optional<DefaultsValue> after;
  };
  for (const Case& c : {
           Case{"1", DefaultsValue(1), DefaultsValue("OnOff")},
           Case{"15", DefaultsValue(15), DefaultsValue("Focus")},
           Case{"16", DefaultsValue(16), DefaultsValue("Zoom")},
           Case{"21", DefaultsValue(21), DefaultsValue("Command")},
           Case{"16.0", DefaultsValue(16.0), DefaultsValue("Zoom")},
           Case{"0", DefaultsValue(0), std::nullopt},
           Case{"-3", DefaultsValue(-3), std::nullopt},
           Case{"22", DefaultsValue(22), std::nullopt},
           Case{"2.5", DefaultsValue(2.5), std::nullopt},
           Case{"a name", DefaultsValue("Iris"), DefaultsValue("Iris")},
           Case{"nothing", std::nullopt, std::nullopt},
       }) {
    SCOPED_TRACE(c.name);
    auto defaults = freshDefaults();
    if (c.stored) defaults->setObject("FeatureForMagnifyEvents", *c.stored);
    registerStartupUserDefaults(*defaults, false);
    EXPECT_EQ(defaults->storedObjectForKey("FeatureForMagnifyEvents"), c.after);
  }
}

TEST(StartupUserDefaultsTests, ObsoleteKeysAreRemovedWhateverTheyHeld) {
  auto defaults = freshDefaults();
  defaults->setBool("Use3DBeams", true);
  defaults->setString("3DBeamRenderingQuality", "high");
  registerStartupUserDefaults(*defaults, false);
  EXPECT_FALSE(defaults->storedObjectForKey("Use3DBeams").has_value());
  EXPECT_FALSE(defaults->storedObjectForKey("3DBeamRenderingQuality").has_value());
}

TEST(StartupUserDefaultsTests, TheStageHUDsStayOnOnlyForInstallationsThatRanBefore) {
  for (bool ranBefore : {false, true}) {
    SCOPED_TRACE(ranBefore);
    auto defaults = freshDefaults();
    if (ranBefore) defaults->setString("NSWindow Frame MainWindow", "0 0 800 600");
    registerStartupUserDefaults(*defaults, false);
    EXPECT_EQ(defaults->storedObjectForKey("EnablePositionHUD"), DefaultsValue(ranBefore));
    EXPECT_EQ(defaults->storedObjectForKey("EnableFocusZoomIrisHUDs"), DefaultsValue(ranBefore));
  }
  // Decided once: the user's later choice stays, even with a saved frame.
  const auto file = makeTestFolder("hud") / "org.tarnovel.Tarnovel.plist";
  {
    Defaults first(file);
    registerStartupUserDefaults(first, false);
    first.setBool("EnableFocusZoomIrisHUDs", true);
    first.setString("NSWindow Frame MainWindow", "0 0 800 600");
    ASSERT_TRUE(first.synchronize());
  }
  Defaults second(file);
  registerStartupUserDefaults(second, false);
  EXPECT_EQ(second.storedObjectForKey("EnablePositionHUD"), DefaultsValue(false));
  EXPECT_EQ(second.storedObjectForKey("EnableFocusZoomIrisHUDs"), DefaultsValue(true));
}

TEST(StartupUserDefaultsDeathTest, ASecondRegistrationEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto defaults = freshDefaults();
        registerStartupUserDefaults(*defaults, false);
        registerStartupUserDefaults(*defaults, false);
      },
      "_performOneTimeInitialization\\(\\) called more than once!");
}

TEST(StartupUserDefaultsTests, OlderEffectsAreConvertedByTheirClass) {
  auto& conversions = EffectParameterConversions::shared();
  auto tagging = [](std::string tag) {
    return [tag](const EffectParameters& parameters, const std::string& feature) {
      EffectParameters result = parameters;
      auto& trail = result["trail"];
      const auto* text = trail.stringValue();
      trail = platform::ArchiveValue((text ? *text : std::string()) + tag + "(" + feature + ")");
      return result;
    };
  };
  conversions.legacyCurveParameters = tagging("legacyCurve");
  conversions.curveEffectParameters = tagging("curve");
  conversions.legacyGradientParameter = tagging("gradient");
  conversions.legacyEffectParameter = tagging("pattern");
  const Feature intensity(StandardFeature::intensity);
  auto trail = [&](EffectClass effectClass) -> std::string {
    const auto migrated = migrateEffectParameters(effectClass, intensity, {});
    auto found = migrated.find("trail");
    if (found == migrated.end()) return "";
    return *found->second.stringValue();
  };
  EXPECT_EQ(trail(EffectClass::curve), "legacyCurve(Intensity)curve(Intensity)");
  EXPECT_EQ(trail(EffectClass::fanning), "gradient(Intensity)");
  EXPECT_EQ(trail(EffectClass::pattern), "pattern(Intensity)");
  EXPECT_EQ(trail(EffectClass::movement), "");
  conversions = {};
  EXPECT_EQ(trail(EffectClass::curve), "");
}

class StartupHookTests : public ShellTest {};

TEST_F(StartupHookTests, ADraggedSliderLendsTheShortcutsItsKeys) {
  struct Shortcuts final : ShortcutsCoordinatorService {
    void pushProvider(const void* provider) override { stack.push_back(provider); }
    void pop() override { stack.pop_back(); }
    std::vector<const void*> stack;
  };
  auto shortcuts = std::make_shared<Shortcuts>();
  struct Provider final : ShellServiceProvider {
    std::shared_ptr<ShortcutsCoordinatorService> shortcuts;
    std::shared_ptr<MainWindowService> mainWindow;
    std::shared_ptr<ShortcutsCoordinatorService> makeShortcutsCoordinator() override { return shortcuts; }
    std::shared_ptr<MainWindowService> makeMainWindow() override { return mainWindow; }
  };
  auto provider = std::make_shared<Provider>();
  provider->shortcuts = shortcuts;
  provider->mainWindow = this->provider().mainWindow;
  ShellServiceProvider::install(provider);
  launch();

  platform::ui::Window* window = makeWindow();
  auto* slider = new ZQSlider(window->contentView());
  slider->setGeometry(10, 10, 200, 24);
  slider->show();
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(50, 12));
  EXPECT_EQ(shortcuts->stack, std::vector<const void*>{slider});
  keyPress(slider, Qt::Key_Alt, Qt::AltModifier);
  EXPECT_EQ(this->provider().mainWindow->highlightedModifiers, platform::ui::ModifierFlags::option);
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::AltModifier, QPoint(60, 12));
  EXPECT_TRUE(shortcuts->stack.empty());
}

}  // namespace
