#pragma once

// Partitions of a set of beams and their meet (the common refinement): the
// fixture's segments are the meet of the beam partitions of its
// segment-capable features.
//
//   Partitioning a{{{0, 1}, {2, 3}}}, b{{{0}, {1, 2, 3}}};
//   auto meet = Partitioning::meetAll({a, b});   // {{0}, {1}, {2, 3}}

#include "platform/core/IndexSet.h"

#include <compare>
#include <expected>
#include <set>
#include <string>
#include <vector>

namespace tarnovel {

struct PartitioningError {
  // The only case: badInput, with a description.
  std::string description;
  friend bool operator==(const PartitioningError&, const PartitioningError&) = default;
};

// Orders index sets (by their ranges) so that they can live in a std::set.
struct IndexSetLess {
  bool operator()(const platform::IndexSet& a, const platform::IndexSet& b) const;
};

struct Partitioning {
  // The parts, meant to be pairwise disjoint; equal parts collapse.
  std::set<platform::IndexSet, IndexSetLess> partitions;

  // The union of the parts.
  platform::IndexSet coveredIndexes() const;

  // The common refinement over `universe`: B with one part gives A, A with
  // one part gives B; otherwise the intersections of the parts holding each
  // index (badInput when A or B lacks an index of the universe, or the
  // universe reaches beyond 65535, the last beam a fixture can have).
  static std::expected<Partitioning, PartitioningError> meet(const Partitioning& a, const Partitioning& b,
                                                             const platform::IndexSet& universe);
  // Folds meet from the left over a non-empty list, after checking that no
  // partitioning repeats an index and that all cover the same indexes.
  static std::expected<Partitioning, PartitioningError> meetAll(
      const std::vector<Partitioning>& partitionings);

  friend bool operator==(const Partitioning&, const Partitioning&) = default;
};

}  // namespace tarnovel
