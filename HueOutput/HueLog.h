#pragma once

// The Hue output's own log file, "Tarnovel Hue.log" in the logs folder. It
// starts empty at every run, stamps each line with the local time to the
// millisecond ("2024-05-01 20:15:03.042 Adding room ...") and writes the
// lines in order on a serial queue of its own, so that callers on any thread
// never wait for the disk.
//
//   env.log().log("Failed to read config from bridge \"Hue\" at 192.0.2.7. ...");
//
// Failures never reach callers: a file that cannot be opened leaves the log
// silent, and the first failed write is reported once on the main log.

#include "platform/dispatch/Scheduler.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tarnovel {

class HueLog {
 public:
  // The application's Hue log, emptied at its first use.
  static const std::shared_ptr<HueLog>& shared();
  static std::filesystem::path standardFilePath();

  // A log writing to `file`, emptied now, on a queue of `scheduler`.
  explicit HueLog(std::filesystem::path file, platform::Scheduler& scheduler = platform::Scheduler::real());
  ~HueLog();
  HueLog(const HueLog&) = delete;
  HueLog& operator=(const HueLog&) = delete;

  // One line: the stamp, a space, the message and a line feed (none added
  // when the message ends with one). Any thread.
  void log(std::string_view message) const;
  // Returns once every line logged before the call is in the file.
  void flush() const;
  const std::filesystem::path& filePath() const { return file_; }

  struct Writer;

 private:
  std::filesystem::path file_;
  std::shared_ptr<platform::Queue> queue_;
  std::shared_ptr<Writer> writer_;
};

}  // namespace tarnovel
