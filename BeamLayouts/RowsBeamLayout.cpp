#include "BeamLayouts/RowsBeamLayout.h"

#include "BeamLayouts/BeamLayoutCalculators.h"
#include "BeamLayouts/BeamLayoutCoding.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"

#include <algorithm>
#include <cmath>

namespace tarnovel {

namespace {

std::vector<RowsBeamLayout::Row> normalizedRows(std::vector<RowsBeamLayout::Row> rows) {
  if (rows.empty()) rows.push_back(RowsBeamLayout::kDefaultRow);
  return rows;
}

bool containsWithEdges(const platform::Rect& rect, platform::Point point) {
  return point.x >= rect.minX() && point.x <= rect.maxX() && point.y >= rect.minY() && point.y <= rect.maxY();
}

}  // namespace

void RowsBeamLayout::Row::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "height", height, "numberOfSegments", numberOfSegments);
}

RowsBeamLayout::Row RowsBeamLayout::Row::decode(platform::Decoder& decoder) {
  Row row;
  platform::decodeFields(decoder, "height", row.height, "numberOfSegments", row.numberOfSegments);
  return row;
}

RowsBeamLayout::RowsBeamLayout(std::vector<Row> rows, ZQBeamShape beamShape)
    : rows_(normalizedRows(std::move(rows))), beamShape_(beamShape) {}

void RowsBeamLayout::setRows(std::vector<Row> rows) {
  rows_ = normalizedRows(std::move(rows));
}

std::int64_t RowsBeamLayout::numberOfBeams() const {
  std::int64_t total = 0;
  for (const Row& row : rows_) total = detail::saturatingAdd(total, row.numberOfSegments);
  return total;
}

std::optional<RowsBeamLayout::RowAndPosition> RowsBeamLayout::rowAndPositionOfBeam(BeamIndex beam) const {
  std::int64_t remaining = beam;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    std::int64_t segments = std::max<std::int64_t>(rows_[row].numberOfSegments, 0);
    if (remaining < segments) return RowAndPosition{std::int64_t(row), remaining};
    remaining -= segments;
  }
  platform::softAssert(false, fmt::format("Invalid beam index {}!", beam));
  return std::nullopt;
}

std::optional<BeamIndex> RowsBeamLayout::beamIndexAt(std::int64_t row, std::int64_t position) const {
  if (!platform::softAssert(row >= 0 && row < std::int64_t(rows_.size()),
                            "The row index is past the last row"))
    return std::nullopt;
  if (!platform::softAssert(position >= 0 && position < rows_[row].numberOfSegments,
                            "The position is past the end of the row"))
    return std::nullopt;
  BeamIndexRange range = beamRangeOfRow(row);
  std::int64_t beam = std::int64_t(range.lowerBound) + position;
  if (beam >= kMaxNumberOfBeams) return std::nullopt;
  return static_cast<BeamIndex>(beam);
}

BeamIndexRange RowsBeamLayout::beamRangeOfRow(std::int64_t row) const {
  if (!platform::softAssert(row >= 0 && row < std::int64_t(rows_.size()),
                            "The row index is past the last row"))
    return {};
  std::int64_t start = 0;
  for (std::int64_t index = 0; index < row; ++index)
    start = detail::saturatingAdd(start, std::max<std::int64_t>(rows_[index].numberOfSegments, 0));
  return beamIndexRangeClamped(
      start, detail::saturatingAdd(start, std::max<std::int64_t>(rows_[row].numberOfSegments, 0)));
}

std::vector<BeamLayoutRegion> RowsBeamLayout::regions() const {
  std::vector<BeamLayoutRegion> result;
  const auto count = std::int64_t(rows_.size());
  auto beamsOfRows = [&](auto&& rowIndexes) {
    BeamIndexSet beams;
    for (std::int64_t row : rowIndexes) beams.insertRange(beamRangeOfRow(row));
    return beams;
  };

  for (std::int64_t row = 0; row < count; ++row) {
    std::string name;
    if (row == 0)
      name = platform::localizedString("BeamLayoutRegion-TopRow");
    else if (count >= 2 && row == count - 1)
      name = platform::localizedString("BeamLayoutRegion-BottomRow");
    else if (count % 2 == 1 && row == count / 2)
      name = platform::localizedString("BeamLayoutRegion-MiddleRow");
    else
      name = detail::localizedNumberedName("BeamLayoutRegion-RowNumber", row + 1);
    result.push_back({std::move(name), BeamIndexSet::initWithRange(beamRangeOfRow(row)), true});
  }

  for (std::int64_t depth = 1; depth <= 2; ++depth) {
    if (2 * depth >= count) break;
    std::vector<std::int64_t> inner, outer;
    for (std::int64_t row = 0; row < count; ++row)
      (row >= depth && row < count - depth ? inner : outer).push_back(row);
    auto commonHeight = [&](const std::vector<std::int64_t>& rowIndexes) {
      return std::all_of(rowIndexes.begin(), rowIndexes.end(), [&](std::int64_t row) {
        return rows_[row].height == rows_[rowIndexes.front()].height;
      });
    };
    if (!commonHeight(inner) || !commonHeight(outer)) continue;
    if (inner.size() >= 2)
      result.push_back({platform::localizedString("BeamLayoutRegion-InnerRows"), beamsOfRows(inner), true});
    result.push_back({platform::localizedString("BeamLayoutRegion-OuterRows"), beamsOfRows(outer), true});
  }
  return result;
}

BeamIndexSet RowsBeamLayout::beamIndexesBetween(BeamIndex anchor, BeamIndex current, std::optional<BeamIndex>,
                                                bool) const {
  std::int64_t count = numberOfBeams();
  if (!checkBeamIndex(anchor, count) || !checkBeamIndex(current, count)) return {};
  RowsBeamLayoutCalculator calculator(*this);
  platform::Point a = calculator.locationOfBeam(anchor);
  platform::Point b = calculator.locationOfBeam(current);
  platform::Rect spanned{{std::min(a.x, b.x), std::min(a.y, b.y)},
                         {std::abs(a.x - b.x), std::abs(a.y - b.y)}};
  BeamIndexSet result;
  for (std::int64_t beam = 0; beam < std::min(count, kMaxNumberOfBeams); ++beam)
    if (containsWithEdges(spanned, calculator.locationOfBeam(static_cast<BeamIndex>(beam))))
      result.insert(static_cast<BeamIndex>(beam));
  return result;
}

std::int64_t RowsBeamLayout::maxNumberOfRows(ZQFixtureType fixtureType) {
  switch (fixtureType) {
    case ZQFixtureType::blinder:
    case ZQFixtureType::strobe:
    case ZQFixtureType::panel:
      return 10;
    case ZQFixtureType::LEDBar:
      return 3;
    default:
      return 0;
  }
}

std::int64_t RowsBeamLayout::maxNumberOfSegmentsPerRow(ZQFixtureType fixtureType) {
  return maxNumberOfRows(fixtureType) > 0 ? 24 : 0;
}

void RowsBeamLayout::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "rows", rows_, "beamShape", beamShape_);
}

RowsBeamLayout RowsBeamLayout::decode(platform::Decoder& decoder) {
  auto container = decoder.container();
  auto rows = container.decode<std::vector<Row>>("rows");
  std::int64_t total = 0;
  for (const Row& row : rows) {
    if (row.height < 0 || row.height > kMaxNumberOfBeams || row.numberOfSegments < 0 ||
        row.numberOfSegments > kMaxNumberOfBeams)
      container.fail(platform::CodingErrorKind::dataCorrupted,
                     fmt::format("A row of height {} with {} segments is out of range.", row.height,
                                 row.numberOfSegments));
    total += row.numberOfSegments;
    if (total > kMaxNumberOfBeams) break;
  }
  if (total < 1 || total > kMaxNumberOfBeams)
    container.fail(platform::CodingErrorKind::dataCorrupted,
                   fmt::format("Rows need 1 ... {} beams in all.", kMaxNumberOfBeams));
  return RowsBeamLayout(std::move(rows), detail::decodeBeamShape(container));
}

}  // namespace tarnovel

std::size_t std::hash<tarnovel::RowsBeamLayout>::operator()(
    const tarnovel::RowsBeamLayout& layout) const noexcept {
  std::size_t seed = layout.rows().size();
  for (const auto& row : layout.rows()) {
    seed = tarnovel::detail::combineHash(seed, std::hash<std::int64_t>{}(row.height));
    seed = tarnovel::detail::combineHash(seed, std::hash<std::int64_t>{}(row.numberOfSegments));
  }
  return tarnovel::detail::combineHash(
      seed, std::hash<std::int64_t>{}(static_cast<std::int64_t>(layout.beamShape())));
}
