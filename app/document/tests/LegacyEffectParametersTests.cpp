#include "app/document/LegacyEffectParameters.h"

#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "app/document/ServiceSlot.h"
#include "platform/archive/DecodingContext.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

using namespace tarnovel;
using platform::ArchiveValue;

namespace legacy_effect_parameters_tests {

// Types 1000 and 1400 have no variables; 2000 has two (defaults 0.3, 0.7).
struct Catalogue : CurveVariablesCatalogue {
  std::int64_t variablesForCurve(std::int64_t type) const override { return type == 2000 ? 2 : 0; }
  double defaultValueForVariable(std::int64_t variable, std::int64_t) const override {
    return variable == 0 ? 0.3 : 0.7;
  }
};

ArchiveValue rgb(double r, double g, double b) {
  return ArchiveValue(std::make_shared<ZQRGBColor>(ZQVector3{r, g, b}));
}

EffectParameters pattern(std::int64_t number, std::size_t values, double duration, bool beat) {
  ArchiveValue::Array colors;
  for (std::size_t i = 0; i < values; ++i) colors.push_back(rgb(1, 0, 0));
  return EffectParameters({{"values", ArchiveValue(colors)},
                           {"pattern", ArchiveValue(number)},
                           {"duration", ArchiveValue(duration)},
                           {"beatControlled", ArchiveValue(beat)}});
}

double durationOf(const EffectParameters& parameters) {
  return *parameters.at("duration").doubleValue();
}

class LegacyEffectParametersTest : public ::testing::Test {
 protected:
  ScopedService<CurveVariablesCatalogue> catalogue{std::make_shared<Catalogue>()};
};

TEST_F(LegacyEffectParametersTest, PatternColoursAreUpgradedAndOldDurationsDivided) {
  // Outside a project read only the colours change.
  auto outside = ZQMigrateLegacyEffectParameter(pattern(3000, 5, 8, false), "Color");
  EXPECT_EQ(durationOf(outside), 8);
  const auto& values = *outside.at("values").arrayValue();
  ASSERT_EQ(values.size(), 5u);
  for (const auto& value : values) {
    auto extended = value.objectAs<ZQExtendedColor>();
    ASSERT_TRUE(extended);
    EXPECT_TRUE(std::dynamic_pointer_cast<const ZQRGBColor>(extended->color()));
  }
  // Another feature passes unchanged.
  const auto intensity = pattern(3000, 5, 8, false);
  EXPECT_EQ(ZQMigrateLegacyEffectParameter(intensity, "Intensity"), intensity);

  platform::DecodingContextScope context;
  context.set("ZQDocumentCreatedBefore4_3", std::any(true));
  struct Case {
    std::int64_t pattern;
    std::size_t values;
    double duration;
    bool beat;
    double expected;
  };
  for (const Case& c : {Case{3000, 5, 8, false, 2}, Case{1100, 3, 8, false, 4}, Case{3000, 2, 8, false, 8},
                        Case{3000, 5, 8, true, 8}, Case{3000, 5, 0, false, 0}, Case{2000, 5, 8, false, 8}}) {
    SCOPED_TRACE(testing::Message() << c.pattern << " " << c.values << " " << c.duration << " " << c.beat);
    EXPECT_EQ(
        durationOf(ZQMigrateLegacyEffectParameter(pattern(c.pattern, c.values, c.duration, c.beat), "Color")),
        c.expected);
  }
}

TEST_F(LegacyEffectParametersTest, OldCurveTypesRewriteEverySlot) {
  // Current types with their first variable: unchanged.
  const EffectParameters current({{"curve0", ArchiveValue(std::int64_t{2000})},
                                  {"variable0.0", ArchiveValue(0.9)},
                                  {"curve1", ArchiveValue(std::int64_t{1000})}});
  EXPECT_EQ(ZQMigrateLegacyCurveParameters(current, "Intensity"), current);

  // One old slot: every slot is rewritten, current types get their defaults.
  EffectParameters old = current;
  old["curve2"] = ArchiveValue(std::int64_t{1416});
  auto migrated = ZQMigrateLegacyCurveParameters(old, "Intensity");
  EXPECT_EQ(migrated.at("curve2").integerValue(), 1400);
  EXPECT_EQ(migrated.at("variable0.2").doubleValue(), 0.0625);
  EXPECT_EQ(migrated.at("variable0.0").doubleValue(), 0.3);
  EXPECT_EQ(migrated.at("variable1.0").doubleValue(), 0.7);
  EXPECT_FALSE(migrated.contains("variable0.1"));

  // A type with variables but without its first variable needs migration too.
  const EffectParameters bare({{"curve0", ArchiveValue(std::int64_t{2000})}});
  EXPECT_EQ(ZQMigrateLegacyCurveParameters(bare, "Intensity").at("variable1.0").doubleValue(), 0.7);

  // A numbering gap ends the slots: slot 2 is not looked at.
  const EffectParameters gap(
      {{"curve0", ArchiveValue(std::int64_t{1000})}, {"curve2", ArchiveValue(std::int64_t{1416})}});
  EXPECT_EQ(ZQMigrateLegacyCurveParameters(gap, "Intensity"), gap);

  // The mapping table's multi-variable rows.
  const EffectParameters wide(
      {{"curve0", ArchiveValue(std::int64_t{2504})}, {"curve1", ArchiveValue(std::int64_t{6104})}});
  auto rows = ZQMigrateLegacyCurveParameters(wide, "Intensity");
  EXPECT_EQ(rows.at("curve0").integerValue(), 2501);
  EXPECT_EQ(rows.at("variable1.0").doubleValue(), 0.625);
  EXPECT_FALSE(rows.contains("variable3.0"));
  EXPECT_EQ(rows.at("curve1").integerValue(), 6004);
  EXPECT_EQ(rows.at("variable3.1").doubleValue(), 0.15);
}

TEST_F(LegacyEffectParametersTest, ColourCurvesOfProjectsBefore3_2MoveFromSlot6To7) {
  EffectParameters parameters;
  for (int slot = 0; slot < 8; ++slot)
    parameters[fmt::format("curve{}", slot)] = ArchiveValue(std::int64_t{1000});
  parameters["amplitude6"] = ArchiveValue(0.8);
  parameters["variable0.6"] = ArchiveValue(0.4);
  parameters["phase7"] = ArchiveValue(0.1);
  // Outside a read, and for another feature, nothing moves.
  EXPECT_EQ(ZQMigrateLegacyCurveParameters(parameters, "Color"), parameters);
  platform::DecodingContextScope context;
  context.set("ZQDocumentCreatorVersion", "3.1.2");
  EXPECT_EQ(ZQMigrateLegacyCurveParameters(parameters, "Pan"), parameters);

  auto moved = ZQMigrateLegacyCurveParameters(parameters, "Color");
  EXPECT_EQ(moved.at("amplitude7").doubleValue(), 0.8);
  EXPECT_EQ(moved.at("variable0.7").doubleValue(), 0.4);
  EXPECT_FALSE(moved.contains("phase7"));  // slot 6 had none
  EXPECT_EQ(moved.at("curve6").integerValue(), 1000);
  EXPECT_EQ(moved.at("amplitude6").integerValue(), 1);
  EXPECT_EQ(moved.at("offset6").doubleValue(), -0.5);
  EXPECT_EQ(moved.at("shift6").boolValue(), false);
  EXPECT_FALSE(moved.contains("variable0.6"));
}

TEST_F(LegacyEffectParametersTest, GradientStopsOfOldColoursAreUpgraded) {
  const EffectParameters stops(
      {{"stops", ArchiveValue(ArchiveValue::Dictionary{{0.0, rgb(1, 0, 0)}, {1.0, rgb(0, 0, 1)}})}});
  EXPECT_EQ(ZQMigrateLegacyGradientParameter(stops, "Intensity"), stops);
  auto upgraded = ZQMigrateLegacyGradientParameter(stops, "Color");
  const auto& entries = *upgraded.at("stops").dictionaryValue();
  ASSERT_EQ(entries.size(), 2u);
  for (const auto& [position, color] : entries) EXPECT_TRUE(color.objectAs<ZQExtendedColor>());
  // Already current: unchanged.
  EXPECT_EQ(ZQMigrateLegacyGradientParameter(upgraded, "Color"), upgraded);
}

}  // namespace legacy_effect_parameters_tests
