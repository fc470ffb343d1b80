#include "platform/defaults/Defaults.h"

#include "platform/core/Version.h"
#include "platform/files/Files.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <fmt/core.h>
#include <plist/plist.h>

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
// Deeper nesting is refused before the property-list parser sees it: the
// parser recurses once per level and would run out of stack.
constexpr int kMaxDepth = 256;
// Changes within this span after the first one share one write.
constexpr auto kWriteDelay = std::chrono::milliseconds(500);

// ---- The shape of a binary property list, checked without recursion ----

std::uint64_t readBigEndian(const std::uint8_t* bytes, unsigned size) {
  std::uint64_t value = 0;
  for (unsigned i = 0; i < size; ++i) value = (value << 8) | bytes[i];
  return value;
}

// Checks that the bytes are a binary property list whose object graph has no
// cycles, nests at most kMaxDepth containers deep and refers only to objects
// that exist. Only the containers are looked into; libplist checks the rest.
std::optional<std::string> binaryPropertyListShapeError(const Data& data) {
  constexpr std::size_t kHeader = 8, kTrailer = 32;
  if (data.size() < kHeader + kTrailer + 1) return "it is too short to be a property list";
  if (std::string_view(reinterpret_cast<const char*>(data.data()), 7) != "bplist0")
    return "it is not a binary property list";
  const std::uint8_t* trailer = data.data() + data.size() - kTrailer;
  const unsigned offsetSize = trailer[6];
  const unsigned refSize = trailer[7];
  const std::uint64_t objectCount = readBigEndian(trailer + 8, 8);
  const std::uint64_t topObject = readBigEndian(trailer + 16, 8);
  const std::uint64_t tableOffset = readBigEndian(trailer + 24, 8);
  const std::uint64_t tableEnd = data.size() - kTrailer;
  if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objectCount == 0 ||
      topObject >= objectCount || tableOffset < kHeader || tableOffset > tableEnd ||
      objectCount > (tableEnd - tableOffset) / offsetSize)
    return "its trailer is damaged";

  struct Container {
    std::uint64_t refsStart = 0;  // byte offset of the first reference
    std::uint64_t refCount = 0;   // 0 for anything that is not a container
  };
  // Where the object's references are, or an error.
  auto containerAt = [&](std::uint64_t object, Container& out) -> bool {
    std::uint64_t offset = readBigEndian(data.data() + tableOffset + object * offsetSize, offsetSize);
    if (offset < kHeader || offset >= tableOffset) return false;
    const std::uint8_t marker = data[offset];
    const unsigned kind = marker >> 4;
    out = Container{};
    if (kind != 0xA && kind != 0xC && kind != 0xD) return true;
    std::uint64_t count = marker & 0x0F;
    std::uint64_t position = offset + 1;
    if (count == 0x0F) {
      if (position >= tableOffset || (data[position] >> 4) != 0x1) return false;
      unsigned size = 1u << (data[position] & 0x0F);
      if (size > 8 || position + 1 + size > tableOffset) return false;
      count = readBigEndian(data.data() + position + 1, size);
      position += 1 + size;
    }
    const std::uint64_t refCount = kind == 0xD ? count * 2 : count;
    if (count > tableOffset || refCount > (tableOffset - position) / refSize) return false;
    out = Container{position, refCount};
    return true;
  };

  // Depth-first walk with an explicit stack. Objects already walked are not
  // walked again, so shared objects cost nothing extra.
  enum : std::uint8_t { unseen, onPath, done };
  std::vector<std::uint8_t> state(objectCount, unseen);
  struct Frame {
    Container container;
    std::uint64_t next = 0;
    std::uint64_t object = 0;
  };
  std::vector<Frame> path;
  auto enter = [&](std::uint64_t object) -> std::optional<std::string> {
    Container container;
    if (!containerAt(object, container)) return "an object is damaged";
    if (container.refCount == 0) {
      state[object] = done;
      return std::nullopt;
    }
    if (path.size() >= static_cast<std::size_t>(kMaxDepth)) return "it nests too deeply";
    state[object] = onPath;
    path.push_back(Frame{container, 0, object});
    return std::nullopt;
  };
  if (auto error = enter(topObject)) return error;
  while (!path.empty()) {
    Frame& frame = path.back();
    if (frame.next == frame.container.refCount) {
      state[frame.object] = done;
      path.pop_back();
      continue;
    }
    std::uint64_t child = readBigEndian(data.data() + frame.container.refsStart + frame.next * refSize, refSize);
    ++frame.next;
    if (child >= objectCount) return "an object refers to nothing";
    if (state[child] == onPath) return "an object contains itself";
    if (state[child] == done) continue;
    if (auto error = enter(child)) return error;
  }
  return std::nullopt;
}

// ---- libplist nodes to and from values ----

struct PlistDeleter {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// libplist keeps a date as seconds since 2001 in a double and hands it out as
// whole seconds cut towards zero plus the magnitude of the rest in
// microseconds; dates are stored to the microsecond within ±68 years of 2001
// (beyond, they are clamped). The sign of a date less than a second before
// 2001 is lost in that hand-out, so such a date comes back after 2001.
constexpr double kLatestStorableDate = 2147483647.0;

plist_t newDateNode(Date date) {
  double seconds = date.timeIntervalSinceReferenceDate;
  if (std::isnan(seconds)) seconds = 0;
  seconds = std::clamp(seconds, -kLatestStorableDate, kLatestStorableDate);
  double whole = std::trunc(seconds);
  auto micro = static_cast<std::int32_t>(std::round((seconds - whole) * 1e6));
  return plist_new_date(static_cast<std::int32_t>(whole), micro);
}

Date dateFromNode(plist_t node) {
  std::int32_t seconds = 0, micro = 0;
  plist_get_date_val(node, &seconds, &micro);
  double fraction = std::abs(static_cast<double>(micro)) / 1e6;
  return Date{seconds < 0 ? seconds - fraction : seconds + fraction};
}

plist_t nodeFromValue(const DefaultsValue& value) {
  return std::visit(
      [](const auto& v) -> plist_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          return plist_new_bool(v ? 1 : 0);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return plist_new_uint(static_cast<std::uint64_t>(v));
        } else if constexpr (std::is_same_v<T, double>) {
          return plist_new_real(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return plist_new_string(v.c_str());
        } else if constexpr (std::is_same_v<T, Data>) {
          return plist_new_data(reinterpret_cast<const char*>(v.data()), v.size());
        } else if constexpr (std::is_same_v<T, Date>) {
          return newDateNode(v);
        } else if constexpr (std::is_same_v<T, DefaultsArray>) {
          plist_t array = plist_new_array();
          for (const DefaultsValue& item : v) plist_array_append_item(array, nodeFromValue(item));
          return array;
        } else {
          plist_t dict = plist_new_dict();
          for (const auto& [key, item] : v) plist_dict_set_item(dict, key.c_str(), nodeFromValue(item));
          return dict;
        }
      },
      value.storage());
}

std::optional<DefaultsDictionary> dictionaryFromNode(plist_t node);

// Nesting is bounded by the shape check above.
std::optional<DefaultsValue> valueFromNode(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return DefaultsValue(value != 0);
    }
    case PLIST_UINT: {
      std::uint64_t value = 0;
      plist_get_uint_val(node, &value);
      return DefaultsValue(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return DefaultsValue(value);
    }
    case PLIST_STRING: {
      char* text = nullptr;
      plist_get_string_val(node, &text);
      std::string value = text ? text : "";
      std::free(text);
      return DefaultsValue(std::move(value));
    }
    case PLIST_DATA: {
      std::uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(node, &length);
      const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
      return DefaultsValue(bytes ? Data(begin, begin + length) : Data());
    }
    case PLIST_DATE: return DefaultsValue(dateFromNode(node));
    case PLIST_ARRAY: {
      DefaultsArray array;
      const std::uint32_t count = plist_array_get_size(node);
      array.reserve(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        auto item = valueFromNode(plist_array_get_item(node, i));
        if (!item) return std::nullopt;
        array.push_back(std::move(*item));
      }
      return DefaultsValue(std::move(array));
    }
    case PLIST_DICT: {
      auto dict = dictionaryFromNode(node);
      if (!dict) return std::nullopt;
      return DefaultsValue(std::move(*dict));
    }
    default: return std::nullopt;  // references and other kinds a settings file never holds
  }
}

std::optional<DefaultsDictionary> dictionaryFromNode(plist_t node) {
  DefaultsDictionary dict;
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(node, &iter);
  bool ok = true;
  while (ok) {
    char* key = nullptr;
    plist_t item = nullptr;
    plist_dict_next_item(node, iter, &key, &item);
    if (!item) {
      std::free(key);
      break;
    }
    auto value = valueFromNode(item);
    if (value && key)
      dict.insert_or_assign(std::string(key), std::move(*value));
    else
      ok = false;
    std::free(key);
  }
  std::free(iter);
  if (!ok) return std::nullopt;
  return dict;
}

// The stored settings in a file's bytes, or why they cannot be read.
std::expected<DefaultsDictionary, std::string> decodeSettings(const Data& data) {
  if (auto error = binaryPropertyListShapeError(data)) return std::unexpected(*error);
  if (data.size() > std::numeric_limits<std::uint32_t>::max()) return std::unexpected("it is too large");
  plist_t parsed = nullptr;
  plist_from_bin(reinterpret_cast<const char*>(data.data()), static_cast<std::uint32_t>(data.size()), &parsed);
  PlistPtr root(parsed);
  if (!root) return std::unexpected("it is not a valid property list");
  if (plist_get_node_type(parsed) != PLIST_DICT) return std::unexpected("its top level is not a dictionary");
  auto settings = dictionaryFromNode(parsed);
  if (!settings) return std::unexpected("it holds values that are not settings");
  return std::move(*settings);
}

Data encodeSettings(const DefaultsDictionary& settings) {
  PlistPtr root(nodeFromValue(DefaultsValue(settings)));
  char* bytes = nullptr;  // must start null: libplist leaves a non-null pointer untouched and writes nothing
  std::uint32_t length = 0;
  plist_to_bin(static_cast<plist_t>(root.get()), &bytes, &length);
  Data data(reinterpret_cast<const std::uint8_t*>(bytes), reinterpret_cast<const std::uint8_t*>(bytes) + length);
  plist_to_bin_free(bytes);
  return data;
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

  bool writable = true;  // false when an existing file could not be read
  std::mutex writeMutex;  // one write at a time; guards the fields below
  std::uint64_t savedChangeCount = 0;
  bool lastWriteFailed = false;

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
      Logger::main().error("*** ERROR: Cannot read the user defaults: {}; changes made in this run will not be saved",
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
          "*** ERROR: The user defaults file \"{}\" is damaged ({}) and could not be moved aside ({}); the settings "
          "start empty and changes made in this run will not be saved",
          file.string(), reason, error.message());
      writable = false;
      return;
    }
    Logger::main().error("*** ERROR: The user defaults file \"{}\" is damaged ({}); it was moved to \"{}\" and the "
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
    auto written = writeFileAtomically(file, encodeSettings(snapshot));
    if (!written) {
      if (!lastWriteFailed)
        Logger::main().error("*** ERROR: Cannot save the user defaults: {}", written.error().debugDescription());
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

const fs::path& Defaults::filePath() const { return state_->file; }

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

std::optional<Data> Defaults::dataForKey(std::string_view key) const { return valueOfKind<Data>(key); }
std::optional<Date> Defaults::dateForKey(std::string_view key) const { return valueOfKind<Date>(key); }
std::optional<DefaultsArray> Defaults::arrayForKey(std::string_view key) const { return valueOfKind<DefaultsArray>(key); }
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

bool Defaults::synchronize() { return state_->save(); }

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
