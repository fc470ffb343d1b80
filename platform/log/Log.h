#pragma once

#include <fmt/core.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel::platform {

enum class LogLevel { debug, info, notice, error, fault };

// A logger of one category. Messages are written as given: the texts that
// carry "*** WARNING: " or "*** ERROR: " prefixes spell them out themselves.
// Thread-safe; cheap to copy around by reference.
class Logger {
 public:
  // The process-wide logger of a category, created once on first use.
  static const Logger& named(std::string_view category);

  // The shared loggers.
  static const Logger& main();
  static const Logger& midi();
  static const Logger& crawler();
  static const Logger& ui();

  const std::string& category() const { return category_; }

  void log(LogLevel level, std::string_view message) const;

  template <typename... Args>
  void debug(fmt::format_string<Args...> format, Args&&... args) const {
    if (isEnabled(LogLevel::debug)) log(LogLevel::debug, fmt::format(format, std::forward<Args>(args)...));
  }
  template <typename... Args>
  void info(fmt::format_string<Args...> format, Args&&... args) const {
    log(LogLevel::info, fmt::format(format, std::forward<Args>(args)...));
  }
  template <typename... Args>
  void notice(fmt::format_string<Args...> format, Args&&... args) const {
    log(LogLevel::notice, fmt::format(format, std::forward<Args>(args)...));
  }
  template <typename... Args>
  void error(fmt::format_string<Args...> format, Args&&... args) const {
    log(LogLevel::error, fmt::format(format, std::forward<Args>(args)...));
  }
  template <typename... Args>
  void fault(fmt::format_string<Args...> format, Args&&... args) const {
    log(LogLevel::fault, fmt::format(format, std::forward<Args>(args)...));
  }

  bool isEnabled(LogLevel level) const;

  explicit Logger(std::string category);

 private:
  std::string category_;
  void* impl_;  // the spdlog logger, kept out of this header
};

// One line that reached the log, as a capture sees it.
struct LogRecord {
  std::string category;
  LogLevel level;
  std::string message;
};

// Receives every log line while it lives; for tests that check what was
// logged. Captures may be nested and used from several threads.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogRecord> records() const;
  // Whether some captured message contains the text.
  bool contains(std::string_view text) const;
  void clear();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// Sets the lowest level written to the console (the log file always gets
// everything from info up). TARNOVEL_LOG_LEVEL=debug|info|notice|error|fault
// sets it at start.
void setConsoleLogLevel(LogLevel level);

// Also writes every line from info up to "Tarnovel.log" in the logs folder
// (the application turns this on at start; tests leave it off).
void enableLogFile();

}  // namespace tarnovel::platform
