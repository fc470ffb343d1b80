#pragma once

// The set-up shared by the DMX specs of the single-value optics (focus,
// zoom, iris, fog): one value per fixture on one capability with an optional
// fine capability, mapped linearly onto the DMX range of one setting.

#include "FixtureSpecs/ClosedRange.h"
#include "FixtureSpecs/DMXFeatureSpecChannelsManager.h"
#include "FixtureSpecs/ScalarValueTransformer.h"

#include <memory>
#include <string_view>

namespace tarnovel {

class ZQCapability;
struct DMXFeatureSpecsCreationContext;

struct SingleValueSetupOptions {
  // The setting parameters of the two ends of the value range.
  std::string_view lowKey;
  std::string_view highKey;
  // Each end is clamped into 0 ... 1 (amounts).
  bool clampsBoundsToUnit = false;
  // The range used when the two ends are equal (or missing).
  ClosedRange<double> equalBoundsRange{0, 1};
  // The setting used is the one of mode 0 (and the feature needs one);
  // otherwise the capability's first setting.
  bool usesModeZeroSetting = false;
};

struct SingleValueSetup {
  ChannelHandlesPair handles;
  ScalarValueTransformer transformer;
  // The transformer's input range: the payload values the fixture can show.
  ClosedRange<double> range;
};

// Registers the coarse channel, then the fine one (when there is a fine
// capability), and builds the transformer from the setting. Throws
// FixtureSpecError::featureNotSupported when the coarse capability lacks the
// setting it needs. Reports a single-value or reversed DMX range as
// "FED-ValidationError-InvalidRange" when validating.
SingleValueSetup makeSingleValueSetup(const std::shared_ptr<ZQCapability>& coarse,
                                      const std::shared_ptr<ZQCapability>& fine,
                                      const SingleValueSetupOptions& options,
                                      const DMXFeatureSpecsCreationContext& context, ChannelBuilder& builder);

}  // namespace tarnovel
