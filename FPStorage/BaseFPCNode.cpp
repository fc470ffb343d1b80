#include "FPStorage/BaseFPCNode.h"

#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "platform/log/Assert.h"

#include <fmt/core.h>

namespace tarnovel {

std::optional<SessionFeature> customSessionFeature(std::string_view identifier,
                                                   const FixtureSpec& fixtureSpec) {
  const CustomSpec* spec = fixtureSpec.customSpecForIdentifier(identifier);
  if (spec == nullptr) return std::nullopt;
  return SessionFeature::custom(spec->cfIndex());
}

namespace base_fpc_node_detail {

void readFailed(const std::string& feature, FPLevel level, const PconError& error) {
  platform::fatal(fmt::format("Error getting payload for feature {} at {} level: {}.", feature,
                              stringValue(level), error.description()));
}

void writeFailed(const std::string& feature, FPLevel level, const PconError& error) {
  platform::fatal(fmt::format("Error setting payload for feature {} at {} level: {}.", feature,
                              stringValue(level), error.description()));
}

void noSegmentForFixtureRead(const std::string& feature) {
  platform::fatal(fmt::format(
      "Error getting payload for feature {} at Fixture level: the container has no segment.", feature));
}

void refusedImmutableWrite(const std::string& feature, FPLevel level) {
  platform::softAssert(false, "Refused to write payload for feature", feature, "at", stringValue(level),
                       "level into an immutable container.");
}

}  // namespace base_fpc_node_detail
}  // namespace tarnovel
