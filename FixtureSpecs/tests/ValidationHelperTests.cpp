#include "FixtureSpecs/DMXFixtureSpecValidationHelper.h"
#include "FixtureSpecs/tests/support/FrameworkTestSupport.h"
#include "TarnovelBase/ZQValidationError.h"
#include "platform/strings/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnovel {
namespace validation_helper_tests {

using test::dimmer;

TEST(ValidationHelper, CollectsFormattedErrorsInOrder) {
  DMXFixtureSpecValidationHelper helper;
  auto first = dimmer(0);
  auto second = dimmer(1);
  helper.addError(first, "FED-ValidationError-PartialOverride-1", {8});
  helper.addErrors(validationErrors(std::vector{first, second}, "shared text"));

  ASSERT_EQ(helper.result.errors.size(), 3u);
  EXPECT_EQ(helper.result.errors[0]->capability(), first);
  EXPECT_NE(helper.result.errors[0]->description().find('8'), std::string::npos);
  EXPECT_EQ(helper.result.errors[0]->description().find("%"), std::string::npos);
  EXPECT_EQ(helper.result.errors[1]->capability(), first);
  EXPECT_EQ(helper.result.errors[2]->capability(), second);
  EXPECT_EQ(helper.result.errors[2]->description(), "shared text");
  EXPECT_TRUE(validationErrors(std::vector<std::shared_ptr<ZQCapability>>{}, "x").empty());
}

TEST(ValidationHelper, RangeChecksAcceptOnlyRisingRanges) {
  struct Row {
    DMXRange range;
    bool reported;
  };
  for (Row row : {Row{{0, 255}, false}, Row{{10, 11}, false}, Row{{7, 7}, true}, Row{{200, 10}, true}}) {
    SCOPED_TRACE(int(row.range.min));
    DMXFixtureSpecValidationHelper helper;
    auto capability = dimmer(0);
    helper.checkRange(row.range, capability);
    helper.checkRange(row.range, capability, "Strobe Speed");
    ASSERT_EQ(helper.result.errors.size(), row.reported ? 2u : 0u);
    if (row.reported) {
      EXPECT_NE(helper.result.errors[0]->description().find(capability->displayName()), std::string::npos);
      EXPECT_NE(helper.result.errors[1]->description().find("Strobe Speed"), std::string::npos);
    }
  }
}

TEST(ValidationHelper, EveryMessageKeyHasAText) {
  for (const char* key : {"FED-ValidationErrorsTitle-1",
                          "FED-ValidationErrorsTitle-n",
                          "FED-ValidationError-UnusedCapability",
                          "FED-ValidationError-MultipleCapabilitiesForBeam",
                          "FED-ValidationError-PartialOverride-1",
                          "FED-ValidationError-PartialOverride-n",
                          "FED-ValidationError-InvalidRange",
                          "FED-ValidationError-InvalidCondition",
                          "FED-ValidationError-NoModeCapability",
                          "FED-ValidationError-CustomFeaturesCompeteWithStandardFeature",
                          "FED-ValidationError-MultipleColorModels",
                          "FED-ValidationError-MultipleColorModels-RGB",
                          "FED-ValidationError-MultipleColorModels-CMY",
                          "FED-ValidationError-MultipleLinearColorFilterOptions",
                          "FED-ValidationError-NoLinearColorFilterOption",
                          "FED-ValidationError-NoNeutralValueForCommand",
                          "FED-ValidationError-MultipleCapabilities",
                          "FED-ValidationError-CustomFeatureWithOneStaticSetting",
                          "FED-ValidationError-AdjustableCustomOptionWithSingleDMXValue",
                          "FED-ValidationError-MultipleSettings",
                          "FED-ValidationError-MultipleCapabilitiesForGoboWheel",
                          "FED-ValidationError-MultipleCapabilitiesForPrismWheel",
                          "FED-ValidationError-IncompleteLampSettings",
                          "FED-ValidationError-IncompleteOnOffSettings",
                          "FED-ValidationError-NoPanRange",
                          "FED-ValidationError-PanRangeTooSmall",
                          "FED-ValidationError-PanRangeTooLarge",
                          "FED-ValidationError-NoTiltRange",
                          "FED-ValidationError-TiltRangeTooSmall",
                          "FED-ValidationError-BadFixtureTypeForPanTilt",
                          "FED-ValidationError-MultipleShutterStateSettings",
                          "FED-ValidationError-ValueRangesOverlap",
                          "FED-ValidationError-ChannelBeyondFootprint"}) {
    EXPECT_TRUE(platform::hasLocalizedString(key)) << key;
  }
}

}  // namespace validation_helper_tests
}  // namespace tarnovel
