#pragma once

#include "platform/coding/CodingError.h"
#include "platform/coding/CodingValue.h"
#include "platform/core/Data.h"

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace tarnovel::platform {

// The back ends: value trees to bytes and back. Most code uses the typed
// entry points of Coding.h instead; these are for tools and golden tests.

// A binary property list ("bplist00"). Integers keep their exact 64-bit value
// (an unsigned one above INT64_MAX is written in the format's 16-byte form),
// reals and dates are 64-bit floats, so NaN and infinities survive; null is
// the format's null object.
std::expected<Data, CodingError> writeBinaryPropertyList(const CodingValue& value);

// A binary or an XML property list; which one is told by its first bytes.
// Damaged or hostile input (truncated, bad offsets, cycles, nesting deeper than
// kCodingMaxDepth, references that would multiply the data) yields
// dataCorrupted; nothing is read out of bounds and the memory used stays
// proportional to the input.
std::expected<CodingValue, CodingError> readPropertyList(std::span<const std::uint8_t> data);

struct JSONWritingOptions {
  bool prettyPrinted = false;  // two-space indentation, one value per line
  bool sortedKeys = true;      // keys in byte order; else in the order they were encoded
};

// JSON text (UTF-8). Dates are written as seconds since 2001-01-01 (a number),
// data as Base64 text. NaN and infinities have no JSON form: writing one fails
// with invalidValue naming its coding path.
std::expected<std::string, CodingError> writeJSON(const CodingValue& value, JSONWritingOptions options = {});

// Parses JSON text into a tree of null, booleans, integers (exact up to 64
// bits), reals, strings, arrays and dictionaries; the decoder turns numbers
// into dates and Base64 text into data where those are asked for.
std::expected<CodingValue, CodingError> readJSON(std::string_view text);

}  // namespace tarnovel::platform
