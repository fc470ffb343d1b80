#pragma once

// The node of every ordered tree of a project: presets, sequences and groups
// of the preset list (ZQPresetListNode.h) and the cues and groups of a
// cuelist (ZQCuelistNode.h). A node has a UUID, a name, ordered children and a
// back reference to its parent. Its structural edits register their undo
// (never naming the action: the calling command does) and post
// "ZQTreeNodeChildNodesDidChangeNotification"; changes of its children's
// undo keys are undoable and post "ZQTreeNodeDidChangeNotification".
//
//   auto group = ZQTreeNode::make<ZQPresetGroup>();
//   root->insertChildNode(group, root->childNodes().size());
//   group->setName("Washes");                 // undoable through root's observation
//   auto copy = root->copyWithOptions({{"ZQKeepUUIDs", true}});
//
// A node's `document` is its root's: the root of the preset list and of the
// detached presets knows its document, a cuelist's root its cuelist. The
// property is observable on every node and follows the root.
//
// Making a subclass: derive, override makeSameKind() (one line) and, when the
// class has fields, copyFieldsTo(), encodeWithCoder() and initWithCoder();
// extend setUp() for set-up that needs the shared pointer to the node.
// Nodes are made with make<T>() (or by the archive), never bare.
//
// Threads: main thread only. The name and the UUID are in atomic boxes, so
// their accessors may be called from anywhere.

#include "TarnovelBase/Atomic.h"
#include "TarnovelBase/ZQUndoSupportHelper.h"
#include "app/document/ZQCopyingWithOptions.h"
#include "platform/archive/Archivable.h"
#include "platform/core/UUID.h"
#include "platform/notify/ObservableObject.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class Document;

inline constexpr std::string_view kTreeNodeChildNodesDidChangeNotification =
    "ZQTreeNodeChildNodesDidChangeNotification";
inline constexpr std::string_view kTreeNodeDidChangeNotification = "ZQTreeNodeDidChangeNotification";
inline constexpr std::string_view kTreeNodeAddedChildNodesKey = "ZQAddedChildNodes";
inline constexpr std::string_view kTreeNodeRemovedChildNodesKey = "ZQRemovedChildNodes";
inline constexpr std::string_view kTreeNodeKeyPathKey = "ZQKeyPath";

class ZQTreeNode : public platform::ObservableObject,
                   public platform::Archivable,
                   public ZQUndoSupportingObject {
 public:
  using Children = std::vector<std::shared_ptr<ZQTreeNode>>;
  // A visitor of a walk; setting `stop` ends the walk.
  using Visitor = std::function<void(ZQTreeNode& node, bool& stop)>;

  // A new node (fresh UUID, empty name, no children) after the common set-up
  // with these options.
  template <class T = ZQTreeNode>
  static std::shared_ptr<T> make(const CopyOptions& options = {}) {
    auto node = std::make_shared<T>();
    node->setUUID(platform::UUID::random());
    static_cast<ZQTreeNode&>(*node).setUp(options);
    return node;
  }

  // The bare object for make() and the archive; use make().
  ZQTreeNode();
  ~ZQTreeNode() override;
  ZQTreeNode(const ZQTreeNode&) = delete;
  ZQTreeNode& operator=(const ZQTreeNode&) = delete;

  // ---- Identity

  // None only for a node read from an archive without "UUID".
  std::optional<platform::UUID> uuid() const { return uuid_.value(); }
  void setUUID(std::optional<platform::UUID> uuid) { uuid_.setValue(uuid); }
  // The empty string for a new node. A cue node's name is its cue's.
  virtual std::string name() const;
  virtual void setName(std::string name);
  // The name, or "(unnamed node)".
  std::string description() const;
  // The picture of the node in outlines; none for a plain node.
  virtual std::optional<std::string> iconImageName() const { return std::nullopt; }

  // ---- Structure

  std::shared_ptr<ZQTreeNode> parentNode() const { return parent_.lock(); }
  const Children& childNodes() const { return children_; }
  // Replaces the list and moves the undo observation from the dropped
  // children to the added ones; sets no parent references and posts nothing.
  // Children for a leaf are refused (reported, nothing changes).
  void setChildNodes(Children children);
  // The parent reference and the observation of the parent's `document`.
  virtual void setParentNode(const std::shared_ptr<ZQTreeNode>& parent);

  // The undoable edits. A violated precondition (no node, an index out of
  // range, a move into one of the node's own descendants, children for a
  // leaf) is reported through the assertion handler and changes nothing.
  void insertChildNode(std::shared_ptr<ZQTreeNode> node, std::size_t index);
  void removeChildNodeAtIndex(std::size_t index);
  void removeFromParent();
  // Called after every structural edit of this node's children.
  virtual void noteChildNodesChanged() {}

  // ---- Derived

  // The parent's document; the roots decide.
  virtual std::shared_ptr<Document> document() const;
  platform::UndoManager* undoManager() const override;
  virtual bool isLeaf() const { return false; }
  // Class-level: a folder of its tree.
  virtual bool isGroup() const { return false; }
  bool isRoot() const { return parent_.expired(); }
  // The position in the parent's children (found by identity); 0 for a root.
  std::size_t childIndex() const;
  std::shared_ptr<ZQTreeNode> previousSibling() const;
  std::shared_ptr<ZQTreeNode> nextSibling() const;
  std::shared_ptr<ZQTreeNode> lastChildInDepthFirstOrder();
  // The node before and after this one in depth-first pre-order.
  std::shared_ptr<ZQTreeNode> previousNode() const;
  std::shared_ptr<ZQTreeNode> nextNode() const;
  std::shared_ptr<ZQTreeNode> nextNodeSkipChildren() const;
  // True for the node itself; false for none.
  bool isDescendantOf(const ZQTreeNode* node) const;
  // The child indexes from the root down; empty for a root.
  std::vector<std::size_t> indexPath() const;

  // ---- Walks

  // This node, then each child's subtree in order (depth-first, pre-order).
  void enumerateDescendingNodes(const Visitor& visitor);
  void enumerateDescendingNodes(const Visitor& visitor, bool& stop);
  // The first node of that walk with the UUID; none for no UUID.
  std::shared_ptr<ZQTreeNode> descendingNodeWithUUID(const std::optional<platform::UUID>& uuid);

  // ---- Copying

  // A deep copy of the subtree (without a parent), made with the same options
  // all the way down.
  std::shared_ptr<ZQTreeNode> copyWithOptions(const CopyOptions& options) const;

  // ---- Undo

  std::vector<std::string> keysToObserveForUndo() const override { return {"name"}; }
  // "TreeNode-UndoAction-" followed by the key.
  std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view keyPath) const override;
  // The helper that observes the children; none for a throwaway node.
  ZQUndoSupportHelper* undoSupportHelper() const { return undoSupportHelper_.get(); }

  // ---- Archive: "UUID", "name", "childNodes"

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  // The common set-up of a new or decoded node: the undo helper (unless the
  // options hold "ZQThrowawayObjects") with its change callback. Subclasses
  // extend it.
  virtual void setUp(const CopyOptions& options);
  // An empty node of the receiver's own class.
  virtual std::shared_ptr<ZQTreeNode> makeSameKind() const { return std::make_shared<ZQTreeNode>(); }
  // Copies the receiver's own fields (not the children) into a node of its
  // class; subclasses call the base first.
  virtual void copyFieldsTo(ZQTreeNode& copy, const CopyOptions& options) const;

  // For subclasses that announce `document` changes of their own (roots).
  void announceDocumentWillChange() { willChangeValueForKey("document"); }
  void announceDocumentDidChange() { didChangeValueForKey("document"); }
  // The node as a shared pointer (it always is owned by one).
  std::shared_ptr<ZQTreeNode> sharedNode() const;

 private:
  void postChildNodesDidChange(std::string_view key, const std::shared_ptr<ZQTreeNode>& node);
  // The body of insertChildNode once the preconditions hold.
  void moveChildNode(const std::shared_ptr<ZQTreeNode>& node, std::size_t index);

  std::weak_ptr<ZQTreeNode> parent_;
  std::unique_ptr<ZQUndoSupportHelper> undoSupportHelper_;
  Atomic<std::optional<platform::UUID>> uuid_;
  Atomic<std::string> name_;
  Children children_;
  platform::Observation parentDocumentObservation_;
};

}  // namespace tarnovel
