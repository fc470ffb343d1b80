#pragma once

// Saving items of the preset list to a preset exchange file, and bringing
// such a file into the open project with the file's fixtures mapped onto
// the project's.
//
//   PresetExportImportController controller(userInterface);
//   controller.exportItems(nodes, path);        // alerts on failure, beeps without nodes
//   controller.importPresets(path);             // read, check, map, re-target, append
//
// An import reads and checks the whole file first, then asks for the
// mapping (the preset list's mapping sheet), then makes a re-targeted copy
// of every preset of the file, and only when all of them succeeded appends
// the items to the root preset group, as one undo action named "Import".
// Groups and sequences from the file enter the project as read, holding
// the copies; the file's presets never do. A failure anywhere leaves the
// project as it was: no node inserted, no temporary copy left among the
// detached presets, no undo action.
//
// Errors shown to the user are in "ZQErrorDomain", code 3 (except the
// failures of reading and writing the file, which keep their own domain and
// code and carry the message under "NSLocalizedFailure").
//
// Threads: main thread.

#include "app/playback/FixtureMappingTableData.h"
#include "app/playback/PresetExportImportModel.h"
#include "platform/core/Error.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class Document;
class Fixture;
class ZQTreeNode;

inline constexpr std::int64_t kPresetExchangeErrorCode = 3;
inline constexpr std::string_view kLocalizedFailureErrorKey = "NSLocalizedFailure";
inline constexpr std::string_view kLocalizedRecoverySuggestionErrorKey = "NSLocalizedRecoverySuggestion";

// What the export and import need of the preset list: its
// window's sheets and alerts, the mapping sheet (the import's sheet) and
// the outline that shows the inserted items.
class PresetExportImportUserInterface {
 public:
  virtual ~PresetExportImportUserInterface() = default;
  // False without the preset list's window, or while a sheet is attached to it.
  virtual bool canPresentSheet() const = 0;
  virtual void beep() = 0;
  virtual void presentAlert(const platform::Error& error) = 0;
  // Calls the completion once, after the sheet closed: the mapping, or none
  // when the user cancelled.
  virtual void presentFixtureMapping(const std::string& projectName, const std::string& fileName,
                                     const std::vector<std::shared_ptr<Fixture>>& targets,
                                     const std::vector<FixtureDescription>& descriptions,
                                     std::function<void(std::optional<FixtureMapping>)> completion) = 0;
  // The items were appended: reveal, expand and select them.
  virtual void didInsertImportedNodes(const PresetExportImportModel::Nodes& nodes) = 0;
};

class PresetExportImportController {
 public:
  using Nodes = PresetExportImportModel::Nodes;
  using DocumentProvider = std::function<std::shared_ptr<Document>()>;

  // `document`: the project to work on (the current project unless given).
  explicit PresetExportImportController(std::weak_ptr<PresetExportImportUserInterface> userInterface,
                                        DocumentProvider document = {});

  // ---- Export

  // Encodes and writes the file atomically; the file's extension is hidden
  // where the file system can (not here: nothing to do).
  static std::expected<void, platform::Error> writePresetFile(
      const Nodes& nodes, const std::vector<std::shared_ptr<Fixture>>& fixtures,
      const std::filesystem::path& path);
  // Every fixture of the project, disabled ones included, is described.
  // No nodes: a beep and no file. A failure: an alert.
  void exportItems(const Nodes& nodes, const std::filesystem::path& path);

  // ---- Import

  // Refused with a beep without a project or while a sheet is shown. The
  // mapping sheet's completion calls back into this controller, which must
  // outlive the sheet (the preset list owns both).
  void importPresets(const std::filesystem::path& path);
  // The mapping sheet closed: none (cancelled) leaves the project alone.
  void applyFixtureMapping(const Nodes& nodes, const std::optional<FixtureMapping>& mapping,
                           const std::shared_ptr<Document>& document, const std::string& fileName);

  // The nodes with every preset (at any depth) replaced by a copy that
  // took over the content of the file's fixtures through the mapping. On
  // failure the copies made so far are gone from the detached presets.
  static std::expected<Nodes, TarnovelError> remapNodes(const Nodes& nodes, const FixtureMapping& mapping,
                                                        Document& document);
  // Appends the nodes to the root preset group in their order and names
  // the undo action; the inserted nodes, or none without a root group.
  static std::optional<Nodes> insertImportedNodes(const Nodes& nodes, Document& document);

  // ---- Errors as the user sees them

  static platform::Error exportEncodingError(const std::string& displayName);
  static platform::Error exportWriteError(platform::Error writeError, const std::string& displayName);
  static platform::Error importReadError(platform::Error readError, const std::string& displayName);
  static platform::Error importDecodingError(const PresetExportImportModel::ReadError& error,
                                             const std::string& displayName);
  static platform::Error importRemappingError(const std::string& displayName);

 private:
  std::shared_ptr<Document> document() const;

  std::weak_ptr<PresetExportImportUserInterface> userInterface_;
  DocumentProvider document_;
};

}  // namespace tarnovel
