#include "platform/document/PlatformDocument.h"

#include "platform/files/Files.h"
#include "platform/log/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>
#include <vector>

namespace tarnovel::platform {

namespace fs = std::filesystem;

namespace {

std::mutex& typesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<DocumentType>& types() {
  static std::vector<DocumentType> registered;
  return registered;
}

std::string lowercased(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(), [](unsigned char c) { return std::tolower(c); });
  return result;
}

Error documentError(std::int64_t code, std::string description) {
  return Error(kDocumentErrorDomain, code, std::move(description));
}

}  // namespace

void SaveContext::unblockUserInteraction() {
  {
    std::lock_guard lock(mutex_);
    unblocked_ = true;
  }
  changed_.notify_all();
}

bool SaveContext::isUnblocked() const {
  std::lock_guard lock(mutex_);
  return unblocked_;
}

void SaveContext::waitUntilUnblocked() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return unblocked_; });
}

PlatformDocument::~PlatformDocument() {
  // A save in progress still writes its file: leaving it half done is what
  // the temporary file is there to avoid, and the writer uses this object.
  waitForPendingSave();
}

void PlatformDocument::registerDocumentType(DocumentType type) {
  std::lock_guard lock(typesMutex());
  auto& list = types();
  auto same = std::ranges::find_if(list, [&](const DocumentType& t) { return t.name == type.name; });
  if (same != list.end()) {
    *same = std::move(type);
  } else {
    list.push_back(std::move(type));
  }
}

std::optional<std::string> PlatformDocument::typeForURL(const fs::path& url) {
  std::string extension = url.extension().string();
  if (extension.empty()) return std::nullopt;
  extension = lowercased(std::string_view(extension).substr(1));
  std::lock_guard lock(typesMutex());
  for (const auto& type : types())
    if (lowercased(type.extension) == extension) return type.name;
  return std::nullopt;
}

std::optional<std::string> PlatformDocument::extensionForType(std::string_view name) {
  std::lock_guard lock(typesMutex());
  for (const auto& type : types())
    if (type.name == name) return type.extension;
  return std::nullopt;
}

std::optional<fs::path> PlatformDocument::fileURL() const {
  std::lock_guard lock(fileMutex_);
  return fileURL_;
}

void PlatformDocument::setFileURL(std::optional<fs::path> url) {
  bool changed = false;
  {
    std::lock_guard lock(fileMutex_);
    changed = fileURL_ != url;
    fileURL_ = std::move(url);
  }
  if (changed) fileURLDidChange();
}

std::string PlatformDocument::fileType() const {
  std::lock_guard lock(fileMutex_);
  return fileType_;
}

void PlatformDocument::setFileType(std::string type) {
  std::lock_guard lock(fileMutex_);
  fileType_ = std::move(type);
}

std::string PlatformDocument::displayName() const {
  auto url = fileURL();
  if (!url) return "Untitled";
  return url->stem().string();
}

std::expected<void, Error> PlatformDocument::readFromURL(const fs::path& url) {
  auto data = readFile(url);
  if (!data) return std::unexpected(std::move(data.error()));
  const std::string type = typeForURL(url).value_or("public.data");
  if (auto read = readFromData(*data, type); !read) return read;
  setFileType(type);
  setFileURL(url);
  changeCount_ = 0;
  return {};
}

bool PlatformDocument::canAsynchronouslyWriteToURL(const fs::path&, std::string_view, SaveOperation) const {
  return false;
}

std::optional<Error> PlatformDocument::performSave(const fs::path& url, std::string type,
                                                   SaveOperation operation, SaveContext& context) {
  // Changes made after this point (once the caller is unblocked) stay
  // counted as unsaved.
  const std::int64_t savedChanges = changeCount_.load();
  auto data = dataOfType(type, context);
  context.unblockUserInteraction();
  if (!data) return std::move(data.error());
  if (auto written = writeFileAtomically(url, *data); !written) return std::move(written.error());
  if (operation != SaveOperation::saveTo) {
    changeCount_ -= savedChanges;
    setFileType(std::move(type));
    setFileURL(url);
  }
  return std::nullopt;
}

void PlatformDocument::saveToURL(const fs::path& url, std::string_view type, SaveOperation operation,
                                 Completion completion) {
  waitForPendingSave();
  if (!canAsynchronouslyWriteToURL(url, type, operation)) {
    SaveContext context;
    auto error = performSave(url, std::string(type), operation, context);
    if (completion) completion(std::move(error));
    return;
  }
  auto context = std::make_shared<SaveContext>();
  writer_ = std::thread([this, url, type = std::string(type), operation, completion = std::move(completion),
                         context]() mutable {
    auto error = performSave(url, std::move(type), operation, *context);
    if (error) Logger::main().error("Saving {} failed: {}", url.string(), error->debugDescription());
    if (completion) completion(std::move(error));
  });
  context->waitUntilUnblocked();
}

void PlatformDocument::autosaveWithCompletion(Completion completion) {
  auto url = fileURL();
  if (!url || !isDocumentEdited()) {
    if (completion) completion(std::nullopt);
    return;
  }
  saveToURL(*url, fileType(), SaveOperation::autosaveInPlace, std::move(completion));
}

void PlatformDocument::waitForPendingSave() {
  if (!writer_.joinable()) return;
  // A completion handler that lets go of the document ends it on the writer
  // itself, which has nothing left to do but return.
  if (writer_.get_id() == std::this_thread::get_id()) {
    writer_.detach();
    return;
  }
  writer_.join();
}

void PlatformDocument::moveToURL(const fs::path& url, Completion completion) {
  waitForPendingSave();
  auto from = fileURL();
  if (!from) {
    if (completion) completion(documentError(EINVAL, "The document has no file to move."));
    return;
  }
  std::error_code ec;
  if (fs::exists(url, ec)) {
    if (completion)
      completion(documentError(
          EEXIST, fmt::format("Cannot move the document to {}: a file is there.", url.string())));
    return;
  }
  fs::rename(*from, url, ec);
  if (ec == std::errc::cross_device_link) {
    // Another file system: copy, then remove the original once the copy is whole.
    ec.clear();
    if (auto data = readFile(*from); !data) {
      if (completion) completion(std::move(data.error()));
      return;
    } else if (auto written = writeFileAtomically(url, *data); !written) {
      if (completion) completion(std::move(written.error()));
      return;
    }
    fs::remove(*from, ec);
    ec.clear();
  }
  if (ec) {
    if (completion)
      completion(documentError(
          ec.value(), fmt::format("Cannot move {} to {}: {}", from->string(), url.string(), ec.message())));
    return;
  }
  setFileURL(url);
  if (completion) completion(std::nullopt);
}

}  // namespace tarnovel::platform
