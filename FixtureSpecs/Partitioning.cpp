#include "FixtureSpecs/Partitioning.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tarnovel {

bool IndexSetLess::operator()(const platform::IndexSet& a, const platform::IndexSet& b) const {
  return std::lexicographical_compare(
      a.ranges().begin(), a.ranges().end(), b.ranges().begin(), b.ranges().end(),
      [](const platform::IndexRange& x, const platform::IndexRange& y) {
        return x.location != y.location ? x.location < y.location : x.length < y.length;
      });
}

platform::IndexSet Partitioning::coveredIndexes() const {
  platform::IndexSet covered;
  for (const platform::IndexSet& part : partitions) covered.insert(part);
  return covered;
}

namespace {
// The position of the part holding each index 0 ... last of the universe
// (-1: none), so that the meet is linear in the number of beams.
std::vector<std::int32_t> partTable(const Partitioning& partitioning, std::uint64_t last) {
  std::vector<std::int32_t> table(last + 1, -1);
  std::int32_t position = 0;
  for (const platform::IndexSet& part : partitioning.partitions) {
    for (const platform::IndexRange& range : part.ranges())
      for (std::uint64_t index = range.location; index < range.end() && index <= last; ++index)
        table[index] = position;
    ++position;
  }
  return table;
}
}  // namespace

std::expected<Partitioning, PartitioningError> Partitioning::meet(const Partitioning& a,
                                                                  const Partitioning& b,
                                                                  const platform::IndexSet& universe) {
  if (b.partitions.size() == 1) return a;
  if (a.partitions.size() == 1) return b;
  Partitioning result;
  std::optional<std::uint64_t> last = universe.last();
  if (!last) return result;
  // Beams stop at 65535: the part tables below stay small.
  if (*last > 0xFFFF)
    return std::unexpected(
        PartitioningError{"Index " + std::to_string(*last) + " is beyond the beams of a fixture."});
  std::vector<std::int32_t> partsA = partTable(a, *last);
  std::vector<std::int32_t> partsB = partTable(b, *last);
  std::map<std::pair<std::int32_t, std::int32_t>, platform::IndexSet> intersections;
  for (const platform::IndexRange& range : universe.ranges()) {
    for (std::uint64_t index = range.location; index < range.end(); ++index) {
      if (partsA[index] < 0)
        return std::unexpected(
            PartitioningError{"partitioningA excludes index " + std::to_string(index) + "."});
      if (partsB[index] < 0)
        return std::unexpected(
            PartitioningError{"partitioningB excludes index " + std::to_string(index) + "."});
      intersections[{partsA[index], partsB[index]}].insert(index);
    }
  }
  for (auto& [parts, indexes] : intersections) result.partitions.insert(std::move(indexes));
  return result;
}

std::expected<Partitioning, PartitioningError> Partitioning::meetAll(
    const std::vector<Partitioning>& partitionings) {
  if (partitionings.empty()) return Partitioning{};
  if (partitionings.size() == 1) return partitionings.front();
  platform::IndexSet firstCovered;
  for (std::size_t i = 0; i < partitionings.size(); ++i) {
    platform::IndexSet covered = partitionings[i].coveredIndexes();
    std::uint64_t total = 0;
    for (const platform::IndexSet& part : partitionings[i].partitions) total += part.count();
    if (total != covered.count())
      return std::unexpected(PartitioningError{"Partitioning contains duplicate indexes."});
    if (i == 0)
      firstCovered = std::move(covered);
    else if (covered != firstCovered)
      return std::unexpected(PartitioningError{"Partitionings cover different index sets."});
  }
  Partitioning result = partitionings.front();
  for (std::size_t i = 1; i < partitionings.size(); ++i) {
    std::expected<Partitioning, PartitioningError> next = meet(result, partitionings[i], firstCovered);
    if (!next) return next;
    result = std::move(*next);
  }
  return result;
}

}  // namespace tarnovel
