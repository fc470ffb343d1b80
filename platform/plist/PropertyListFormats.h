#pragma once

// Private to platform/plist: the two formats behind PropertyList.h. Failures
// are thrown as Failure and turned into errors at the entry points.

#include "platform/plist/PropertyList.h"

#include <string>

namespace tarnovel::platform::plist::detail {

struct Failure {
  PropertyListError code;
  std::string description;
};

Data writeBinaryData(const Node& root, const WriteOptions& options);
Node readBinaryData(std::span<const std::uint8_t> bytes, const ReadOptions& options);
Node readXMLData(std::string_view text, const ReadOptions& options);

// Makes the keys of a dictionary just read unique (the last value counts, at
// the place of the first), or sorts them by byte order.
void finishDictionary(Dict& entries, bool sortKeys);

}  // namespace tarnovel::platform::plist::detail
