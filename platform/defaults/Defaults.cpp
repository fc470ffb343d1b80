#include "platform/defaults/Defaults.h"

#include "platform/core/UTF8.h"
#include "platform/core/Version.h"
#include "platform/files/Files.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/plist/PropertyList.h"

#include <fmt/core.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace tarnovel::platform {

namespace fs = std::filesystem;

namespace {

// A settings file beyond this is not ours to load.
constexpr std::uintmax_t kMaxFileBytes = 8u << 20;
// Arrays and dictionaries nest at most this deep in the settings file; the
// same bound holds for writing, so that what is written can be read again.
constexpr std::size_t kMaxDepth = 256;
// Changes within this span after the first one share one write.
constexpr auto kWriteDelay = std::chrono::milliseconds(500);

// ---- Property-list nodes to and from values ----

struct TooDeep {};

// The file holds UTF-8 only. A text that is not (a file name in another
// encoding, say) is stored with U+FFFD for each bad byte rather than keeping
// every other setting from being saved; `replaced` tells the caller.
std::string storableText(const std::string& text, bool& replaced) {
  if (isValidUTF8(text)) return text;
  replaced = true;
  std::string out;
  for (std::size_t i = 0; i < text.size();) appendUTF8(out, decodeUTF8(text, i));
  return out;
}

plist::Node nodeFrom(const DefaultsValue& value, std::size_t level, bool& replaced) {
  return std::visit(
      [level, &replaced](const auto& v) -> plist::Node {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, DefaultsArray>) {
          if (level > kMaxDepth) throw TooDeep{};
          plist::Array array;
          array.reserve(v.size());
          for (const DefaultsValue& item : v) array.push_back(nodeFrom(item, level + 1, replaced));
          return plist::Node(std::move(array));
        } else if constexpr (std::is_same_v<T, DefaultsDictionary>) {
          if (level > kMaxDepth) throw TooDeep{};
          plist::Dict entries;
          entries.reserve(v.size());
          for (const auto& [key, item] : v)
            entries.emplace_back(storableText(key, replaced), nodeFrom(item, level + 1, replaced));
          return plist::Node(std::move(entries));
        } else if constexpr (std::is_same_v<T, std::string>) {
          return plist::Node(storableText(v, replaced));
        } else {
          return plist::Node(v);
        }
      },
      value.storage());
}

std::optional<DefaultsDictionary> dictionaryFrom(plist::Dict&& entries);

// Nothing for the kinds a settings file never holds (null).
std::optional<DefaultsValue> valueFrom(plist::Node&& node) {
  switch (node.kind()) {
    case plist::Node::Kind::boolean:
      return DefaultsValue(*node.get<bool>());
    case plist::Node::Kind::integer:
      // An unsigned value above INT64_MAX keeps its bits.
      if (const auto* integer = node.get<std::int64_t>()) return DefaultsValue(*integer);
      return DefaultsValue(static_cast<std::int64_t>(*node.get<std::uint64_t>()));
    case plist::Node::Kind::real:
      return DefaultsValue(*node.get<double>());
    case plist::Node::Kind::string:
      return DefaultsValue(std::move(*node.get<std::string>()));
    case plist::Node::Kind::data:
      return DefaultsValue(std::move(*node.get<Data>()));
    case plist::Node::Kind::date:
      return DefaultsValue(*node.get<Date>());
    case plist::Node::Kind::array: {
      DefaultsArray array;
      array.reserve(node.get<plist::Array>()->size());
      for (plist::Node& item : *node.get<plist::Array>()) {
        auto value = valueFrom(std::move(item));
        if (!value) return std::nullopt;
        array.push_back(std::move(*value));
      }
      return DefaultsValue(std::move(array));
    }
    case plist::Node::Kind::dictionary: {
      auto dict = dictionaryFrom(std::move(*node.get<plist::Dict>()));
      if (!dict) return std::nullopt;
      return DefaultsValue(std::move(*dict));
    }
    case plist::Node::Kind::null:
    case plist::Node::Kind::uid:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<DefaultsDictionary> dictionaryFrom(plist::Dict&& entries) {
  DefaultsDictionary dict;
  for (auto& [key, item] : entries) {
    auto value = valueFrom(std::move(item));
    if (!value) return std::nullopt;
    dict.insert_or_assign(std::move(key), std::move(*value));
  }
  return dict;
}

// The stored settings in a file's bytes, or why they cannot be read.
std::expected<DefaultsDictionary, std::string> decodeSettings(const Data& data) {
  if (!plist::isBinary(data)) return std::unexpected("it is not a binary property list");
  auto root = plist::read(data, {.maxDepth = kMaxDepth});
  if (!root) return std::unexpected(root.error().localizedDescription);
  auto* entries = root->get<plist::Dict>();
  if (!entries) return std::unexpected("its top level is not a dictionary");
  auto settings = dictionaryFrom(std::move(*entries));
  if (!settings) return std::unexpected("it holds values that are not settings");
  return std::move(*settings);
}

// The file's bytes, or why the settings cannot be written (nesting beyond
// what a later run would read).
std::expected<Data, std::string> encodeSettings(const DefaultsDictionary& settings, bool& replaced) {
  plist::Node root;
  try {
    root = nodeFrom(DefaultsValue(settings), 1, replaced);
  } catch (const TooDeep&) {
    return std::unexpected(fmt::format("a value nests deeper than {} levels", kMaxDepth));
  }
  auto data = plist::writeBinary(root, {.maxDepth = kMaxDepth});
  if (!data) return std::unexpected(data.error().localizedDescription);
  return std::move(*data);
}

// ---- Lenient conversions ----

const char* skipSpace(const char* p, const char* end) {
  while (p != end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return p;
}

bool boolFromString(const std::string& text) {
  const char* p = skipSpace(text.data(), text.data() + text.size());
  const char* end = text.data() + text.size();
  if (p != end && (*p == '+' || *p == '-')) ++p;
  while (p != end && *p == '0') ++p;
  return p != end && std::string_view("YyTt123456789").find(*p) != std::string_view::npos;
}

std::int64_t integerFromString(const std::string& text) {
  const char* end = text.data() + text.size();
  const char* p = skipSpace(text.data(), end);
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // Accumulated as a negative number, whose range is the larger one.
  std::int64_t value = 0;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (; p != end && *p >= '0' && *p <= '9'; ++p) {
    int digit = *p - '0';
    if (value < (kMin + digit) / 10) {
      value = kMin;
      break;
    }
    value = value * 10 - digit;
  }
  if (negative) return value;
  return value == kMin ? std::numeric_limits<std::int64_t>::max() : -value;
}

double doubleFromString(const std::string& text) {
  const char* end = text.data() + text.size();
  const char* p = skipSpace(text.data(), end);
  if (p != end && *p == '+') ++p;
  double value = 0;
  auto [last, error] = std::from_chars(p, end, value, std::chars_format::general);
  return error == std::errc() ? value : 0.0;
}

std::int64_t integerFromDouble(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
  return buffer;
}

}  // namespace

// ---- Observations ----

struct DefaultsObservation::Entry {
  std::string key;
  std::function<void(std::string_view)> callback;
  std::mutex mutex;
  std::condition_variable idle;
  bool active = true;
  int running = 0;  // callbacks in progress, on any thread
};

namespace {

// The observations whose callbacks this thread is running now, so that one
// ended from inside its own callback does not wait for itself.
thread_local std::vector<const DefaultsObservation::Entry*> callbacksOnThisThread;

void invoke(DefaultsObservation::Entry& entry, std::string_view key) {
  {
    std::lock_guard lock(entry.mutex);
    if (!entry.active) return;
    ++entry.running;
  }
  struct Done {
    DefaultsObservation::Entry& entry;
    ~Done() {
      callbacksOnThisThread.pop_back();
      {
        std::lock_guard lock(entry.mutex);
        --entry.running;
      }
      entry.idle.notify_all();
    }
  };
  callbacksOnThisThread.push_back(&entry);
  Done done{entry};
  entry.callback(key);
}

}  // namespace

// ---- The settings ----

struct Defaults::State {
  fs::path file;

  mutable std::shared_mutex mutex;  // guards the fields up to changeCount
  DefaultsDictionary stored;
  DefaultsDictionary registered;
  bool applicationDefaultsRegistered = false;
  std::uint64_t changeCount = 0;  // changes of `stored` so far

  bool writable = true;   // false when an existing file could not be read
  std::mutex writeMutex;  // one write at a time; guards the fields below
  std::uint64_t savedChangeCount = 0;
  bool lastWriteFailed = false;
  bool warnedAboutText = false;

  std::mutex pendingMutex;  // guards pending and stopping
  std::condition_variable pendingChanged;
  bool pending = false;
  bool stopping = false;
  std::thread writer;

  std::mutex observersMutex;
  std::multimap<std::string, std::shared_ptr<DefaultsObservation::Entry>, std::less<>> observers;

  const DefaultsValue* effective(std::string_view key) const {
    if (auto it = stored.find(key); it != stored.end()) return &it->second;
    if (auto it = registered.find(key); it != registered.end()) return &it->second;
    return nullptr;
  }

  void load() {
    auto data = readFile(file, kMaxFileBytes);
    if (!data) {
      if (data.error().code == ENOENT) return;  // a first run
      if (data.error().code == EFBIG) return setAside("it is too large");
      Logger::main().error(
          "*** ERROR: Cannot read the user defaults: {}; changes made in this run will not be saved",
          data.error().debugDescription());
      writable = false;
      return;
    }
    auto settings = decodeSettings(*data);
    if (!settings) return setAside(settings.error());
    stored = std::move(*settings);
  }

  void setAside(const std::string& reason) {
    fs::path folder = file.parent_path();
    std::string name = findUnusedFilename(file.filename().string() + ".damaged-" + utcStamp(), folder);
    std::error_code error;
    fs::rename(file, folder / name, error);
    if (error) {
      Logger::main().error(
          "*** ERROR: The user defaults file \"{}\" is damaged ({}) and could not be moved aside ({}); the "
          "settings "
          "start empty and changes made in this run will not be saved",
          file.string(), reason, error.message());
      writable = false;
      return;
    }
    Logger::main().error(
        "*** ERROR: The user defaults file \"{}\" is damaged ({}); it was moved to \"{}\" and the "
        "settings start empty",
        file.string(), reason, name);
  }

  bool save() {
    std::lock_guard writing(writeMutex);
    if (!writable) return false;
    DefaultsDictionary snapshot;
    std::uint64_t count = 0;
    {
      std::shared_lock lock(mutex);
      count = changeCount;
      if (count == savedChangeCount) return true;
      snapshot = stored;
    }
    bool replaced = false;
    auto bytes = encodeSettings(snapshot, replaced);
    if (replaced && !warnedAboutText) {
      Logger::main().notice(
          "*** WARNING: The user defaults hold texts that are not UTF-8; they are saved with "
          "U+FFFD in place of each bad byte");
      warnedAboutText = true;
    }
    if (!bytes) {
      if (!lastWriteFailed)
        Logger::main().error("*** ERROR: Cannot save the user defaults: {}", bytes.error());
      lastWriteFailed = true;
      return false;
    }
    auto written = writeFileAtomically(file, *bytes);
    if (!written) {
      if (!lastWriteFailed)
        Logger::main().error("*** ERROR: Cannot save the user defaults: {}",
                             written.error().debugDescription());
      lastWriteFailed = true;
      return false;
    }
    lastWriteFailed = false;
    savedChangeCount = count;
    return true;
  }

  void scheduleWrite() {
    {
      std::lock_guard lock(pendingMutex);
      pending = true;
    }
    pendingChanged.notify_one();
  }

  void runWriter() {
    std::unique_lock lock(pendingMutex);
    while (true) {
      pendingChanged.wait(lock, [&] { return pending || stopping; });
      if (stopping) return;
      // Let a burst of changes finish before writing them together.
      pendingChanged.wait_for(lock, kWriteDelay, [&] { return stopping; });
      pending = false;
      lock.unlock();
      save();
      lock.lock();
    }
  }

  std::vector<std::shared_ptr<DefaultsObservation::Entry>> observersOf(std::string_view key) {
    std::lock_guard lock(observersMutex);
    std::vector<std::shared_ptr<DefaultsObservation::Entry>> found;
    auto [first, last] = observers.equal_range(key);
    for (auto it = first; it != last; ++it) found.push_back(it->second);
    return found;
  }

  void notify(std::string_view key) {
    for (const auto& entry : observersOf(key)) invoke(*entry, key);
  }
};

Defaults::Defaults(fs::path file) : state_(std::make_shared<State>()) {
  state_->file = std::move(file);
  state_->load();
  state_->writer = std::thread([state = state_.get()] { state->runWriter(); });
}

Defaults::~Defaults() {
  {
    std::lock_guard lock(state_->pendingMutex);
    state_->stopping = true;
  }
  state_->pendingChanged.notify_one();
  state_->writer.join();
  state_->save();
}

Defaults& Defaults::standard() {
  // The log is made first so that it outlives the settings, which are
  // written (and may log) when the program ends.
  Logger::main();
  static Defaults instance(standardFilePath());
  return instance;
}

fs::path Defaults::standardFilePath() {
  return configurationDirectory() / (std::string(kBundleIdentifier) + ".plist");
}

const fs::path& Defaults::filePath() const {
  return state_->file;
}

void Defaults::registerDefaults(const DefaultsDictionary& defaults) {
  std::vector<std::string> changed;
  {
    std::unique_lock lock(state_->mutex);
    for (const auto& [key, value] : defaults) {
      const bool shadowed = state_->stored.contains(key);
      auto it = state_->registered.find(key);
      if (!shadowed && (it == state_->registered.end() || !(it->second == value))) changed.push_back(key);
      state_->registered.insert_or_assign(key, value);
    }
  }
  for (const std::string& key : changed) state_->notify(key);
}

void Defaults::registerApplicationDefaults(const DefaultsDictionary& defaults) {
  bool again = false;
  {
    std::unique_lock lock(state_->mutex);
    again = state_->applicationDefaultsRegistered;
    state_->applicationDefaultsRegistered = true;
  }
  if (again) fatal("_performOneTimeInitialization() called more than once!");
  registerDefaults(defaults);
}

std::optional<DefaultsValue> Defaults::objectForKey(std::string_view key) const {
  std::shared_lock lock(state_->mutex);
  if (const DefaultsValue* value = state_->effective(key)) return *value;
  return std::nullopt;
}

std::optional<DefaultsValue> Defaults::storedObjectForKey(std::string_view key) const {
  std::shared_lock lock(state_->mutex);
  if (auto it = state_->stored.find(key); it != state_->stored.end()) return it->second;
  return std::nullopt;
}

bool Defaults::boolForKey(std::string_view key) const {
  std::shared_lock lock(state_->mutex);
  const DefaultsValue* value = state_->effective(key);
  if (!value) return false;
  if (auto* b = value->get<bool>()) return *b;
  if (auto* i = value->get<std::int64_t>()) return *i != 0;
  if (auto* d = value->get<double>()) return *d != 0;
  if (auto* s = value->get<std::string>()) return boolFromString(*s);
  return false;
}

std::int64_t Defaults::integerForKey(std::string_view key) const {
  std::shared_lock lock(state_->mutex);
  const DefaultsValue* value = state_->effective(key);
  if (!value) return 0;
  if (auto* i = value->get<std::int64_t>()) return *i;
  if (auto* d = value->get<double>()) return integerFromDouble(*d);
  if (auto* b = value->get<bool>()) return *b ? 1 : 0;
  if (auto* s = value->get<std::string>()) return integerFromString(*s);
  return 0;
}

double Defaults::doubleForKey(std::string_view key) const {
  std::shared_lock lock(state_->mutex);
  const DefaultsValue* value = state_->effective(key);
  if (!value) return 0;
  if (auto* d = value->get<double>()) return *d;
  if (auto* i = value->get<std::int64_t>()) return static_cast<double>(*i);
  if (auto* b = value->get<bool>()) return *b ? 1 : 0;
  if (auto* s = value->get<std::string>()) return doubleFromString(*s);
  return 0;
}

std::optional<std::string> Defaults::stringForKey(std::string_view key) const {
  std::shared_lock lock(state_->mutex);
  const DefaultsValue* value = state_->effective(key);
  if (!value) return std::nullopt;
  if (auto* s = value->get<std::string>()) return *s;
  if (auto* i = value->get<std::int64_t>()) return std::to_string(*i);
  if (auto* d = value->get<double>()) return fmt::format("{}", *d);
  if (auto* b = value->get<bool>()) return std::string(*b ? "1" : "0");
  return std::nullopt;
}

template <typename T>
std::optional<T> Defaults::valueOfKind(std::string_view key) const {
  std::shared_lock lock(state_->mutex);
  const DefaultsValue* value = state_->effective(key);
  if (const T* typed = value ? value->get<T>() : nullptr) return *typed;
  return std::nullopt;
}

std::optional<Data> Defaults::dataForKey(std::string_view key) const {
  return valueOfKind<Data>(key);
}
std::optional<Date> Defaults::dateForKey(std::string_view key) const {
  return valueOfKind<Date>(key);
}
std::optional<DefaultsArray> Defaults::arrayForKey(std::string_view key) const {
  return valueOfKind<DefaultsArray>(key);
}
std::optional<DefaultsDictionary> Defaults::dictionaryForKey(std::string_view key) const {
  return valueOfKind<DefaultsDictionary>(key);
}

void Defaults::setObject(std::string_view key, DefaultsValue value) {
  bool changed = false;
  bool storedChanged = false;
  {
    std::unique_lock lock(state_->mutex);
    const DefaultsValue* before = state_->effective(key);
    changed = !before || !(*before == value);
    auto it = state_->stored.find(key);
    storedChanged = it == state_->stored.end() || !(it->second == value);
    if (storedChanged) {
      state_->stored.insert_or_assign(std::string(key), std::move(value));
      ++state_->changeCount;
    }
  }
  if (storedChanged) state_->scheduleWrite();
  if (changed) state_->notify(key);
}

void Defaults::removeObjectForKey(std::string_view key) {
  bool changed = false;
  {
    std::unique_lock lock(state_->mutex);
    auto it = state_->stored.find(key);
    if (it == state_->stored.end()) return;
    DefaultsValue removed = std::move(it->second);
    state_->stored.erase(it);
    ++state_->changeCount;
    const DefaultsValue* fallback = state_->effective(key);
    changed = !fallback || !(*fallback == removed);
  }
  state_->scheduleWrite();
  if (changed) state_->notify(key);
}

bool Defaults::synchronize() {
  return state_->save();
}

DefaultsObservation Defaults::observe(std::string key, std::function<void(std::string_view key)> callback) {
  auto entry = std::make_shared<DefaultsObservation::Entry>();
  entry->key = key;
  entry->callback = std::move(callback);
  {
    std::lock_guard lock(state_->observersMutex);
    state_->observers.emplace(std::move(key), entry);
  }
  return DefaultsObservation(state_, std::move(entry));
}

DefaultsObservation::DefaultsObservation(DefaultsObservation&& other) noexcept
    : state_(std::move(other.state_)), entry_(std::move(other.entry_)) {}

DefaultsObservation& DefaultsObservation::operator=(DefaultsObservation&& other) noexcept {
  if (this != &other) {
    reset();
    state_ = std::move(other.state_);
    entry_ = std::move(other.entry_);
  }
  return *this;
}

void DefaultsObservation::reset() {
  if (!entry_) return;
  if (auto state = state_.lock()) {
    std::lock_guard lock(state->observersMutex);
    auto [first, last] = state->observers.equal_range(entry_->key);
    for (auto it = first; it != last; ++it) {
      if (it->second == entry_) {
        state->observers.erase(it);
        break;
      }
    }
  }
  {
    std::unique_lock lock(entry_->mutex);
    entry_->active = false;
    const auto own = std::count(callbacksOnThisThread.begin(), callbacksOnThisThread.end(), entry_.get());
    entry_->idle.wait(lock, [&] { return entry_->running == own; });
  }
  entry_.reset();
  state_.reset();
}

}  // namespace tarnovel::platform
