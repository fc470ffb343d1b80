#include "TarnovelBase/CollectionHelpers.h"

namespace tarnovel {

using platform::IndexSet;

std::mt19937_64& shuffleEngine() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  return engine;
}

IndexSet indexSetWithIndexes(std::span<const std::uint64_t> indexes) {
  IndexSet set;
  for (std::uint64_t index : indexes) set.insert(index);
  return set;
}

std::optional<std::uint64_t> firstIndexCommon(const IndexSet& a, const IndexSet& b) {
  return a.intersection(b).first();
}

IndexSet symmetricDifference(const IndexSet& a, const IndexSet& b) {
  return a.unionWith(b).subtracting(a.intersection(b));
}

void toggleIndexes(IndexSet& set, const IndexSet& indexes) {
  set = symmetricDifference(set, indexes);
}

}  // namespace tarnovel
