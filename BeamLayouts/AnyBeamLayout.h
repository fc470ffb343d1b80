#pragma once

// A layout of any kind, the operations every kind answers, and the wrapper
// that compares and hashes layouts of unknown kind.

#include "BeamLayouts/BeamLayout.h"
#include "BeamLayouts/CoronaBeamLayout.h"
#include "BeamLayouts/GridBeamLayout.h"
#include "BeamLayouts/RingsBeamLayout.h"
#include "BeamLayouts/RowsBeamLayout.h"
#include "BeamLayouts/SimpleBeamLayouts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnovel {

// The alternatives are in the order of BeamLayoutKind.
using AnyBeamLayout =
    std::variant<SingleBeamLayout, StripBeamLayout, GridBeamLayout, RowsBeamLayout, RingsBeamLayout,
                 HexagonsBeamLayout, CoronaBeamLayout, ArrayBeamLayout, NoBeamLayout, UndefinedBeamLayout>;

inline BeamLayoutKind kindOf(const AnyBeamLayout& layout) {
  return static_cast<BeamLayoutKind>(layout.index());
}
std::string_view typeName(const AnyBeamLayout& layout);
std::string localizedTypeName(const AnyBeamLayout& layout);
bool isCoronaLayout(const AnyBeamLayout& layout);
ZQBeamShape beamShape(const AnyBeamLayout& layout);
std::int64_t numberOfBeams(const AnyBeamLayout& layout);
BeamIndex numberOfBeamsAsUInt16(const AnyBeamLayout& layout);
std::vector<BeamLayoutRegion> regions(const AnyBeamLayout& layout);
BeamIndexSet beamIndexesBetween(const AnyBeamLayout& layout, BeamIndex anchor, BeamIndex current,
                                std::optional<BeamIndex> via = std::nullopt, bool wrapsAround = false);
std::optional<ClosedBeamIndexRange> beamIndexRange(const AnyBeamLayout& layout, BeamIndex a, BeamIndex b);

// A layout of exactly one beam becomes a single-beam layout of the same
// beam shape; any other layout stays as it is.
AnyBeamLayout normalized(const AnyBeamLayout& layout);
template <BeamLayout L>
AnyBeamLayout normalized(const L& layout) {
  return normalized(AnyBeamLayout(layout));
}

// The keyed serialised form of the layout (its kind is not part of it:
// whoever stores a layout stores its kind beside it).
void encodeBeamLayout(platform::Encoder& encoder, const AnyBeamLayout& layout);
AnyBeamLayout decodeBeamLayout(platform::Decoder& decoder, BeamLayoutKind kind);

// Compares and hashes layouts of any kind: equal when of the same kind with
// equal fields; layouts of different kinds are never equal.
class EquatableBeamLayout {
 public:
  explicit EquatableBeamLayout(AnyBeamLayout layout) : wrappedBeamLayout_(std::move(layout)) {}
  template <BeamLayout L>
  explicit EquatableBeamLayout(L layout) : wrappedBeamLayout_(std::move(layout)) {}
  // No wrapper for no layout.
  static std::optional<EquatableBeamLayout> make(const std::optional<AnyBeamLayout>& layout) {
    if (!layout) return std::nullopt;
    return EquatableBeamLayout(*layout);
  }

  const AnyBeamLayout& wrappedBeamLayout() const { return wrappedBeamLayout_; }

  friend bool operator==(const EquatableBeamLayout&, const EquatableBeamLayout&) = default;

 private:
  AnyBeamLayout wrappedBeamLayout_;
};

// The kind's type name, then the layout's own hash.
std::size_t hashBeamLayout(const AnyBeamLayout& layout);

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::EquatableBeamLayout> {
  std::size_t operator()(const tarnovel::EquatableBeamLayout& layout) const noexcept {
    return tarnovel::hashBeamLayout(layout.wrappedBeamLayout());
  }
};
