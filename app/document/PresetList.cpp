#include "app/document/PresetList.h"

#include "app/document/PresetInterfaces.h"
#include "app/document/ZQPresetListNode.h"
#include "platform/log/Assert.h"

namespace tarnovel {

namespace {
// A shared pointer to the interface of a node that is owned by one.
template <class Interface>
std::shared_ptr<Interface> sharedInterface(ZQTreeNode& node, Interface& interface) {
  return std::shared_ptr<Interface>(std::static_pointer_cast<ZQTreeNode>(node.shared_from_this()),
                                    &interface);
}
}  // namespace

std::shared_ptr<ZQRootPresetGroup> PresetList::requiredRoot() const {
  auto root = rootPresetGroup();
  if (!root) platform::fatal("The preset list has no root preset group.");
  return root;
}

const std::vector<std::shared_ptr<ZQPresetListNode>>& PresetList::nodesArray() {
  if (!nodesArray_) {
    std::vector<std::shared_ptr<ZQPresetListNode>> nodes;
    requiredRoot()->enumerateDescendingNodes([&](ZQTreeNode& node, bool&) {
      if (auto* listNode = dynamic_cast<ZQPresetListNode*>(&node))
        nodes.push_back(std::static_pointer_cast<ZQPresetListNode>(listNode->shared_from_this()));
    });
    nodesArray_ = std::move(nodes);
  }
  return *nodesArray_;
}

std::shared_ptr<PresetInterface> PresetList::presetWithUUID(const std::optional<platform::UUID>& uuid) {
  if (!uuid) return nullptr;
  if (!presetsByUUID_) {
    std::unordered_map<platform::UUID, std::shared_ptr<PresetInterface>> table;
    requiredRoot()->enumerateDescendingNodes([&](ZQTreeNode& node, bool&) {
      if (auto* preset = asPreset(node))
        if (auto nodeUUID = node.uuid()) table[*nodeUUID] = sharedInterface(node, *preset);
    });
    presetsByUUID_ = std::move(table);
  }
  auto it = presetsByUUID_->find(*uuid);
  return it == presetsByUUID_->end() ? nullptr : it->second;
}

std::shared_ptr<SequenceInterface> PresetList::sequenceWithUUID(const std::optional<platform::UUID>& uuid) {
  if (!uuid) return nullptr;
  if (!sequencesByUUID_) {
    std::unordered_map<platform::UUID, std::shared_ptr<SequenceInterface>> table;
    requiredRoot()->enumerateDescendingNodes([&](ZQTreeNode& node, bool&) {
      if (auto* sequence = asSequence(node))
        if (auto nodeUUID = node.uuid()) table[*nodeUUID] = sharedInterface(node, *sequence);
    });
    sequencesByUUID_ = std::move(table);
  }
  auto it = sequencesByUUID_->find(*uuid);
  return it == sequencesByUUID_->end() ? nullptr : it->second;
}

void PresetList::notePresetListNodesChanged() {
  nodesArray_.reset();
  presetsByUUID_.reset();
  sequencesByUUID_.reset();
}

}  // namespace tarnovel
