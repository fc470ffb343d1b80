#include "platform/core/IndexSet.h"

#include <algorithm>
#include <limits>

namespace tarnovel::platform {

namespace {
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Clamps a range so that its end does not overflow.
IndexRange clamped(IndexRange range) {
  if (range.length > kMax - range.location) range.length = kMax - range.location;
  return range;
}
}  // namespace

IndexSet::IndexSet(std::initializer_list<std::uint64_t> indexes) {
  for (auto index : indexes) insert(index);
}

IndexSet::IndexSet(IndexRange range) {
  insert(range);
}

IndexSet IndexSet::fromRanges(const std::vector<IndexRange>& ranges) {
  // Sort and merge once rather than inserting range by range, which would be
  // quadratic in the number of ranges (archives hand us many at once).
  std::vector<IndexRange> sorted;
  sorted.reserve(ranges.size());
  for (const auto& range : ranges) {
    auto r = clamped(range);
    if (r.length != 0) sorted.push_back(r);
  }
  std::sort(sorted.begin(), sorted.end(),
            [](const IndexRange& a, const IndexRange& b) { return a.location < b.location; });
  IndexSet set;
  for (const auto& r : sorted) {
    if (!set.ranges_.empty() && r.location <= set.ranges_.back().end()) {
      auto& last = set.ranges_.back();
      last.length = std::max(last.end(), r.end()) - last.location;
    } else {
      set.ranges_.push_back(r);
    }
  }
  return set;
}

std::uint64_t IndexSet::count() const {
  std::uint64_t total = 0;
  for (const auto& range : ranges_) total += range.length;
  return total;
}

bool IndexSet::contains(std::uint64_t index) const {
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), index,
                             [](std::uint64_t value, const IndexRange& r) { return value < r.location; });
  if (it == ranges_.begin()) return false;
  return std::prev(it)->contains(index);
}

bool IndexSet::containsAll(const IndexSet& other) const {
  return other.subtracting(*this).empty();
}

bool IndexSet::intersects(const IndexSet& other) const {
  return !intersection(other).empty();
}

std::optional<std::uint64_t> IndexSet::first() const {
  if (ranges_.empty()) return std::nullopt;
  return ranges_.front().location;
}

std::optional<std::uint64_t> IndexSet::last() const {
  if (ranges_.empty()) return std::nullopt;
  return ranges_.back().end() - 1;
}

std::optional<std::uint64_t> IndexSet::indexGreaterThan(std::uint64_t index) const {
  if (index == kMax) return std::nullopt;
  for (const auto& range : ranges_) {
    if (range.contains(index + 1)) return index + 1;
    if (range.location > index) return range.location;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> IndexSet::indexLessThan(std::uint64_t index) const {
  if (index == 0) return std::nullopt;
  for (auto it = ranges_.rbegin(); it != ranges_.rend(); ++it) {
    if (it->contains(index - 1)) return index - 1;
    if (it->end() <= index - 1) return it->end() - 1;
  }
  return std::nullopt;
}

void IndexSet::insert(IndexRange range) {
  range = clamped(range);
  if (range.length == 0) return;
  std::uint64_t start = range.location;
  std::uint64_t end = range.end();
  std::vector<IndexRange> result;
  result.reserve(ranges_.size() + 1);
  bool placed = false;
  for (const auto& r : ranges_) {
    if (r.end() < start) {
      result.push_back(r);
    } else if (r.location > end) {
      if (!placed) {
        result.push_back({start, end - start});
        placed = true;
      }
      result.push_back(r);
    } else {
      // Overlapping or adjacent: merge.
      start = std::min(start, r.location);
      end = std::max(end, r.end());
    }
  }
  if (!placed) result.push_back({start, end - start});
  ranges_ = std::move(result);
}

void IndexSet::insert(const IndexSet& other) {
  for (const auto& range : other.ranges_) insert(range);
}

void IndexSet::remove(IndexRange range) {
  range = clamped(range);
  if (range.length == 0) return;
  std::vector<IndexRange> result;
  result.reserve(ranges_.size() + 1);
  for (const auto& r : ranges_) {
    if (r.end() <= range.location || r.location >= range.end()) {
      result.push_back(r);
      continue;
    }
    if (r.location < range.location) result.push_back({r.location, range.location - r.location});
    if (r.end() > range.end()) result.push_back({range.end(), r.end() - range.end()});
  }
  ranges_ = std::move(result);
}

void IndexSet::remove(const IndexSet& other) {
  for (const auto& range : other.ranges_) remove(range);
}

void IndexSet::shiftIndexes(std::uint64_t start, std::int64_t delta) {
  if (delta == 0) return;
  IndexSet below;
  IndexSet moved;
  for (const auto& r : ranges_) {
    if (r.end() <= start) {
      below.ranges_.push_back(r);
      continue;
    }
    IndexRange lower{r.location, r.location < start ? start - r.location : 0};
    if (lower.length) below.ranges_.push_back(lower);
    IndexRange upper{std::max(r.location, start), r.end() - std::max(r.location, start)};
    if (delta > 0) {
      auto shift = static_cast<std::uint64_t>(delta);
      if (upper.location > kMax - shift) continue;
      moved.insert(IndexRange{upper.location + shift, upper.length});
    } else {
      auto shift = static_cast<std::uint64_t>(-delta);
      // Indexes in [start, start + shift) are deleted.
      std::uint64_t keepFrom = start + shift;
      if (upper.end() <= keepFrom) continue;
      std::uint64_t from = std::max(upper.location, keepFrom);
      moved.insert(IndexRange{from - shift, upper.end() - from});
    }
  }
  below.insert(moved);
  ranges_ = std::move(below.ranges_);
}

IndexSet IndexSet::unionWith(const IndexSet& other) const {
  IndexSet result = *this;
  result.insert(other);
  return result;
}

IndexSet IndexSet::intersection(const IndexSet& other) const {
  IndexSet result;
  auto a = ranges_.begin();
  auto b = other.ranges_.begin();
  while (a != ranges_.end() && b != other.ranges_.end()) {
    std::uint64_t start = std::max(a->location, b->location);
    std::uint64_t end = std::min(a->end(), b->end());
    if (start < end) result.ranges_.push_back({start, end - start});
    if (a->end() < b->end())
      ++a;
    else
      ++b;
  }
  return result;
}

IndexSet IndexSet::subtracting(const IndexSet& other) const {
  IndexSet result = *this;
  result.remove(other);
  return result;
}

std::vector<std::uint64_t> IndexSet::indexes() const {
  std::vector<std::uint64_t> result;
  forEach([&](std::uint64_t index) {
    result.push_back(index);
    return true;
  });
  return result;
}

void IndexSet::forEach(const std::function<bool(std::uint64_t)>& body) const {
  for (const auto& r : ranges_)
    for (std::uint64_t i = 0; i < r.length; ++i)
      if (!body(r.location + i)) return;
}

}  // namespace tarnovel::platform

std::size_t std::hash<tarnovel::platform::IndexSet>::operator()(
    const tarnovel::platform::IndexSet& set) const noexcept {
  std::size_t h = 0xcbf29ce484222325ULL;
  for (const auto& r : set.ranges()) {
    h = (h ^ r.location) * 0x100000001b3ULL;
    h = (h ^ r.length) * 0x100000001b3ULL;
  }
  return h;
}
