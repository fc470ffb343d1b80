#include "platform/coding/CodingValue.h"

#include "platform/core/DescriptionText.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <ostream>
#include <unordered_map>

namespace tarnovel::platform {

namespace {

// Below this size a linear scan beats hashing, and small records stay cheap.
constexpr std::size_t kIndexThreshold = 16;

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

}  // namespace

struct CodingDictionary::Index {
  std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> positions;
};

CodingDictionary::CodingDictionary() = default;
CodingDictionary::~CodingDictionary() = default;
CodingDictionary::CodingDictionary(CodingDictionary&& other) noexcept = default;
CodingDictionary& CodingDictionary::operator=(CodingDictionary&& other) noexcept = default;

CodingDictionary::CodingDictionary(std::initializer_list<Entry> entries) {
  for (const Entry& entry : entries) set(entry.first, entry.second);
}

CodingDictionary::CodingDictionary(const CodingDictionary& other) : entries_(other.entries_) {
  if (other.index_) index_ = std::make_unique<Index>(*other.index_);
}

CodingDictionary& CodingDictionary::operator=(const CodingDictionary& other) {
  if (this != &other) {
    entries_ = other.entries_;
    index_ = other.index_ ? std::make_unique<Index>(*other.index_) : nullptr;
  }
  return *this;
}

std::optional<std::size_t> CodingDictionary::position(std::string_view key) const {
  if (index_) {
    auto found = index_->positions.find(key);
    if (found == index_->positions.end()) return std::nullopt;
    return found->second;
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].first == key) return i;
  }
  return std::nullopt;
}

void CodingDictionary::indexEntry(std::size_t position) {
  if (!index_) {
    if (entries_.size() <= kIndexThreshold) return;
    index_ = std::make_unique<Index>();
    index_->positions.reserve(entries_.size() * 2);
    for (std::size_t i = 0; i < entries_.size(); ++i) index_->positions.emplace(entries_[i].first, i);
    return;
  }
  index_->positions.emplace(entries_[position].first, position);
}

const CodingValue* CodingDictionary::find(std::string_view key) const {
  auto found = position(key);
  return found ? &entries_[*found].second : nullptr;
}

CodingValue* CodingDictionary::find(std::string_view key) {
  auto found = position(key);
  return found ? &entries_[*found].second : nullptr;
}

CodingValue& CodingDictionary::operator[](std::string_view key) {
  if (auto found = position(key)) return entries_[*found].second;
  entries_.emplace_back(std::string(key), CodingValue());
  indexEntry(entries_.size() - 1);
  return entries_.back().second;
}

void CodingDictionary::set(std::string key, CodingValue value) {
  if (auto found = position(key)) {
    entries_[*found].second = std::move(value);
    return;
  }
  entries_.emplace_back(std::move(key), std::move(value));
  indexEntry(entries_.size() - 1);
}

bool operator==(const CodingDictionary& a, const CodingDictionary& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [key, value] : a.entries_) {
    const CodingValue* other = b.find(key);
    if (!other || !(*other == value)) return false;
  }
  return true;
}

CodingValue::Kind CodingValue::kind() const {
  // The kind of each alternative of storage_, in its order.
  static constexpr Kind kKinds[] = {Kind::null,  Kind::boolean,   Kind::integer, Kind::integer,
                                    Kind::real,  Kind::string,    Kind::data,    Kind::date,
                                    Kind::array, Kind::dictionary};
  static_assert(std::size(kKinds) == std::variant_size_v<decltype(storage_)>);
  return kKinds[storage_.index()];
}

std::optional<bool> CodingValue::boolValue() const {
  if (const bool* value = std::get_if<bool>(&storage_)) return *value;
  return std::nullopt;
}

std::optional<std::int64_t> CodingValue::int64Value() const {
  if (const auto* negative = std::get_if<std::int64_t>(&storage_)) return *negative;
  if (const auto* positive = std::get_if<std::uint64_t>(&storage_)) {
    if (*positive <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(*positive);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> CodingValue::uint64Value() const {
  if (const auto* positive = std::get_if<std::uint64_t>(&storage_)) return *positive;
  return std::nullopt;
}

std::optional<double> CodingValue::realValue() const {
  if (const double* value = std::get_if<double>(&storage_)) return *value;
  return std::nullopt;
}

std::optional<Date> CodingValue::dateValue() const {
  if (const Date* value = std::get_if<Date>(&storage_)) return *value;
  return std::nullopt;
}

bool operator==(const CodingValue& a, const CodingValue& b) {
  if (a.storage_.index() != b.storage_.index()) return false;
  auto sameReal = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
  if (const double* x = std::get_if<double>(&a.storage_)) return sameReal(*x, std::get<double>(b.storage_));
  // Dates are reals too: a NaN date read from a file equals itself.
  if (const Date* x = std::get_if<Date>(&a.storage_))
    return sameReal(x->timeIntervalSinceReferenceDate,
                    std::get<Date>(b.storage_).timeIntervalSinceReferenceDate);
  return a.storage_ == b.storage_;
}

namespace {

void appendDescription(std::string& out, const CodingValue& value, std::size_t depth) {
  if (depth > kCodingMaxDepth) {
    out += "...";
    return;
  }
  switch (value.kind()) {
    case CodingValue::Kind::null:
      out += "null";
      break;
    case CodingValue::Kind::boolean:
      out += *value.boolValue() ? "true" : "false";
      break;
    case CodingValue::Kind::integer:
      out += value.isNegativeInteger() ? std::to_string(*value.int64Value())
                                       : std::to_string(*value.uint64Value());
      break;
    case CodingValue::Kind::real:
      appendDescriptionReal(out, *value.realValue());
      break;
    case CodingValue::Kind::string:
      appendDescriptionQuoted(out, *value.stringValue());
      break;
    case CodingValue::Kind::data:
      appendDescriptionData(out, *value.dataValue());
      break;
    case CodingValue::Kind::date:
      out += "date(";
      appendDescriptionReal(out, value.dateValue()->timeIntervalSinceReferenceDate);
      out += ')';
      break;
    case CodingValue::Kind::array:
      appendDescriptionList(out, '[', ']', *value.arrayValue(),
                            [&](const CodingValue& element) { appendDescription(out, element, depth + 1); });
      break;
    case CodingValue::Kind::dictionary:
      appendDescriptionList(out, '{', '}', *value.dictionaryValue(), [&](const auto& entry) {
        appendDescriptionQuoted(out, entry.first);
        out += ": ";
        appendDescription(out, entry.second, depth + 1);
      });
      break;
  }
}

}  // namespace

std::string CodingValue::description() const {
  std::string out;
  appendDescription(out, *this, 0);
  return out;
}

void PrintTo(const CodingValue& value, std::ostream* stream) {
  *stream << value.description();
}

std::string_view codingValueKindName(CodingValue::Kind kind) {
  switch (kind) {
    case CodingValue::Kind::null:
      return "null";
    case CodingValue::Kind::boolean:
      return "a boolean";
    case CodingValue::Kind::integer:
      return "an integer";
    case CodingValue::Kind::real:
      return "a floating-point number";
    case CodingValue::Kind::string:
      return "a string";
    case CodingValue::Kind::data:
      return "data";
    case CodingValue::Kind::date:
      return "a date";
    case CodingValue::Kind::array:
      return "an array";
    case CodingValue::Kind::dictionary:
      return "a dictionary";
  }
  return "unknown";
}

}  // namespace tarnovel::platform
