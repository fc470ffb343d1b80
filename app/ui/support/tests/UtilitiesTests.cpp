#include "TarnovelBase/NumberFormatter.h"
#include "TarnovelBase/ZQAngleFormatter.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQDurationFormatter.h"
#include "app/ui/support/AppInterface.h"
#include "app/ui/support/ChannelFormatter.h"
#include "app/ui/support/PercentageFormatter.h"
#include "app/ui/support/ZQUtilities.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Responder.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QColor>
#include <QtWidgets/QLineEdit>

#include <array>
#include <thread>

namespace tarnovel {
namespace {

using platform::localizedString;

class UtilitiesTests : public test::UiTest {};

TEST_F(UtilitiesTests, OLAPlugInsAreNamedAndClassifiedByTheirIds) {
  struct Case {
    std::uint64_t id;
    std::string_view key;
    bool usb, classicNetwork, offered;
  };
  const Case cases[] = {
      {0, "OLAPlugInDisplayName-Unknown", false, false, true},
      {1, "OLAPlugInDisplayName-Dummy", false, false, false},
      {2, "OLAPlugInDisplayName-ArtNet", false, true, true},
      {3, "OLAPlugInDisplayName-ShowNet", false, true, false},
      {4, "OLAPlugInDisplayName-ESPNet", false, true, true},
      {5, "OLAPlugInDisplayName-USBPro", true, false, true},
      {6, "OLAPlugInDisplayName-OpenDMX", true, false, true},
      {7, "OLAPlugInDisplayName-SandNet", false, false, false},
      {8, "OLAPlugInDisplayName-StageProfi", true, false, true},
      {9, "OLAPlugInDisplayName-Pathport", false, false, false},
      {10, "OLAPlugInDisplayName-DMX4Linux", false, false, true},
      {11, "OLAPlugInDisplayName-E131", false, false, true},
      {12, "OLAPlugInDisplayName-USBDMX", true, false, true},
      {13, "OLAPlugInDisplayName-FTDIDMX", true, false, true},
      {14, "OLAPlugInDisplayName-OSC", false, false, true},
      {15, "OLAPlugInDisplayName-SPI", false, false, true},
      {16, "OLAPlugInDisplayName-KiNET", false, false, false},
      {17, "OLAPlugInDisplayName-Karate", false, false, true},
      {18, "OLAPlugInDisplayName-Milinst", false, false, true},
      {19, "OLAPlugInDisplayName-Renard", false, false, true},
      {20, "OLAPlugInDisplayName-Unknown", false, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(platform::hasLocalizedString(c.key)) << c.key;
    EXPECT_EQ(ZQOLAPlugInDisplayName(c.id), localizedString(c.key)) << c.id;
    EXPECT_EQ(ZQOLAPlugInIsUSBDevice(c.id), c.usb) << c.id;
    EXPECT_EQ(ZQOLAPlugInIsClassicNetworkPlugIn(c.id), c.classicNetwork) << c.id;
    EXPECT_EQ(ZQOLAPlugInIsOffered(static_cast<std::int32_t>(c.id)), c.offered) << c.id;
  }
  EXPECT_EQ(ZQOLAPlugInDisplayName(1), "Dummy");
  EXPECT_EQ(ZQOLAPlugInDisplayName(0), ZQOLAPlugInDisplayName(20));
}

TEST_F(UtilitiesTests, DevicesShowProductNamesOrTheirNetworkPlugIns) {
  struct Case {
    std::int32_t plugIn;
    std::string_view name;
    std::string shown;
  };
  const Case cases[] = {
      {5, "enttec usb pro device", "Enttec DMX USB Pro"},
      {5, "Enttec USB Pro Device", "Enttec DMX USB Pro"},
      {5, "EUROLITEPRO USB DEVICE", "Eurolite PRO"},
      {5, "DMXking ultraDMX Pro", "DMXking ultraDMX Pro"},
      {2, "ArtNet [Node 1]", ZQOLAPlugInDisplayName(2)},
      {11, "E1.31 [10.0.0.1]", ZQOLAPlugInDisplayName(11)},
      {16, "KiNET", ZQOLAPlugInDisplayName(16)},
      {6, "Open DMX USB", "Open DMX USB"},
      // The USB Pro renames are for USB Pro devices only.
      {12, "Enttec USB Pro Device", "Enttec USB Pro Device"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZQOLADeviceDisplayName(c.plugIn, c.name), c.shown) << c.name;
}

TEST_F(UtilitiesTests, UniverseRangesOfPlugInsKeepNumbersInside) {
  struct Case {
    std::uint64_t plugIn;
    std::uint64_t location, length;
    std::int64_t universe;
    std::uint64_t kept;
  };
  const Case cases[] = {
      {2, 0, 16, 20, 15},           {2, 0, 16, 7, 7},      {11, 1, 63999, 0, 1},
      {11, 1, 63999, 64000, 63999}, {4, 0, 512, 600, 511}, {5, 0, 64000, 64000, 63999},
      {1, 0, 64000, -5, 0},         {11, 1, 63999, -1, 1},
  };
  for (const auto& c : cases) {
    const auto range = ZQUniverseRangeForOLAPlugIn(c.plugIn);
    EXPECT_EQ(range.location, c.location) << c.plugIn;
    EXPECT_EQ(range.length, c.length) << c.plugIn;
    EXPECT_EQ(ZQUniverseClampedForOLAPlugIn(c.plugIn, c.universe), c.kept) << c.plugIn << " " << c.universe;
  }
}

class FakeApp final : public AppInterface {
 public:
  std::optional<std::string> localizedNameForFeatureInCurrentSession(std::string_view key) const override {
    if (key == "custom--smoke--1") return "Smoke Level";
    return std::nullopt;
  }
  std::optional<std::string> displayNameForActionType(std::string_view) const override {
    return std::nullopt;
  }
  bool actionTypeIsApplicableForTriggerType(std::string_view, std::int64_t) const override { return false; }
  bool fixturePropertyIsApplicableForTriggerType(std::string_view, std::int64_t) const override {
    return false;
  }
};

TEST_F(UtilitiesTests, FeaturesAreNamedWithTheirWheelCountedFromOne) {
  EXPECT_EQ(ZQLocalizedStandardFeatureName("ColorWheel1"), localizedString("FeatureName-ColorWheel") + " 2");
  EXPECT_EQ(ZQLocalizedStandardFeatureName("GoboWheel0"), localizedString("FeatureName-GoboWheel") + " 1");
  EXPECT_EQ(ZQLocalizedStandardFeatureName("Intensity"), localizedString("FeatureName-Intensity"));
  EXPECT_EQ(ZQLocalizedFeatureName("PrismWheel1"), "Prism Wheel 2");
  EXPECT_TRUE(ZQIsCustomFeatureName("custom--smoke--1"));
  EXPECT_FALSE(ZQIsCustomFeatureName("Custom"));

  // Custom features take their names from the open project.
  EXPECT_EQ(ZQLocalizedFeatureName("custom--smoke--1"), std::nullopt);
  AppInterface::install(std::make_shared<FakeApp>());
  EXPECT_EQ(ZQLocalizedFeatureName("custom--smoke--1"), "Smoke Level");
  EXPECT_EQ(ZQLocalizedFeatureName("custom--laser--2"), std::nullopt);
  AppInterface::install(nullptr);
}

TEST_F(UtilitiesTests, ColorComponentsHaveNamesAndFormatters) {
  struct Case {
    std::string_view component;
    std::optional<std::string_view> key;
  };
  const Case cases[] = {
      {"hue", "HSB-Hue"},
      {"saturation", "HSB-Saturation"},
      {"brightness", "HSB-Brightness"},
      {"coolWhite", "ColorComponentName-CoolWhite"},
      {"warmWhite", "ColorComponentName-WarmWhite"},
      {"amber", "ColorComponentName-Amber"},
      {"lime", "ColorComponentName-Lime"},
      {"ultraviolet", "ColorComponentName-Ultraviolet"},
      {"colorTemperature", "ColorSettings-TemperatureSliderLabel"},
      {"greenSaturation", "CapabName-GreenSaturation"},
      {"xfadeToColor", "CapabName-XfadeToColor"},
      {"red", std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.key) {
      EXPECT_TRUE(platform::hasLocalizedString(*c.key)) << *c.key;
    }
    EXPECT_EQ(ZQColorComponentDisplayName(c.component),
              c.key ? std::optional<std::string>(localizedString(*c.key)) : std::nullopt)
        << c.component;
  }
  // One hue formatter for everyone; a new percentage formatter per call.
  EXPECT_EQ(ZQColorComponentFormatter("hue"), ZQColorComponentFormatter("hue"));
  EXPECT_EQ(ZQColorComponentFormatter("hue")->stringForObjectValue(platform::PropertyValue(0.5)),
            "180\u00b0");
  EXPECT_EQ(ZQColorComponentFormatter("greenSaturation"), ZQColorComponentFormatter("greenSaturation"));
  auto amber = ZQColorComponentFormatter("amber");
  EXPECT_NE(amber, ZQColorComponentFormatter("amber"));
  EXPECT_NE(dynamic_cast<const PercentageFormatter*>(amber.get()), nullptr);
  for (std::string_view percent :
       {"saturation", "brightness", "coolWhite", "warmWhite", "lime", "ultraviolet", "xfadeToColor"})
    EXPECT_NE(dynamic_cast<const PercentageFormatter*>(ZQColorComponentFormatter(percent).get()), nullptr);
  EXPECT_EQ(ZQColorComponentFormatter("colorTemperature"), nullptr);
  EXPECT_EQ(ZQColorComponentFormatter("red"), nullptr);
}

TEST_F(UtilitiesTests, ModesCycleAndAnEmptyListIsReportedFromAnyThread) {
  const std::array<std::int64_t, 3> modes{2, 5, 7};
  struct Case {
    std::int64_t current, next;
  };
  for (const Case& c : {Case{2, 5}, Case{5, 7}, Case{7, 2}, Case{9, 2}, Case{-1, 2}})
    EXPECT_EQ(ZQCycleModes(modes, c.current), c.next) << c.current;
  // The first occurrence decides.
  const std::array<std::int64_t, 4> repeated{1, 3, 1, 4};
  EXPECT_EQ(ZQCycleModes(repeated, 1), 3);
  EXPECT_EQ(ZQCycleModes(std::span<const std::int64_t>(modes).first(1), 2), 2);

  // Reported, not fatal, on a worker thread as on the main thread; the mode stays.
  platform::LogCapture capture;
  std::int64_t answer = 0;
  std::thread worker([&] { answer = ZQCycleModes({}, 5); });
  worker.join();
  EXPECT_EQ(answer, 5);
  EXPECT_EQ(ZQCycleModes({}, 3), 3);
  EXPECT_TRUE(capture.contains("Cycling through modes needs at least one mode"));
  EXPECT_EQ(capture.records().size(), 2u);
}

TEST_F(UtilitiesTests, ANumericFieldRecoversFromRefusedTextByItsFormattersKind) {
  auto percent = std::make_shared<NumberFormatter>();
  percent->minimum = 0.0;
  percent->maximum = 100.0;
  percent->decimalSeparator = ".";
  auto unbounded = std::make_shared<NumberFormatter>();
  auto duration = std::make_shared<ZQDurationFormatter>();
  duration->minDuration = -1;
  duration->maxDuration = -1;
  duration->decimalSeparator = ".";
  auto angle = std::make_shared<ZQAngleFormatter>();
  angle->minAngle = -180;
  angle->maxAngle = 180;
  angle->decimalSeparator = ".";
  auto freeAngle = std::make_shared<ZQAngleFormatter>();
  auto channel = std::make_shared<ChannelFormatter>();
  struct Case {
    std::shared_ptr<const Formatter> formatter;
    std::string typed;
    std::string shown;
  };
  const Case cases[] = {
      {percent, "250", "100"},
      {percent, "abc", "0"},
      {percent, "-4", "0"},
      {percent, "50x", "0"},
      {unbounded, "abc", ""},
      // A duration's minimum is at least 0, and a negative maximum is none.
      {duration, "\u22125", "0.0s"},
      {duration, "90", "0.0s"},
      {angle, "500", "180\u00b0"},
      {angle, "-500", "\u2212180\u00b0"},
      {angle, "12abc", "\u2212180\u00b0"},
      // No limits: infinite bounds are none, so the field empties.
      {freeAngle, "abc", ""},
      {channel, "0", ""},
      {nullptr, "0", ""},
  };
  QLineEdit field;
  for (const auto& c : cases) {
    beeper().reset();
    field.setText(QString::fromStdString(c.typed));
    ZQFixNumericFieldAfterFormatFailure(field, c.formatter.get(), c.typed);
    EXPECT_EQ(field.text().toStdString(), c.shown) << c.typed;
    EXPECT_EQ(beeper().count(), 1) << c.typed;
  }

  // Reset to the minimum: no beep.
  beeper().reset();
  field.setText("77");
  ZQResetNumericFieldToMinimum(field, percent.get());
  EXPECT_EQ(field.text(), "0");
  ZQResetNumericFieldToMinimum(field, duration.get());
  EXPECT_EQ(field.text(), "0.0s");
  ZQResetNumericFieldToMinimum(field, unbounded.get());
  EXPECT_EQ(field.text(), "");
  field.setText("3");
  ZQResetNumericFieldToMinimum(field, channel.get());
  EXPECT_EQ(field.text(), "");
  EXPECT_EQ(beeper().count(), 0);
}

TEST_F(UtilitiesTests, AColourDragsAsASwatchWithADarkRim) {
  const auto red = ZQColor::colorWithRed(1, 0, 0);
  const QImage image = ZQColorDragImage(*red).bitmap();
  ASSERT_EQ(image.size(), QSize(20, 20));
  EXPECT_EQ(image.pixelColor(10, 10), QColor(255, 0, 0));
  const QColor rim = image.pixelColor(10, 0);  // the outer point: rim only
  EXPECT_NEAR(rim.redF(), 0.5, 0.1);
  EXPECT_LT(rim.greenF(), 0.05);
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);  // outside the disc
  EXPECT_EQ(image.pixelColor(19, 19).alpha(), 0);
}

TEST_F(UtilitiesTests, UnusedNamesCountOnFromATrailingNumber) {
  using Names = std::vector<std::string>;
  struct Case {
    std::string name;
    std::optional<Names> taken;
    std::string unused;
  };
  const Case cases[] = {
      {"Light", Names{"Light"}, "Light 2"},
      {"Light", Names{"light", "LIGHT 2"}, "Light 3"},
      {"Light", Names{"Other"}, "Light"},
      {"Light 2", Names{"Light 2", "Light 3"}, "Light 4"},
      {"Light3", Names{"Light3"}, "Light4"},
      {"Light 0", Names{"Light 0"}, "Light 0 2"},
      {"Light 1", Names{"Light 1"}, "Light 2"},
      {"Light 1", Names{}, "Light 1"},
      // A trailing number loses its leading zeros, even when the name is free.
      {"Cue 007", Names{}, "Cue 7"},
      {"Cue 007", Names{"Cue 7"}, "Cue 8"},
      {"42", Names{"42"}, "43"},
      {"", Names{""}, " 2"},
      {"Light", std::nullopt, "Light"},
      {"Stage 9223372036854775807", Names{"Stage 9223372036854775807"}, "Stage 9223372036854775808"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZQFindUnusedNameByAppendingNumericSuffix(c.name, c.taken), c.unused) << c.name;
}

class ApplyTarget final : public platform::ui::Responder {
 public:
  ApplyTarget() {
    registerAction("applyCoolWhite:", [this](platform::ui::UserInterfaceItem* sender) {
      received.push_back(appliedPropertyValue(sender).value_or(-1));
    });
  }
  std::vector<double> received;
};

class ValidatingTarget final : public platform::ui::Responder {
 public:
  ValidatingTarget() {
    registerAction("doIt:", [](platform::ui::UserInterfaceItem*) {});
  }
  std::optional<bool> validateUserInterfaceItem(platform::ui::UserInterfaceItem& item) override {
    if (item.action() == "judged:") return false;
    return std::nullopt;
  }
};

class Item final : public platform::ui::UserInterfaceItem {
 public:
  explicit Item(std::string action) : action_(std::move(action)) {}
  std::string action() const override { return action_; }

 private:
  std::string action_;
};

TEST_F(UtilitiesTests, PropertyValuesReachApplyActionsAndItemsValidateOnAnothersBehalf) {
  ApplyTarget target;
  ZQApplyPropertyValue(&target, "coolWhite", 0.25);
  ZQApplyPropertyValue(&target, "CoolWhite", 0.5);
  ZQApplyPropertyValue(&target, "amber", 1);
  ZQApplyPropertyValue(nullptr, "coolWhite", 1);
  EXPECT_EQ(target.received, (std::vector<double>{0.25, 0.5}));
  EXPECT_EQ(appliedPropertyValue(nullptr), std::nullopt);

  ValidatingTarget validating;
  Item judged("judged:"), performed("doIt:"), unknown("other:");
  EXPECT_FALSE(ZQValidateUserInterfaceItem(validating, judged));
  EXPECT_TRUE(ZQValidateUserInterfaceItem(validating, performed));
  EXPECT_FALSE(ZQValidateUserInterfaceItem(validating, unknown));
}

TEST_F(UtilitiesTests, DeveloperFeaturesFollowTheirDefault) {
  EXPECT_FALSE(ZQDevFeaturesEnabled());
  defaults().setBool("DevFeaturesEnabled", true);
  EXPECT_TRUE(ZQDevFeaturesEnabled());
}

}  // namespace
}  // namespace tarnovel
