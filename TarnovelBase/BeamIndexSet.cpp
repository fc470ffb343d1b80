#include "TarnovelBase/BeamIndexSet.h"

#include "platform/coding/Coding.h"
#include "platform/log/Assert.h"
#include "platform/strings/CharacterSet.h"
#include "platform/strings/Scanner.h"

#include <fmt/core.h>
#include <algorithm>

namespace tarnovel {

namespace {

constexpr std::uint32_t kNoMemberIndex = 65535;  // its one-element range would end at 65536
constexpr const char* kEnDash = "\u2013";

std::size_t combineHash(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

BeamIndexRange makeRange(std::uint32_t lower, std::uint32_t upper) {
  return {static_cast<BeamIndex>(lower), static_cast<BeamIndex>(upper)};
}

}  // namespace

// ---- Keyed serialised forms

void BeamIndexRange::encode(platform::Encoder& encoder) const {
  platform::UnkeyedEncodingContainer container = encoder.unkeyedContainer();
  container.encode(lowerBound);
  container.encode(upperBound);
}

BeamIndexRange BeamIndexRange::decode(platform::Decoder& decoder) {
  platform::UnkeyedDecodingContainer container = decoder.unkeyedContainer();
  BeamIndexRange range;
  range.lowerBound = container.decode<BeamIndex>();
  range.upperBound = container.decode<BeamIndex>();
  if (range.lowerBound > range.upperBound)
    decoder.fail(platform::CodingErrorKind::dataCorrupted,
                 "Cannot initialize a range with a lower bound greater than its upper bound");
  return range;
}

void BeamIndexSetFormatStyle::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "allBeamsRange", allBeamsRange);
}

BeamIndexSetFormatStyle BeamIndexSetFormatStyle::decode(platform::Decoder& decoder) {
  BeamIndexSetFormatStyle style;
  platform::decodeFields(decoder, "allBeamsRange", style.allBeamsRange);
  return style;
}

void BeamIndexSetParser::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "allBeamsRange", allBeamsRange);
}

BeamIndexSetParser BeamIndexSetParser::decode(platform::Decoder& decoder) {
  BeamIndexSetParser parser;
  platform::decodeFields(decoder, "allBeamsRange", parser.allBeamsRange);
  return parser;
}

// ---- Iteration

std::optional<BeamIndex> BeamIndexSet::Iterator::next() {
  while (true) {
    if (indexesIterator_ && indexesIterator_->next < indexesIterator_->upperBound)
      return static_cast<BeamIndex>(indexesIterator_->next++);
    if (rangesIterator_ >= ranges_->size()) return std::nullopt;
    const BeamIndexRange& range = (*ranges_)[rangesIterator_++];
    indexesIterator_ = RangeIterator{range.lowerBound, range.upperBound};
  }
}

BeamIndexSet::const_iterator::const_iterator(const std::vector<BeamIndexRange>* ranges, std::size_t range)
    : ranges_(ranges), range_(range) {
  if (range_ < ranges_->size()) index_ = (*ranges_)[range_].lowerBound;
}

BeamIndexSet::const_iterator& BeamIndexSet::const_iterator::operator++() {
  ++index_;
  if (index_ >= (*ranges_)[range_].upperBound) {
    ++range_;
    index_ = range_ < ranges_->size() ? (*ranges_)[range_].lowerBound : 0;
  }
  return *this;
}

// ---- Creation

BeamIndexSet BeamIndexSet::initFromIndexSet(const platform::IndexSet& indexSet) {
  BeamIndexSet set;
  bool dropped = false;
  for (const platform::IndexRange& range : indexSet.ranges()) {
    if (range.length == 0) continue;
    if (range.location >= kNoMemberIndex) {
      dropped = true;
      continue;
    }
    std::uint64_t end = range.end();
    if (end > kNoMemberIndex) {
      dropped = true;
      end = kNoMemberIndex;
    }
    set.appendRange(makeRange(static_cast<std::uint32_t>(range.location), static_cast<std::uint32_t>(end)));
  }
  platform::softAssert(!dropped, "Beam indexes above 65534 dropped from index set with", indexSet.count(),
                       "members");
  return set;
}

BeamIndexSet BeamIndexSet::initWithIndex(BeamIndex index) {
  BeamIndexSet set;
  set.insert(index);
  return set;
}

BeamIndexSet BeamIndexSet::initWithRange(BeamIndexRange range) {
  BeamIndexSet set;
  set.insertRange(range);
  return set;
}

// ---- Queries

std::size_t BeamIndexSet::count() const {
  std::size_t total = 0;
  for (const BeamIndexRange& range : rangeSet_) total += range.count();
  return total;
}

std::optional<BeamIndex> BeamIndexSet::first() const {
  if (rangeSet_.empty()) return std::nullopt;
  return rangeSet_.front().lowerBound;
}

std::optional<BeamIndex> BeamIndexSet::last() const {
  if (rangeSet_.empty()) return std::nullopt;
  return static_cast<BeamIndex>(rangeSet_.back().upperBound - 1);
}

bool BeamIndexSet::contains(BeamIndex index) const {
  // The first range that ends after the index is the only one that can hold it.
  auto it =
      std::upper_bound(rangeSet_.begin(), rangeSet_.end(), index,
                       [](BeamIndex value, const BeamIndexRange& range) { return value < range.upperBound; });
  return it != rangeSet_.end() && it->contains(index);
}

platform::IndexSet BeamIndexSet::indexSet() const {
  platform::IndexSet result;
  for (const BeamIndexRange& range : rangeSet_)
    result.insert(platform::IndexRange{range.lowerBound, range.count()});
  return result;
}

// ---- Changes

void BeamIndexSet::appendRange(BeamIndexRange range) {
  if (range.isEmpty()) return;
  if (!rangeSet_.empty() && range.lowerBound <= rangeSet_.back().upperBound) {
    rangeSet_.back().upperBound = std::max(rangeSet_.back().upperBound, range.upperBound);
    return;
  }
  rangeSet_.push_back(range);
}

void BeamIndexSet::reportIndexOutOfRange(std::int64_t index) {
  platform::softAssert(false, "Beam index", index, "cannot be a member of a beam index set");
}

void BeamIndexSet::insert(BeamIndex index) {
  if (index >= kNoMemberIndex) {
    reportIndexOutOfRange(index);
    return;
  }
  insertRange(makeRange(index, std::uint32_t(index) + 1));
}

void BeamIndexSet::insertRange(BeamIndexRange range) {
  if (range.isEmpty()) return;
  // Stored ranges that end before the new one starts (without touching it)
  // stay; so do those that start after it ends. Everything between merges.
  auto first = std::lower_bound(
      rangeSet_.begin(), rangeSet_.end(), range.lowerBound,
      [](const BeamIndexRange& stored, BeamIndex lower) { return stored.upperBound < lower; });
  auto last = std::upper_bound(
      first, rangeSet_.end(), range.upperBound,
      [](BeamIndex upper, const BeamIndexRange& stored) { return upper < stored.lowerBound; });
  if (first != last) {
    range.lowerBound = std::min(range.lowerBound, first->lowerBound);
    range.upperBound = std::max(range.upperBound, std::prev(last)->upperBound);
    first = rangeSet_.erase(first, last);
  }
  rangeSet_.insert(first, range);
}

void BeamIndexSet::remove(BeamIndex index) {
  // 65535 is never a member, so there is nothing to remove.
  if (index >= kNoMemberIndex) return;
  removeRange(makeRange(index, std::uint32_t(index) + 1));
}

void BeamIndexSet::removeRange(BeamIndexRange range) {
  if (range.isEmpty()) return;
  std::vector<BeamIndexRange> result;
  result.reserve(rangeSet_.size() + 1);
  for (const BeamIndexRange& stored : rangeSet_) {
    if (stored.upperBound <= range.lowerBound || stored.lowerBound >= range.upperBound) {
      result.push_back(stored);
      continue;
    }
    if (stored.lowerBound < range.lowerBound) result.push_back({stored.lowerBound, range.lowerBound});
    if (stored.upperBound > range.upperBound) result.push_back({range.upperBound, stored.upperBound});
  }
  rangeSet_ = std::move(result);
}

// ---- Set algebra

BeamIndexSet BeamIndexSet::unionWith(const BeamIndexSet& other) const {
  BeamIndexSet result;
  result.rangeSet_.reserve(rangeSet_.size() + other.rangeSet_.size());
  auto a = rangeSet_.begin(), b = other.rangeSet_.begin();
  while (a != rangeSet_.end() || b != other.rangeSet_.end()) {
    if (b == other.rangeSet_.end() || (a != rangeSet_.end() && a->lowerBound <= b->lowerBound))
      result.appendRange(*a++);
    else
      result.appendRange(*b++);
  }
  return result;
}

BeamIndexSet BeamIndexSet::intersection(const BeamIndexSet& other) const {
  BeamIndexSet result;
  auto a = rangeSet_.begin(), b = other.rangeSet_.begin();
  while (a != rangeSet_.end() && b != other.rangeSet_.end()) {
    BeamIndex lower = std::max(a->lowerBound, b->lowerBound);
    BeamIndex upper = std::min(a->upperBound, b->upperBound);
    if (lower < upper) result.appendRange({lower, upper});
    if (a->upperBound < b->upperBound)
      ++a;
    else
      ++b;
  }
  return result;
}

BeamIndexSet BeamIndexSet::subtracting(const BeamIndexSet& other) const {
  BeamIndexSet result;
  auto b = other.rangeSet_.begin();
  for (BeamIndexRange piece : rangeSet_) {
    // Ranges of `other` that end before this piece cannot touch later pieces either.
    while (b != other.rangeSet_.end() && b->upperBound <= piece.lowerBound) ++b;
    for (auto cut = b; cut != other.rangeSet_.end() && cut->lowerBound < piece.upperBound; ++cut) {
      if (cut->lowerBound > piece.lowerBound) result.appendRange({piece.lowerBound, cut->lowerBound});
      piece.lowerBound = std::max(piece.lowerBound, cut->upperBound);
      if (piece.isEmpty()) break;
    }
    result.appendRange(piece);
  }
  return result;
}

BeamIndexSet BeamIndexSet::symmetricDifference(const BeamIndexSet& other) const {
  return unionWith(other).subtracting(intersection(other));
}

void BeamIndexSet::formUnion(const BeamIndexSet& other) {
  *this = unionWith(other);
}
void BeamIndexSet::formIntersection(const BeamIndexSet& other) {
  *this = intersection(other);
}
void BeamIndexSet::formSymmetricDifference(const BeamIndexSet& other) {
  *this = symmetricDifference(other);
}
void BeamIndexSet::subtract(const BeamIndexSet& other) {
  *this = subtracting(other);
}

bool BeamIndexSet::isSubset(const BeamIndexSet& other) const {
  // Stored ranges are maximal, so each of ours must lie inside one of theirs.
  auto b = other.rangeSet_.begin();
  for (const BeamIndexRange& range : rangeSet_) {
    while (b != other.rangeSet_.end() && b->upperBound <= range.lowerBound) ++b;
    if (b == other.rangeSet_.end() || b->lowerBound > range.lowerBound || b->upperBound < range.upperBound)
      return false;
  }
  return true;
}

bool BeamIndexSet::isDisjoint(const BeamIndexSet& other) const {
  auto a = rangeSet_.begin(), b = other.rangeSet_.begin();
  while (a != rangeSet_.end() && b != other.rangeSet_.end()) {
    if (std::max(a->lowerBound, b->lowerBound) < std::min(a->upperBound, b->upperBound)) return false;
    if (a->upperBound < b->upperBound)
      ++a;
    else
      ++b;
  }
  return true;
}

std::string BeamIndexSet::debugDescription() const {
  std::string text = "BeamIndexSet[";
  for (std::size_t i = 0; i < rangeSet_.size(); ++i) {
    if (i > 0) text += ", ";
    text += fmt::format("{}..<{}", rangeSet_[i].lowerBound, rangeSet_[i].upperBound);
  }
  return text + "]";
}

// ---- Text form

std::string BeamIndexSetFormatStyle::format(const BeamIndexSet& set) const {
  std::string text;
  for (const BeamIndexRange& range : set.ranges()) {
    if (!text.empty()) text += ", ";
    text += std::to_string(std::uint32_t(range.lowerBound) + 1);
    if (range.count() > 1) {
      text += kEnDash;
      text += std::to_string(range.upperBound);
    }
  }
  return text;
}

BeamIndexSetParser BeamIndexSetFormatStyle::parseStrategy() const {
  return BeamIndexSetParser(allBeamsRange);
}

std::optional<BeamIndexRange> BeamIndexSetParser::parseElement(std::string_view piece) {
  platform::Scanner scanner{std::string(piece)};
  std::optional<std::int64_t> first = scanner.scanInteger();
  if (!first || *first < 1 || *first > 65535) return std::nullopt;
  if (scanner.isAtEnd()) return makeRange(std::uint32_t(*first - 1), std::uint32_t(*first));

  static const platform::CharacterSet dashes = platform::CharacterSet::characters(std::string("-") + kEnDash);
  if (!scanner.scanCharacters(dashes)) return std::nullopt;
  std::optional<std::int64_t> second = scanner.scanInteger();
  if (!second || *second > 65535 || *second < *first || !scanner.isAtEnd()) return std::nullopt;
  return makeRange(std::uint32_t(*first - 1), std::uint32_t(*second));
}

std::expected<BeamIndexSet, TarnovelError> BeamIndexSetParser::parse(std::string_view text) const {
  BeamIndexSet set;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = std::min(text.find(',', start), text.size());
    std::string_view piece = text.substr(start, comma - start);
    start = comma + 1;
    if (piece.empty()) continue;
    std::optional<BeamIndexRange> range = parseElement(piece);
    if (!range) return std::unexpected(TarnovelError::badInput());
    set.insertRange(*range);
  }
  return set.intersection(BeamIndexSet::initWithRange(allBeamsRange));
}

}  // namespace tarnovel

std::size_t std::hash<tarnovel::BeamIndexRange>::operator()(
    const tarnovel::BeamIndexRange& range) const noexcept {
  return tarnovel::combineHash(std::hash<std::uint16_t>{}(range.lowerBound), range.upperBound);
}

std::size_t std::hash<tarnovel::BeamIndexSet>::operator()(const tarnovel::BeamIndexSet& set) const noexcept {
  std::size_t seed = set.ranges().size();
  for (const tarnovel::BeamIndexRange& range : set.ranges())
    seed = tarnovel::combineHash(seed, std::hash<tarnovel::BeamIndexRange>{}(range));
  return seed;
}

std::size_t std::hash<tarnovel::BeamIndexSetFormatStyle>::operator()(
    const tarnovel::BeamIndexSetFormatStyle& style) const noexcept {
  return std::hash<tarnovel::BeamIndexRange>{}(style.allBeamsRange);
}

std::size_t std::hash<tarnovel::BeamIndexSetParser>::operator()(
    const tarnovel::BeamIndexSetParser& parser) const noexcept {
  return std::hash<tarnovel::BeamIndexRange>{}(parser.allBeamsRange);
}
