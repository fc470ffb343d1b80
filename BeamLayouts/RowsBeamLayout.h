#pragma once

#include "BeamLayouts/BeamLayout.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel {

class RowsBeamLayoutCalculator;

// Rows of segments of differing heights (blinders, strobes, LED bars with a
// long middle row). Every row spans the full width, so rows with fewer
// segments have wider cells. Beams run row by row from the top row, left to
// right.
class RowsBeamLayout {
 public:
  using Calculator = RowsBeamLayoutCalculator;
  static constexpr BeamLayoutKind kind = BeamLayoutKind::rows;
  static constexpr std::string_view typeName = "RowsBeamLayout";
  static constexpr bool isCoronaLayout = false;

  struct Row {
    // Relative height, used by the geometry.
    std::int64_t height = 0;
    std::int64_t numberOfSegments = 0;

    // {"height": h, "numberOfSegments": n}
    void encode(platform::Encoder& encoder) const;
    static Row decode(platform::Decoder& decoder);

    friend bool operator==(const Row&, const Row&) = default;
  };

  struct RowAndPosition {
    std::int64_t row = 0;
    std::int64_t position = 0;
    friend bool operator==(const RowAndPosition&, const RowAndPosition&) = default;
  };

  static constexpr Row kDefaultRow{4, 4};

  // No rows become one row of height 4 with 4 segments.
  explicit RowsBeamLayout(std::vector<Row> rows = {}, ZQBeamShape beamShape = ZQBeamShape::round);

  const std::vector<Row>& rows() const { return rows_; }
  // Normalised as by the initialiser.
  void setRows(std::vector<Row> rows);
  ZQBeamShape beamShape() const { return beamShape_; }
  void setBeamShape(ZQBeamShape shape) { beamShape_ = shape; }
  std::int64_t numberOfBeams() const;

  // Rows by name (TopRow, MiddleRow, BottomRow, RowNumber), then the inner
  // and outer rows where their heights agree.
  std::vector<BeamLayoutRegion> regions() const;
  // The beams whose cell centre lies in the rectangle spanned by the centres
  // of the two beams.
  BeamIndexSet beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                  std::optional<BeamIndex> via = std::nullopt,
                                  bool wrapsAround = false) const;

  // The row of a beam and its position in the row; a beam past the last row
  // is reported ("Invalid beam index N!") and gives none.
  std::optional<RowAndPosition> rowAndPositionOfBeam(BeamIndex beam) const;
  // The beam at a position of a row; none (reported) outside the layout.
  std::optional<BeamIndex> beamIndexAt(std::int64_t row, std::int64_t position) const;
  // The half-open range of the row's beams; empty (reported) for no such row.
  BeamIndexRange beamRangeOfRow(std::int64_t row) const;

  // The most rows and segments per row a fixture type allows (0: none).
  static std::int64_t maxNumberOfRows(ZQFixtureType fixtureType);
  static std::int64_t maxNumberOfSegmentsPerRow(ZQFixtureType fixtureType);

  // {"rows": [{"height": h, "numberOfSegments": n}, ...], "beamShape": 0}.
  // Decoding keeps the rows as stored but refuses negative heights or
  // counts, heights above 65535 and a beam total outside 1 ... 65535.
  void encode(platform::Encoder& encoder) const;
  static RowsBeamLayout decode(platform::Decoder& decoder);

  friend bool operator==(const RowsBeamLayout&, const RowsBeamLayout&) = default;

 private:
  std::vector<Row> rows_;
  ZQBeamShape beamShape_;
};

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::RowsBeamLayout> {
  std::size_t operator()(const tarnovel::RowsBeamLayout& layout) const noexcept;
};
