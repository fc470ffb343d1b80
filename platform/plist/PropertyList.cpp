#include "platform/plist/PropertyList.h"

#include "platform/core/DescriptionText.h"
#include "platform/plist/PropertyListFormats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <ostream>
#include <unordered_map>

namespace tarnovel::platform::plist {

namespace {

constexpr std::string_view kBinaryMagic = "bplist00";

bool sameReal(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

void appendDescription(std::string& out, const Node& node, std::size_t depth) {
  if (depth > kDefaultMaxDepth) {
    out += "...";
    return;
  }
  switch (node.kind()) {
    case Node::Kind::null:
      out += "null";
      break;
    case Node::Kind::boolean:
      out += *node.get<bool>() ? "true" : "false";
      break;
    case Node::Kind::integer:
      out += node.get<std::int64_t>() ? std::to_string(*node.get<std::int64_t>())
                                      : std::to_string(*node.get<std::uint64_t>());
      break;
    case Node::Kind::real:
      appendDescriptionReal(out, *node.get<double>());
      break;
    case Node::Kind::string:
      appendDescriptionQuoted(out, *node.get<std::string>());
      break;
    case Node::Kind::data:
      appendDescriptionData(out, *node.get<Data>());
      break;
    case Node::Kind::date:
      out += "date(";
      appendDescriptionReal(out, node.get<Date>()->timeIntervalSinceReferenceDate);
      out += ')';
      break;
    case Node::Kind::uid:
      out += "uid(" + std::to_string(node.get<Uid>()->value) + ')';
      break;
    case Node::Kind::array:
      appendDescriptionList(out, '[', ']', *node.get<Array>(),
                            [&](const Node& element) { appendDescription(out, element, depth + 1); });
      break;
    case Node::Kind::dictionary:
      appendDescriptionList(out, '{', '}', *node.get<Dict>(), [&](const auto& entry) {
        appendDescriptionQuoted(out, entry.first);
        out += ": ";
        appendDescription(out, entry.second, depth + 1);
      });
      break;
  }
}

Error makeError(detail::Failure failure) {
  return Error(kPropertyListErrorDomain, static_cast<std::int64_t>(failure.code),
               std::move(failure.description));
}

}  // namespace

Node::Kind Node::kind() const {
  // The kind of each alternative of value_, in its order.
  static constexpr Kind kKinds[] = {Kind::null, Kind::boolean, Kind::integer,   Kind::integer,
                                    Kind::real, Kind::string,  Kind::data,      Kind::date,
                                    Kind::uid,  Kind::array,   Kind::dictionary};
  static_assert(std::size(kKinds) == std::variant_size_v<decltype(value_)>);
  return kKinds[value_.index()];
}

const Node* Node::find(std::string_view key) const {
  const Dict* entries = get<Dict>();
  if (!entries) return nullptr;
  for (const auto& [entryKey, value] : *entries) {
    if (entryKey == key) return &value;
  }
  return nullptr;
}

const Node* Node::findSorted(std::string_view key) const {
  const Dict* entries = get<Dict>();
  if (!entries) return nullptr;
  auto found = std::lower_bound(entries->begin(), entries->end(), key,
                                [](const auto& entry, std::string_view k) { return entry.first < k; });
  return found != entries->end() && found->first == key ? &found->second : nullptr;
}

std::string Node::description() const {
  std::string out;
  appendDescription(out, *this, 0);
  return out;
}

bool operator==(const Node& a, const Node& b) {
  if (a.value_.index() != b.value_.index()) return false;
  if (const double* x = a.get<double>()) return sameReal(*x, *b.get<double>());
  if (const Date* x = a.get<Date>()) {
    return sameReal(x->timeIntervalSinceReferenceDate, b.get<Date>()->timeIntervalSinceReferenceDate);
  }
  return a.value_ == b.value_;
}

void PrintTo(const Node& node, std::ostream* stream) {
  *stream << node.description();
}

bool isBinary(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kBinaryMagic.size() &&
         std::memcmp(bytes.data(), kBinaryMagic.data(), kBinaryMagic.size()) == 0;
}

std::expected<Node, Error> read(std::span<const std::uint8_t> bytes, const ReadOptions& options) {
  try {
    if (isBinary(bytes)) return detail::readBinaryData(bytes, options);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    start = text.find_first_not_of(" \t\r\n", start);
    if (start != std::string_view::npos && text[start] == '<') return detail::readXMLData(text, options);
    return std::unexpected(
        makeError({PropertyListError::corrupt, "The data is not in a property-list format."}));
  } catch (detail::Failure& failure) {
    return std::unexpected(makeError(std::move(failure)));
  }
}

std::expected<Data, Error> writeBinary(const Node& root, const WriteOptions& options) {
  try {
    return detail::writeBinaryData(root, options);
  } catch (detail::Failure& failure) {
    return std::unexpected(makeError(std::move(failure)));
  }
}

namespace detail {

void finishDictionary(Dict& entries, bool sortKeys) {
  if (entries.size() < 2) return;
  if (sortKeys) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Of a run of equal keys the last one counts.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (kept > 0 && entries[kept - 1].first == entries[i].first)
        entries[kept - 1].second = std::move(entries[i].second);
      else if (kept++ != i)
        entries[kept - 1] = std::move(entries[i]);
    }
    entries.resize(kept);
    return;
  }
  // Positions of the keys kept so far; a scan for small dictionaries, a hash
  // for large ones, so that a hostile file with many keys stays linear.
  constexpr std::size_t kHashFrom = 16;
  std::unordered_map<std::string_view, std::size_t> positions;
  if (entries.size() > kHashFrom) positions.reserve(entries.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::optional<std::size_t> earlier;
    if (entries.size() > kHashFrom) {
      if (auto found = positions.find(entries[i].first); found != positions.end()) earlier = found->second;
    } else {
      for (std::size_t k = 0; k < kept; ++k) {
        if (entries[k].first == entries[i].first) {
          earlier = k;
          break;
        }
      }
    }
    if (earlier) {
      entries[*earlier].second = std::move(entries[i].second);
      continue;
    }
    if (kept != i) entries[kept] = std::move(entries[i]);
    if (entries.size() > kHashFrom) positions.emplace(entries[kept].first, kept);
    ++kept;
  }
  entries.resize(kept);
}

}  // namespace detail

}  // namespace tarnovel::platform::plist
