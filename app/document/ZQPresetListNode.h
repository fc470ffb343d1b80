#pragma once

// The preset-list flavour of the tree node: any node of a preset tree
// (ZQPresetListNode; the preset class derives from it), a folder
// (ZQPresetGroup; the sequence class derives from it) and the root of a
// preset tree (ZQRootPresetGroup), which knows its document or its cue.

#include "app/document/PasteboardKind.h"
#include "app/document/ZQTreeNode.h"
#include "platform/coding/CodingValue.h"

#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class PresetInterface;
class ZQCueBase;

class ZQPresetListNode : public ZQTreeNode {
 public:
  // Also tells the document's preset list that its nodes changed.
  void noteChildNodesChanged() override;

  // Calls visitor(preset, stop) for the presets of the walk of
  // enumerateDescendingNodes (this node included), subclasses of the preset
  // class among them.
  void enumerateDescendingPresets(const std::function<void(PresetInterface& preset, bool& stop)>& visitor);

  // ---- Pasteboard: the entry only marks that preset-list nodes are being
  // dragged or copied; the outline finds the nodes themselves.
  static std::string pasteboardType();  // ".tarnovel.presetlistnode"
  std::vector<std::string> writableTypesForPasteboard(PasteboardKind kind) const;
  static std::vector<std::string> readableTypesForPasteboard(PasteboardKind kind);
  // An empty dictionary for the own type, none for any other.
  std::optional<platform::CodingValue> pasteboardPropertyListForType(std::string_view type) const;
  // A preset-list node is never made from a pasteboard: always none.
  static std::shared_ptr<ZQPresetListNode> initWithPasteboardPropertyList(const platform::CodingValue& list,
                                                                          std::string_view type);

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<ZQPresetListNode>(); }
};

class ZQPresetGroup : public ZQPresetListNode {
 public:
  bool presetsAreMutuallyExclusive() const { return presetsAreMutuallyExclusive_; }
  void setPresetsAreMutuallyExclusive(bool exclusive);
  // Always false here.
  bool isLocked() const { return false; }

  bool isGroup() const override { return true; }
  std::optional<std::string> iconImageName() const override { return "PresetList/Group"; }

  std::vector<std::string> keysToObserveForUndo() const override;
  // "UndoAction-PresetGroupOptions" for every key.
  std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view keyPath) const override;

  // Adds "presetsAreMutuallyExclusive" (false when absent).
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<ZQPresetGroup>(); }
  void copyFieldsTo(ZQTreeNode& copy, const CopyOptions& options) const override;

 private:
  bool presetsAreMutuallyExclusive_ = false;
};

// The root of a preset tree. Its owner sets `document` (the preset list and
// the detached presets) or `cue` (a cue's own presets) after making or
// reading it; neither is archived.
class ZQRootPresetGroup final : public ZQPresetGroup {
 public:
  std::shared_ptr<Document> document() const override { return document_.lock(); }
  // Announces the change of `document`, which every node below follows.
  void setDocument(const std::shared_ptr<Document>& document);
  std::shared_ptr<ZQCueBase> cue() const { return cue_.lock(); }
  void setCue(const std::shared_ptr<ZQCueBase>& cue) { cue_ = cue; }

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<ZQRootPresetGroup>(); }

 private:
  std::weak_ptr<Document> document_;
  std::weak_ptr<ZQCueBase> cue_;
};

}  // namespace tarnovel
