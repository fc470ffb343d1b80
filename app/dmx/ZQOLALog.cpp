#include "app/dmx/ZQOLALog.h"

#include "platform/files/Files.h"
#include "platform/log/Log.h"

#include <chrono>
#include <ctime>
#include <system_error>

namespace tarnovel {

namespace {

// A serial line of the USB serial plug-in that olad repeats for every probe
// of a device that is not there; it says nothing to the user.
constexpr std::string_view kNoisyLockMessage =
    "Device /dev/ttyUSB0 doesn't exist, so there's no point trying to acquire a lock";

std::string timestampNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return fmt::format("{}.{:03d}", buffer, static_cast<int>(millis));
}

}  // namespace

ZQOLALog& ZQOLALog::sharedLog() {
  static ZQOLALog* log = new ZQOLALog(logfileURL());
  return *log;
}

std::filesystem::path ZQOLALog::logfileURL() {
  return platform::logsDirectory() / "Tarnovel OLA.log";
}

ZQOLALog::ZQOLALog(std::filesystem::path path) : path_(std::move(path)) {
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
  file_ = std::fopen(path_.c_str(), "ab");
  if (file_ == nullptr)
    platform::Logger::main().error("ERROR: Could not create OLA logfile at {}", path_.string());
}

ZQOLALog::~ZQOLALog() {
  if (file_) std::fclose(file_);
}

void ZQOLALog::appendLiteral(std::string_view message) {
  if (file_ == nullptr) return;
  if (message.find(kNoisyLockMessage) != std::string_view::npos) return;
  std::string entry = timestampNow();
  entry += ' ';
  entry += message;
  if (!message.empty() && message.back() != '\n') entry += '\n';
  std::lock_guard lock(fileHandleLock_);
  const bool written =
      std::fwrite(entry.data(), 1, entry.size(), file_) == entry.size() && std::fflush(file_) == 0;
  if (!written && !reportedWriteFailure_) {
    reportedWriteFailure_ = true;
    platform::Logger::main().error("*** Caught exception while writing to OLA log: {}", path_.string());
    platform::Logger::main().error("*** This message is logged only once.");
  }
}

}  // namespace tarnovel
