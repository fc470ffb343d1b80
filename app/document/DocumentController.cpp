#include "app/document/DocumentController.h"

#include "app/document/CurrentProject.h"
#include "app/document/Document.h"
#include "app/document/DocumentControllerServices.h"
#include "app/document/OutputController.h"
#include "app/document/OutputSession.h"
#include "app/document/RecentProjectsTracker.h"
#include "app/document/ServiceSlot.h"
#include "platform/defaults/Defaults.h"
#include "platform/document/Bookmarks.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"

#include <algorithm>

namespace tarnovel {

namespace {

constexpr const char* kFailureReasonKey = "NSLocalizedFailureReason";
constexpr const char* kRecoverySuggestionKey = "NSLocalizedRecoverySuggestion";

std::shared_ptr<Document> asProject(const DocumentController::AnyDocument& document) {
  return std::dynamic_pointer_cast<Document>(document);
}

}  // namespace

DocumentController& DocumentController::shared() {
  static DocumentController controller;
  return controller;
}

platform::Error DocumentController::multipleProjectsError() {
  platform::Error error(platform::kZQErrorDomain, kMultipleProjectsErrorCode,
                        platform::localizedString("MultipleProjectsError-Message"));
  error.userInfo[kFailureReasonKey] = platform::localizedString("MultipleProjectsError-Message");
  error.userInfo[kRecoverySuggestionKey] = platform::localizedString("MultipleProjectsError-Description");
  return error;
}

std::shared_ptr<Document> DocumentController::currentTarnovelDocument() const {
  std::lock_guard lock(currentZQDocumentLock_);
  return currentZQDocument_;
}

void DocumentController::setCurrentTarnovelDocument(const std::shared_ptr<Document>& document) {
  auto hue = ServiceSlot<HueOutputCoordinatorService>::current();
  auto dmx = ServiceSlot<DMXOutputCoordinatorService>::current();
  auto& center = platform::NotificationCenter::defaultCenter();

  if (hue) hue->cancelFindBridges();
  if (outputSessionIsResetting()) {
    platform::softAssert(false, "tearDown(withUpdateClosure:) was called during a reset. Ignored.");
  } else {
    tearDownOutputSession();
  }
  if (auto window = ServiceSlot<MainWindowControllerService>::current()) window->prepareForDocumentChange();
  center.post(std::string(kCurrentDocumentWillChangeNotification), this);
  {
    std::lock_guard lock(currentZQDocumentLock_);
    currentZQDocument_ = document;
    setCurrentProject(document);
  }
  documentOpenDate_ = document ? std::optional(platform::Date{modelNow()}) : std::nullopt;
  center.post(std::string(kCurrentDocumentDidChangeNotification), this);
  if (dmx) {
    dmx->repatchUniverses([] {
      if (auto window = ServiceSlot<MainWindowControllerService>::current()) window->updatePatchingStatus();
      if (auto coordinator = ServiceSlot<DMXOutputCoordinatorService>::current()) {
        coordinator->updateErrorsAfterPatching(true);
        coordinator->stopObservingInputUniverses();
        coordinator->startObservingInputUniverses();
      }
    });
  }
  if (hue) hue->updatePatchingErrors();
  if (document) {
    if (outputSessionIsResetting()) {
      platform::softAssert(false, "reset(with:updateClosure:) was called during a reset. Ignored.");
    } else {
      resetOutputSession(document);
    }
  }
  if (auto window = ServiceSlot<MainWindowControllerService>::current()) window->adoptCurrentDocument();
  if (document) {
    rememberOpenDocument(*document);
    noteRecentProject(*document);
  }
}

void DocumentController::rememberOpenDocument(const Document& document) {
  const auto url = document.fileURL();
  if (!url) return;
  auto& defaults = platform::Defaults::standard();
  if (auto bookmark = platform::bookmarkDataWithFallback(*url)) {
    defaults.setObject(kOpenDocumentURLBookmarkKey, platform::DefaultsValue(std::move(*bookmark)));
  } else {
    defaults.removeObjectForKey(kOpenDocumentURLBookmarkKey);
  }
}

void DocumentController::noteRecentProject(const Document& document) {
  if (auto url = document.fileURL()) RecentProjectsTracker::sharedTracker().addURL(*url);
}

void DocumentController::addDocument(const AnyDocument& document) {
  if (!document) return;
  documents_.push_back(document);
  if (auto project = asProject(document)) {
    if (currentTarnovelDocument())
      platform::Logger::main().error("ERROR: There\u2019s already an open project!");
    setCurrentTarnovelDocument(project);
  }
  if (auto others = ServiceSlot<OtherDocumentsService>::current())
    others->documentControllerDidAddDocument(document);
}

void DocumentController::removeDocument(const AnyDocument& document) {
  if (!document) return;
  std::erase(documents_, document);
  if (asProject(document)) setCurrentTarnovelDocument(nullptr);
  if (auto others = ServiceSlot<OtherDocumentsService>::current())
    others->documentControllerDidRemoveDocument(document);
}

void DocumentController::openDocumentWithContentsOfURL(const std::filesystem::path& url, bool,
                                                       const OpenCompletion& completion) {
  const auto type = platform::PlatformDocument::typeForURL(url);
  const bool isProject = type && *type == kProjectTypeIdentifier;
  if (isProject) {
    if (auto current = currentTarnovelDocument()) {
      std::error_code error;
      const auto currentURL = current->fileURL();
      if (currentURL && std::filesystem::equivalent(*currentURL, url, error) && !error) {
        if (completion) completion(current, true, std::nullopt);
      } else if (completion) {
        completion(nullptr, false, multipleProjectsError());
      }
      return;
    }
    auto project = Document::make();
    if (auto read = project->readFromURL(url); !read) {
      if (completion) completion(nullptr, false, std::move(read.error()));
      return;
    }
    addDocument(project);
    if (completion) completion(project, false, std::nullopt);
    return;
  }
  auto others = ServiceSlot<OtherDocumentsService>::current();
  if (!others) {
    if (completion)
      completion(nullptr, false,
                 platform::Error(platform::kZQErrorDomain, 2003,
                                 "Tarnovel cannot open files of this kind: " + url.filename().string()));
    return;
  }
  auto opened = others->openDocument(url);
  if (!opened) {
    if (completion) completion(nullptr, false, std::move(opened.error()));
    return;
  }
  addDocument(*opened);
  if (completion) completion(*opened, false, std::nullopt);
}

std::expected<std::shared_ptr<Document>, platform::Error> DocumentController::openUntitledDocumentAndDisplay(
    bool) {
  auto shell = ServiceSlot<DocumentShellServices>::current();
  if (shell && !shell->didFinishRestoringWindows())
    return std::unexpected(platform::Error(platform::kZQErrorDomain, kWindowsNotRestoredErrorCode));
  if (currentTarnovelDocument()) return std::unexpected(multipleProjectsError());
  auto project = Document::makeNewProject();
  project->setFileType(std::string(kProjectTypeIdentifier));
  addDocument(project);
  return project;
}

void DocumentController::reopenDocumentForURL(const std::filesystem::path&,
                                              const OpenCompletion& completion) {
  if (completion) completion(nullptr, false, std::nullopt);
}

std::expected<DocumentController::AnyDocument, platform::Error>
DocumentController::duplicateDocumentWithContentsOfURL(const std::filesystem::path&) {
  return std::unexpected(platform::Error(platform::kZQErrorDomain, kDuplicateErrorCode,
                                         platform::localizedString("DuplicateDocumentError-Message")));
}

bool DocumentController::newDocumentAtURL(const std::filesystem::path& url) {
  auto window = ServiceSlot<MainWindowControllerService>::current();
  if (!window || !window->hasWindow()) {
    platform::Logger::main().debug("A new project needs the main window.");
    return false;
  }
  auto project = openUntitledDocumentAndDisplay(true);
  if (!project) {
    window->presentError(project.error());
    return false;
  }
  auto document = *project;
  std::optional<platform::Error> saveError;
  document->saveProjectToURL(
      url, platform::SaveOperation::save,
      [&saveError](std::optional<platform::Error> error) { saveError = std::move(error); });
  document->waitForPendingSave();
  if (saveError)
    platform::Logger::main().error("Saving the new project failed: {}", saveError->debugDescription());
  // Whether or not the save succeeded.
  rememberOpenDocument(*document);
  noteRecentProject(*document);
  return true;
}

bool DocumentController::presentError(const platform::Error& error) const {
  return error.domain == platform::kZQErrorDomain && error.code == kWindowsNotRestoredErrorCode;
}

bool DocumentController::validateAction(std::string_view action) const {
  if (action.empty()) return true;
  if (action == "newDocument:" || action == "openDocument:" || action == "_openRecentDocument:")
    return currentTarnovelDocument() == nullptr;
  return true;
}

void DocumentController::performAfterDocumentRestoration(std::function<void()> closure) {
  if (finishedRestoringDocument_) {
    if (closure) closure();
    return;
  }
  if (closure) documentRestorationCompletionHandlers_.push_back(std::move(closure));
  if (!startedRestoringDocument_) {
    startedRestoringDocument_ = true;
    restoreOpenDocument();
  }
}

void DocumentController::restoreOpenDocument() {
  auto& log = platform::Logger::main();
  const auto bookmark = platform::Defaults::standard().dataForKey(kOpenDocumentURLBookmarkKey);
  auto keyboard = ServiceSlot<LaunchKeyboardService>::current();
  const bool optionDown = keyboard && keyboard->isOptionKeyDown();
  const auto interval = platform::Signposter::general().beginInterval("restore_open_doc");
  if (optionDown || !bookmark) {
    log.debug("No open document.");
    finishDocumentRestoration(interval);
    return;
  }
  const auto resolved = platform::resolvingBookmarkData(*bookmark);
  if (!resolved) {
    log.debug("Failed to read document URL from bookmark data.");
    finishDocumentRestoration(interval);
    return;
  }
  const std::string name = resolved->path.filename().string();
  log.debug("Restoring document \"{}\" via {}.", name,
            resolved->resolvedWithSecurityScope ? "security-scoped bookmark" : "'plain' URL");
  openDocumentWithContentsOfURL(
      resolved->path, true, [&](AnyDocument, bool, std::optional<platform::Error> error) {
        if (error)
          log.debug("Failed to restore document \"{}\". Error: {}", name, error->localizedDescription);
      });
  finishDocumentRestoration(interval);
}

void DocumentController::finishDocumentRestoration(const platform::SignpostInterval& interval) {
  finishedRestoringDocument_ = true;
  platform::Signposter::general().endInterval(interval);
  auto handlers = std::move(documentRestorationCompletionHandlers_);
  documentRestorationCompletionHandlers_.clear();
  for (auto& handler : handlers) handler();
}

void DocumentController::resetForTesting() {
  if (currentTarnovelDocument()) {
    std::lock_guard lock(currentZQDocumentLock_);
    currentZQDocument_.reset();
    setCurrentProject(nullptr);
  }
  documents_.clear();
  documentOpenDate_.reset();
  startedRestoringDocument_ = false;
  finishedRestoringDocument_ = false;
  documentRestorationCompletionHandlers_.clear();
}

}  // namespace tarnovel
