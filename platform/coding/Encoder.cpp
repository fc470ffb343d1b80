#include "platform/coding/Coding.h"

#include <deque>

namespace tarnovel::platform {

namespace detail {

// While encoding, the tree is built from nodes that never move (they live in
// an arena until the encoding ends), so a container stays valid however its
// siblings grow. Values without containers of their own are stored inline.
struct EncodingSlot {
  CodingValue value;
  EncodingNode* node = nullptr;
};

struct EncodingNode {
  enum class Shape : std::uint8_t { empty, single, keyed, unkeyed };
  Shape shape = Shape::empty;
  CodingValue single;
  std::vector<std::pair<std::string, EncodingSlot>> keyed;
  std::vector<EncodingSlot> unkeyed;
};

struct EncodingState {
  const CodingUserInfo* userInfo = nullptr;
  std::deque<EncodingNode> arena;

  EncodingNode* makeNode() { return &arena.emplace_back(); }
};

namespace {

using Shape = EncodingNode::Shape;

std::string_view shapeName(Shape shape) {
  switch (shape) {
    case Shape::empty:
      return "nothing";
    case Shape::single:
      return "a single value";
    case Shape::keyed:
      return "a keyed container";
    case Shape::unkeyed:
      return "an unkeyed container";
  }
  return "";
}

void requireShape(EncodingNode* node, Shape shape, const PathLink* link) {
  if (node->shape == shape) return;
  if (node->shape == Shape::empty) {
    node->shape = shape;
    return;
  }
  throwCodingError(link, std::nullopt, CodingErrorKind::invalidValue,
                   "Cannot encode " + std::string(shapeName(shape)) + " where " +
                       std::string(shapeName(node->shape)) + " was already encoded.");
}

CodingValue finish(EncodingNode& node);

CodingValue finishSlot(EncodingSlot& slot) {
  return slot.node ? finish(*slot.node) : std::move(slot.value);
}

CodingValue finish(EncodingNode& node) {
  switch (node.shape) {
    case Shape::empty:
      return CodingDictionary();
    case Shape::single:
      return std::move(node.single);
    case Shape::keyed: {
      CodingDictionary dictionary;
      for (auto& [key, slot] : node.keyed) dictionary.set(std::move(key), finishSlot(slot));
      return dictionary;
    }
    case Shape::unkeyed: {
      CodingValue::Array array;
      array.reserve(node.unkeyed.size());
      for (EncodingSlot& slot : node.unkeyed) array.push_back(finishSlot(slot));
      return array;
    }
  }
  return CodingValue();
}

}  // namespace
}  // namespace detail

struct EncodingAccess {
  static Encoder root(detail::EncodingState* state, detail::EncodingNode* node) {
    return Encoder(state, node, detail::PathRef{}, std::nullopt);
  }
};

Encoder::Encoder(detail::EncodingState* state, detail::EncodingNode* node, const detail::PathRef& parent,
                 std::optional<CodingPathComponent> component)
    : state_(state), node_(node) {
  link_.parent = parent.link;
  link_.parentOwner = parent.owner;
  link_.depth = (parent.link ? parent.link->depth : 0) + (component ? 1 : 0);
  link_.component = std::move(component);
  if (link_.depth > kCodingMaxDepth) fail("The value is nested too deeply.");
}

KeyedEncodingContainer Encoder::container() {
  detail::requireShape(node_, detail::Shape::keyed, &link_);
  return KeyedEncodingContainer(state_, node_, pathRef());
}

UnkeyedEncodingContainer Encoder::unkeyedContainer() {
  detail::requireShape(node_, detail::Shape::unkeyed, &link_);
  return UnkeyedEncodingContainer(state_, node_, pathRef());
}

SingleValueEncodingContainer Encoder::singleValueContainer() {
  return SingleValueEncodingContainer(state_, node_, pathRef());
}

CodingPath Encoder::codingPath() const {
  return detail::makeCodingPath(&link_);
}
const CodingUserInfo& Encoder::userInfo() const {
  return *state_->userInfo;
}

void Encoder::fail(std::string description) const {
  detail::throwCodingError(&link_, std::nullopt, CodingErrorKind::invalidValue, std::move(description));
}

// Keyed

void KeyedEncodingContainer::encodeValue(std::string_view key, CodingValue value) {
  node_->keyed.emplace_back(std::string(key), detail::EncodingSlot{std::move(value)});
}

Encoder KeyedEncodingContainer::childEncoder(std::string_view key) {
  detail::EncodingNode* child = state_->makeNode();
  node_->keyed.emplace_back(std::string(key), detail::EncodingSlot{{}, child});
  return Encoder(state_, child, path_, CodingPathComponent::forKey(key));
}

void KeyedEncodingContainer::encodeNil(std::string_view key) {
  encodeValue(key, CodingValue());
}

KeyedEncodingContainer KeyedEncodingContainer::nestedContainer(std::string_view key) {
  detail::PathRef path =
      detail::childPath(path_, CodingPathComponent::forKey(key), CodingErrorKind::invalidValue);
  detail::EncodingNode* child = state_->makeNode();
  child->shape = detail::Shape::keyed;
  node_->keyed.emplace_back(std::string(key), detail::EncodingSlot{{}, child});
  return KeyedEncodingContainer(state_, child, std::move(path));
}

UnkeyedEncodingContainer KeyedEncodingContainer::nestedUnkeyedContainer(std::string_view key) {
  detail::PathRef path =
      detail::childPath(path_, CodingPathComponent::forKey(key), CodingErrorKind::invalidValue);
  detail::EncodingNode* child = state_->makeNode();
  child->shape = detail::Shape::unkeyed;
  node_->keyed.emplace_back(std::string(key), detail::EncodingSlot{{}, child});
  return UnkeyedEncodingContainer(state_, child, std::move(path));
}

Encoder KeyedEncodingContainer::superEncoder() {
  return childEncoder("super");
}
Encoder KeyedEncodingContainer::superEncoder(std::string_view key) {
  return childEncoder(key);
}

CodingPath KeyedEncodingContainer::codingPath() const {
  return detail::makeCodingPath(path_.link);
}

void KeyedEncodingContainer::fail(std::string description) const {
  detail::throwCodingError(path_.link, std::nullopt, CodingErrorKind::invalidValue, std::move(description));
}

// Unkeyed

void UnkeyedEncodingContainer::encodeValue(CodingValue value) {
  node_->unkeyed.push_back(detail::EncodingSlot{std::move(value)});
}

Encoder UnkeyedEncodingContainer::childEncoder() {
  std::size_t index = node_->unkeyed.size();
  detail::EncodingNode* child = state_->makeNode();
  node_->unkeyed.push_back(detail::EncodingSlot{{}, child});
  return Encoder(state_, child, path_, CodingPathComponent::forIndex(index));
}

void UnkeyedEncodingContainer::encodeNil() {
  encodeValue(CodingValue());
}

KeyedEncodingContainer UnkeyedEncodingContainer::nestedContainer() {
  detail::PathRef path = detail::childPath(path_, CodingPathComponent::forIndex(node_->unkeyed.size()),
                                           CodingErrorKind::invalidValue);
  detail::EncodingNode* child = state_->makeNode();
  child->shape = detail::Shape::keyed;
  node_->unkeyed.push_back(detail::EncodingSlot{{}, child});
  return KeyedEncodingContainer(state_, child, std::move(path));
}

UnkeyedEncodingContainer UnkeyedEncodingContainer::nestedUnkeyedContainer() {
  detail::PathRef path = detail::childPath(path_, CodingPathComponent::forIndex(node_->unkeyed.size()),
                                           CodingErrorKind::invalidValue);
  detail::EncodingNode* child = state_->makeNode();
  child->shape = detail::Shape::unkeyed;
  node_->unkeyed.push_back(detail::EncodingSlot{{}, child});
  return UnkeyedEncodingContainer(state_, child, std::move(path));
}

Encoder UnkeyedEncodingContainer::superEncoder() {
  return childEncoder();
}

std::size_t UnkeyedEncodingContainer::count() const {
  return node_->unkeyed.size();
}

CodingPath UnkeyedEncodingContainer::codingPath() const {
  return detail::makeCodingPath(path_.link);
}

void UnkeyedEncodingContainer::fail(std::string description) const {
  detail::throwCodingError(path_.link, std::nullopt, CodingErrorKind::invalidValue, std::move(description));
}

// Single value

void SingleValueEncodingContainer::encodeValue(CodingValue value) {
  detail::requireShape(node_, detail::Shape::single, path_.link);
  node_->single = std::move(value);
}

Encoder SingleValueEncodingContainer::passThroughEncoder() {
  return Encoder(state_, node_, path_, std::nullopt);
}

CodingPath SingleValueEncodingContainer::codingPath() const {
  return detail::makeCodingPath(path_.link);
}

void SingleValueEncodingContainer::fail(std::string description) const {
  detail::throwCodingError(path_.link, std::nullopt, CodingErrorKind::invalidValue, std::move(description));
}

namespace detail {

std::expected<CodingValue, CodingError> encodeRoot(const CodingUserInfo& userInfo, EncodeFunction function,
                                                   const void* value) {
  EncodingState state;
  state.userInfo = &userInfo;
  EncodingNode* root = state.makeNode();
  try {
    Encoder encoder = EncodingAccess::root(&state, root);
    function(encoder, value);
    return finish(*root);
  } catch (const CodingException& exception) {
    return std::unexpected(exception.error());
  } catch (const std::exception& exception) {
    // A stray exception of a type's own code must not escape as a crash.
    return std::unexpected(CodingError{CodingErrorKind::invalidValue, {}, exception.what()});
  }
}

}  // namespace detail

}  // namespace tarnovel::platform
