#include "app/document/ZQTreeNode.h"

#include "app/document/Document.h"
#include "platform/archive/ArchiveError.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <fmt/core.h>
#include <algorithm>

namespace tarnovel {

using platform::KeyValueChange;
using platform::ObservingOptions;

namespace {

bool contains(const ZQTreeNode::Children& children, const ZQTreeNode* node) {
  return std::any_of(children.begin(), children.end(),
                     [&](const auto& child) { return child.get() == node; });
}

[[noreturn]] void failDecoding(platform::KeyedUnarchiver& coder, std::string message) {
  coder.failWithError(
      platform::makeArchiveError(platform::KeyedArchiveError::corruptArchive, std::move(message)));
}

}  // namespace

ZQTreeNode::ZQTreeNode() = default;

ZQTreeNode::~ZQTreeNode() {
  // The helper's observations end with it; children kept alive elsewhere
  // (an undo step) see their parent reference expire.
  if (undoSupportHelper_) undoSupportHelper_->stopObservingObjects(children_);
}

void ZQTreeNode::setUp(const CopyOptions& options) {
  if (copyOptionIsPresent(options, kCopyOptionThrowawayObjects)) return;
  undoSupportHelper_ = std::make_unique<ZQUndoSupportHelper>();
  undoSupportHelper_->setChangeCallback([](platform::ObservableObject& object, const std::string& keyPath) {
    // Changes of objects that are no nodes (a cue node's cue) are undoable
    // but announce nothing here.
    auto* node = dynamic_cast<ZQTreeNode*>(&object);
    if (!node) return;
    platform::NotificationCenter::defaultCenter().post(std::string(kTreeNodeDidChangeNotification),
                                                       node->sharedNode(),
                                                       {{std::string(kTreeNodeKeyPathKey), keyPath}});
  });
}

std::shared_ptr<ZQTreeNode> ZQTreeNode::sharedNode() const {
  return std::static_pointer_cast<ZQTreeNode>(std::const_pointer_cast<ObservableObject>(shared_from_this()));
}

std::string ZQTreeNode::name() const {
  return name_.value();
}

void ZQTreeNode::setName(std::string name) {
  willChangeValueForKey("name");
  name_.setValue(std::move(name));
  didChangeValueForKey("name");
}

std::string ZQTreeNode::description() const {
  std::string text = name();
  return text.empty() ? "(unnamed node)" : text;
}

void ZQTreeNode::setChildNodes(Children children) {
  if (!children.empty() && isLeaf()) {
    platform::softAssert(
        false, fmt::format("Attempt to add children to leaf node of class {}!", observableClass().name()));
    return;
  }
  Children dropped;
  for (const auto& child : children_)
    if (!contains(children, child.get())) dropped.push_back(child);
  Children added;
  for (const auto& child : children)
    if (!contains(children_, child.get())) added.push_back(child);
  children_ = std::move(children);
  if (undoSupportHelper_) {
    undoSupportHelper_->startObservingObjects(added);
    undoSupportHelper_->stopObservingObjects(dropped);
  }
}

void ZQTreeNode::setParentNode(const std::shared_ptr<ZQTreeNode>& parent) {
  auto oldParent = parent_.lock();
  if (oldParent == parent) return;
  const bool documentChanges =
      (oldParent ? oldParent->document() : nullptr) != (parent ? parent->document() : nullptr);
  if (documentChanges) willChangeValueForKey("document");
  parentDocumentObservation_.invalidate();
  parent_ = parent;
  if (parent) {
    parentDocumentObservation_ =
        parent->observe("document", ObservingOptions::prior, [this](const KeyValueChange& change) {
          if (change.isPrior)
            willChangeValueForKey("document");
          else
            didChangeValueForKey("document");
        });
  }
  if (documentChanges) didChangeValueForKey("document");
}

void ZQTreeNode::insertChildNode(std::shared_ptr<ZQTreeNode> node, std::size_t index) {
  if (!platform::softAssert(node != nullptr, "No tree node was given")) return;
  // A move within this node counts the children without the moved one.
  const bool movesWithin = node->parentNode().get() == this;
  const std::size_t count = children_.size() - (movesWithin ? 1 : 0);
  if (!platform::softAssert(index <= count, "Child index", index, "is past the", count, "child nodes"))
    return;
  if (isDescendantOf(node.get())) {
    platform::softAssert(false, fmt::format("Attempt to move \"{}\" into \"{}\" which is an ancestor of the "
                                            "former node. This is forbidden as it "
                                            "would create a circular reference.",
                                            node->description(), description()));
    return;
  }
  if (isLeaf()) {
    platform::softAssert(
        false, fmt::format("Attempt to add children to leaf node of class {}!", observableClass().name()));
    return;
  }
  moveChildNode(node, index);
}

void ZQTreeNode::moveChildNode(const std::shared_ptr<ZQTreeNode>& node, std::size_t index) {
  auto oldParent = node->parentNode();
  platform::UndoManager* undo = undoManager();
  if (oldParent) {
    const std::size_t oldIndex = node->childIndex();
    if (undo) {
      std::weak_ptr<ZQTreeNode> weakParent = oldParent;
      undo->registerUndo(oldParent.get(), [weakParent, node, oldIndex] {
        if (auto parent = weakParent.lock()) parent->insertChildNode(node, oldIndex);
      });
    }
    Children without = oldParent->children_;
    std::erase(without, node);
    oldParent->setChildNodes(std::move(without));
  } else if (undo) {
    std::weak_ptr<ZQTreeNode> weakSelf = sharedNode();
    undo->registerUndo(this, [weakSelf, index] {
      if (auto self = weakSelf.lock()) self->removeChildNodeAtIndex(index);
    });
  }
  Children with = children_;
  with.insert(with.begin() + static_cast<std::ptrdiff_t>(index), node);
  setChildNodes(std::move(with));
  node->setParentNode(sharedNode());
  noteChildNodesChanged();
  if (oldParent) oldParent->postChildNodesDidChange(kTreeNodeRemovedChildNodesKey, node);
  postChildNodesDidChange(kTreeNodeAddedChildNodesKey, node);
}

void ZQTreeNode::removeChildNodeAtIndex(std::size_t index) {
  if (!platform::softAssert(index < children_.size(), "Child index", index, "is not below the",
                            children_.size(), "child nodes"))
    return;
  auto removed = children_[index];
  if (platform::UndoManager* undo = undoManager()) {
    std::weak_ptr<ZQTreeNode> weakSelf = sharedNode();
    undo->registerUndo(this, [weakSelf, removed, index] {
      if (auto self = weakSelf.lock()) self->insertChildNode(removed, index);
    });
  }
  Children without = children_;
  without.erase(without.begin() + static_cast<std::ptrdiff_t>(index));
  setChildNodes(std::move(without));
  removed->setParentNode(nullptr);
  noteChildNodesChanged();
  postChildNodesDidChange(kTreeNodeRemovedChildNodesKey, removed);
}

void ZQTreeNode::removeFromParent() {
  if (auto parent = parentNode()) parent->removeChildNodeAtIndex(childIndex());
}

void ZQTreeNode::postChildNodesDidChange(std::string_view key, const std::shared_ptr<ZQTreeNode>& node) {
  platform::NotificationCenter::defaultCenter().post(
      std::string(kTreeNodeChildNodesDidChangeNotification), sharedNode(),
      {{std::string(key), platform::PropertyValue::Array{platform::PropertyValue(node)}}});
}

std::shared_ptr<Document> ZQTreeNode::document() const {
  auto parent = parentNode();
  return parent ? parent->document() : nullptr;
}

platform::UndoManager* ZQTreeNode::undoManager() const {
  auto document = this->document();
  return document ? document->undoManager() : nullptr;
}

std::size_t ZQTreeNode::childIndex() const {
  auto parent = parentNode();
  if (!parent) return 0;
  const auto& siblings = parent->children_;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return i;
  return siblings.size();
}

std::shared_ptr<ZQTreeNode> ZQTreeNode::previousSibling() const {
  auto parent = parentNode();
  if (!parent) return nullptr;
  const std::size_t index = childIndex();
  if (index == 0 || index >= parent->children_.size()) return nullptr;
  return parent->children_[index - 1];
}

std::shared_ptr<ZQTreeNode> ZQTreeNode::nextSibling() const {
  auto parent = parentNode();
  if (!parent) return nullptr;
  const std::size_t index = childIndex();
  if (index + 1 >= parent->children_.size()) return nullptr;
  return parent->children_[index + 1];
}

std::shared_ptr<ZQTreeNode> ZQTreeNode::lastChildInDepthFirstOrder() {
  std::shared_ptr<ZQTreeNode> node = sharedNode();
  while (!node->children_.empty()) node = node->children_.back();
  return node;
}

std::shared_ptr<ZQTreeNode> ZQTreeNode::previousNode() const {
  if (auto previous = previousSibling()) return previous->lastChildInDepthFirstOrder();
  return parentNode();
}

std::shared_ptr<ZQTreeNode> ZQTreeNode::nextNode() const {
  if (!children_.empty()) return children_.front();
  return nextNodeSkipChildren();
}

std::shared_ptr<ZQTreeNode> ZQTreeNode::nextNodeSkipChildren() const {
  // Iterative, so a deep tree cannot exhaust the stack.
  for (const ZQTreeNode* node = this;;) {
    auto parent = node->parentNode();
    if (!parent) return nullptr;
    if (auto next = node->nextSibling()) return next;
    node = parent.get();
  }
}

bool ZQTreeNode::isDescendantOf(const ZQTreeNode* node) const {
  if (!node) return false;
  for (auto current = sharedNode(); current; current = current->parentNode())
    if (current.get() == node) return true;
  return false;
}

std::vector<std::size_t> ZQTreeNode::indexPath() const {
  std::vector<std::size_t> path;
  for (auto current = sharedNode(); current && !current->isRoot(); current = current->parentNode())
    path.push_back(current->childIndex());
  std::reverse(path.begin(), path.end());
  return path;
}

void ZQTreeNode::enumerateDescendingNodes(const Visitor& visitor) {
  bool stop = false;
  enumerateDescendingNodes(visitor, stop);
}

void ZQTreeNode::enumerateDescendingNodes(const Visitor& visitor, bool& stop) {
  if (!platform::softAssert(static_cast<bool>(visitor), "No visitor was given")) return;
  visitor(*this, stop);
  if (stop) return;
  // A copy: the visitor may edit the tree.
  const Children children = children_;
  for (const auto& child : children) {
    child->enumerateDescendingNodes(visitor, stop);
    if (stop) return;
  }
}

std::shared_ptr<ZQTreeNode> ZQTreeNode::descendingNodeWithUUID(const std::optional<platform::UUID>& uuid) {
  if (!platform::softAssert(uuid.has_value(), "No UUID was given")) return nullptr;
  std::shared_ptr<ZQTreeNode> found;
  enumerateDescendingNodes([&](ZQTreeNode& node, bool& stop) {
    if (node.uuid() == uuid) {
      found = node.sharedNode();
      stop = true;
    }
  });
  return found;
}

std::shared_ptr<ZQTreeNode> ZQTreeNode::copyWithOptions(const CopyOptions& options) const {
  auto copy = makeSameKind();
  copy->setUp(options);
  copy->setUUID(copyOptionIsTrue(options, kCopyOptionKeepUUIDs) ? uuid() : platform::UUID::random());
  copy->setName(name());
  Children children;
  children.reserve(children_.size());
  for (const auto& child : children_) {
    auto childCopy = child->copyWithOptions(options);
    childCopy->setParentNode(copy);
    children.push_back(std::move(childCopy));
  }
  copy->setChildNodes(std::move(children));
  copyFieldsTo(*copy, options);
  return copy;
}

void ZQTreeNode::copyFieldsTo(ZQTreeNode& /*copy*/, const CopyOptions& /*options*/) const {}

std::optional<std::string> ZQTreeNode::classLocalizedUndoActionNameForKey(std::string_view keyPath) const {
  return platform::localizedString("TreeNode-UndoAction-" + std::string(keyPath));
}

void ZQTreeNode::encodeWithCoder(platform::KeyedArchiver& coder) const {
  if (auto uuid = this->uuid()) coder.encodeUUID(*uuid, "UUID");
  coder.encodeString(name(), "name");
  coder.encodeArrayOfObjects(children_, "childNodes");
}

bool ZQTreeNode::initWithCoder(platform::KeyedUnarchiver& coder) {
  setUp({});
  setUUID(coder.decodeUUID("UUID"));
  name_.setValue(coder.decodeString("name").value_or(""));
  auto children = coder.decodeArrayOfObjectsOfClass<ZQTreeNode>("childNodes").value_or(Children{});
  // Children own their subtrees: a damaged archive must not make a node its
  // own ancestor (a child still being read) or give one node two parents.
  for (std::size_t i = 0; i < children.size(); ++i) {
    const auto& child = children[i];
    if (!child) failDecoding(coder, "A tree node has an empty child.");
    if (coder.isBeingDecoded(*child) || child.get() == this)
      failDecoding(coder, fmt::format("The tree node \"{}\" is its own ancestor.", child->description()));
    if (!child->parent_.expired() ||
        std::any_of(children.begin(), children.begin() + static_cast<std::ptrdiff_t>(i),
                    [&](const auto& earlier) { return earlier == child; }))
      failDecoding(coder, fmt::format("The tree node \"{}\" has two parents.", child->description()));
  }
  if (!children.empty() && isLeaf())
    failDecoding(coder, fmt::format("The leaf node \"{}\" has children.", description()));
  auto self = sharedNode();
  for (const auto& child : children) child->setParentNode(self);
  setChildNodes(std::move(children));
  return true;
}

const platform::ObservableClass& ZQTreeNode::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQTreeNode>("ZQTreeNode")
          .property<std::string>(
              "name", [](const ZQTreeNode& node) { return node.name(); },
              [](ZQTreeNode& node, std::string name) { node.setName(std::move(name)); })
          .readOnly<std::shared_ptr<Document>>("document",
                                               [](const ZQTreeNode& node) { return node.document(); })
          .readOnly<std::optional<platform::UUID>>("UUID",
                                                   [](const ZQTreeNode& node) { return node.uuid(); });
  return description;
}

}  // namespace tarnovel
