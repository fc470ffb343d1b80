#pragma once

// The pieces of the compact, JSON-like texts that value trees (property
// lists, coding values) give for logs and test messages. One writer, so
// that every tree shows a value the same way:
//
//   appendDescriptionReal(out, 2.0);            // 2.0   (nan, inf and -inf as words)
//   appendDescriptionQuoted(out, "a\"b\n");     // "a\"b\n"
//   appendDescriptionData(out, bytes);          // <00ff>
//   appendDescriptionList(out, '[', ']', elements, [&](const auto& e) { ...; });

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarnovel::platform {

// Shortest round-trip form, with ".0" on whole numbers so that reals and
// integers differ.
void appendDescriptionReal(std::string& out, double value);
// Between double quotes, escaped as appendJSONEscaped does.
void appendDescriptionQuoted(std::string& out, std::string_view text);
// The text as the inside of a JSON string: quotes and backslashes escaped,
// newline and tab as \n and \t, other control characters as \u00XX.
void appendJSONEscaped(std::string& out, std::string_view text);
// Lower-case hexadecimal between angle brackets.
void appendDescriptionData(std::string& out, std::span<const std::uint8_t> bytes);

// The elements between the brackets, separated by ", "; `appendElement`
// writes one.
template <typename Range, typename AppendElement>
void appendDescriptionList(std::string& out, char open, char close, const Range& elements,
                           AppendElement appendElement) {
  out += open;
  bool first = true;
  for (const auto& element : elements) {
    if (!first) out += ", ";
    first = false;
    appendElement(element);
  }
  out += close;
}

}  // namespace tarnovel::platform
