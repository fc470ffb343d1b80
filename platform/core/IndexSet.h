#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace tarnovel::platform {

// A range of unsigned indexes [location, location + length).
struct IndexRange {
  std::uint64_t location = 0;
  std::uint64_t length = 0;

  std::uint64_t end() const { return location + length; }
  bool contains(std::uint64_t index) const { return index >= location && index - location < length; }
  friend bool operator==(const IndexRange&, const IndexRange&) = default;
};

// A sorted set of unsigned indexes stored as disjoint, non-adjacent ranges.
class IndexSet {
 public:
  IndexSet() = default;
  IndexSet(std::initializer_list<std::uint64_t> indexes);
  explicit IndexSet(IndexRange range);
  static IndexSet fromRanges(const std::vector<IndexRange>& ranges);

  bool empty() const { return ranges_.empty(); }
  std::uint64_t count() const;
  bool contains(std::uint64_t index) const;
  bool containsAll(const IndexSet& other) const;
  bool intersects(const IndexSet& other) const;
  std::optional<std::uint64_t> first() const;
  std::optional<std::uint64_t> last() const;
  // The smallest member greater than index, if any.
  std::optional<std::uint64_t> indexGreaterThan(std::uint64_t index) const;
  // The smallest member less than index, if any.
  std::optional<std::uint64_t> indexLessThan(std::uint64_t index) const;

  void insert(std::uint64_t index) { insert(IndexRange{index, 1}); }
  void insert(IndexRange range);
  void insert(const IndexSet& other);
  void remove(std::uint64_t index) { remove(IndexRange{index, 1}); }
  void remove(IndexRange range);
  void remove(const IndexSet& other);
  void clear() { ranges_.clear(); }
  // Moves every index at or above `start` by `delta` (negative moves down;
  // indexes that would fall below `start` are dropped), as inserting or
  // deleting items in an ordered collection does.
  void shiftIndexes(std::uint64_t start, std::int64_t delta);

  IndexSet unionWith(const IndexSet& other) const;
  IndexSet intersection(const IndexSet& other) const;
  IndexSet subtracting(const IndexSet& other) const;

  const std::vector<IndexRange>& ranges() const { return ranges_; }
  std::vector<std::uint64_t> indexes() const;
  // Calls body for every index in ascending order; body returns false to stop.
  void forEach(const std::function<bool(std::uint64_t)>& body) const;

  friend bool operator==(const IndexSet&, const IndexSet&) = default;

 private:
  std::vector<IndexRange> ranges_;
};

}  // namespace tarnovel::platform

template <>
struct std::hash<tarnovel::platform::IndexSet> {
  std::size_t operator()(const tarnovel::platform::IndexSet& set) const noexcept;
};
