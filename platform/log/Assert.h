#pragma once

#include <fmt/core.h>

#include <source_location>
#include <string>
#include <string_view>

namespace tarnovel::platform {

// A programming error: logs the message and stops the program.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location location = std::source_location::current());

// The application's assertion handler: logs "*** Assertion failure in <function>,
// <file>:<line>" and the description, and lets execution go on.
void assertionFailure(std::string_view description,
                      std::source_location location = std::source_location::current());

// Reports a failed parameter check ("Invalid parameter not satisfying: <condition>")
// to the assertion handler. Returns the condition so the caller can make nothing:
//   if (!parameterAssert(index < count, "index < count")) return;
bool parameterAssert(bool condition, std::string_view conditionText,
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

// Reports a broken expectation that the program survives: when the condition
// is false, writes "*** <file>:<line>: Assertion failed: " and the items
// joined by single spaces, literally, and continues.
//   softAssert(index < count, "index", index, "out of range");
template <typename... Items>
struct softAssert {
  softAssert(bool condition, const Items&... items,
             std::source_location location = std::source_location::current()) {
    if (condition) [[likely]]
      return;
    std::string message;
    bool first = true;
    ((message += first ? "" : " ", detail::appendItem(message, items), first = false), ...);
    detail::softAssertFailed(location.file_name(), location.line(), message);
  }
};
template <typename... Items>
softAssert(bool, const Items&...) -> softAssert<Items...>;

}  // namespace tarnovel::platform
