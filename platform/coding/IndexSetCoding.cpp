#include "platform/coding/IndexSetCoding.h"

#include <limits>
#include <vector>

namespace tarnovel::platform {

void CodingTraits<IndexSet>::encode(Encoder& encoder, const IndexSet& set) {
  UnkeyedEncodingContainer ranges = encoder.unkeyedContainer();
  for (const IndexRange& range : set.ranges()) {
    UnkeyedEncodingContainer pair = ranges.nestedUnkeyedContainer();
    pair.encode(range.location);
    pair.encode(range.length);
  }
}

IndexSet CodingTraits<IndexSet>::decode(Decoder& decoder) {
  UnkeyedDecodingContainer ranges = decoder.unkeyedContainer();
  std::vector<IndexRange> read;
  read.reserve(ranges.count());
  while (!ranges.isAtEnd()) {
    UnkeyedDecodingContainer pair = ranges.nestedUnkeyedContainer();
    if (pair.count() != 2)
      pair.fail(CodingErrorKind::dataCorrupted, "Expected a range as [location, length].", "IndexRange");
    IndexRange range;
    range.location = pair.decode<std::uint64_t>();
    range.length = pair.decode<std::uint64_t>();
    // The set clamps such a range silently; from a file it means damage.
    if (range.length > std::numeric_limits<std::uint64_t>::max() - range.location)
      pair.fail(CodingErrorKind::dataCorrupted, "The range reaches beyond the largest index.", "IndexRange");
    read.push_back(range);
  }
  return IndexSet::fromRanges(read);
}

}  // namespace tarnovel::platform
