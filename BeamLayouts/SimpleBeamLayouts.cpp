#include "BeamLayouts/SimpleBeamLayouts.h"

#include "BeamLayouts/BeamLayoutCoding.h"
#include "platform/log/Assert.h"

#include <algorithm>

namespace tarnovel {

namespace {

// The closed range between two beams of a line of `count` beams; empty
// (reported) when either is not a beam.
BeamIndexSet lineSelection(std::int64_t count, BeamIndex anchor, BeamIndex current) {
  if (!checkBeamIndex(anchor, count) || !checkBeamIndex(current, count)) return {};
  return closedRangeBetween(anchor, current).indexSet();
}

std::size_t hashShape(std::size_t seed, ZQBeamShape shape) {
  return detail::combineHash(seed, std::hash<std::int64_t>{}(static_cast<std::int64_t>(shape)));
}

}  // namespace

// ---- Single

BeamIndexSet SingleBeamLayout::beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                                  std::optional<BeamIndex>, bool) const {
  return lineSelection(1, anchor, current);
}

void SingleBeamLayout::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "beamShape", beamShape_);
}

SingleBeamLayout SingleBeamLayout::decode(platform::Decoder& decoder) {
  return SingleBeamLayout(detail::decodeBeamShape(decoder.container()));
}

// ---- Strip

StripBeamLayout::StripBeamLayout(std::int64_t length, ZQBeamShape beamShape)
    : length_(std::max<std::int64_t>(length, 1)), beamShape_(beamShape) {}

void StripBeamLayout::setLength(std::int64_t length) {
  length_ = std::max<std::int64_t>(length, 1);
}

BeamIndexSet StripBeamLayout::beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                                 std::optional<BeamIndex> via, bool wrapsAround) const {
  if (!wrapsAround) return lineSelection(length_, anchor, current);
  if (!checkBeamIndex(anchor, length_) || !checkBeamIndex(current, length_)) return {};
  return detail::ringArcSelection(0, length_, anchor, current, via);
}

std::int64_t StripBeamLayout::maxLength(ZQFixtureType fixtureType) {
  switch (fixtureType) {
    case ZQFixtureType::LEDStrip:
      return 256;
    case ZQFixtureType::LEDBar:
      return 64;
    default:
      return 0;
  }
}

void StripBeamLayout::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "length", length_, "beamShape", beamShape_);
}

StripBeamLayout StripBeamLayout::decode(platform::Decoder& decoder) {
  auto container = decoder.container();
  std::int64_t length = detail::decodeCount(container, "length", 1, kMaxNumberOfBeams);
  return StripBeamLayout(length, detail::decodeBeamShape(container));
}

// ---- Array

BeamIndexSet ArrayBeamLayout::beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                                 std::optional<BeamIndex>, bool) const {
  return lineSelection(length_, anchor, current);
}

void ArrayBeamLayout::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "length", length_);
}

ArrayBeamLayout ArrayBeamLayout::decode(platform::Decoder& decoder) {
  return ArrayBeamLayout(detail::decodeCount(decoder.container(), "length", 1, kMaxNumberOfBeams));
}

// ---- No beams

BeamIndexSet NoBeamLayout::beamIndexesBetween(BeamIndex anchor, BeamIndex, std::optional<BeamIndex>,
                                              bool) const {
  checkBeamIndex(anchor, 0);
  return {};
}

void NoBeamLayout::encode(platform::Encoder& encoder) const {
  encoder.container();
}

NoBeamLayout NoBeamLayout::decode(platform::Decoder& decoder) {
  decoder.container();
  return {};
}

// ---- Undefined

BeamIndexSet UndefinedBeamLayout::beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                                     std::optional<BeamIndex>, bool) const {
  return lineSelection(numberOfBeams_, anchor, current);
}

std::int64_t UndefinedBeamLayout::minNumberOfBeams(ZQFixtureType fixtureType) {
  return fixtureType == ZQFixtureType::PARArray || fixtureType == ZQFixtureType::movingHeadArray ? 2 : 1;
}

std::int64_t UndefinedBeamLayout::maxNumberOfBeams(ZQFixtureType fixtureType) {
  switch (fixtureType) {
    case ZQFixtureType::PARArray:
    case ZQFixtureType::movingHeadArray:
      return 8;
    case ZQFixtureType::fogMachine:
      return 1;
    default:
      return 256;
  }
}

void UndefinedBeamLayout::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "numberOfBeams", numberOfBeams_);
}

UndefinedBeamLayout UndefinedBeamLayout::decode(platform::Decoder& decoder) {
  return UndefinedBeamLayout(detail::decodeCount(decoder.container(), "numberOfBeams", 1, kMaxNumberOfBeams));
}

}  // namespace tarnovel

std::size_t std::hash<tarnovel::SingleBeamLayout>::operator()(
    const tarnovel::SingleBeamLayout& layout) const noexcept {
  return tarnovel::hashShape(0, layout.beamShape());
}

std::size_t std::hash<tarnovel::StripBeamLayout>::operator()(
    const tarnovel::StripBeamLayout& layout) const noexcept {
  return tarnovel::hashShape(std::hash<std::int64_t>{}(layout.length()), layout.beamShape());
}

std::size_t std::hash<tarnovel::ArrayBeamLayout>::operator()(
    const tarnovel::ArrayBeamLayout& layout) const noexcept {
  return std::hash<std::int64_t>{}(layout.length());
}

std::size_t std::hash<tarnovel::NoBeamLayout>::operator()(const tarnovel::NoBeamLayout&) const noexcept {
  return 0;
}

std::size_t std::hash<tarnovel::UndefinedBeamLayout>::operator()(
    const tarnovel::UndefinedBeamLayout& layout) const noexcept {
  return std::hash<std::int64_t>{}(layout.numberOfBeams());
}
