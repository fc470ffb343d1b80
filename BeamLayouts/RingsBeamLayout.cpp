#include "BeamLayouts/RingsBeamLayout.h"

#include "BeamLayouts/BeamLayoutCoding.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"

#include <algorithm>

namespace tarnovel {

namespace detail {

namespace {

bool isRing(std::int64_t ring) {
  return static_cast<bool>(platform::softAssert(ring >= 0 && ring < 4, "The ring index is outside 0 ... 3"));
}

}  // namespace

std::int64_t RingCounts::segmentsOfRing(std::int64_t ring) const {
  if (!isRing(ring)) return 0;
  return segments[std::size_t(ring)];
}

std::optional<RingAndOffset> RingCounts::ringAndOffsetOfBeam(BeamIndex beam) const {
  std::int64_t remaining = beam;
  for (std::size_t ring = 0; ring < segments.size(); ++ring) {
    if (remaining < segments[ring]) return RingAndOffset{std::int64_t(ring), remaining};
    remaining -= segments[ring];
  }
  return std::nullopt;
}

BeamIndexRange RingCounts::beamRangeOfRing(std::int64_t ring) const {
  if (!isRing(ring)) return {};
  std::int64_t start = 0;
  for (std::int64_t index = 0; index < ring; ++index) start += segments[std::size_t(index)];
  return beamIndexRangeClamped(start, start + segments[std::size_t(ring)]);
}

std::int64_t RingCounts::outermostRing() const {
  for (std::int64_t ring = 3; ring > 0; --ring)
    if (segments[std::size_t(ring)] > 0) return ring;
  return 0;
}

std::vector<std::int64_t> RingCounts::compactSegmentCounts() const {
  std::vector<std::int64_t> counts{segments[0]};
  for (std::size_t ring = 1; ring < segments.size(); ++ring)
    if (segments[ring] > 0) counts.push_back(segments[ring]);
  return counts;
}

std::int64_t RingCounts::compactRingIndex(std::int64_t ring) const {
  if (!isRing(ring) || ring == 0) return 0;
  std::int64_t index = 1;
  for (std::int64_t inner = 1; inner < ring; ++inner)
    if (segments[std::size_t(inner)] > 0) ++index;
  return index;
}

std::vector<BeamLayoutRegion> RingCounts::regions() const {
  std::vector<BeamLayoutRegion> result;
  std::int64_t outermost = outermostRing();
  for (std::int64_t ring = 0; ring < 4; ++ring) {
    std::int64_t count = segments[std::size_t(ring)];
    if (count <= 0) continue;
    std::string name;
    if (ring == 0)
      name = platform::localizedString(count == 1 ? "BeamLayoutRegion-CenterBeam"
                                                  : "BeamLayoutRegion-InnerRing");
    else if (ring == outermost)
      name = platform::localizedString("BeamLayoutRegion-OuterRing");
    else if (outermost == 2 && ring == 1)
      name = platform::localizedString("BeamLayoutRegion-MiddleRing");
    else
      name = localizedNumberedName("BeamLayoutRegion-RingNumber", ring + 1);
    result.push_back({std::move(name), BeamIndexSet::initWithRange(beamRangeOfRing(ring)), true});
  }
  return result;
}

BeamIndexSet RingCounts::beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                            std::optional<BeamIndex> via) const {
  if (!checkBeamIndex(anchor, total()) || !checkBeamIndex(current, total())) return {};
  return ringsSelection({segments.begin(), segments.end()}, anchor, current, via);
}

void RingCounts::setStoredCount(std::int64_t storedCount, std::int64_t ring) {
  if (!isRing(ring)) return;
  RingCounts changed = *this;
  changed.segments[std::size_t(ring)] = storedCount;
  if (changed.total() > 0) *this = changed;
}

void encodeRings(platform::Encoder& encoder, ZQBeamShape shape, const SegmentsByRing& segments) {
  std::vector<std::int64_t> counts(segments.begin(), segments.end());
  platform::encodeFields(encoder, "beamShape", shape, "segmentsByRing", counts);
}

std::pair<ZQBeamShape, SegmentsByRing> decodeRings(platform::Decoder& decoder, bool hexagonal) {
  auto container = decoder.container();
  ZQBeamShape shape = decodeBeamShape(container);
  auto counts = container.decode<std::vector<std::int64_t>>("segmentsByRing");
  if (counts.size() != 4)
    container.fail(platform::CodingErrorKind::dataCorrupted,
                   fmt::format("\"segmentsByRing\" holds {} counts, not 4.", counts.size()));
  SegmentsByRing segments{};
  std::int64_t total = 0;
  for (std::size_t ring = 0; ring < 4; ++ring) {
    std::int64_t count = counts[ring];
    if (count < 0 || count > kMaxNumberOfBeams)
      container.fail(
          platform::CodingErrorKind::dataCorrupted,
          fmt::format("Ring {} holds {} beams, outside 0 ... {}.", ring, count, kMaxNumberOfBeams));
    // The hexagon geometry places k beams on each of six sides; only the
    // centre may hold a single beam.
    if (hexagonal && count % 6 != 0 && !(ring == 0 && count == 1))
      container.fail(platform::CodingErrorKind::dataCorrupted,
                     fmt::format("Hexagon ring {} cannot hold {} beams.", ring, count));
    segments[ring] = count;
    total += count;
  }
  if (total < 1 || total > kMaxNumberOfBeams)
    container.fail(platform::CodingErrorKind::dataCorrupted,
                   fmt::format("Rings need 1 ... {} beams in all, not {}.", kMaxNumberOfBeams, total));
  return {shape, segments};
}

std::size_t hashRings(ZQBeamShape shape, const SegmentsByRing& segments) {
  std::size_t seed = std::hash<std::int64_t>{}(static_cast<std::int64_t>(shape));
  for (std::int64_t count : segments) seed = combineHash(seed, std::hash<std::int64_t>{}(count));
  return seed;
}

}  // namespace detail

// ---- Rings

void RingsBeamLayout::setNumberOfSegments(std::int64_t count, std::int64_t ring) {
  counts_.setStoredCount(std::clamp<std::int64_t>(count, 0, maxNumberOfSegments), ring);
}

BeamIndexSet RingsBeamLayout::beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                                 std::optional<BeamIndex> via, bool) const {
  return counts_.beamIndexesBetween(anchor, current, via);
}

void RingsBeamLayout::encode(platform::Encoder& encoder) const {
  detail::encodeRings(encoder, beamShape_, counts_.segments);
}

RingsBeamLayout RingsBeamLayout::decode(platform::Decoder& decoder) {
  auto [shape, segments] = detail::decodeRings(decoder, false);
  RingsBeamLayout layout(shape);
  layout.counts_.segments = segments;
  return layout;
}

// ---- Hexagons

void HexagonsBeamLayout::setNumberOfSegments(std::int64_t count, std::int64_t ring) {
  std::int64_t stored;
  if (ring == 0 && count == 1) {
    stored = 1;
  } else {
    double sides = double(std::clamp<std::int64_t>(count, 0, maxNumberOfSegments)) / 6.0;
    stored = std::int64_t(roundHalfAwayFromZero(sides)) * 6;
  }
  counts_.setStoredCount(stored, ring);
}

BeamIndexSet HexagonsBeamLayout::beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                                    std::optional<BeamIndex> via, bool) const {
  return counts_.beamIndexesBetween(anchor, current, via);
}

void HexagonsBeamLayout::encode(platform::Encoder& encoder) const {
  detail::encodeRings(encoder, beamShape_, counts_.segments);
}

HexagonsBeamLayout HexagonsBeamLayout::decode(platform::Decoder& decoder) {
  auto [shape, segments] = detail::decodeRings(decoder, true);
  HexagonsBeamLayout layout(shape);
  layout.counts_.segments = segments;
  return layout;
}

}  // namespace tarnovel

std::size_t std::hash<tarnovel::RingsBeamLayout>::operator()(
    const tarnovel::RingsBeamLayout& layout) const noexcept {
  return tarnovel::detail::hashRings(layout.beamShape(), layout.segmentsByRing());
}

std::size_t std::hash<tarnovel::HexagonsBeamLayout>::operator()(
    const tarnovel::HexagonsBeamLayout& layout) const noexcept {
  return tarnovel::detail::hashRings(layout.beamShape(), layout.segmentsByRing());
}
