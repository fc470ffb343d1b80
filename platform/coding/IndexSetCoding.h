#pragma once

// The keyed serialised form of IndexSet: an array of its ranges in ascending
// order, each the two-element array [location, length]; {0, 1, 2, 7} is
// [[0, 3], [7, 1]] and the empty set is []. Reading accepts ranges in any
// order, overlapping or empty, and merges them; it refuses an element that is
// not such a pair of unsigned integers, and a range that would reach beyond
// the largest index (dataCorrupted).

#include "platform/coding/Coding.h"
#include "platform/core/IndexSet.h"

namespace tarnovel::platform {

template <>
struct CodingTraits<IndexSet> {
  static void encode(Encoder& encoder, const IndexSet& set);
  static IndexSet decode(Decoder& decoder);
};

}  // namespace tarnovel::platform
