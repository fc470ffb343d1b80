#pragma once

// The rules that tie layouts to fixture types: the layout a new profile
// gets, the kinds and beam shapes a type may use, the size limits, and the
// conversion between kinds when the user switches the kind in the editor.
//
// The tables cover the fixture type codes the profile model produces. Any
// other code (a damaged or foreign profile) is treated like the unknown type
// for defaults and supports no kind at all; nothing here stops the program
// for it.

#include "BeamLayouts/AnyBeamLayout.h"
#include "TarnovelBase/TarnovelError.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

namespace tarnovel::BeamLayoutFactory {

// The layout of a new profile of the type with that many beams; without a
// beam shape, flat for strobes and panels and round otherwise.
AnyBeamLayout defaultBeamLayout(ZQFixtureType fixtureType, std::int64_t numberOfBeams,
                                std::optional<ZQBeamShape> beamShape = std::nullopt);
// Flat for strobes and panels, round otherwise.
ZQBeamShape defaultBeamShape(ZQFixtureType fixtureType);

// The kinds the type may use, in the order the editor offers them.
std::vector<BeamLayoutKind> supportedBeamLayoutTypes(ZQFixtureType fixtureType);
bool supportsBeamLayoutType(BeamLayoutKind kind, ZQFixtureType fixtureType);

// The beam shapes a kind supports for the type, round first; empty when the
// kind is not supported for the type.
std::vector<ZQBeamShape> supportedBeamShapes(BeamLayoutKind kind, ZQFixtureType fixtureType);
bool supportsBeamShape(ZQBeamShape shape, BeamLayoutKind kind, ZQFixtureType fixtureType);

// A layout of the target kind made from the layout. A target kind the type
// has no limits for (a strip or rows for a type without strips or rows)
// and the no-beam target are reported with softAssert, and the
// layout is answered unchanged.
AnyBeamLayout convertBeamLayout(const AnyBeamLayout& layout, BeamLayoutKind targetKind,
                                ZQFixtureType fixtureType);

// The same layout with another beam shape; array, no-beam and undefined
// layouts have no beam shape and answer internalInconsistency("Beam layout
// does not support beam shapes.").
std::expected<AnyBeamLayout, TarnovelError> beamLayoutWithBeamShape(const AnyBeamLayout& layout,
                                                                    ZQBeamShape shape);

// The largest grid of the type, (0, 0) where grids are not used.
struct GridSizeLimit {
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  friend bool operator==(const GridSizeLimit&, const GridSizeLimit&) = default;
};
GridSizeLimit gridSizeLimit(ZQFixtureType fixtureType);

}  // namespace tarnovel::BeamLayoutFactory
