#include "FixtureSpecs/DMXSingleValueSetup.h"

#include "FixtureSpecs/DMXFeatureSpecsCreationContext.h"
#include "FixtureSpecs/DMXFixtureSpecValidationHelper.h"
#include "FixtureSpecs/DMXSettingRanges.h"
#include "FixtureSpecs/FixtureSpecError.h"
#include "profiles/ZQCapability.h"

#include <algorithm>

namespace tarnovel {

SingleValueSetup makeSingleValueSetup(const std::shared_ptr<ZQCapability>& coarse,
                                      const std::shared_ptr<ZQCapability>& fine,
                                      const SingleValueSetupOptions& options,
                                      const DMXFeatureSpecsCreationContext& context,
                                      ChannelBuilder& builder) {
  if (!coarse) throw FixtureSpecError::featureNotSupported();
  std::shared_ptr<ZQSetting> setting = options.usesModeZeroSetting ? coarse->settingWithMode(0) : nullptr;
  if (options.usesModeZeroSetting && !setting) throw FixtureSpecError::featureNotSupported();

  SingleValueSetup setup;
  setup.handles.coarse = DMXFeatureSpecChannelsManager::addChannel({coarse}, context, builder);
  if (fine) setup.handles.fine = DMXFeatureSpecChannelsManager::addChannel({fine}, context, builder);

  // A capability without any setting has nothing to map the value onto.
  if (!options.usesModeZeroSetting) setting = coarse->setting();
  if (!setting) throw FixtureSpecError::featureNotSupported();

  double lower = setting->doubleForParameter(options.lowKey);
  double upper = setting->doubleForParameter(options.highKey);
  if (options.clampsBoundsToUnit) {
    lower = clampedIntoRange(lower, {0, 1});
    upper = clampedIntoRange(upper, {0, 1});
  }
  setup.range = normalizedRange(lower, upper, options.equalBoundsRange);
  const DMXRange output = outputRange(*setting);
  setup.transformer = ScalarValueTransformer{setup.range.lowerBound, setup.range.upperBound, output,
                                             setting->charForParameter("transformation")};
  if (context.validationHelper) context.validationHelper->checkRange(output, coarse);
  return setup;
}

}  // namespace tarnovel
