#include "platform/log/Signpost.h"

#include "platform/core/DescriptionText.h"
#include "platform/core/Version.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace tarnovel::platform {

namespace {

struct TraceEvent {
  const char* name;
  const std::string* category;
  std::int64_t beginNanos;
  std::int64_t durationNanos;  // < 0 for an instant event
  long threadId;
};

struct Trace {
  std::mutex mutex;
  std::vector<TraceEvent> events;
  std::atomic<std::uint64_t> nextId{1};
};

Trace& trace() {
  static Trace* instance = new Trace;
  return *instance;
}

std::int64_t monotonicNanos() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

long currentThreadId() {
  return static_cast<long>(::syscall(SYS_gettid));
}

void record(TraceEvent event) {
  auto& t = trace();
  std::lock_guard lock(t.mutex);
  t.events.push_back(event);
}

std::string jsonEscaped(std::string_view text) {
  std::string out;
  appendJSONEscaped(out, text);
  return out;
}

Signposter* all[7];

Signposter& make(int index, const char* category) {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* categories[] = {"general",   "PointsOfInterest", "output",  "stage_graphics",
                                "ui_events", "file_io",          "crawling"};
    for (int i = 0; i < 7; ++i) all[i] = new Signposter(categories[i]);
  });
  (void)category;
  return *all[index];
}

}  // namespace

Signposter& Signposter::general() {
  return make(0, "general");
}
Signposter& Signposter::pointsOfInterest() {
  return make(1, "PointsOfInterest");
}
Signposter& Signposter::output() {
  return make(2, "output");
}
Signposter& Signposter::stageGraphics() {
  return make(3, "stage_graphics");
}
Signposter& Signposter::uiEvents() {
  return make(4, "ui_events");
}
Signposter& Signposter::fileIO() {
  return make(5, "file_io");
}
Signposter& Signposter::crawling() {
  return make(6, "crawling");
}

SignpostInterval Signposter::beginEnabled(const char* name) {
  return {trace().nextId.fetch_add(1, std::memory_order_relaxed), monotonicNanos(), name};
}

void Signposter::endEnabled(const SignpostInterval& interval) {
  record({interval.name, &category_, interval.beginNanos, monotonicNanos() - interval.beginNanos,
          currentThreadId()});
}

void Signposter::emitEnabled(const char* name) {
  record({name, &category_, monotonicNanos(), -1, currentThreadId()});
}

void setSignpostsEnabled(bool enabled) {
  for (Signposter* s : {&Signposter::general(), &Signposter::pointsOfInterest(), &Signposter::output(),
                        &Signposter::stageGraphics(), &Signposter::uiEvents(), &Signposter::fileIO(),
                        &Signposter::crawling()})
    s->setEnabled(enabled);
}

bool boolValueOfText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i >= text.size()) return false;
  char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

bool enableSignpostsFromEnvironment() {
  const char* value = std::getenv("ZQ_ENABLE_SIGNPOSTS");
  if (!value || !boolValueOfText(value)) return false;
  setSignpostsEnabled(true);
  std::atexit([] { writeSignpostTrace(); });
  Logger::main().info("Signposts are on; the trace is written to the logs folder at exit.");
  return true;
}

std::size_t recordedSignpostCount() {
  auto& t = trace();
  std::lock_guard lock(t.mutex);
  return t.events.size();
}

std::filesystem::path writeSignpostTrace(const std::filesystem::path& requested) {
  std::filesystem::path path =
      requested.empty() ? logsDirectory() / fmt::format("{} Signposts.json", kApplicationName) : requested;
  std::string json = "{\"traceEvents\":[\n";
  {
    auto& t = trace();
    std::lock_guard lock(t.mutex);
    long pid = static_cast<long>(::getpid());
    bool first = true;
    for (const auto& e : t.events) {
      if (!first) json += ",\n";
      first = false;
      double ts = static_cast<double>(e.beginNanos) / 1000.0;
      if (e.durationNanos >= 0) {
        json +=
            fmt::format(R"({{"name":"{}","cat":"{}","ph":"X","ts":{:.3f},"dur":{:.3f},"pid":{},"tid":{}}})",
                        jsonEscaped(e.name), jsonEscaped(*e.category), ts,
                        static_cast<double>(e.durationNanos) / 1000.0, pid, e.threadId);
      } else {
        json += fmt::format(R"({{"name":"{}","cat":"{}","ph":"i","s":"t","ts":{:.3f},"pid":{},"tid":{}}})",
                            jsonEscaped(e.name), jsonEscaped(*e.category), ts, pid, e.threadId);
      }
    }
  }
  json += "\n],\"displayTimeUnit\":\"ms\",\"otherData\":{\"application\":\"";
  json += std::string(kBundleIdentifier);
  json += "\"}}\n";
  if (!writeFileAtomically(path, std::string_view(json))) return {};
  return path;
}

}  // namespace tarnovel::platform
