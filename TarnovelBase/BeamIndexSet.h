#pragma once

#include "TarnovelBase/TarnovelError.h"
#include "platform/core/IndexSet.h"

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarnovel::platform {
class Encoder;
class Decoder;
}  // namespace tarnovel::platform

namespace tarnovel {

// A zero-based beam index of a multi-beam fixture.
using BeamIndex = std::uint16_t;

// A half-open range lowerBound ..< upperBound of beam indexes.
struct BeamIndexRange {
  BeamIndex lowerBound = 0;
  BeamIndex upperBound = 0;

  constexpr bool isEmpty() const { return upperBound <= lowerBound; }
  constexpr std::uint32_t count() const { return isEmpty() ? 0 : std::uint32_t(upperBound) - lowerBound; }
  constexpr bool contains(BeamIndex index) const { return index >= lowerBound && index < upperBound; }

  // Keyed serialised form: the array [lowerBound, upperBound]. Reading
  // refuses bounds beyond 16 bits and a lower bound above the upper one.
  void encode(platform::Encoder& encoder) const;
  static BeamIndexRange decode(platform::Decoder& decoder);

  friend constexpr bool operator==(const BeamIndexRange&, const BeamIndexRange&) = default;
};

// A set of beams of one fixture, stored as sorted, disjoint, non-touching
// ranges: a selection of every beam of a large pixel fixture is one range,
// and the set operations, counting, printing and iteration work range by
// range. Equal members always mean equal ranges.
//
// Members lie in 0 ... 65534: the one-element range of 65535 would need the
// upper bound 65536. Inserting 65535 (or converting an IndexSet that holds
// values beyond 65534) drops what does not fit and reports it once through
// softAssert; removing it changes nothing.
class BeamIndexSet {
 public:
  // Iteration in ascending order that walks the ranges without building an array.
  class Iterator {
   public:
    // The next member, or none when the iteration has ended.
    std::optional<BeamIndex> next();

   private:
    friend class BeamIndexSet;
    explicit Iterator(const std::vector<BeamIndexRange>* ranges) : ranges_(ranges) {}

    struct RangeIterator {
      std::uint32_t next;
      std::uint32_t upperBound;
    };
    const std::vector<BeamIndexRange>* ranges_;
    std::size_t rangesIterator_ = 0;
    std::optional<RangeIterator> indexesIterator_;
  };

  // The same walk as a standard forward iterator, for range-based for loops.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = BeamIndex;
    using difference_type = std::ptrdiff_t;
    using pointer = const BeamIndex*;
    using reference = BeamIndex;

    const_iterator() = default;
    BeamIndex operator*() const { return static_cast<BeamIndex>(index_); }
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator copy = *this;
      ++*this;
      return copy;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.range_ == b.range_ && a.index_ == b.index_;
    }

   private:
    friend class BeamIndexSet;
    const_iterator(const std::vector<BeamIndexRange>* ranges, std::size_t range);
    const std::vector<BeamIndexRange>* ranges_ = nullptr;
    std::size_t range_ = 0;
    std::uint32_t index_ = 0;
  };

  // The empty set.
  BeamIndexSet() = default;
  static BeamIndexSet initEmpty() { return {}; }
  // The list form: `BeamIndexSet{0, 1, 5}`; order and repeats do not matter.
  BeamIndexSet(std::initializer_list<BeamIndex> indexes) {
    for (BeamIndex index : indexes) insert(index);
  }
  // From any sequence of integers; values outside 0 ... 65534 are dropped
  // with a soft assertion, never wrapped into beam indexes.
  template <typename Sequence>
  requires requires(const Sequence& s) {
    std::begin(s);
    requires std::integral<std::remove_cvref_t<decltype(*std::begin(s))>>;
  }
  static BeamIndexSet initFromSequence(const Sequence& indexes) {
    BeamIndexSet set;
    for (auto&& index : indexes) {
      if (std::in_range<BeamIndex>(index))
        set.insert(static_cast<BeamIndex>(index));
      else
        reportIndexOutOfRange(static_cast<std::int64_t>(index));
    }
    return set;
  }
  // Range by range; empty ranges are skipped, values beyond 65534 are dropped
  // with a soft assertion.
  static BeamIndexSet initFromIndexSet(const platform::IndexSet& indexSet);
  static BeamIndexSet initWithIndex(BeamIndex index);
  static BeamIndexSet initWithRange(BeamIndexRange range);

  bool isEmpty() const { return rangeSet_.empty(); }
  std::size_t count() const;
  const std::vector<BeamIndexRange>& ranges() const { return rangeSet_; }
  std::optional<BeamIndex> first() const;
  std::optional<BeamIndex> last() const;
  bool contains(BeamIndex index) const;
  platform::IndexSet indexSet() const;

  Iterator makeIterator() const { return Iterator(&rangeSet_); }
  const_iterator begin() const { return const_iterator(&rangeSet_, 0); }
  const_iterator end() const { return const_iterator(&rangeSet_, rangeSet_.size()); }

  // The members for which the predicate holds, visited in ascending order.
  // A predicate that returns std::expected<bool, E> may fail: its first
  // failure ends the walk and is returned instead of a set. Exceptions of
  // the predicate pass through.
  template <typename Predicate>
  auto filter(Predicate&& predicate) const;

  void insert(BeamIndex index);
  void insertRange(BeamIndexRange range);
  void remove(BeamIndex index);
  void removeRange(BeamIndexRange range);

  void formUnion(const BeamIndexSet& other);
  BeamIndexSet unionWith(const BeamIndexSet& other) const;
  void formIntersection(const BeamIndexSet& other);
  BeamIndexSet intersection(const BeamIndexSet& other) const;
  void formSymmetricDifference(const BeamIndexSet& other);
  BeamIndexSet symmetricDifference(const BeamIndexSet& other) const;
  void subtract(const BeamIndexSet& other);
  BeamIndexSet subtracting(const BeamIndexSet& other) const;

  bool isSubset(const BeamIndexSet& other) const;
  bool isSuperset(const BeamIndexSet& other) const { return other.isSubset(*this); }
  bool isStrictSubset(const BeamIndexSet& other) const { return isSubset(other) && count() < other.count(); }
  bool isStrictSuperset(const BeamIndexSet& other) const { return other.isStrictSubset(*this); }
  bool isDisjoint(const BeamIndexSet& other) const;

  // The stored half-open ranges, for logs: "BeamIndexSet[0..<3, 5..<6]".
  std::string debugDescription() const;

  friend bool operator==(const BeamIndexSet&, const BeamIndexSet&) = default;

 private:
  // Appends a range that lies at or above the last stored one (merging when
  // they touch); the set operations build their results this way.
  void appendRange(BeamIndexRange range);
  static void reportIndexOutOfRange(std::int64_t index);

  std::vector<BeamIndexRange> rangeSet_;
};

// Sets as text, with beams numbered from 1: {0, 1, 2, 5} is "1–3, 6".
// `allBeamsRange` is normally 0 ..< the fixture's number of beams; printing
// ignores it, parsing drops beams outside it.
class BeamIndexSetParser;

class BeamIndexSetFormatStyle {
 public:
  BeamIndexRange allBeamsRange;

  BeamIndexSetFormatStyle() = default;
  explicit BeamIndexSetFormatStyle(BeamIndexRange allBeams) : allBeamsRange(allBeams) {}

  // Ranges ascending, joined with ", "; a single beam is its number, a longer
  // range its first and last number joined by an en dash.
  std::string format(const BeamIndexSet& set) const;
  BeamIndexSetParser parseStrategy() const;

  // Keyed serialised form: {"allBeamsRange": [lower, upper]}.
  void encode(platform::Encoder& encoder) const;
  static BeamIndexSetFormatStyle decode(platform::Decoder& decoder);

  friend bool operator==(const BeamIndexSetFormatStyle&, const BeamIndexSetFormatStyle&) = default;
};

class BeamIndexSetParser {
 public:
  BeamIndexRange allBeamsRange;

  BeamIndexSetParser() = default;
  explicit BeamIndexSetParser(BeamIndexRange allBeams) : allBeamsRange(allBeams) {}

  // Pieces separated by commas, each "N" or "N-M" (a run of hyphens or en
  // dashes, blanks allowed around everything), 1 <= N <= M <= 65535. Empty
  // pieces are skipped; pieces may overlap and come in any order; beams
  // outside allBeamsRange are dropped silently. Any malformed piece fails
  // the whole text with badInput, without saying which piece it was.
  std::expected<BeamIndexSet, TarnovelError> parse(std::string_view text) const;
  // One piece: the range it names, or none when it is malformed.
  static std::optional<BeamIndexRange> parseElement(std::string_view piece);

  // Keyed serialised form: {"allBeamsRange": [lower, upper]}.
  void encode(platform::Encoder& encoder) const;
  static BeamIndexSetParser decode(platform::Decoder& decoder);

  friend bool operator==(const BeamIndexSetParser&, const BeamIndexSetParser&) = default;
};

template <typename Predicate>
auto BeamIndexSet::filter(Predicate&& predicate) const {
  using Result = std::invoke_result_t<Predicate&, BeamIndex>;
  if constexpr (std::is_convertible_v<Result, bool>) {
    BeamIndexSet result;
    for (BeamIndex index : *this)
      if (predicate(index)) result.appendRange({index, static_cast<BeamIndex>(index + 1)});
    return result;
  } else {
    using Error = typename Result::error_type;
    BeamIndexSet result;
    for (BeamIndex index : *this) {
      Result keep = predicate(index);
      if (!keep) return std::expected<BeamIndexSet, Error>(std::unexpect, std::move(keep).error());
      if (*keep) result.appendRange({index, static_cast<BeamIndex>(index + 1)});
    }
    return std::expected<BeamIndexSet, Error>(std::move(result));
  }
}

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::BeamIndexRange> {
  std::size_t operator()(const tarnovel::BeamIndexRange& range) const noexcept;
};

template <>
struct std::hash<tarnovel::BeamIndexSet> {
  std::size_t operator()(const tarnovel::BeamIndexSet& set) const noexcept;
};

template <>
struct std::hash<tarnovel::BeamIndexSetFormatStyle> {
  std::size_t operator()(const tarnovel::BeamIndexSetFormatStyle& style) const noexcept;
};

template <>
struct std::hash<tarnovel::BeamIndexSetParser> {
  std::size_t operator()(const tarnovel::BeamIndexSetParser& parser) const noexcept;
};
