#include "TarnovelBase/BaseFunctions.h"

#include "platform/defaults/Defaults.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace tarnovel {
namespace {

using platform::localizedString;

TEST(SplitTrailingNumber, SplitsAtFirstDigit) {
  struct Case {
    std::string text;
    std::string prefix;   // "<untouched>" when not written
    std::int64_t number;  // -99 when not written
  };
  const Case cases[] = {
      {"PrismWheel1", "PrismWheel", 1}, {"Dimmer 12", "Dimmer ", 12}, {"Intensity", "Intensity", -99},
      {"42abc", "<untouched>", 42},     {"Wheel2b3", "Wheel", 2},     {"", "<untouched>", -99},
  };
  for (const auto& c : cases) {
    std::string prefix = "<untouched>";
    std::int64_t number = -99;
    ZQSplitTrailingNumber(c.text, &prefix, &number);
    EXPECT_EQ(prefix, c.prefix) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
  }
  // Either output may be left out.
  std::int64_t number = 0;
  ZQSplitTrailingNumber("GoboWheel2", nullptr, &number);
  EXPECT_EQ(number, 2);
  std::string prefix;
  ZQSplitTrailingNumber("GoboWheel2", &prefix, nullptr);
  EXPECT_EQ(prefix, "GoboWheel");
}

TEST(ShutterCodes, PredicatesMatchTheirCodeSets) {
  auto codesWhere = [](auto predicate) {
    std::vector<int> codes;
    for (int code = -2; code <= 40; ++code)
      if (predicate(code)) codes.push_back(code);
    return codes;
  };
  using V = std::vector<int>;
  EXPECT_EQ(codesWhere(ZQShutterStateIsStrobe), (V{2, 9, 10, 19, 20}));
  EXPECT_EQ(codesWhere(ZQShutterStateIsPulse), (V{3, 4, 5, 6, 23, 24, 25, 26}));
  EXPECT_EQ(codesWhere(ZQShutterStateHasDetails), (V{2, 3, 4, 5, 6, 9}));
  EXPECT_EQ(codesWhere(ZQShutterStateIsRandom), (V{10, 19, 20, 23, 24, 25, 26}));
  EXPECT_EQ(codesWhere([](int c) { return ZQShutterStateUsesSpeed(c, false); }),
            (V{2, 3, 4, 5, 6, 9, 10, 19, 20, 23, 24, 25, 26}));
  EXPECT_EQ(codesWhere([](int c) { return ZQShutterStateUsesSpeed(c, true); }),
            (V{3, 4, 5, 6, 9, 10, 19, 20, 23, 24, 25, 26}));
  EXPECT_FALSE(ZQShutterStateIsStrobe(std::numeric_limits<std::int64_t>::max()));
}

TEST(CodeNames, KnownCodesHaveNamesAndOthersNone) {
  EXPECT_EQ(ZQLocalizedShutterStateName(2, false), localizedString("ShutterState-Strobe"));
  EXPECT_EQ(ZQLocalizedShutterStateName(2, true), localizedString("ShutterState-SoundActiveStrobe"));
  EXPECT_EQ(ZQLocalizedShutterStateName(19, true), localizedString("ShutterState-RandomSyncStrobe"));
  EXPECT_EQ(ZQLocalizedShutterStateName(7, false), std::nullopt);
  EXPECT_EQ(ZQLocalizedShutterStateName(27, false), std::nullopt);
  EXPECT_EQ(ZQLocalizedSpeedModeName(1), localizedString("SpeedMode-Vector"));
  EXPECT_EQ(ZQLocalizedSpeedModeName(15), localizedString("SpeedMode-BlackoutAny"));
  EXPECT_EQ(ZQLocalizedSpeedModeName(5), std::nullopt);
  EXPECT_EQ(ZQLocalizedSpeedModeName(16), std::nullopt);
  EXPECT_EQ(ZQLocalizedSpeedModeName(-1), std::nullopt);
  EXPECT_EQ(ZQLocalizedPrismName(16), localizedString("PrismName-SixteenFacet"));
  EXPECT_EQ(ZQLocalizedPrismName(999), localizedString("PrismName-Frost"));
  EXPECT_EQ(ZQLocalizedPrismName(1), std::nullopt);
  EXPECT_EQ(ZQLocalizedPrismName(107), std::nullopt);
  EXPECT_EQ(ZQLocalizedFrostStateName(11), localizedString("FrostState-On"));
  EXPECT_EQ(ZQLocalizedFrostStateName(3), std::nullopt);
}

TEST(CodeNames, EveryNameHasAnEnglishText) {
  for (int code = 0; code <= 1000; ++code) {
    for (auto name :
         {ZQLocalizedShutterStateName(code, false), ZQLocalizedShutterStateName(code, true),
          ZQLocalizedSpeedModeName(code), ZQLocalizedPrismName(code), ZQLocalizedFrostStateName(code)}) {
      if (!name) continue;
      EXPECT_FALSE(name->empty()) << code;
      // A key without a text comes back as the key itself.
      for (std::string_view area : {"ShutterState-", "SpeedMode-", "PrismName-", "FrostState-"})
        EXPECT_FALSE(name->starts_with(area)) << *name;
    }
  }
}

TEST(BeatMultipliers, ValidValues) {
  std::vector<std::uint64_t> valid;
  for (std::uint64_t m = 0; m <= 400; ++m)
    if (ZQIsValidBeatMultiplier(m)) valid.push_back(m);
  EXPECT_EQ(valid, (std::vector<std::uint64_t>{2, 3, 4, 6, 8, 12, 24, 48, 72, 96, 144, 192, 288}));
  EXPECT_TRUE(isValidBeatMultiplier(24));
  EXPECT_FALSE(isValidBeatMultiplier(5));
}

TEST(BeatMultipliers, StepWithinTheTable) {
  EXPECT_EQ(ZQNextBeatMultiplier(12), 24u);
  EXPECT_EQ(ZQPreviousBeatMultiplier(12), 8u);
  EXPECT_EQ(ZQNextBeatMultiplier(288), 288u);
  EXPECT_EQ(ZQPreviousBeatMultiplier(2), 2u);
  EXPECT_EQ(ZQNextBeatMultiplier(2), 3u);
  EXPECT_EQ(ZQPreviousBeatMultiplier(288), 192u);
}

TEST(BeatMultipliers, InvalidValueIsLoggedAndSteppedToTheTable) {
  platform::LogCapture capture;
  EXPECT_EQ(ZQNextBeatMultiplier(5), 6u);
  EXPECT_TRUE(capture.contains("Invalid beat multiplier 5."));
  capture.clear();
  EXPECT_EQ(ZQPreviousBeatMultiplier(5), 4u);
  EXPECT_EQ(ZQNextBeatMultiplier(1000), 288u);
  EXPECT_EQ(ZQPreviousBeatMultiplier(1000), 288u);
  EXPECT_EQ(ZQNextBeatMultiplier(0), 2u);
  EXPECT_EQ(ZQPreviousBeatMultiplier(0), 2u);
  EXPECT_TRUE(capture.contains("Invalid beat multiplier 1000."));
  EXPECT_TRUE(capture.contains("Invalid beat multiplier 0."));
}

TEST(BeatMultipliers, ScaleClampsWithoutSnapping) {
  EXPECT_EQ(ZQScaleBeatMultiplier(24, 1), 2u);
  EXPECT_EQ(ZQScaleBeatMultiplier(288, 48), 288u);
  EXPECT_EQ(ZQScaleBeatMultiplier(24, 30), 30u);
  EXPECT_EQ(ZQScaleBeatMultiplier(48, 24), 48u);
  EXPECT_EQ(ZQScaleBeatMultiplier(24, 0), 2u);
  // A product beyond 64 bits must not wrap round to a small value.
  EXPECT_EQ(ZQScaleBeatMultiplier(std::uint64_t{1} << 40, std::uint64_t{1} << 30), 288u);
  EXPECT_EQ(scaleBeatMultiplier(24, 30), 30u);
}

TEST(BeatMultipliers, BeatsForMultiplier) {
  EXPECT_DOUBLE_EQ(beatsForBeatMultiplier(48, 1.0), 2.0);
  EXPECT_DOUBLE_EQ(beatsForBeatMultiplier(2, 3.0), 0.25);
  EXPECT_DOUBLE_EQ(beatsForBeatMultiplier(288, 0.5), 6.0);
}

TEST(TranslationFunctions, NormalisedFormulas) {
  EXPECT_NEAR(ZQDisplayValueForRealValue("Log10", 0.5), std::log10(5.5), 1e-15);
  EXPECT_NEAR(ZQDisplayValueForRealValue("Log10", 0.5), 0.7404, 1e-4);
  EXPECT_NEAR(ZQDisplayValueForRealValue("Log50", 0.5), 0.8279, 1e-4);
  EXPECT_NEAR(ZQRealValueForDisplayValue("Log50", 0.5), (std::sqrt(50.0) - 1) / 49, 1e-15);
  EXPECT_NEAR(ZQDisplayValueForRealValue("Exp10", 0.5), (std::sqrt(10.0) - 1) / 9, 1e-15);
  EXPECT_DOUBLE_EQ(ZQDisplayValueForRealValue("Unknown", 0.3), 0.3);
  EXPECT_DOUBLE_EQ(ZQRealValueForDisplayValue("", 0.3), 0.3);
  // Log10 and Exp10 are each other's inverse.
  EXPECT_NEAR(ZQDisplayValueForRealValue("Exp10", ZQDisplayValueForRealValue("Log10", 0.37)), 0.37, 1e-12);
}

TEST(TranslationFunctions, EachFunctionFixesEndsAndInvertsItself) {
  for (const char* name : {"Log10", "Log50", "Exp10", "Identity"}) {
    const auto& function = ZQTranslationFunction::translationFunctionNamed(name);
    EXPECT_NEAR(function.displayValueForRealValue(0.0), 0.0, 1e-15) << name;
    EXPECT_NEAR(function.displayValueForRealValue(1.0), 1.0, 1e-15) << name;
    for (double x : {0.1, 0.25, 0.5, 0.9})
      EXPECT_NEAR(function.realValueForDisplayValue(function.displayValueForRealValue(x)), x, 1e-12) << name;
  }
}

TEST(TranslationFunctions, NamedInstancesAreShared) {
  const auto& log10 = ZQTranslationFunction::translationFunctionNamed("Log10");
  EXPECT_EQ(&log10, &ZQTranslationFunction::translationFunctionNamed("Log10"));
  EXPECT_NE(dynamic_cast<const ZQLog10Function*>(&log10), nullptr);
  EXPECT_NE(dynamic_cast<const ZQLog50Function*>(&ZQTranslationFunction::translationFunctionNamed("Log50")),
            nullptr);
  EXPECT_NE(dynamic_cast<const ZQExp10Function*>(&ZQTranslationFunction::translationFunctionNamed("Exp10")),
            nullptr);
  const auto& identity = ZQTranslationFunction::translationFunctionNamed("");
  EXPECT_NE(dynamic_cast<const ZQIdentityFunction*>(&identity), nullptr);
  EXPECT_EQ(&identity, &ZQTranslationFunction::translationFunctionNamed("log10"));
}

TEST(TranslationFunctions, RangeVersionsClampAndScale) {
  EXPECT_DOUBLE_EQ(ZQDisplayValueForRealValueInRange("Log10", 300, 0, 255), 255);
  EXPECT_DOUBLE_EQ(ZQDisplayValueForRealValueInRange("Log10", -5, 0, 255), 0);
  EXPECT_NEAR(ZQDisplayValueForRealValueInRange("Log10", 127.5, 0, 255), std::log10(5.5) * 255, 1e-9);
  EXPECT_NEAR(ZQRealValueForDisplayValueInRange("Log10", std::log10(5.5) * 255, 0, 255), 127.5, 1e-9);
  EXPECT_NEAR(ZQDisplayValueForRealValueInRange("Log50", 15, 10, 20),
              10 + 10 * std::log(25.5) / std::log(50.0), 1e-9);
  const auto& function = ZQTranslationFunction::translationFunctionNamed("Exp10");
  EXPECT_NEAR(function.realValueForDisplayValue(1.5, 1, 2), 1 + std::log10(5.5), 1e-12);
}

TEST(TranslationFunctions, EmptyRangeGivesTheClampedValueNotNaN) {
  EXPECT_DOUBLE_EQ(ZQDisplayValueForRealValueInRange("Log10", 5, 3, 3), 3);
  EXPECT_DOUBLE_EQ(ZQRealValueForDisplayValueInRange("Log50", 0, 3, 3), 3);
  EXPECT_FALSE(std::isnan(ZQDisplayValueForRealValueInRange("Log10", 5, 10, 0)));
}

class TranslationSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::temp_directory_path() /
            ("tarnovel-translation-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(home_);
    ::setenv("TARNOVEL_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TARNOVEL_HOME");
    std::filesystem::remove_all(home_);
  }
  std::filesystem::path home_;
};

TEST_F(TranslationSettings, SettingsNameTheFunction) {
  platform::Defaults defaults(home_ / "settings.plist");
  defaults.setString(translation_function_keys::intensity, "Log10");
  defaults.setString(translation_function_keys::cueSpeed, "Exp10");
  defaults.setInteger(translation_function_keys::strobeSpeed, 3);
  EXPECT_EQ(&translationFunctionForSetting(translation_function_keys::intensity, defaults),
            &ZQTranslationFunction::translationFunctionNamed("Log10"));
  EXPECT_EQ(&translationFunctionForSetting(translation_function_keys::cueSpeed, defaults),
            &ZQTranslationFunction::translationFunctionNamed("Exp10"));
  // Missing or meaningless settings give the identity.
  const auto& identity = ZQTranslationFunction::translationFunctionNamed("");
  EXPECT_EQ(&translationFunctionForSetting(translation_function_keys::rainbowSpeed, defaults), &identity);
  EXPECT_EQ(&translationFunctionForSetting(translation_function_keys::strobeSpeed, defaults), &identity);
}

TEST_F(TranslationSettings, StandardSettingsAreRead) {
  platform::Defaults::standard().setString(translation_function_keys::frostPulseSpeed, "Log50");
  EXPECT_EQ(&translationFunctionForSetting(translation_function_keys::frostPulseSpeed),
            &ZQTranslationFunction::translationFunctionNamed("Log50"));
  EXPECT_EQ(&translationFunctionForSetting(translation_function_keys::sequenceSpeed),
            &ZQTranslationFunction::translationFunctionNamed(""));
  // Written now, so that nothing is left to write into the removed folder at exit.
  EXPECT_TRUE(platform::Defaults::standard().synchronize());
}

}  // namespace
}  // namespace tarnovel
