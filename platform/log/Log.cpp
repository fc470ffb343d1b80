#include "platform/log/Log.h"

#include "platform/core/Version.h"
#include "platform/files/Files.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <shared_mutex>

namespace tarnovel::platform {

struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<LogRecord> records;
};

namespace {

spdlog::level::level_enum toSpdlog(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return spdlog::level::debug;
    case LogLevel::info:
      return spdlog::level::info;
    case LogLevel::notice:
      return spdlog::level::info;
    case LogLevel::error:
      return spdlog::level::err;
    case LogLevel::fault:
      return spdlog::level::critical;
  }
  return spdlog::level::info;
}

LogLevel levelFromEnvironment() {
  const char* text = std::getenv("TARNOVEL_LOG_LEVEL");
  std::string value = text ? text : "";
  if (value == "debug") return LogLevel::debug;
  if (value == "notice") return LogLevel::notice;
  if (value == "error") return LogLevel::error;
  if (value == "fault") return LogLevel::fault;
  return LogLevel::info;
}

// Everything the loggers share: the sinks and the live captures.
struct LogHub {
  std::shared_ptr<spdlog::sinks::dist_sink_mt> sinks = std::make_shared<spdlog::sinks::dist_sink_mt>();
  std::shared_ptr<spdlog::sinks::stderr_sink_mt> console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  std::shared_mutex capturesMutex;
  std::vector<std::shared_ptr<LogCapture::State>> captures;
  std::mutex loggersMutex;
  std::map<std::string, std::unique_ptr<Logger>, std::less<>> loggers;
  bool fileEnabled = false;

  LogHub() {
    console->set_level(toSpdlog(levelFromEnvironment()));
    sinks->add_sink(console);
    sinks->set_pattern(fmt::format("%Y-%m-%d %H:%M:%S.%e {} [%n] %l: %v", kApplicationName));
  }
};

LogHub& hub() {
  // Never destroyed: threads may log while the process exits.
  static LogHub* instance = new LogHub;
  return *instance;
}

}  // namespace

Logger::Logger(std::string category) : category_(std::move(category)) {
  auto logger = new spdlog::logger(category_, hub().sinks);
  logger->set_level(spdlog::level::debug);
  logger->flush_on(spdlog::level::err);
  impl_ = logger;
}

const Logger& Logger::named(std::string_view category) {
  auto& h = hub();
  std::lock_guard lock(h.loggersMutex);
  auto it = h.loggers.find(category);
  if (it == h.loggers.end())
    it = h.loggers.emplace(std::string(category), std::make_unique<Logger>(std::string(category))).first;
  return *it->second;
}

const Logger& Logger::main() {
  static const Logger& logger = named("Main");
  return logger;
}
const Logger& Logger::midi() {
  static const Logger& logger = named("MIDI");
  return logger;
}
const Logger& Logger::crawler() {
  static const Logger& logger = named("Crawler");
  return logger;
}
const Logger& Logger::ui() {
  static const Logger& logger = named("UI");
  return logger;
}

bool Logger::isEnabled(LogLevel level) const {
  auto& h = hub();
  if (level != LogLevel::debug) return true;
  std::shared_lock lock(h.capturesMutex);
  return !h.captures.empty() || h.console->should_log(spdlog::level::debug);
}

void Logger::log(LogLevel level, std::string_view message) const {
  auto& h = hub();
  {
    std::shared_lock lock(h.capturesMutex);
    for (auto& capture : h.captures) {
      std::lock_guard recordsLock(capture->mutex);
      capture->records.push_back({category_, level, std::string(message)});
    }
  }
  static_cast<spdlog::logger*>(impl_)->log(toSpdlog(level), message);
}

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
  auto& h = hub();
  std::unique_lock lock(h.capturesMutex);
  h.captures.push_back(state_);
}

LogCapture::~LogCapture() {
  auto& h = hub();
  std::unique_lock lock(h.capturesMutex);
  std::erase(h.captures, state_);
}

std::vector<LogRecord> LogCapture::records() const {
  std::lock_guard lock(state_->mutex);
  return state_->records;
}

bool LogCapture::contains(std::string_view text) const {
  std::lock_guard lock(state_->mutex);
  return std::any_of(state_->records.begin(), state_->records.end(),
                     [&](const LogRecord& record) { return record.message.find(text) != std::string::npos; });
}

void LogCapture::clear() {
  std::lock_guard lock(state_->mutex);
  state_->records.clear();
}

void setConsoleLogLevel(LogLevel level) {
  hub().console->set_level(toSpdlog(level));
}

void enableLogFile() {
  auto& h = hub();
  std::lock_guard lock(h.loggersMutex);
  if (h.fileEnabled) return;
  try {
    auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(
        (logsDirectory() / fmt::format("{}.log", kApplicationName)).string());
    file->set_level(spdlog::level::info);
    h.sinks->add_sink(file);
    h.sinks->set_pattern(fmt::format("%Y-%m-%d %H:%M:%S.%e {} [%n] %l: %v", kApplicationName));
    h.fileEnabled = true;
  } catch (const spdlog::spdlog_ex& error) {
    Logger::main().error("*** ERROR: Cannot open the log file: {}", error.what());
  }
}

}  // namespace tarnovel::platform
