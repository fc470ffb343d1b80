#pragma once

// Capabilities for the framework's tests: mutable capabilities outside any
// personality, with the beams and settings a test names.

#include "FixtureSpecs/WrappedCapability.h"
#include "platform/core/IndexSet.h"
#include "profiles/ZQBasicCapabilities.h"
#include "profiles/ZQCapability.h"
#include "profiles/ZQCapabilityCondition.h"
#include "profiles/ZQCustomCapabilities.h"
#include "profiles/ZQSetting.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tarnovel::test {

// A capability of `Kind` on a channel, driving the beams (all beams when
// none are given).
template <class Kind>
std::shared_ptr<ZQCapability> capability(std::uint64_t channel,
                                         std::optional<platform::IndexSet> beams = std::nullopt) {
  std::shared_ptr<ZQCapability> made = Kind::capabilityWithChannel(channel, true);
  made->setBeamIndexes(std::move(beams));
  return made;
}

inline std::shared_ptr<ZQCapability> dimmer(std::uint64_t channel,
                                            std::optional<platform::IndexSet> beams = std::nullopt) {
  return capability<ZQIntensityCapability>(channel, std::move(beams));
}

inline platform::IndexSet beamRange(std::uint64_t first, std::uint64_t last) {
  return platform::IndexSet(platform::IndexRange{first, last - first + 1});
}

inline std::vector<WrappedCapability> wrapAll(const std::vector<std::shared_ptr<ZQCapability>>& capabilities,
                                              std::int64_t numberOfBeams) {
  std::vector<WrappedCapability> wrapped;
  for (const auto& each : capabilities) wrapped.push_back(WrappedCapability::make(each, numberOfBeams));
  return wrapped;
}

}  // namespace tarnovel::test
