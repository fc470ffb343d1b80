// The property-list back end: value trees to and from platform/plist's nodes.

#include "platform/plist/PropertyList.h"
#include "platform/coding/Serialization.h"

namespace tarnovel::platform {

namespace {

// Containers at levels 0 through kCodingMaxDepth, as the coders allow.
constexpr std::size_t kMaxLevels = kCodingMaxDepth + 1;

CodingError writingError(std::string description) {
  return CodingError{CodingErrorKind::invalidValue, {}, std::move(description)};
}

CodingError readingError(std::string description) {
  return CodingError{CodingErrorKind::dataCorrupted, {}, std::move(description)};
}

struct TooDeep {};

plist::Node nodeFrom(const CodingValue& value, std::size_t level) {
  switch (value.kind()) {
    case CodingValue::Kind::null:
      return plist::Node();
    case CodingValue::Kind::boolean:
      return plist::Node(*value.boolValue());
    case CodingValue::Kind::integer:
      if (value.isNegativeInteger()) return plist::Node(*value.int64Value());
      return plist::Node(*value.uint64Value());
    case CodingValue::Kind::real:
      return plist::Node(*value.realValue());
    case CodingValue::Kind::string:
      return plist::Node(*value.stringValue());
    case CodingValue::Kind::data:
      return plist::Node(*value.dataValue());
    case CodingValue::Kind::date:
      return plist::Node(*value.dateValue());
    case CodingValue::Kind::array: {
      if (level > kMaxLevels) throw TooDeep{};
      plist::Array array;
      array.reserve(value.arrayValue()->size());
      for (const CodingValue& element : *value.arrayValue()) array.push_back(nodeFrom(element, level + 1));
      return plist::Node(std::move(array));
    }
    case CodingValue::Kind::dictionary: {
      if (level > kMaxLevels) throw TooDeep{};
      plist::Dict entries;
      entries.reserve(value.dictionaryValue()->size());
      for (const auto& [key, element] : *value.dictionaryValue())
        entries.emplace_back(key, nodeFrom(element, level + 1));
      return plist::Node(std::move(entries));
    }
  }
  return plist::Node();
}

// Nothing for a node that has no value-tree form (a keyed-archive reference).
std::optional<CodingValue> valueFrom(plist::Node&& node) {
  switch (node.kind()) {
    case plist::Node::Kind::null:
      return CodingValue();
    case plist::Node::Kind::boolean:
      return CodingValue(*node.get<bool>());
    case plist::Node::Kind::integer:
      if (const std::int64_t* integer = node.get<std::int64_t>()) return CodingValue(*integer);
      return CodingValue(*node.get<std::uint64_t>());
    case plist::Node::Kind::real:
      return CodingValue(*node.get<double>());
    case plist::Node::Kind::string:
      return CodingValue(std::move(*node.get<std::string>()));
    case plist::Node::Kind::data:
      return CodingValue(std::move(*node.get<Data>()));
    case plist::Node::Kind::date:
      return CodingValue(*node.get<Date>());
    case plist::Node::Kind::uid:
      return std::nullopt;
    case plist::Node::Kind::array: {
      CodingValue::Array array;
      array.reserve(node.get<plist::Array>()->size());
      for (plist::Node& element : *node.get<plist::Array>()) {
        auto converted = valueFrom(std::move(element));
        if (!converted) return std::nullopt;
        array.push_back(std::move(*converted));
      }
      return CodingValue(std::move(array));
    }
    case plist::Node::Kind::dictionary: {
      CodingDictionary dictionary;
      for (auto& [key, element] : *node.get<plist::Dict>()) {
        auto converted = valueFrom(std::move(element));
        if (!converted) return std::nullopt;
        dictionary.set(std::move(key), std::move(*converted));
      }
      return CodingValue(std::move(dictionary));
    }
  }
  return std::nullopt;
}

}  // namespace

std::expected<Data, CodingError> writeBinaryPropertyList(const CodingValue& value) {
  plist::Node root;
  try {
    root = nodeFrom(value, 1);
  } catch (const TooDeep&) {
    return std::unexpected(writingError("The value is nested too deeply to be written."));
  }
  auto data = plist::writeBinary(root, {.maxDepth = kMaxLevels});
  if (!data) return std::unexpected(writingError(data.error().localizedDescription));
  return std::move(*data);
}

std::expected<CodingValue, CodingError> readPropertyList(std::span<const std::uint8_t> data) {
  auto node = plist::read(data, {.maxDepth = kMaxLevels});
  if (!node) return std::unexpected(readingError(node.error().localizedDescription));
  auto value = valueFrom(std::move(*node));
  // The reader refuses keyed-archive references without the uids option.
  if (!value) return std::unexpected(readingError("The data holds a value of an unsupported kind."));
  return std::move(*value);
}

}  // namespace tarnovel::platform
