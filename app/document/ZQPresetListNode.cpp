#include "app/document/ZQPresetListNode.h"

#include "app/document/Document.h"
#include "app/document/PresetInterfaces.h"
#include "app/document/PresetList.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/strings/LocalizedStrings.h"

namespace tarnovel {

PresetInterface* asPreset(ZQTreeNode& node) {
  return dynamic_cast<PresetInterface*>(&node);
}

SequenceInterface* asSequence(ZQTreeNode& node) {
  return dynamic_cast<SequenceInterface*>(&node);
}

void ZQPresetListNode::noteChildNodesChanged() {
  ZQTreeNode::noteChildNodesChanged();
  if (auto document = this->document()) document->presetList()->notePresetListNodesChanged();
}

void ZQPresetListNode::enumerateDescendingPresets(
    const std::function<void(PresetInterface& preset, bool& stop)>& visitor) {
  enumerateDescendingNodes([&](ZQTreeNode& node, bool& stop) {
    if (auto* preset = asPreset(node)) visitor(*preset, stop);
  });
}

std::string ZQPresetListNode::pasteboardType() {
  return applicationPasteboardType(".tarnovel.presetlistnode");
}

std::vector<std::string> ZQPresetListNode::writableTypesForPasteboard(PasteboardKind) const {
  return {pasteboardType()};
}

std::vector<std::string> ZQPresetListNode::readableTypesForPasteboard(PasteboardKind) {
  return {pasteboardType()};
}

std::optional<platform::CodingValue> ZQPresetListNode::pasteboardPropertyListForType(
    std::string_view type) const {
  if (type != pasteboardType()) return std::nullopt;
  return platform::CodingValue(platform::CodingDictionary{});
}

std::shared_ptr<ZQPresetListNode> ZQPresetListNode::initWithPasteboardPropertyList(
    const platform::CodingValue&, std::string_view) {
  return nullptr;
}

const platform::ObservableClass& ZQPresetListNode::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQPresetListNode, ZQTreeNode>("ZQPresetListNode");
  return description;
}

void ZQPresetGroup::setPresetsAreMutuallyExclusive(bool exclusive) {
  changeProperty("presetsAreMutuallyExclusive", presetsAreMutuallyExclusive_, exclusive);
}

std::vector<std::string> ZQPresetGroup::keysToObserveForUndo() const {
  auto keys = ZQPresetListNode::keysToObserveForUndo();
  keys.push_back("presetsAreMutuallyExclusive");
  return keys;
}

std::optional<std::string> ZQPresetGroup::classLocalizedUndoActionNameForKey(std::string_view) const {
  return platform::localizedString("UndoAction-PresetGroupOptions");
}

void ZQPresetGroup::copyFieldsTo(ZQTreeNode& copy, const CopyOptions& options) const {
  ZQPresetListNode::copyFieldsTo(copy, options);
  static_cast<ZQPresetGroup&>(copy).presetsAreMutuallyExclusive_ = presetsAreMutuallyExclusive_;
}

void ZQPresetGroup::encodeWithCoder(platform::KeyedArchiver& coder) const {
  ZQPresetListNode::encodeWithCoder(coder);
  coder.encodeBool(presetsAreMutuallyExclusive_, "presetsAreMutuallyExclusive");
}

bool ZQPresetGroup::initWithCoder(platform::KeyedUnarchiver& coder) {
  if (!ZQPresetListNode::initWithCoder(coder)) return false;
  presetsAreMutuallyExclusive_ = coder.decodeBool("presetsAreMutuallyExclusive");
  return true;
}

const platform::ObservableClass& ZQPresetGroup::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQPresetGroup, ZQPresetListNode>("ZQPresetGroup")
          .property("presetsAreMutuallyExclusive", &ZQPresetGroup::presetsAreMutuallyExclusive,
                    &ZQPresetGroup::setPresetsAreMutuallyExclusive);
  return description;
}

void ZQRootPresetGroup::setDocument(const std::shared_ptr<Document>& document) {
  if (document_.lock() == document) return;
  announceDocumentWillChange();
  document_ = document;
  announceDocumentDidChange();
}

}  // namespace tarnovel

namespace tarnovel {

const platform::ObservableClass& ZQRootPresetGroup::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQRootPresetGroup, ZQPresetGroup>("ZQRootPresetGroup");
  return description;
}

}  // namespace tarnovel
