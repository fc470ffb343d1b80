#include "HueOutput/HueLog.h"

#include "platform/dispatch/Queue.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>

namespace tarnovel {

struct HueLog::Writer {
  std::FILE* file = nullptr;
  bool didLogError = false;

  ~Writer() {
    if (file) std::fclose(file);
  }

  void write(const std::string& line) {
    if (!file) return;
    if (std::fwrite(line.data(), 1, line.size(), file) == line.size() && std::fflush(file) == 0) return;
    if (didLogError) return;
    didLogError = true;
    const platform::Logger& logger = platform::Logger::main();
    logger.error("*** Caught exception while writing to Hue log: {}", std::strerror(errno));
    logger.error("*** This message is logged only once.");
  }
};

const std::shared_ptr<HueLog>& HueLog::shared() {
  static const std::shared_ptr<HueLog> log = std::make_shared<HueLog>(standardFilePath());
  return log;
}

std::filesystem::path HueLog::standardFilePath() {
  return platform::logsDirectory() / "Tarnovel Hue.log";
}

HueLog::HueLog(std::filesystem::path file, platform::Scheduler& scheduler)
    : file_(std::move(file)),
      queue_(scheduler.makeSerialQueue(platform::queueLabel(".hue-log"), platform::QoS::utility)),
      writer_(std::make_shared<Writer>()) {
  std::error_code ignored;
  std::filesystem::create_directories(file_.parent_path(), ignored);
  std::filesystem::remove(file_, ignored);
  writer_->file = std::fopen(file_.c_str(), "ae");
  if (!writer_->file)
    platform::Logger::main().error("ERROR: Could not create Hue logfile at {}. {}", file_.string(),
                                   std::strerror(errno));
}

HueLog::~HueLog() {
  flush();
}

void HueLog::log(std::string_view message) const {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  std::string line =
      fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03} ", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, milliseconds);
  line += message;
  if (message.empty() || message.back() != '\n') line += '\n';
  queue_->async([writer = writer_, line = std::move(line)] { writer->write(line); });
}

void HueLog::flush() const {
  queue_->sync([] {});
}

}  // namespace tarnovel
