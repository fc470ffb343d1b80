#pragma once

#include <any>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnovel::platform {

// The decoding context of the current thread: entries such as
// "ZQDocumentCreatorVersion" (a std::string) or "ZQExpectsMutableFPStore" (a
// bool) that a file reader sets for the decoders of the objects it reads.
// Entries exist only inside a DecodingContextScope, so none survives a read,
// whichever way the read ends. Every thread has its own context.
class DecodingContext {
 public:
  static const std::any* find(std::string_view key);
  static bool contains(std::string_view key) { return find(key) != nullptr; }
  // An entry that holds a std::string.
  static std::optional<std::string> string(std::string_view key);
  // An entry that holds a bool, or an integer (non-zero is true).
  static std::optional<bool> boolean(std::string_view key);
  // An entry that holds a bool, an integer or a double.
  static std::optional<double> number(std::string_view key);
  // An entry that holds exactly a T.
  template <class T>
  static const T* get(std::string_view key) {
    const std::any* entry = find(key);
    return entry ? std::any_cast<T>(entry) : nullptr;
  }

  // Sets an entry in the innermost open scope of this thread, which takes it
  // away again when it closes (for values that one decoder relays to another
  // within a read). False, and nothing set, when no scope is open. The
  // unarchiver opens a scope around every read.
  static bool setInInnermostScope(std::string key, std::any value);
};

// Sets decoding-context entries for as long as it lives. On destruction every
// entry it set is restored to what it was before (removed, or the value of
// an enclosing scope), also when an error or an exception ends the read.
// Scopes nest and must end in reverse order of their start, on the thread
// that started them (they cannot be moved or copied).
class DecodingContextScope {
 public:
  DecodingContextScope();
  ~DecodingContextScope();
  DecodingContextScope(const DecodingContextScope&) = delete;
  DecodingContextScope& operator=(const DecodingContextScope&) = delete;

  void set(std::string key, std::any value);
  // Texts are stored as std::string, whatever form they are given in.
  void set(std::string key, const char* value) { set(std::move(key), std::any(std::string(value))); }
  void set(std::string key, std::string_view value) { set(std::move(key), std::any(std::string(value))); }
  void set(std::string key, std::string value) { set(std::move(key), std::any(std::move(value))); }
  // Hides an entry of an enclosing scope while this scope lives.
  void remove(std::string key);

 private:
  struct Saved {
    std::string key;
    std::optional<std::any> previous;
  };
  void save(const std::string& key);
  std::vector<Saved> saved_;
};

}  // namespace tarnovel::platform
