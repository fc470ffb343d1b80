#include "app/ui/support/BeamIndexesFormatter.h"

#include "BeamLayouts/ZQBeamsConfiguration.h"
#include "TarnovelBase/BeamIndexSet.h"
#include "platform/core/IndexSet.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"

namespace tarnovel {

namespace {

std::optional<platform::IndexSet> indexSetOf(const platform::PropertyValue& object) {
  if (const auto* set = object.getIf<platform::IndexSet>()) return *set;
  if (const auto* any = object.getIf<platform::AnyValue>())
    if (const auto* beams = any->get<BeamIndexSet>()) return beams->indexSet();
  return std::nullopt;
}

std::string localized(std::string_view key) {
  return platform::localizedString(key);
}

// 1, 2, 4–6, 9: the runs of the set, counted from 1.
std::string listOfRuns(const platform::IndexSet& set) {
  std::string list;
  for (const auto& range : set.ranges()) {
    if (!list.empty()) list += ", ";
    const std::uint64_t first = range.location + 1;
    const std::uint64_t last = range.location + range.length;
    if (range.length == 1)
      list += std::to_string(first);
    else if (range.length == 2)
      list += std::to_string(first) + ", " + std::to_string(last);
    else
      list += std::to_string(first) + "\u2013" + std::to_string(last);
  }
  return list;
}

}  // namespace

std::optional<std::string> BeamIndexesFormatter::stringForObjectValue(
    const platform::PropertyValue& object) const {
  const auto set = indexSetOf(object);
  if (!set) return localized("BeamIndexesDisplay-AllBeams");
  if (set->empty()) return localized("BeamIndexesDisplay-NoBeams");
  if (beamsConfiguration) {
    const std::int64_t mainBeams = beamsConfiguration->numberOfMainBeams();
    if (mainBeams > 0 && mainBeams < beamsConfiguration->numberOfBeams() &&
        *set == platform::IndexSet(platform::IndexRange{0, static_cast<std::uint64_t>(mainBeams)}))
      return localized(mainBeams == 1 ? "BeamIndexesDisplay-MainBeam" : "BeamIndexesDisplay-MainBeams");
    for (const auto& region : beamsConfiguration->wrappedConfiguration().beamLayoutRegions())
      if (region.beamIndexes.indexSet() == *set) return region.localizedName;
  }
  const auto& ranges = set->ranges();
  if (ranges.size() == 1) {
    const std::uint64_t first = ranges.front().location;
    if (ranges.front().length == 1)
      return platform::formatString(localized("BeamIndexesDisplay-OneBeam"), {first + 1});
    return platform::formatString(localized("BeamIndexesDisplay-BeamsRange"),
                                  {first + 1, first + ranges.front().length});
  }
  if (wantsUniqueNames)
    return platform::formatString(localized("BeamIndexesDisplay-ArbitraryBeams"), {listOfRuns(*set)});
  return platform::formatString(localized("BeamIndexesDisplay-SomeBeams"), {set->count()});
}

std::optional<platform::PropertyValue> BeamIndexesFormatter::objectValueForString(
    std::optional<std::string_view>) const {
  return std::nullopt;
}

}  // namespace tarnovel
