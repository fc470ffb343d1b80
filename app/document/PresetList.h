#pragma once

// The preset list of a project: the tree of presets, sequences and groups of
// the sidebar. It answers the three questions asked often (every node, the
// preset of a UUID, the sequence of a UUID) from caches that are built on
// the first question and dropped whenever a node of the tree reports a
// structural change; they are never updated piece by piece.
//
// The document makes the list, gives it its back reference and sets the root
// group (new project, reading). The list itself is not archived.
//
// Threads: main thread, but for the root box, which output code may read.

#include "TarnovelBase/Atomic.h"
#include "platform/core/UUID.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tarnovel {

class Document;
class PresetInterface;
class SequenceInterface;
class ZQPresetListNode;
class ZQRootPresetGroup;

class PresetList {
 public:
  PresetList() = default;
  PresetList(const PresetList&) = delete;
  PresetList& operator=(const PresetList&) = delete;

  std::shared_ptr<Document> document() const { return document_.lock(); }
  void setDocument(const std::shared_ptr<Document>& document) { document_ = document; }

  std::shared_ptr<ZQRootPresetGroup> rootPresetGroup() const { return rootPresetGroup_.value(); }
  // Does not drop the caches: the document sets the root before anything asks.
  void setRootPresetGroup(std::shared_ptr<ZQRootPresetGroup> root) {
    rootPresetGroup_.setValue(std::move(root));
  }

  // Every node of the tree in depth-first pre-order, the root group first.
  const std::vector<std::shared_ptr<ZQPresetListNode>>& nodesArray();
  // None for no UUID or an unknown one (presets include the subclasses of
  // the preset class; of two with one UUID the later in the walk counts).
  std::shared_ptr<PresetInterface> presetWithUUID(const std::optional<platform::UUID>& uuid);
  std::shared_ptr<SequenceInterface> sequenceWithUUID(const std::optional<platform::UUID>& uuid);

  // Drops the three caches.
  void notePresetListNodesChanged();

 private:
  // The root group; asking a list without one is a programming error.
  std::shared_ptr<ZQRootPresetGroup> requiredRoot() const;

  std::weak_ptr<Document> document_;
  Atomic<std::shared_ptr<ZQRootPresetGroup>> rootPresetGroup_;
  std::optional<std::vector<std::shared_ptr<ZQPresetListNode>>> nodesArray_;
  std::optional<std::unordered_map<platform::UUID, std::shared_ptr<PresetInterface>>> presetsByUUID_;
  std::optional<std::unordered_map<platform::UUID, std::shared_ptr<SequenceInterface>>> sequencesByUUID_;
};

}  // namespace tarnovel
