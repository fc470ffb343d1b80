#pragma once

// The OLA log: "Tarnovel OLA.log" in the logs folder, a user-visible record
// of everything done with OLA (server and client starts and stops, olad's own
// standard error, patching, input registration). Started empty at each run.
//
//   ZQOLALog::sharedLog().append("Launching OLA server at {} on port {}...", path, port);
//   ZQOLALog::sharedLog().appendLiteral(lineFromOlad);  // outside text is never a format
//
// Each entry is "yyyy-MM-dd HH:mm:ss.SSS" in local time, a space, the
// message, and a line feed unless the message is empty or already ends with
// one (so an empty entry and the next share a line).
//
// Threads: any. The message is built outside the lock; only the write is
// serialised, so entries appear in the order they take the lock.

#include <fmt/core.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace tarnovel {

class ZQOLALog {
 public:
  // The run's log at logfileURL(), made (and emptied) on first use.
  static ZQOLALog& sharedLog();
  static std::filesystem::path logfileURL();

  // A log at the given path: the file is deleted and opened anew. When it
  // cannot be created the log stays silent and one error goes to the system log.
  explicit ZQOLALog(std::filesystem::path path);
  ~ZQOLALog();
  ZQOLALog(const ZQOLALog&) = delete;
  ZQOLALog& operator=(const ZQOLALog&) = delete;

  template <typename... Args>
  void append(fmt::format_string<Args...> format, Args&&... args) {
    appendLiteral(fmt::format(format, std::forward<Args>(args)...));
  }
  void appendLiteral(std::string_view message);

  const std::filesystem::path& path() const { return path_; }
  bool isOpen() const { return file_ != nullptr; }

 private:
  std::filesystem::path path_;
  std::mutex fileHandleLock_;  // "ZQOLALog"
  std::FILE* file_ = nullptr;
  bool reportedWriteFailure_ = false;
};

}  // namespace tarnovel
