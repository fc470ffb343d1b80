#pragma once

#include <fmt/core.h>

#include <source_location>
#include <string>
#include <string_view>

namespace tarnovel::platform {

// The two ways to report a programming error (docs/errors.md says when to
// use which). Messages say in plain words what was wrong and name the values
// involved.

// The program cannot go on sanely (a broken invariant, an index that would
// read or write past a table): logs the message and stops the program.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location location = std::source_location::current());

namespace detail {
void softAssertFailed(std::string_view file, unsigned line, const std::string& message);

template <typename T>
void appendItem(std::string& out, const T& item) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>)
    out += std::string_view(item);
  else
    out += fmt::format("{}", item);
}
}  // namespace detail

// The program can step round it (a caller's misuse that is answered with
// nothing, a state that does no harm): when the condition is false, writes
// "*** <file>:<line>: Assertion failed: " and the items joined by single
// spaces, literally, and goes on. It converts to the condition, so that the
// caller can make nothing:
//
//   if (!softAssert(index < count, "Setting index", index, "is past the last of", count)) return;
//   softAssert(false, "endUndoGrouping was called without a matching beginUndoGrouping");
template <typename... Items>
struct softAssert {
  softAssert(bool condition, const Items&... items,
             std::source_location location = std::source_location::current())
      : holds(condition) {
    if (condition) [[likely]]
      return;
    std::string message;
    bool first = true;
    ((message += first ? "" : " ", detail::appendItem(message, items), first = false), ...);
    detail::softAssertFailed(location.file_name(), location.line(), message);
  }
  explicit operator bool() const noexcept { return holds; }

  bool holds;
};
template <typename... Items>
softAssert(bool, const Items&...) -> softAssert<Items...>;

}  // namespace tarnovel::platform
