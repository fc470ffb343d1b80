#pragma once

// The application's document controller: at most one project is open at a
// time. It makes a project current (the switch-over of the output engine
// and the main window from the old project to the new one), refuses a
// second project and any duplicate, creates new projects by saving them at
// once where the user chose, remembers the open project in the user default
// "OpenDocumentURLBookmark" and reopens it at the next launch, holding back
// the window restorers until that is done, and notes projects among the
// recent projects.
//
//   auto& controller = DocumentController::shared();
//   controller.performAfterDocumentRestoration([] { restoreMainWindow(); });
//   controller.openDocumentWithContentsOfURL(path, true, [](auto document, bool alreadyOpen, auto error) {});
//
// Threads: every operation runs on the main thread. currentTarnovelDocument
// may be read from any thread (under a lock); currentProject() is written
// in the same locked region and read without a lock.

#include "platform/core/Date.h"
#include "platform/core/Error.h"
#include "platform/dispatch/Locks.h"
#include "platform/log/Signpost.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel {

namespace platform {
class PlatformDocument;
}  // namespace platform

class Document;

inline constexpr std::string_view kCurrentDocumentWillChangeNotification = "currentDocumentWillChange";
inline constexpr std::string_view kCurrentDocumentDidChangeNotification = "currentDocumentDidChange";
inline constexpr std::string_view kOpenDocumentURLBookmarkKey = "OpenDocumentURLBookmark";

class DocumentController {
 public:
  using AnyDocument = std::shared_ptr<platform::PlatformDocument>;
  // The document (none on failure), whether it was open already, the error.
  using OpenCompletion = std::function<void(AnyDocument document, bool documentWasAlreadyOpen,
                                            std::optional<platform::Error> error)>;

  static constexpr std::int64_t kMultipleProjectsErrorCode = 1000;
  static constexpr std::int64_t kDuplicateErrorCode = 1001;
  static constexpr std::int64_t kWindowsNotRestoredErrorCode = 2333;

  // The one controller of the application.
  static DocumentController& shared();
  DocumentController() = default;
  DocumentController(const DocumentController&) = delete;
  DocumentController& operator=(const DocumentController&) = delete;

  // ---- The current project

  std::shared_ptr<Document> currentTarnovelDocument() const;
  // The switch-over; called by addDocument and removeDocument.
  void setCurrentTarnovelDocument(const std::shared_ptr<Document>& document);
  // The moment the current project became current.
  std::optional<platform::Date> documentOpenDate() const { return documentOpenDate_; }
  const std::vector<AnyDocument>& documents() const { return documents_; }

  // ---- Opening, creating, closing

  void addDocument(const AnyDocument& document);
  void removeDocument(const AnyDocument& document);
  // A project opens only when none is current (the current project's own
  // file answers with the current project, already open); other documents
  // open through the OtherDocumentsService.
  void openDocumentWithContentsOfURL(const std::filesystem::path& url, bool display,
                                     const OpenCompletion& completion);
  // 2333 before the windows are restored, 1000 while a project is current.
  std::expected<std::shared_ptr<Document>, platform::Error> openUntitledDocumentAndDisplay(bool display);
  // The platform's own reopening at launch is replaced by the bookmark restore.
  void reopenDocumentForURL(const std::filesystem::path& url, const OpenCompletion& completion);
  // Always 1001.
  std::expected<AnyDocument, platform::Error> duplicateDocumentWithContentsOfURL(
      const std::filesystem::path& url);
  // The new-project flow after the user chose where the project goes: a new
  // project saved there at once, remembered and noted as recent. False when
  // it beeped (no main window) or the project was refused (shown on the
  // main window).
  bool newDocumentAtURL(const std::filesystem::path& url);

  // ---- Errors and menus

  // True for 2333, which is never shown; false for every other error, which
  // the caller presents.
  bool presentError(const platform::Error& error) const;
  // New, Open and Open Recent only while no project is current.
  bool validateAction(std::string_view action) const;

  // ---- Launch

  // Runs the closure once the launch restore of the last open project has
  // ended, starting that restore if nobody has yet.
  void performAfterDocumentRestoration(std::function<void()> closure);
  bool startedRestoringDocument() const { return startedRestoringDocument_; }
  bool finishedRestoringDocument() const { return finishedRestoringDocument_; }

  // For tests: back to the state of a fresh launch (no project, no restore).
  void resetForTesting();

 private:
  void restoreOpenDocument();
  void finishDocumentRestoration(const platform::SignpostInterval& interval);
  void rememberOpenDocument(const Document& document);
  void noteRecentProject(const Document& document);
  static platform::Error multipleProjectsError();

  std::optional<platform::Date> documentOpenDate_;
  std::shared_ptr<Document> currentZQDocument_;
  mutable platform::UnfairLock currentZQDocumentLock_;
  bool startedRestoringDocument_ = false;
  bool finishedRestoringDocument_ = false;
  std::vector<std::function<void()>> documentRestorationCompletionHandlers_;
  std::vector<AnyDocument> documents_;
};

}  // namespace tarnovel
