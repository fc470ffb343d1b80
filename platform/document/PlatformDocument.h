#pragma once

// A document backed by one file: its location, its type (known by the file
// name's extension), the count of unsaved changes, and saving, saving under
// another name, moving and autosaving in place. Subclasses turn their model
// into bytes and back; this class does the file work.
//
// Saving writes to a temporary file in the destination's folder and renames
// it over the destination, so that a crash or a kill during a save leaves
// the previous file whole. A subclass that can write asynchronously runs
// its writer on a worker thread: the caller of saveToURL waits only until
// the writer calls unblockUserInteraction (after it has read everything
// that may change), then goes on while the writer finishes encoding and the
// file is written.
//
//   class Project : public platform::PlatformDocument {
//     std::expected<Data, Error> dataOfType(std::string_view type, SaveContext& save) override {
//       auto head = encodeLiveParts();   // the caller is still blocked
//       save.unblockUserInteraction();   // the caller goes on from here
//       return finishFrom(snapshot);
//     }
//   };
//
// Threads: one thread (the main thread) calls every method; dataOfType and
// the completion handlers of a save run on the save's worker thread when the
// subclass writes asynchronously.

#include "platform/core/Data.h"
#include "platform/core/Error.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace tarnovel::platform {

inline constexpr const char* kDocumentErrorDomain = "DocumentErrorDomain";

enum class SaveOperation : std::uint8_t {
  save,             // to the document's own file
  saveAs,           // to another file, which becomes the document's file
  saveTo,           // a copy; the document keeps its file and its changes
  autosaveInPlace,  // to the document's own file, without the user asking
};

// Document types: a type name and the extension of its files.
struct DocumentType {
  std::string name;
  std::string extension;  // without the dot
};

// Handed to the writer: the point from which the caller of the save may go on.
class SaveContext {
 public:
  SaveContext() = default;
  SaveContext(const SaveContext&) = delete;
  SaveContext& operator=(const SaveContext&) = delete;
  // Lets the waiting caller go on; calling it again changes nothing.
  void unblockUserInteraction();
  bool isUnblocked() const;
  // Blocks until unblockUserInteraction was called.
  void waitUntilUnblocked();

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool unblocked_ = false;
};

class PlatformDocument {
 public:
  using Completion = std::function<void(std::optional<Error> error)>;

  PlatformDocument() = default;
  virtual ~PlatformDocument();
  PlatformDocument(const PlatformDocument&) = delete;
  PlatformDocument& operator=(const PlatformDocument&) = delete;

  // ---- Types

  // The types this application reads and writes, the first being the default.
  static void registerDocumentType(DocumentType type);
  // The type whose extension the file name has (compared without case).
  static std::optional<std::string> typeForURL(const std::filesystem::path& url);
  static std::optional<std::string> extensionForType(std::string_view type);

  // ---- File and changes

  std::optional<std::filesystem::path> fileURL() const;
  void setFileURL(std::optional<std::filesystem::path> url);
  std::string fileType() const;
  void setFileType(std::string type);
  // The file name without its extension ("Untitled" when there is no file).
  std::string displayName() const;

  std::int64_t changeCount() const { return changeCount_.load(); }
  bool isDocumentEdited() const { return changeCount() != 0; }
  void updateChangeCountDone() { ++changeCount_; }
  void updateChangeCountUndone() { --changeCount_; }
  void updateChangeCountCleared() { changeCount_ = 0; }

  // ---- Reading

  // Reads the file into the document; the type comes from the extension
  // (an unknown extension is handed on as "public.data"). On success the
  // file becomes the document's.
  std::expected<void, Error> readFromURL(const std::filesystem::path& url);

  // ---- Saving

  // Saves and returns once the writer unblocked the caller (or finished).
  // The completion handler runs once the file is written or the save failed.
  // A save that starts while another is still writing waits for it first.
  void saveToURL(const std::filesystem::path& url, std::string_view type, SaveOperation operation,
                 Completion completion);
  // Saves under the document's own file and type (autosave in place); does
  // nothing, successfully, when there is no file or nothing changed.
  void autosaveWithCompletion(Completion completion);
  // Waits until the save in progress, if any, has written its file.
  void waitForPendingSave();
  // Moves the document's file; on success the new location becomes its file.
  void moveToURL(const std::filesystem::path& url, Completion completion);

  // ---- For subclasses

  virtual std::expected<void, Error> readFromData(std::span<const std::uint8_t> data,
                                                  std::string_view type) = 0;
  virtual std::expected<Data, Error> dataOfType(std::string_view type, SaveContext& save) = 0;
  virtual bool canAsynchronouslyWriteToURL(const std::filesystem::path& url, std::string_view type,
                                           SaveOperation operation) const;
  static bool autosavesInPlace() { return true; }
  // After the file location changed (save as, move, read).
  virtual void fileURLDidChange() {}

 private:
  std::optional<Error> performSave(const std::filesystem::path& url, std::string type,
                                   SaveOperation operation, SaveContext& context);

  mutable std::mutex fileMutex_;
  std::optional<std::filesystem::path> fileURL_;
  std::string fileType_;
  std::atomic<std::int64_t> changeCount_{0};
  std::thread writer_;
};

}  // namespace tarnovel::platform
