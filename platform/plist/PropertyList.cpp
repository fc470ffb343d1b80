#include "platform/plist/PropertyList.h"

#include "platform/plist/PropertyListFormats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <unordered_map>

namespace tarnovel::platform::plist {

namespace {

constexpr std::string_view kBinaryMagic = "bplist00";

bool sameReal(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

void appendReal(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";
  } else if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
  } else {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string_view text(buffer, result.ptr - buffer);
    out += text;
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
  }
}

void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
      out += buffer;
    } else {
      out += c;
    }
  }
  out += '"';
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
      appendReal(out, *node.get<double>());
      break;
    case Node::Kind::string:
      appendQuoted(out, *node.get<std::string>());
      break;
    case Node::Kind::data: {
      out += '<';
      static constexpr char kDigits[] = "0123456789abcdef";
      for (std::uint8_t byte : *node.get<Data>()) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
      }
      out += '>';
      break;
    }
    case Node::Kind::date:
      out += "date(";
      appendReal(out, node.get<Date>()->timeIntervalSinceReferenceDate);
      out += ')';
      break;
    case Node::Kind::uid:
      out += "uid(" + std::to_string(node.get<Uid>()->value) + ')';
      break;
    case Node::Kind::array: {
      out += '[';
      bool first = true;
      for (const Node& element : *node.get<Array>()) {
        if (!first) out += ", ";
        first = false;
        appendDescription(out, element, depth + 1);
      }
      out += ']';
      break;
    }
    case Node::Kind::dictionary: {
      out += '{';
      bool first = true;
      for (const auto& [key, element] : *node.get<Dict>()) {
        if (!first) out += ", ";
        first = false;
        appendQuoted(out, key);
        out += ": ";
        appendDescription(out, element, depth + 1);
      }
      out += '}';
      break;
    }
  }
}

Error makeError(detail::Failure failure) {
  return Error(kPropertyListErrorDomain, static_cast<std::int64_t>(failure.code),
               std::move(failure.description));
}

}  // namespace

Node::Kind Node::kind() const {
  switch (value_.index()) {
    case 0:
      return Kind::null;
    case 1:
      return Kind::boolean;
    case 2:
    case 3:
      return Kind::integer;
    case 4:
      return Kind::real;
    case 5:
      return Kind::string;
    case 6:
      return Kind::data;
    case 7:
      return Kind::date;
    case 8:
      return Kind::uid;
    case 9:
      return Kind::array;
    default:
      return Kind::dictionary;
  }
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
