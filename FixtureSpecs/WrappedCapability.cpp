#include "FixtureSpecs/WrappedCapability.h"

#include "profiles/ZQCapability.h"

#include <algorithm>
#include <functional>

namespace tarnovel {

platform::IndexSet effectiveBeamIndexes(const ZQCapability& capability, std::int64_t numberOfBeams) {
  std::uint64_t count = numberOfBeams > 0 ? static_cast<std::uint64_t>(numberOfBeams) : 0;
  std::optional<platform::IndexSet> named = capability.beamIndexes();
  if (!named) return count == 0 ? platform::IndexSet() : platform::IndexSet(platform::IndexRange{0, count});
  std::optional<std::uint64_t> last = named->last();
  if (!last || *last < count) return *named;
  if (count == 0) return {};
  return named->intersection(platform::IndexSet(platform::IndexRange{0, count}));
}

WrappedCapability WrappedCapability::make(std::shared_ptr<ZQCapability> capability,
                                          std::int64_t numberOfBeams) {
  platform::IndexSet beams = tarnovel::effectiveBeamIndexes(*capability, numberOfBeams);
  return WrappedCapability{std::move(capability), std::move(beams)};
}

std::size_t WrappedCapability::hashValue() const {
  std::size_t seed = std::hash<const ZQCapability*>()(capability.get());
  seed ^= std::hash<platform::IndexSet>()(effectiveBeamIndexes) + 0x9e3779b97f4a7c15ULL + (seed << 6) +
          (seed >> 2);
  return seed;
}

std::vector<WrappedCapabilityGroup> WrappedCapabilityGroup::makeGroups(
    const std::vector<WrappedCapability>& capabilities) {
  std::vector<WrappedCapability> sorted = capabilities;
  std::stable_sort(sorted.begin(), sorted.end(), [](const WrappedCapability& a, const WrappedCapability& b) {
    return a.capability->compareInCanonicalOrder(*b.capability) < 0;
  });
  std::vector<WrappedCapabilityGroup> groups;
  for (std::size_t start = 0; start < sorted.size();) {
    std::uint64_t channel = sorted[start].capability->channel();
    std::size_t end = start + 1;
    while (end < sorted.size() && sorted[end].capability->channel() == channel) ++end;
    WrappedCapabilityGroup group;
    group.channel = channel;
    group.effectiveBeamIndexes = sorted[start].effectiveBeamIndexes;
    group.capabilities.assign(sorted.begin() + static_cast<std::ptrdiff_t>(start),
                              sorted.begin() + static_cast<std::ptrdiff_t>(end));
    groups.push_back(std::move(group));
    start = end;
  }
  return groups;
}

namespace {
// An index set as "(0-3 5 7-8)".
std::string indexSetText(const platform::IndexSet& set) {
  std::string text = "(";
  bool first = true;
  for (const platform::IndexRange& range : set.ranges()) {
    if (!first) text += ' ';
    first = false;
    text += std::to_string(range.location);
    if (range.length > 1) text += '-' + std::to_string(range.end() - 1);
  }
  return text + ")";
}
}  // namespace

std::string WrappedCapabilityGroup::description() const {
  return "[WrappedCapabilityGroup channel " + std::to_string(channel) +
         ", beams: " + indexSetText(effectiveBeamIndexes) + "]";
}

}  // namespace tarnovel
