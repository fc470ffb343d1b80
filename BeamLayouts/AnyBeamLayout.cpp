#include "BeamLayouts/AnyBeamLayout.h"

#include "platform/coding/Coding.h"

namespace tarnovel {

// Every alternative is a layout kind, in the order of the kinds.
static_assert(std::variant_size_v<AnyBeamLayout> == kNumberOfBeamLayoutKinds);
static_assert(BeamLayout<SingleBeamLayout> && SingleBeamLayout::kind == BeamLayoutKind::single);
static_assert(BeamLayout<StripBeamLayout> && StripBeamLayout::kind == BeamLayoutKind::strip);
static_assert(BeamLayout<GridBeamLayout> && GridBeamLayout::kind == BeamLayoutKind::grid);
static_assert(BeamLayout<RowsBeamLayout> && RowsBeamLayout::kind == BeamLayoutKind::rows);
static_assert(BeamLayout<RingsBeamLayout> && RingsBeamLayout::kind == BeamLayoutKind::rings);
static_assert(BeamLayout<HexagonsBeamLayout> && HexagonsBeamLayout::kind == BeamLayoutKind::hexagons);
static_assert(BeamLayout<CoronaBeamLayout> && CoronaBeamLayout::kind == BeamLayoutKind::corona);
static_assert(BeamLayout<ArrayBeamLayout> && ArrayBeamLayout::kind == BeamLayoutKind::array);
static_assert(BeamLayout<NoBeamLayout> && NoBeamLayout::kind == BeamLayoutKind::none);
static_assert(BeamLayout<UndefinedBeamLayout> && UndefinedBeamLayout::kind == BeamLayoutKind::undefined);

std::string_view typeName(const AnyBeamLayout& layout) {
  return typeName(kindOf(layout));
}

std::string localizedTypeName(const AnyBeamLayout& layout) {
  return localizedTypeName(kindOf(layout));
}

bool isCoronaLayout(const AnyBeamLayout& layout) {
  return std::visit([](const auto& kind) { return std::remove_cvref_t<decltype(kind)>::isCoronaLayout; },
                    layout);
}

ZQBeamShape beamShape(const AnyBeamLayout& layout) {
  return std::visit([](const auto& kind) { return kind.beamShape(); }, layout);
}

std::int64_t numberOfBeams(const AnyBeamLayout& layout) {
  return std::visit([](const auto& kind) { return kind.numberOfBeams(); }, layout);
}

BeamIndex numberOfBeamsAsUInt16(const AnyBeamLayout& layout) {
  return numberOfBeamsAsUInt16(numberOfBeams(layout));
}

std::vector<BeamLayoutRegion> regions(const AnyBeamLayout& layout) {
  return std::visit([](const auto& kind) { return kind.regions(); }, layout);
}

BeamIndexSet beamIndexesBetween(const AnyBeamLayout& layout, BeamIndex anchor, BeamIndex current,
                                std::optional<BeamIndex> via, bool wrapsAround) {
  return std::visit(
      [&](const auto& kind) { return kind.beamIndexesBetween(anchor, current, via, wrapsAround); }, layout);
}

std::optional<ClosedBeamIndexRange> beamIndexRange(const AnyBeamLayout& layout, BeamIndex a, BeamIndex b) {
  return std::visit([&](const auto& kind) { return beamIndexRange(kind, a, b); }, layout);
}

AnyBeamLayout normalized(const AnyBeamLayout& layout) {
  if (numberOfBeams(layout) == 1) return SingleBeamLayout(beamShape(layout));
  return layout;
}

void encodeBeamLayout(platform::Encoder& encoder, const AnyBeamLayout& layout) {
  std::visit([&](const auto& kind) { kind.encode(encoder); }, layout);
}

AnyBeamLayout decodeBeamLayout(platform::Decoder& decoder, BeamLayoutKind kind) {
  switch (kind) {
    case BeamLayoutKind::single:
      return SingleBeamLayout::decode(decoder);
    case BeamLayoutKind::strip:
      return StripBeamLayout::decode(decoder);
    case BeamLayoutKind::grid:
      return GridBeamLayout::decode(decoder);
    case BeamLayoutKind::rows:
      return RowsBeamLayout::decode(decoder);
    case BeamLayoutKind::rings:
      return RingsBeamLayout::decode(decoder);
    case BeamLayoutKind::hexagons:
      return HexagonsBeamLayout::decode(decoder);
    case BeamLayoutKind::corona:
      return CoronaBeamLayout::decode(decoder);
    case BeamLayoutKind::array:
      return ArrayBeamLayout::decode(decoder);
    case BeamLayoutKind::none:
      return NoBeamLayout::decode(decoder);
    case BeamLayoutKind::undefined:
      return UndefinedBeamLayout::decode(decoder);
  }
  decoder.fail(platform::CodingErrorKind::dataCorrupted, "Unknown beam layout kind.");
}

std::size_t hashBeamLayout(const AnyBeamLayout& layout) {
  std::size_t seed = std::hash<std::string_view>{}(typeName(layout));
  std::size_t own = std::visit(
      [](const auto& kind) { return std::hash<std::remove_cvref_t<decltype(kind)>>{}(kind); }, layout);
  return detail::combineHash(seed, own);
}

}  // namespace tarnovel
