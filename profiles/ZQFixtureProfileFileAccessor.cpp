#include "profiles/ZQFixtureProfileFileAccessor.h"

#include "TarnovelBase/ApplicationFolders.h"
#include "TarnovelBase/ZQCompareVersionStrings.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Version.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/files/Files.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "profiles/ZQCapabilityCondition.h"
#include "profiles/ZQSetting.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tarnovel {

namespace {

namespace fs = std::filesystem;
using platform::Error;

// Opens a web page with the desktop's opener; false when that fails.
bool openWithDesktop(const std::string& url) {
  const char* program = "xdg-open";
  std::string argument = url;
  char* argv[] = {const_cast<char*>(program), argument.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::mutex& openerMutex() {
  static std::mutex mutex;
  return mutex;
}

ZQFixtureProfileFileAccessor::WebPageOpener& webPageOpener() {
  static ZQFixtureProfileFileAccessor::WebPageOpener opener = openWithDesktop;
  return opener;
}

Error readError(std::optional<Error> cause) {
  Error error(platform::kZQErrorDomain, ZQFixtureProfileFileAccessor::kReadErrorCode,
              platform::localizedString("FixtureProfileReadErrorDescription"));
  if (cause) error.withUnderlying(std::move(*cause));
  return error;
}

Error tooNewError(const std::string& requiredVersion) {
  const std::string suggestion = platform::formatString(
      platform::localizedString("FED-ProfileTooNewErrorDescription"), {requiredVersion});
  Error error(platform::kZQErrorDomain, ZQFixtureProfileFileAccessor::kTooNewErrorCode, suggestion);
  error.userInfo[std::string(ZQFixtureProfileFileAccessor::kRecoverySuggestionKey)] = suggestion;
  error.userInfo[std::string(ZQFixtureProfileFileAccessor::kRecoveryOptionsKey)] =
      platform::localizedString("OK") + "\n" + platform::localizedString("ProjectTooNewOpenWebsiteButton");
  error.userInfo[std::string(ZQFixtureProfileFileAccessor::kRecoveryAttempterKey)] =
      "ZQFixtureProfileFileAccessor";
  return error;
}

}  // namespace

ZQFixtureProfileFileAccessor::ZQFixtureProfileFileAccessor(fs::path fileURL)
    : ZQFixtureProfileFileAccessor(std::move(fileURL), platform::Scheduler::real()) {}

ZQFixtureProfileFileAccessor::ZQFixtureProfileFileAccessor(fs::path fileURL, platform::Scheduler& scheduler)
    : fileURL_(std::move(fileURL)), scheduler_(&scheduler) {
  platform::softAssert(!fileURL_.empty(), "No file location was given");
}

std::string ZQFixtureProfileFileAccessor::uniformTypeIdentifier() {
  return std::string(platform::kReverseDomainIdentifier) + ".tarnovel.fixtureprofile";
}

// ---------------------------------------------------------------------------
// Reading

std::expected<std::shared_ptr<ZQFixtureProfile>, Error>
ZQFixtureProfileFileAccessor::readFixtureProfileFromURL(const fs::path& url) {
  auto data = platform::readFile(url);
  if (!data) return std::unexpected(std::move(data.error()));
  return readFixtureProfileFromData(*data);
}

std::expected<std::shared_ptr<ZQFixtureProfile>, Error>
ZQFixtureProfileFileAccessor::readFixtureProfileFromData(std::span<const std::uint8_t> data) {
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
  if (!unarchiver) return std::unexpected(std::move(unarchiver.error()));
  prepareUnarchiverForCapabilities(*unarchiver);

  auto versions = unarchiver->read([](platform::KeyedUnarchiver& coder) {
    return std::pair(coder.decodeString("requiredAppVersion").value_or("1.0"),
                     coder.decodeString("savingAppVersion").value_or("1.0"));
  });
  if (!versions) {
    platform::Logger::main().error("*** Caught exception while decoding fixture profile data: {}",
                                   versions.error().debugDescription());
    return std::unexpected(readError(std::move(versions.error())));
  }
  const auto& [requiredVersion, savingVersion] = *versions;
  if (ZQCompareVersionStrings(platform::kBuildVersion, requiredVersion) < 0 &&
      !platform::Defaults::standard().boolForKey(kBypassVersionCheckDefaultsKey))
    return std::unexpected(tooNewError(requiredVersion));

  std::expected<std::shared_ptr<ZQFixtureProfile>, Error> profile;
  {
    // The profile's decoder migrates by this version; the entry ends with the
    // read, so later reads on this thread do not see it.
    platform::DecodingContextScope context;
    context.set("ZQFEDDocumentCreatorVersion", savingVersion);
    profile = unarchiver->read([](platform::KeyedUnarchiver& coder) {
      return coder.decodeObjectOfClass<ZQFixtureProfile>("fixtureProfile", platform::OnRefusal::fail);
    });
  }
  unarchiver->finishDecoding();
  if (!profile) {
    platform::Logger::main().error("*** Caught exception while decoding fixture profile data: {}",
                                   profile.error().debugDescription());
    return std::unexpected(readError(std::move(profile.error())));
  }
  if (!*profile) return std::unexpected(readError(std::nullopt));
  return std::move(*profile);
}

std::expected<std::shared_ptr<ZQFixtureProfile>, Error>
ZQFixtureProfileFileAccessor::readFixtureProfileUncoordinated() const {
  return readFixtureProfileFromURL(fileURL_);
}

void ZQFixtureProfileFileAccessor::readFixtureProfileUsingCompletionHandler(ReadHandler handler) const {
  scheduler_->mainQueue()->async([url = fileURL_, handler = std::move(handler)] {
    auto profile = readFixtureProfileFromURL(url);
    if (!handler) return;
    if (profile)
      handler(std::move(*profile), std::nullopt);
    else
      handler(nullptr, std::move(profile.error()));
  });
}

// ---------------------------------------------------------------------------
// Writing

std::expected<platform::Data, Error> ZQFixtureProfileFileAccessor::archivedDataWithFixtureProfile(
    const std::shared_ptr<const ZQFixtureProfile>& profile) {
  if (!platform::softAssert(profile != nullptr, "No fixture profile was given to write"))
    return std::unexpected(Error(platform::kZQErrorDomain, kWriteErrorCode));
  platform::KeyedArchiver archiver;
  archiver.setClassName<ZQMutableFixtureProfile>("ZQFixtureProfile");
  archiver.setClassName<ZQMutablePersonality>("ZQPersonality");
  archiver.setClassName<ZQMutableCapabilityCondition>("ZQCapabilityCondition");
  archiver.setClassName<ZQMutableSetting>("ZQSetting");
  archiver.encodeObject(profile, "fixtureProfile");
  archiver.encodeString(platform::kShortVersion, "savingAppVersion");
  archiver.encodeString(kRequiredAppVersion, "requiredAppVersion");
  auto data = archiver.finishEncoding();
  if (!data) {
    platform::Logger::main().error("*** Caught exception while encoding fixture data: {}",
                                   data.error().debugDescription());
    Error error(platform::kZQErrorDomain, kWriteErrorCode);
    error.withUnderlying(std::move(data.error()));
    return std::unexpected(std::move(error));
  }
  return std::move(*data);
}

std::expected<void, Error> ZQFixtureProfileFileAccessor::writeFixtureProfileUncoordinated(
    const std::shared_ptr<const ZQFixtureProfile>& profile) const {
  auto data = archivedDataWithFixtureProfile(profile);
  if (!data) return std::unexpected(std::move(data.error()));
  return platform::writeFileAtomically(fileURL_, *data);
}

void ZQFixtureProfileFileAccessor::writeFixtureProfile(const std::shared_ptr<const ZQFixtureProfile>& profile,
                                                       WriteHandler handler) const {
  auto data = archivedDataWithFixtureProfile(profile);
  if (!data) {
    if (handler) handler(std::move(data.error()));
    return;
  }
  scheduler_->mainQueue()->async([url = fileURL_, data = std::move(*data), handler = std::move(handler)] {
    auto written = platform::writeFileAtomically(url, data);
    if (handler) handler(written ? std::nullopt : std::optional<Error>(std::move(written.error())));
  });
}

// ---------------------------------------------------------------------------
// Removing

void ZQFixtureProfileFileAccessor::removeFixtureProfileUsingCompletionHandler(RemoveHandler handler) const {
  scheduler_->mainQueue()->async([url = fileURL_, handler = std::move(handler)] {
    std::error_code ec;
    const bool removed = fs::remove(url, ec);
    std::optional<Error> error;
    if (ec || !removed) {
      const int code = ec ? ec.value() : ENOENT;
      error = Error(platform::kFileErrorDomain, code,
                    "Cannot remove \"" + url.string() + "\": " + std::strerror(code));
    }
    if (handler) handler(removed && !ec, std::move(error));
  });
}

// ---------------------------------------------------------------------------
// Recovery

bool ZQFixtureProfileFileAccessor::attemptRecoveryFromError(const Error& /*error*/, std::size_t optionIndex) {
  if (optionIndex == 1) {
    WebPageOpener opener;
    {
      std::lock_guard lock(openerMutex());
      opener = webPageOpener();
    }
    if (!opener || !opener(downloadsWebsiteURL()))
      platform::Logger::main().notice("Beep: the downloads web page could not be opened.");
  }
  return false;
}

void ZQFixtureProfileFileAccessor::attemptRecoveryFromError(
    const Error& error, std::size_t optionIndex,
    const std::function<void(bool didRecover, void* contextInfo)>& didRecover, void* contextInfo) {
  const bool recovered = attemptRecoveryFromError(error, optionIndex);
  if (didRecover) didRecover(recovered, contextInfo);
}

void ZQFixtureProfileFileAccessor::setWebPageOpener(WebPageOpener opener) {
  std::lock_guard lock(openerMutex());
  webPageOpener() = std::move(opener);
}

}  // namespace tarnovel
