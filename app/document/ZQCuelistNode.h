#pragma once

// The cuelist flavour of the tree node: the cues of a cuelist widget are kept
// in a tree of groups (ZQCueGroup) and leaves that hold one cue each
// (ZQCueNode), under a root (ZQRootCueGroup) that knows its cuelist widget.
// A node finds its cuelist and document through the root, finds the cues
// before and after it for the playback, tells the cuelist and the live area
// when its children change, and travels on the pasteboard.
//
//   auto node = ZQTreeNode::make<ZQCueNode>();      // ticked
//   node->setCue(cue);                               // the node observes the cue's undo keys
//   root->insertChildNode(node, 0);                  // live area's cue cache dropped
//   auto next = node->nextActivatableCueNode();
//
// Threads: main thread only.

#include "app/document/PasteboardKind.h"
#include "app/document/ZQTreeNode.h"
#include "platform/coding/CodingValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class CuelistWidgetInterface;
class ZQCueBase;
class ZQCueNode;

inline constexpr std::string_view kCueNodeChildNodesDidChangeNotification =
    "ZQCueNodeChildNodesDidChangeNotification";

class ZQCuelistNode : public ZQTreeNode {
 public:
  ~ZQCuelistNode() override;

  // The parent's cuelist; the root decides. Observable as "cuelist".
  virtual std::shared_ptr<CuelistWidgetInterface> cuelist() const;
  // Keeps `cuelist` observable across the move.
  void setParentNode(const std::shared_ptr<ZQTreeNode>& parent) override;

  // The cue nodes before and after this one in tree order, and the first of
  // those that are ticked (the activatable ones); none at either end.
  std::shared_ptr<ZQCueNode> previousCueNode() const;
  std::shared_ptr<ZQCueNode> nextCueNode() const;
  std::shared_ptr<ZQCueNode> previousActivatableCueNode() const;
  std::shared_ptr<ZQCueNode> nextActivatableCueNode() const;

  // The cue of every cue node of the walk (this node included).
  void enumerateDescendingCues(const std::function<void(ZQCueBase& cue, bool& stop)>& visitor);
  void enumerateDescendingCues(const std::function<void(ZQCueBase& cue, bool& stop)>& visitor, bool& stop);

  // Also drops the cuelist's node list and the live area's cues by UUID, then
  // posts "ZQCueNodeChildNodesDidChangeNotification".
  void noteChildNodesChanged() override;

  // ---- Pasteboard
  static std::string referencePasteboardType();  // ".tarnovel.cuelistnoderef"
  static std::string nodePasteboardType();       // ".tarnovel.cuelistnode"
  // Drags: the reference type only; otherwise the node type and plain text.
  virtual std::vector<std::string> writableTypesForPasteboard(PasteboardKind kind) const;
  static std::vector<std::string> readableTypesForPasteboard(PasteboardKind kind);
  static PasteboardReading readingOptionsForType(std::string_view type);
  // The reference type: an empty dictionary; the node type: {"version",
  // "className", "name", "childNodes"} (a cue node adds "cue" and
  // "ticked"); plain text: the name; any other type: none.
  virtual std::optional<platform::CodingValue> pasteboardPropertyListForType(std::string_view type) const;
  // A node of the class the list names, with its subtree; none for another
  // type, a class name that names no class of the cuelist family (reported
  // when it names another class), or a damaged list. The cue type gives a
  // ticked cue node for the cue the list makes.
  static std::shared_ptr<ZQCuelistNode> initWithPasteboardPropertyList(const platform::CodingValue& list,
                                                                       std::string_view type);

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<ZQCuelistNode>(); }
  // For roots: announces `cuelist` changes of their own.
  void announceCuelistWillChange() { willChangeValueForKey("cuelist"); }
  void announceCuelistDidChange() { didChangeValueForKey("cuelist"); }
  // Fills a node made from the node type's property list.
  virtual void takePasteboardPropertyList(const platform::CodingDictionary& list, int depth);

 private:
  static std::shared_ptr<ZQCuelistNode> nodeFromPropertyList(const platform::CodingValue& value, int depth);

  platform::Observation parentCuelistObservation_;
};

class ZQCueGroup : public ZQCuelistNode {
 public:
  bool isGroup() const override { return true; }

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<ZQCueGroup>(); }
};

class ZQCueNode final : public ZQCuelistNode {
 public:
  ~ZQCueNode() override;

  std::shared_ptr<ZQCueBase> cue() const { return cue_; }
  // The node observes the new cue's undo keys and becomes its node.
  void setCue(std::shared_ptr<ZQCueBase> cue);
  bool isTicked() const { return ticked_; }
  void setTicked(bool ticked);

  // The cue's name (none without a cue reads as empty).
  std::string name() const override;
  void setName(std::string name) override;
  bool isLeaf() const override { return true; }
  std::vector<std::string> keysToObserveForUndo() const override { return {"name", "ticked"}; }

  std::vector<std::string> writableTypesForPasteboard(PasteboardKind kind) const override;
  static std::vector<std::string> readableTypesForPasteboard(PasteboardKind kind);
  static PasteboardReading readingOptionsForType(std::string_view type);
  std::optional<platform::CodingValue> pasteboardPropertyListForType(std::string_view type) const override;

  // Adds "cue" and "ticked" (false when absent); reading migrates the cue's
  // old speed setting.
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  void setUp(const CopyOptions& options) override;
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<ZQCueNode>(); }
  void copyFieldsTo(ZQTreeNode& copy, const CopyOptions& options) const override;
  void takePasteboardPropertyList(const platform::CodingDictionary& list, int depth) override;

 private:
  friend class ZQCuelistNode;
  std::shared_ptr<ZQCueBase> cue_;
  bool ticked_ = false;
};

class ZQRootCueGroup final : public ZQCueGroup {
 public:
  ~ZQRootCueGroup() override;

  std::shared_ptr<CuelistWidgetInterface> cuelist() const override { return cuelist_.lock(); }
  // Set by the cuelist widget that owns the tree; every node below reports a
  // change of its `document` when the cuelist moves to another document.
  void setCuelist(const std::shared_ptr<CuelistWidgetInterface>& cuelist);
  // The cuelist's document.
  std::shared_ptr<Document> document() const override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<ZQRootCueGroup>(); }

 private:
  std::weak_ptr<CuelistWidgetInterface> cuelist_;
  platform::Observation cuelistDocumentObservation_;
};

}  // namespace tarnovel
