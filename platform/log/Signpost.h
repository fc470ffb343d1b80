#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarnovel::platform {

// An interval begun on a signposter; pass it back to end it.
struct SignpostInterval {
  std::uint64_t id = 0;         // 0 when signposts were off at the beginning
  std::int64_t beginNanos = 0;  // monotonic clock
  const char* name = nullptr;
};

// Marks performance intervals. Signposts are off unless turned on at start
// (enableSignpostsFromEnvironment); while off, each call costs one test.
// While on, intervals are recorded in memory and written as a Chrome
// trace-event JSON file (open it in Perfetto or chrome://tracing).
class Signposter {
 public:
  // The seven shared signposters.
  static Signposter& general();
  static Signposter& pointsOfInterest();
  static Signposter& output();
  static Signposter& stageGraphics();
  static Signposter& uiEvents();
  static Signposter& fileIO();
  static Signposter& crawling();

  const std::string& category() const { return category_; }
  bool isEnabled() const { return enabled_.load(std::memory_order_relaxed); }

  // `name` must be a string literal (or otherwise outlive the process's trace).
  SignpostInterval beginInterval(const char* name) {
    if (!isEnabled()) [[likely]]
      return {};
    return beginEnabled(name);
  }
  void endInterval(const SignpostInterval& interval) {
    if (interval.id != 0) endEnabled(interval);
  }
  void emitEvent(const char* name) {
    if (isEnabled()) emitEnabled(name);
  }

  explicit Signposter(std::string category) : category_(std::move(category)) {}
  void setEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }

 private:
  SignpostInterval beginEnabled(const char* name);
  void endEnabled(const SignpostInterval& interval);
  void emitEnabled(const char* name);

  std::string category_;
  std::atomic<bool> enabled_{false};
};

// Ends an interval when it goes out of scope.
class SignpostScope {
 public:
  SignpostScope(Signposter& signposter, const char* name)
      : signposter_(signposter), interval_(signposter.beginInterval(name)) {}
  ~SignpostScope() { signposter_.endInterval(interval_); }
  SignpostScope(const SignpostScope&) = delete;
  SignpostScope& operator=(const SignpostScope&) = delete;

 private:
  Signposter& signposter_;
  SignpostInterval interval_;
};

// The program entry's switch: reads ZQ_ENABLE_SIGNPOSTS as a boolean (a
// missing variable is false) and, when true, turns the seven signposters on
// and arranges for the trace to be written at exit. Returns whether it did.
bool enableSignpostsFromEnvironment();

// Turns every signposter on or off (tests; the program entry uses the above).
void setSignpostsEnabled(bool enabled);

// Writes the intervals and events recorded so far as a Chrome trace-event
// JSON file; by default "Tarnovel Signposts.json" in the logs folder.
// Returns the path written, or an empty path when nothing could be written.
std::filesystem::path writeSignpostTrace(const std::filesystem::path& path = {});

// The number of intervals and events recorded so far.
std::size_t recordedSignpostCount();

// Reads a text as a boolean the way settings and environment switches are
// read: after optional white space, a sign and leading zeros, "Y", "y", "T",
// "t" or a digit 1-9 is true; anything else, and no text, is false.
bool boolValueOfText(std::string_view text);

}  // namespace tarnovel::platform
