#pragma once

#include "platform/defaults/DefaultsValue.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::platform {

class DefaultsObservation;

// The user's settings: values the user (or the program for the user) stored,
// over registered defaults that live only for the process. A read answers the
// stored value, else the registered one, else nothing; the typed reads turn
// nothing into false, 0, 0.0 or none.
//
// Stored values live in one binary property list. It is read when the object
// is made and written in the background shortly after changes (several
// changes in a row become one write), at synchronize() and when the object
// goes away; the standard instance goes away at normal exit. A file that
// cannot be understood is renamed to "<name>.damaged-<UTC time>" beside
// itself, the error is logged, and the settings start empty.
//
// Every member may be called from any thread. Observers are called on the
// thread that made the change, after it was made, with no lock held.
class Defaults {
 public:
  // The settings of one file (tests make two on the same folder to play two runs).
  explicit Defaults(std::filesystem::path file);
  ~Defaults();
  Defaults(const Defaults&) = delete;
  Defaults& operator=(const Defaults&) = delete;

  // The process's settings: "org.tarnovel.Tarnovel.plist" in the configuration
  // folder, opened on first use.
  static Defaults& standard();
  static std::filesystem::path standardFilePath();

  const std::filesystem::path& filePath() const;

  // Adds defaults for keys; a later registration of a key replaces the
  // earlier default. Registered values are never written to the file.
  // Components register their own keys with this when they are first used.
  void registerDefaults(const DefaultsDictionary& defaults);
  // The application's start-up registration, allowed once per instance: a
  // second call is a programming error that stops the program with
  // "_performOneTimeInitialization() called more than once!".
  void registerApplicationDefaults(const DefaultsDictionary& defaults);

  // The stored value, else the registered default.
  std::optional<DefaultsValue> objectForKey(std::string_view key) const;
  // The stored value only (registered defaults ignored): whether the user or
  // the program ever stored something under the key.
  std::optional<DefaultsValue> storedObjectForKey(std::string_view key) const;

  // Typed reads with the usual lenient conversions:
  // - bool: a boolean as it is; a number is true when not 0; a string is true
  //   when, after leading white space, an optional sign and leading zeros, it
  //   starts with Y, y, T, t or a digit 1-9 ("YES", "true", "1", "01").
  // - integer: an integer as it is; a double cut towards zero and clamped to
  //   the 64-bit range (NaN gives 0); a boolean 0 or 1; a string's leading
  //   decimal integer after white space ("12abc" 12, "3.7" 3, "x" 0).
  // - double: a number as it is; a boolean 0 or 1; a string's leading decimal
  //   number after white space ("2.5e3" 2500, "x" 0).
  // - string: a string as it is; an integer or a double in decimal ("42",
  //   "0.5"); a boolean "1" or "0"; other kinds none.
  // - data, date, array and dictionary: only a value of that kind.
  // Anything else, and a missing key, reads false, 0, 0.0 or none.
  bool boolForKey(std::string_view key) const;
  std::int64_t integerForKey(std::string_view key) const;
  double doubleForKey(std::string_view key) const;
  std::optional<std::string> stringForKey(std::string_view key) const;
  std::optional<Data> dataForKey(std::string_view key) const;
  std::optional<Date> dateForKey(std::string_view key) const;
  std::optional<DefaultsArray> arrayForKey(std::string_view key) const;
  std::optional<DefaultsDictionary> dictionaryForKey(std::string_view key) const;

  void setObject(std::string_view key, DefaultsValue value);
  void setBool(std::string_view key, bool value) { setObject(key, DefaultsValue(value)); }
  void setInteger(std::string_view key, std::int64_t value) { setObject(key, DefaultsValue(value)); }
  void setDouble(std::string_view key, double value) { setObject(key, DefaultsValue(value)); }
  void setString(std::string_view key, std::string_view value) { setObject(key, DefaultsValue(value)); }
  // Forgets the stored value; reads fall back to the registered default.
  void removeObjectForKey(std::string_view key);

  // Writes pending changes now. False when they could not be written (the
  // error is logged) or when this instance does not write its file because
  // it could not read it.
  bool synchronize();

  // Calls back whenever what reads of the key answer changes (a write, a
  // removal, a registration), on the changing thread. Keep the observation
  // alive as long as the callback should run; destroying it stops the
  // callbacks and waits for one running on another thread. Observations may
  // be added and removed from inside callbacks.
  [[nodiscard]] DefaultsObservation observe(std::string key,
                                            std::function<void(std::string_view key)> callback);

  struct State;

 private:
  template <typename T>
  std::optional<T> valueOfKind(std::string_view key) const;

  std::shared_ptr<State> state_;
};

// Ends its observation when destroyed or reset.
class DefaultsObservation {
 public:
  DefaultsObservation() = default;
  ~DefaultsObservation() { reset(); }
  DefaultsObservation(DefaultsObservation&& other) noexcept;
  DefaultsObservation& operator=(DefaultsObservation&& other) noexcept;
  DefaultsObservation(const DefaultsObservation&) = delete;
  DefaultsObservation& operator=(const DefaultsObservation&) = delete;

  void reset();
  explicit operator bool() const { return entry_ != nullptr; }

  struct Entry;

 private:
  friend class Defaults;
  DefaultsObservation(std::weak_ptr<Defaults::State> state, std::shared_ptr<Entry> entry)
      : state_(std::move(state)), entry_(std::move(entry)) {}
  std::weak_ptr<Defaults::State> state_;
  std::shared_ptr<Entry> entry_;
};

}  // namespace tarnovel::platform
