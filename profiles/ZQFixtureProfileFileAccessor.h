#pragma once

// Fixture profile files ("tarnovelfxt"): one profile per file, a keyed
// archive whose root holds "fixtureProfile" (the profile, mutable classes
// under their immutable names), "savingAppVersion" (the version that wrote
// it) and "requiredAppVersion" (the lowest version that may read it, "5.9").
// The accessor is the only writer and the common reader of these files.
//
//   ZQFixtureProfileFileAccessor accessor(path);
//   auto profile = accessor.readFixtureProfileUncoordinated();   // on any thread
//   accessor.writeFixtureProfile(profile, [](std::optional<platform::Error> error) { ... });
//
// Errors are in "ZQErrorDomain": 4000 the file was opened but gave no profile
// (its localised description "FixtureProfileReadErrorDescription"; the
// underlying error says why), 4001 the archive could not be built, 4005 the
// file needs a newer application (recovery suggestion and options, see
// attemptRecoveryFromError). A file that cannot be read and data that is not
// a keyed archive give the platform's own error unchanged.
//
// Reads and writes are whole-file and atomic (a reader sees the old or the
// new file); Linux has no file coordinator, so the "coordinated" operations
// run on the main queue of the accessor's scheduler and call their handler
// there, asynchronously. A read sets the creator version for the profile's
// decoder only for the time of that read.

#include "platform/core/Data.h"
#include "platform/core/Error.h"
#include "profiles/ZQFixtureProfile.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarnovel::platform {
class Scheduler;
}

namespace tarnovel {

class ZQFixtureProfileFileAccessor {
 public:
  static constexpr std::string_view kFileExtension = "tarnovelfxt";
  // The version every file written now requires.
  static constexpr std::string_view kRequiredAppVersion = "5.9";
  static constexpr std::int64_t kReadErrorCode = 4000;
  static constexpr std::int64_t kWriteErrorCode = 4001;
  static constexpr std::int64_t kTooNewErrorCode = 4005;
  // User-information keys of error 4005: the recovery suggestion, the
  // recovery options (localised, one a line: "OK", then the web site's
  // button) and the class that attempts the recovery.
  static constexpr std::string_view kRecoverySuggestionKey = "NSLocalizedRecoverySuggestion";
  static constexpr std::string_view kRecoveryOptionsKey = "NSLocalizedRecoveryOptions";
  static constexpr std::string_view kRecoveryAttempterKey = "NSRecoveryAttempter";
  // A user default; when set, too new files are read anyway.
  static constexpr std::string_view kBypassVersionCheckDefaultsKey = "BypassFixtureProfileVersionCheck";

  using ReadHandler = std::function<void(std::shared_ptr<ZQFixtureProfile>, std::optional<platform::Error>)>;
  using WriteHandler = std::function<void(std::optional<platform::Error>)>;
  using RemoveHandler = std::function<void(bool success, std::optional<platform::Error>)>;

  // An accessor of one file; the path must be given ("No file location was given").
  // Handlers run on the scheduler's main queue.
  explicit ZQFixtureProfileFileAccessor(std::filesystem::path fileURL);
  ZQFixtureProfileFileAccessor(std::filesystem::path fileURL, platform::Scheduler& scheduler);

  const std::filesystem::path& fileURL() const { return fileURL_; }

  // The uniform type identifier of the files: "org.tarnovel.tarnovel.fixtureprofile".
  static std::string uniformTypeIdentifier();

  // ---- Reading

  void readFixtureProfileUsingCompletionHandler(ReadHandler handler) const;
  // At once, on the calling thread.
  std::expected<std::shared_ptr<ZQFixtureProfile>, platform::Error> readFixtureProfileUncoordinated() const;
  // The reading steps for any file: the data, the version check, then the
  // profile decoded with the file's saving version as creator version.
  static std::expected<std::shared_ptr<ZQFixtureProfile>, platform::Error> readFixtureProfileFromURL(
      const std::filesystem::path& url);
  // The same steps on data already read (the fixture editor's document reader).
  static std::expected<std::shared_ptr<ZQFixtureProfile>, platform::Error> readFixtureProfileFromData(
      std::span<const std::uint8_t> data);

  // ---- Writing

  // The archive is built on the calling thread (an error there reaches the
  // handler at once, with code 4001); the file is written atomically on the
  // main queue. A missing profile is reported ("No fixture profile was given to write") and
  // answered with 4001.
  void writeFixtureProfile(const std::shared_ptr<const ZQFixtureProfile>& profile,
                           WriteHandler handler) const;
  // The same at once, on the calling thread (build tools, importers that write many files).
  std::expected<void, platform::Error> writeFixtureProfileUncoordinated(
      const std::shared_ptr<const ZQFixtureProfile>& profile) const;
  // The file's bytes for a profile, or error 4001.
  static std::expected<platform::Data, platform::Error> archivedDataWithFixtureProfile(
      const std::shared_ptr<const ZQFixtureProfile>& profile);

  // ---- Removing

  void removeFixtureProfileUsingCompletionHandler(RemoveHandler handler) const;

  // ---- Recovery of error 4005

  // Option 1 opens the downloads web page (a beep, that is a log line, when
  // that fails). The error is never resolved: always false.
  static bool attemptRecoveryFromError(const platform::Error& error, std::size_t optionIndex);
  // The delegate form: the callback gets false and the context.
  static void attemptRecoveryFromError(
      const platform::Error& error, std::size_t optionIndex,
      const std::function<void(bool didRecover, void* contextInfo)>& didRecover, void* contextInfo);
  // How web pages are opened (xdg-open by default); tests put their own.
  using WebPageOpener = std::function<bool(const std::string& url)>;
  static void setWebPageOpener(WebPageOpener opener);

 private:
  std::filesystem::path fileURL_;
  platform::Scheduler* scheduler_;
};

}  // namespace tarnovel
