#include "app/playback/PresetExportImportController.h"

#include "app/document/CurrentProject.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/document/PresetList.h"
#include "app/document/ZQPresetListNode.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetVariants.h"
#include "app/playback/ProjectDisplayName.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "platform/undo/UndoManager.h"

#include <ranges>

namespace tarnovel {

namespace {

std::string formatted(std::string_view key, const std::string& argument) {
  return platform::formatString(platform::localizedString(key), {argument});
}

platform::Error exchangeError(std::string description, std::string suggestion) {
  platform::Error error(platform::kZQErrorDomain, kPresetExchangeErrorCode, std::move(description));
  error.userInfo[std::string(kLocalizedRecoverySuggestionErrorKey)] = std::move(suggestion);
  return error;
}

std::string displayNameOf(const std::filesystem::path& path) {
  return path.filename().string();
}

// Undo stays off while temporary copies come and go: the one undo action
// of an import is its insertion.
class UndoRegistrationPause {
 public:
  explicit UndoRegistrationPause(platform::UndoManager* undo) : undo_(undo) {
    if (undo_) undo_->disableUndoRegistration();
  }
  ~UndoRegistrationPause() {
    if (undo_) undo_->enableUndoRegistration();
  }
  UndoRegistrationPause(const UndoRegistrationPause&) = delete;
  UndoRegistrationPause& operator=(const UndoRegistrationPause&) = delete;

 private:
  platform::UndoManager* undo_;
};

// The project's own detached presets are found by name; a preset of the
// file may carry any name ("Reference Values" among them), so its copy is
// registered under a name of its own and renamed when it leaves.
class TemporaryDetachedCopy {
 public:
  TemporaryDetachedCopy(std::shared_ptr<DetachedPreset> copy, DetachedPresetsStore& store)
      : copy_(std::move(copy)), store_(store), name_("Import " + platform::UUID::random().uuidString()) {
    copy_->setName(name_);
    store_.addDetachedPreset(copy_);
  }
  ~TemporaryDetachedCopy() {
    if (store_.detachedPresetNamed(name_).get() == static_cast<PresetInterface*>(copy_.get()))
      store_.removeDetachedPreset(name_);
    copy_->removeFromParent();
  }
  TemporaryDetachedCopy(const TemporaryDetachedCopy&) = delete;
  TemporaryDetachedCopy& operator=(const TemporaryDetachedCopy&) = delete;

  DetachedPreset& preset() { return *copy_; }

 private:
  std::shared_ptr<DetachedPreset> copy_;
  DetachedPresetsStore& store_;
  std::string name_;
};

std::expected<std::shared_ptr<ZQTreeNode>, TarnovelError> remapPreset(const std::shared_ptr<ZQTreeNode>& node,
                                                                      const FixtureMapping& mapping,
                                                                      Document& document) {
  const auto* source = dynamic_cast<const Preset*>(node.get());
  if (!source) return node;
  const auto& store = document.detachedPresets();
  if (!store)
    return std::unexpected(TarnovelError::internalInconsistency("The project has no detached presets."));
  TemporaryDetachedCopy copy(Preset::duplicate<DetachedPreset>(*source), *store);
  copy.preset().fpStore()->setDisablesUndo(true);
  if (auto adopted = copy.preset().adoptContentWithFixtureMapping(*source, mapping); !adopted)
    return std::unexpected(adopted.error());
  auto result = Preset::duplicate<Preset>(copy.preset());
  result->setName(source->name());
  return std::static_pointer_cast<ZQTreeNode>(result);
}

std::expected<PresetExportImportController::Nodes, TarnovelError> remap(
    const PresetExportImportController::Nodes& nodes, const FixtureMapping& mapping, Document& document) {
  PresetExportImportController::Nodes result;
  result.reserve(nodes.size());
  for (const auto& node : nodes) {
    auto target = remapPreset(node, mapping, document);
    if (!target) return std::unexpected(target.error());
    auto children = remap((*target)->childNodes(), mapping, document);
    if (!children) return std::unexpected(children.error());
    while (!(*target)->childNodes().empty())
      (*target)->removeChildNodeAtIndex((*target)->childNodes().size() - 1);
    for (auto& child : *children) (*target)->insertChildNode(child, (*target)->childNodes().size());
    result.push_back(std::move(*target));
  }
  return result;
}

}  // namespace

PresetExportImportController::PresetExportImportController(
    std::weak_ptr<PresetExportImportUserInterface> userInterface, DocumentProvider document)
    : userInterface_(std::move(userInterface)), document_(std::move(document)) {}

std::shared_ptr<Document> PresetExportImportController::document() const {
  return document_ ? document_() : currentProject();
}

// ---- Export

std::expected<void, platform::Error> PresetExportImportController::writePresetFile(
    const Nodes& nodes, const std::vector<std::shared_ptr<Fixture>>& fixtures,
    const std::filesystem::path& path) {
  const std::string displayName = displayNameOf(path);
  auto bytes = PresetExportImportModel::encodeFile(nodes, fixtures);
  if (!bytes) {
    platform::Logger::main().error("*** ERROR: The preset file could not be encoded: {}",
                                   bytes.error().debugDescription());
    return std::unexpected(exportEncodingError(displayName));
  }
  if (auto written = platform::writeFileAtomically(path, *bytes); !written)
    return std::unexpected(exportWriteError(std::move(written.error()), displayName));
  return {};
}

void PresetExportImportController::exportItems(const Nodes& nodes, const std::filesystem::path& path) {
  auto userInterface = userInterface_.lock();
  auto document = this->document();
  if (nodes.empty() || !document || !document->fixtures()) {
    if (userInterface) userInterface->beep();
    return;
  }
  auto written = writePresetFile(nodes, document->fixtures()->allFixtures(), path);
  if (!written && userInterface) userInterface->presentAlert(written.error());
}

// ---- Import

void PresetExportImportController::importPresets(const std::filesystem::path& path) {
  auto userInterface = userInterface_.lock();
  auto document = this->document();
  if (!userInterface) return;
  if (!document || !document->fixtures() || !userInterface->canPresentSheet()) {
    userInterface->beep();
    return;
  }
  const std::string projectName = projectDisplayName(document.get()).value_or("");
  const std::string fileName = displayNameOf(path);

  auto bytes = platform::readFile(path);
  if (!bytes) {
    userInterface->presentAlert(importReadError(std::move(bytes.error()), fileName));
    return;
  }
  auto file = PresetExportImportModel::decodeFile(*bytes);
  if (!file) {
    userInterface->presentAlert(importDecodingError(file.error(), fileName));
    return;
  }

  std::vector<std::shared_ptr<Fixture>> targets;
  for (const auto& fixture : document->fixtures()->allFixtures())
    if (fixture && !fixture->isDisabled()) targets.push_back(fixture);
  std::weak_ptr<Document> weakDocument = document;
  userInterface->presentFixtureMapping(
      projectName, fileName, targets, file->fixtureDescriptions,
      [this, nodes = std::move(file->nodes), weakDocument, fileName](std::optional<FixtureMapping> mapping) {
        applyFixtureMapping(nodes, mapping, weakDocument.lock(), fileName);
      });
}

void PresetExportImportController::applyFixtureMapping(const Nodes& nodes,
                                                       const std::optional<FixtureMapping>& mapping,
                                                       const std::shared_ptr<Document>& document,
                                                       const std::string& fileName) {
  if (!mapping || !document) return;
  auto userInterface = userInterface_.lock();
  auto remapped = remapNodes(nodes, *mapping, *document);
  if (!remapped) {
    platform::Logger::main().error("*** ERROR: The presets of {} could not be re-targeted: {}", fileName,
                                   remapped.error().debugDescription());
    if (userInterface) userInterface->presentAlert(importRemappingError(fileName));
    return;
  }
  auto inserted = insertImportedNodes(*remapped, *document);
  if (!inserted) {
    if (userInterface) userInterface->beep();
    return;
  }
  if (userInterface) userInterface->didInsertImportedNodes(*inserted);
}

std::expected<PresetExportImportController::Nodes, TarnovelError> PresetExportImportController::remapNodes(
    const Nodes& nodes, const FixtureMapping& mapping, Document& document) {
  UndoRegistrationPause pause(document.undoManager());
  return remap(nodes, mapping, document);
}

std::optional<PresetExportImportController::Nodes> PresetExportImportController::insertImportedNodes(
    const Nodes& nodes, Document& document) {
  auto root = document.presetList() ? document.presetList()->rootPresetGroup() : nullptr;
  if (!root) return std::nullopt;
  const std::size_t index = root->childNodes().size();
  for (const auto& node : nodes | std::views::reverse) root->insertChildNode(node, index);
  if (auto* undo = document.undoManager()) undo->setActionName(platform::localizedString("Action-Import"));
  return nodes;
}

// ---- Errors

platform::Error PresetExportImportController::exportEncodingError(const std::string& displayName) {
  return exchangeError(formatted("PresetExportError-Message", displayName),
                       platform::localizedString("GenericProgramError"));
}

platform::Error PresetExportImportController::exportWriteError(platform::Error writeError,
                                                               const std::string& displayName) {
  writeError.userInfo[std::string(kLocalizedFailureErrorKey)] =
      formatted("PresetExportError-Message", displayName);
  return writeError;
}

platform::Error PresetExportImportController::importReadError(platform::Error readError,
                                                              const std::string& displayName) {
  readError.userInfo[std::string(kLocalizedFailureErrorKey)] =
      formatted("PresetImportError-Message", displayName);
  return readError;
}

platform::Error PresetExportImportController::importDecodingError(
    const PresetExportImportModel::ReadError& error, const std::string& displayName) {
  std::string suggestion = platform::localizedString("GenericProgramError");
  if (const auto* tarnovelError = std::get_if<TarnovelError>(&error)) {
    if (tarnovelError->code() == TarnovelError::Code::decodingError)
      suggestion = platform::localizedString("PresetImportError-CorruptFile");
    else if (tarnovelError->code() == TarnovelError::Code::requiresNewerVersion)
      suggestion = formatted("PresetImportError-RequiresNewerVersion", tarnovelError->text().value_or(""));
  }
  return exchangeError(formatted("PresetImportError-Message", displayName), std::move(suggestion));
}

platform::Error PresetExportImportController::importRemappingError(const std::string& displayName) {
  return exchangeError(formatted("PresetImportError-Message", displayName),
                       platform::localizedString("GenericProgramError"));
}

}  // namespace tarnovel
