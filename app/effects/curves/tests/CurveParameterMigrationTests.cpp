#include "app/effects/curves/CurveParameterMigration.h"

#include "TarnovelBase/WrappedCurve.h"
#include "app/document/LegacyEffectParameters.h"
#include "app/document/ServiceSlot.h"
#include "app/effects/runtime/EffectParameterDefaults.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarnovel;

namespace curve_migration_tests {

using Point = Curve::Point;

std::optional<Curve> drawn(const EffectParameters& parameters, const std::string& key) {
  auto found = parameters.find(key);
  if (found == parameters.end()) return std::nullopt;
  auto wrapped = found->second.objectAs<WrappedCurve>();
  if (!wrapped) return std::nullopt;
  return wrapped->curve();
}

TEST(CurveParameterMigration, AnOldColourEffectBecomesDrawnCurves) {
  installEffectParameterServices();
  const EffectParameters old{{{"curve0", platform::ArchiveValue(std::int64_t{1400})},
                              {"variable0.0", platform::ArchiveValue(0.25)},
                              {"duration", platform::ArchiveValue(4.0)}}};
  const auto migrated = migrateCurveEffectParameters(old, Feature::color);
  ASSERT_TRUE(drawn(migrated, "wrappedCurve0"));
  EXPECT_EQ(drawn(migrated, "wrappedCurve0")->controlPoints(),
            (std::vector<Point>{{0, 1}, {0.25, 1}, {0.25, 0}, {1, 0}}));
  for (int i : {1, 2}) EXPECT_EQ(drawn(migrated, "wrappedCurve" + std::to_string(i)), Curve::sine()) << i;
  for (int i = 3; i < 8; ++i)
    EXPECT_EQ(drawn(migrated, "wrappedCurve" + std::to_string(i))->controlPoints(),
              (std::vector<Point>{{0, 0}, {1, 0}}))
        << i;
  for (int i = 0; i < 8; ++i)
    for (const char* key : {"curve", "divider", "amplitude", "offset", "phase"})
      EXPECT_FALSE(migrated.contains(key + std::to_string(i))) << key << i;
  EXPECT_TRUE(migrated.contains("variable0.0"));
  EXPECT_TRUE(migrated.contains("duration"));
}

TEST(CurveParameterMigration, DividersPhasesAndSubfeaturesThatFail) {
  installEffectParameterServices();
  // Already drawn: unchanged, old keys and all.
  const EffectParameters current{{{"wrappedCurve0", platform::ArchiveValue(std::make_shared<WrappedCurve>())},
                                  {"curve0", platform::ArchiveValue(std::int64_t{1100})}}};
  EXPECT_EQ(migrateCurveEffectParameters(current, Feature::intensity), current);

  const auto twoRamps =
      migrateCurveEffectParameters({{{"curve0", platform::ArchiveValue(std::int64_t{1100})},
                                     {"divider0", platform::ArchiveValue(std::int64_t{2})}}},
                                   Feature::intensity);
  EXPECT_EQ(drawn(twoRamps, "wrappedCurve0")->controlPoints(),
            (std::vector<Point>{{0, 0}, {0.5, 1}, {0.5, 0}, {1, 1}, {1, 0}}));
  const auto shifted = migrateCurveEffectParameters(
      {{{"curve0", platform::ArchiveValue(std::int64_t{5000})}, {"phase0", platform::ArchiveValue(0.25)}}},
      Feature::intensity);
  EXPECT_EQ(drawn(shifted, "wrappedCurve0")->controlPoints().front(), (Point{0, 1}));

  // Tangent and a divider below 1 fail only their subfeature; pan/tilt
  // converts two subfeatures and ignores the rest.
  const auto panTilt =
      migrateCurveEffectParameters({{{"curve0", platform::ArchiveValue(std::int64_t{5005})},
                                     {"divider1", platform::ArchiveValue(std::int64_t{0})},
                                     {"curve2", platform::ArchiveValue(std::int64_t{1100})}}},
                                   Feature::panTilt);
  EXPECT_FALSE(panTilt.contains("wrappedCurve0"));
  EXPECT_TRUE(panTilt.contains("curve0"));
  EXPECT_FALSE(panTilt.contains("wrappedCurve1"));
  EXPECT_TRUE(panTilt.contains("divider1"));
  EXPECT_FALSE(panTilt.contains("wrappedCurve2"));
  EXPECT_TRUE(panTilt.contains("curve2"));

  const auto withBoth = migrateCurveEffectParameters(
      {{{"curve0", platform::ArchiveValue(std::int64_t{5005})}}}, Feature::panTilt);
  EXPECT_EQ(drawn(withBoth, "wrappedCurve1"), Curve::sine());
}

TEST(CurveParameterMigration, TheInstalledCatalogueAnswersForTheCurveTypes) {
  ScopedService<CurveVariablesCatalogue> restore(nullptr);
  installCurveVariablesCatalogue();
  const auto catalogue = ServiceSlot<CurveVariablesCatalogue>::current();
  ASSERT_TRUE(catalogue);
  EXPECT_EQ(catalogue->variablesForCurve(6004), 4);
  EXPECT_EQ(catalogue->variablesForCurve(2501), 3);
  EXPECT_EQ(catalogue->variablesForCurve(42), 0);
  EXPECT_EQ(catalogue->defaultValueForVariable(1, 6002), 0.3);
  EXPECT_EQ(catalogue->defaultValueForVariable(2, 6002), 0);
  EXPECT_EQ(catalogue->defaultValueForVariable(0, 6001), 0.75);
}

}  // namespace curve_migration_tests
