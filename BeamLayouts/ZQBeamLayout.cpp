#include "BeamLayouts/ZQBeamLayout.h"

#include "BeamLayouts/BeamLayoutFactory.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <fmt/core.h>

#include <algorithm>

namespace tarnovel {

using platform::AllowedClasses;
using platform::ArchiveValue;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using platform::OnRefusal;
using platform::ValueClass;

// Makes the empty objects the class registry fills when decoding.
struct BeamLayoutArchiveClassAccess {
  template <class T>
  static void registerClass(std::string name) {
    platform::ClassRegistry::shared().registerClass<T, ZQBeamLayoutCommonSuperclassForDecodedObjects>(
        std::move(name), {.make = [](KeyedUnarchiver&) -> std::shared_ptr<platform::Archivable> {
          return std::shared_ptr<T>(new T());
        }});
  }
};

namespace {

// The archive class of each kind.
template <class Layout>
struct ArchiveClassOf;
template <>
struct ArchiveClassOf<SingleBeamLayout> {
  using type = ZQSingleBeamLayout;
};
template <>
struct ArchiveClassOf<StripBeamLayout> {
  using type = ZQStripBeamLayout;
};
template <>
struct ArchiveClassOf<GridBeamLayout> {
  using type = ZQGridBeamLayout;
};
template <>
struct ArchiveClassOf<RowsBeamLayout> {
  using type = ZQRowsBeamLayout;
};
template <>
struct ArchiveClassOf<RingsBeamLayout> {
  using type = ZQRingsBeamLayout;
};
template <>
struct ArchiveClassOf<HexagonsBeamLayout> {
  using type = ZQHexagonsBeamLayout;
};
template <>
struct ArchiveClassOf<CoronaBeamLayout> {
  using type = ZQCoronaBeamLayout;
};
template <>
struct ArchiveClassOf<ArrayBeamLayout> {
  using type = ZQArrayBeamLayout;
};
template <>
struct ArchiveClassOf<NoBeamLayout> {
  using type = ZQNoBeamLayout;
};
template <>
struct ArchiveClassOf<UndefinedBeamLayout> {
  using type = ZQUndefinedBeamLayout;
};

// A stored archive object that no layout can be made from: logged, and the
// object reads as none.
bool refuse(std::string_view className, std::string_view reason) {
  platform::Logger::main().error("*** ERROR: Cannot decode {}: {}", className, reason);
  return false;
}

ZQBeamShape decodeShape(KeyedUnarchiver& coder) {
  return static_cast<ZQBeamShape>(coder.decodeInt64("beamShape", OnRefusal::readAsMissing));
}

void encodeShape(KeyedArchiver& coder, ZQBeamShape shape) {
  coder.encodeInt64(static_cast<std::int64_t>(shape), "beamShape");
}

// A stored count below 2 becomes 1 (old writers stored 0 for "one");
// counts beyond the beam index range are refused.
std::optional<std::int64_t> decodeLength(KeyedUnarchiver& coder, std::string_view key) {
  std::int64_t value = coder.decodeInt64(key, OnRefusal::readAsMissing);
  if (value < 2) return 1;
  if (value > kMaxNumberOfBeams) return std::nullopt;
  return value;
}

// A list of integers; none when missing, of other values, or not whole numbers.
std::optional<std::vector<std::int64_t>> decodeIntegerList(KeyedUnarchiver& coder, std::string_view key) {
  ArchiveValue value =
      coder.decodeValue(key, {ValueClass::array, ValueClass::number}, OnRefusal::readAsMissing);
  const ArchiveValue::Array* items = value.arrayValue();
  if (!items) return std::nullopt;
  std::vector<std::int64_t> integers;
  integers.reserve(items->size());
  for (const ArchiveValue& item : *items) {
    auto integer = item.integerValue();
    if (!integer) return std::nullopt;
    integers.push_back(*integer);
  }
  return integers;
}

template <class RingKind>
std::optional<RingKind> decodeRingCounts(KeyedUnarchiver& coder, std::int64_t placeholder) {
  auto counts = decodeIntegerList(coder, "beamsByRing");
  if (!counts || counts->size() > 4) return std::nullopt;
  RingKind layout(decodeShape(coder));
  // Fill every stored ring first, so that no count is refused for leaving
  // the layout without beams while later rings are still empty.
  for (std::size_t ring = 0; ring < counts->size(); ++ring)
    layout.setNumberOfSegments(placeholder, std::int64_t(ring));
  for (std::size_t ring = 0; ring < counts->size(); ++ring)
    layout.setNumberOfSegments((*counts)[ring], std::int64_t(ring));
  return layout;
}

}  // namespace

// ---- Archive classes

void ZQSingleBeamLayout::encodeWithCoder(KeyedArchiver& coder) const {
  encodeShape(coder, wrappedBeamLayout_.beamShape());
}

bool ZQSingleBeamLayout::initWithCoder(KeyedUnarchiver& coder) {
  wrappedBeamLayout_ = SingleBeamLayout(decodeShape(coder));
  return true;
}

void ZQCoronaBeamLayout::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeInt64(wrappedBeamLayout_.numberOfCoronaBeams(), "numberOfCoronaBeams");
  encodeShape(coder, wrappedBeamLayout_.beamShape());
}

bool ZQCoronaBeamLayout::initWithCoder(KeyedUnarchiver& coder) {
  wrappedBeamLayout_ = CoronaBeamLayout(coder.decodeInt64("numberOfCoronaBeams", OnRefusal::readAsMissing),
                                        decodeShape(coder));
  return true;
}

void ZQGridBeamLayout::encodeWithCoder(KeyedArchiver& coder) const {
  std::vector<platform::Point> points;
  for (const auto& location : wrappedBeamLayout_.locations()) points.push_back(location.point());
  coder.encodeValue(ArchiveValue::arrayOf(points), "beamLocations");
  encodeShape(coder, wrappedBeamLayout_.beamShape());
}

bool ZQGridBeamLayout::initWithCoder(KeyedUnarchiver& coder) {
  ArchiveValue value =
      coder.decodeValue("beamLocations", {ValueClass::array, ValueClass::geometry}, OnRefusal::readAsMissing);
  const ArchiveValue::Array* items = value.arrayValue();
  if (!items) return refuse("ZQGridBeamLayout", "no list of points under \"beamLocations\".");
  std::vector<GridBeamLayout::Location> locations;
  locations.reserve(items->size());
  for (const ArchiveValue& item : *items) {
    auto point = item.pointValue();
    if (!point) return refuse("ZQGridBeamLayout", "\"beamLocations\" holds a value that is not a point.");
    auto location = GridBeamLayout::Location::fromPoint(*point);
    if (!location)
      return refuse("ZQGridBeamLayout",
                    fmt::format("the point {} is not a grid cell.", platform::stringFromPoint(*point)));
    locations.push_back(*location);
  }
  GridBeamLayout layout(std::move(locations), decodeShape(coder));
  if (layout.numberOfBeams() > kMaxNumberOfBeams)
    return refuse("ZQGridBeamLayout",
                  fmt::format("{} beams are more than a fixture can have.", layout.numberOfBeams()));
  wrappedBeamLayout_ = std::move(layout);
  return true;
}

void ZQHexagonsBeamLayout::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeValue(ArchiveValue::arrayOf(wrappedBeamLayout_.segmentsByRing()), "beamsByRing");
  encodeShape(coder, wrappedBeamLayout_.beamShape());
}

bool ZQHexagonsBeamLayout::initWithCoder(KeyedUnarchiver& coder) {
  auto layout = decodeRingCounts<HexagonsBeamLayout>(coder, 6);
  if (!layout) return refuse("ZQHexagonsBeamLayout", "\"beamsByRing\" is not a list of at most 4 counts.");
  wrappedBeamLayout_ = std::move(*layout);
  return true;
}

void ZQRingsBeamLayout::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeValue(ArchiveValue::arrayOf(wrappedBeamLayout_.segmentsByRing()), "beamsByRing");
  encodeShape(coder, wrappedBeamLayout_.beamShape());
}

bool ZQRingsBeamLayout::initWithCoder(KeyedUnarchiver& coder) {
  auto layout = decodeRingCounts<RingsBeamLayout>(coder, 1);
  if (!layout) return refuse("ZQRingsBeamLayout", "\"beamsByRing\" is not a list of at most 4 counts.");
  wrappedBeamLayout_ = std::move(*layout);
  return true;
}

void ZQRowsBeamLayout::encodeWithCoder(KeyedArchiver& coder) const {
  std::vector<std::int64_t> heights, segments;
  for (const auto& row : wrappedBeamLayout_.rows()) {
    heights.push_back(row.height);
    segments.push_back(row.numberOfSegments);
  }
  coder.encodeValue(ArchiveValue::arrayOf(heights), "rowHeights");
  coder.encodeValue(ArchiveValue::arrayOf(segments), "rowSegments");
  encodeShape(coder, wrappedBeamLayout_.beamShape());
}

bool ZQRowsBeamLayout::initWithCoder(KeyedUnarchiver& coder) {
  auto heights = decodeIntegerList(coder, "rowHeights");
  auto segments = decodeIntegerList(coder, "rowSegments");
  if (!heights || !segments)
    return refuse("ZQRowsBeamLayout", "no lists of integers under \"rowHeights\" and \"rowSegments\".");
  if (heights->size() != segments->size())
    return refuse("ZQRowsBeamLayout",
                  fmt::format("{} row heights for {} rows.", heights->size(), segments->size()));
  std::vector<RowsBeamLayout::Row> rows;
  std::int64_t total = 0;
  for (std::size_t row = 0; row < heights->size(); ++row) {
    std::int64_t height = (*heights)[row], count = (*segments)[row];
    if (height < 0 || height > kMaxNumberOfBeams || count < 0 || count > kMaxNumberOfBeams)
      return refuse("ZQRowsBeamLayout",
                    fmt::format("row {} of height {} with {} segments.", row, height, count));
    total += count;
    if (total > kMaxNumberOfBeams) return refuse("ZQRowsBeamLayout", "more beams than a fixture can have.");
    rows.push_back({height, count});
  }
  if (!rows.empty() && total == 0) return refuse("ZQRowsBeamLayout", "rows without any beam.");
  wrappedBeamLayout_ = RowsBeamLayout(std::move(rows), decodeShape(coder));
  return true;
}

void ZQStripBeamLayout::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeInt64(wrappedBeamLayout_.length(), "length");
  encodeShape(coder, wrappedBeamLayout_.beamShape());
}

bool ZQStripBeamLayout::initWithCoder(KeyedUnarchiver& coder) {
  auto length = decodeLength(coder, "length");
  if (!length) return refuse("ZQStripBeamLayout", "a length beyond the beam index range.");
  wrappedBeamLayout_ = StripBeamLayout(*length, decodeShape(coder));
  return true;
}

void ZQArrayBeamLayout::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeInt64(wrappedBeamLayout_.length(), "length");
}

bool ZQArrayBeamLayout::initWithCoder(KeyedUnarchiver& coder) {
  auto length = decodeLength(coder, "length");
  if (!length) return refuse("ZQArrayBeamLayout", "a length beyond the beam index range.");
  wrappedBeamLayout_ = ArrayBeamLayout(*length);
  return true;
}

void ZQNoBeamLayout::encodeWithCoder(KeyedArchiver&) const {}

bool ZQNoBeamLayout::initWithCoder(KeyedUnarchiver&) {
  return true;
}

void ZQUndefinedBeamLayout::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeInt64(wrappedBeamLayout_.numberOfBeams(), "numberOfBeams");
}

bool ZQUndefinedBeamLayout::initWithCoder(KeyedUnarchiver& coder) {
  auto count = decodeLength(coder, "numberOfBeams");
  if (!count) return refuse("ZQUndefinedBeamLayout", "a number of beams beyond the beam index range.");
  wrappedBeamLayout_ = UndefinedBeamLayout(*count);
  return true;
}

// ---- ZQBeamLayout

std::shared_ptr<ZQBeamLayout> ZQBeamLayout::singleBeamLayoutWithBeamShape(ZQBeamShape beamShape) {
  return std::make_shared<ZQBeamLayout>(SingleBeamLayout(beamShape));
}

std::shared_ptr<ZQBeamLayout> ZQBeamLayout::stripBeamLayoutWithLength(std::int64_t length,
                                                                      ZQBeamShape beamShape) {
  if (!platform::softAssert(length >= 1, "A strip needs a length of at least 1")) length = 1;
  return std::make_shared<ZQBeamLayout>(StripBeamLayout(length, beamShape));
}

std::shared_ptr<ZQBeamLayout> ZQBeamLayout::gridBeamLayoutWithWidth(std::int64_t width, std::int64_t height,
                                                                    ZQBeamShape beamShape) {
  if (!platform::softAssert(width >= 1, "A grid needs a width of at least 1")) width = 1;
  if (!platform::softAssert(height >= 1, "A grid needs a height of at least 1")) height = 1;
  return std::make_shared<ZQBeamLayout>(
      GridBeamLayout(GridBeamLayout::fullGridLocations(width, height), beamShape));
}

std::shared_ptr<ZQBeamLayout> ZQBeamLayout::arrayBeamLayoutWithLength(std::int64_t length) {
  if (!platform::softAssert(length >= 2, "An array needs a length of at least 2")) length = 2;
  return std::make_shared<ZQBeamLayout>(ArrayBeamLayout(length));
}

std::int64_t ZQBeamLayout::gridLayoutMaxColumnsForFixtureType(ZQFixtureType fixtureType) {
  return BeamLayoutFactory::gridSizeLimit(fixtureType).columns;
}

std::int64_t ZQBeamLayout::gridLayoutMaxRowsForFixtureType(ZQFixtureType fixtureType) {
  return BeamLayoutFactory::gridSizeLimit(fixtureType).rows;
}

std::int64_t ZQBeamLayout::stripLayoutMinLengthForFixtureType(ZQFixtureType) {
  return StripBeamLayout::minLength;
}

std::int64_t ZQBeamLayout::stripLayoutMaxLengthForFixtureType(ZQFixtureType fixtureType) {
  return StripBeamLayout::maxLength(fixtureType);
}

std::int64_t ZQBeamLayout::undefinedLayoutMinNumberOfBeamsForFixtureType(ZQFixtureType fixtureType) {
  return UndefinedBeamLayout::minNumberOfBeams(fixtureType);
}

std::int64_t ZQBeamLayout::undefinedLayoutMaxNumberOfBeamsForFixtureType(ZQFixtureType fixtureType) {
  return UndefinedBeamLayout::maxNumberOfBeams(fixtureType);
}

std::shared_ptr<ZQBeamLayout> ZQBeamLayout::beamLayoutForFixtureType(ZQFixtureType fixtureType,
                                                                     std::int64_t flexWidth,
                                                                     std::int64_t flexHeight,
                                                                     ZQBeamShape beamShape) {
  switch (fixtureType) {
    case ZQFixtureType::LEDMatrix:
      return gridBeamLayoutWithWidth(std::min(flexWidth, gridLayoutMaxColumnsForFixtureType(fixtureType)),
                                     std::min(flexHeight, gridLayoutMaxRowsForFixtureType(fixtureType)),
                                     beamShape);
    case ZQFixtureType::LEDStrip:
      return stripBeamLayoutWithLength(std::clamp(flexWidth, stripLayoutMinLengthForFixtureType(fixtureType),
                                                  stripLayoutMaxLengthForFixtureType(fixtureType)),
                                       beamShape);
    default:
      return nullptr;
  }
}

platform::AllowedClass ZQBeamLayout::decodedObjectsCommonSuperclass() {
  return platform::classOf<ZQBeamLayoutCommonSuperclassForDecodedObjects>();
}

std::shared_ptr<ZQBeamLayout> ZQBeamLayout::migrateToBeamShape(ZQBeamShape beamShape, ZQFixtureType) {
  auto self = [this] {
    if (auto owned = weak_from_this().lock()) return owned;
    return std::make_shared<ZQBeamLayout>(wrappedBeamLayout());
  };
  if (beamShape == ZQBeamShape::round) return self();
  const AnyBeamLayout& layout = wrappedBeamLayout();
  if (std::holds_alternative<SingleBeamLayout>(layout) || std::holds_alternative<StripBeamLayout>(layout) ||
      std::holds_alternative<GridBeamLayout>(layout)) {
    platform::Logger::main().debug("Migration: Adding beamShape to {}.", typeName(layout));
    auto migrated = BeamLayoutFactory::beamLayoutWithBeamShape(layout, beamShape);
    return std::make_shared<ZQBeamLayout>(migrated ? *migrated : layout);
  }
  platform::Logger::main().debug("*** ERROR: Cannot add beamShape to unknown beam layout {}.",
                                 typeName(layout));
  return self();
}

std::int64_t ZQBeamLayout::numberOfBeams() const {
  return tarnovel::numberOfBeams(wrappedBeamLayout());
}

ZQBeamShape ZQBeamLayout::beamShape() const {
  return tarnovel::beamShape(wrappedBeamLayout());
}

bool ZQBeamLayout::isSingleBeamOrStrip() const {
  BeamLayoutKind kind = kindOf(wrappedBeamLayout());
  return kind == BeamLayoutKind::single || kind == BeamLayoutKind::strip;
}

bool ZQBeamLayout::supportsFlatBeamShapeForFixtureType(ZQFixtureType fixtureType) const {
  return BeamLayoutFactory::supportsBeamShape(ZQBeamShape::flat, kindOf(wrappedBeamLayout()), fixtureType);
}

std::shared_ptr<ZQBeamLayoutCommonSuperclassForDecodedObjects> ZQBeamLayout::objectForEncoding() const {
  return std::visit(
      [](const auto& layout) -> std::shared_ptr<ZQBeamLayoutCommonSuperclassForDecodedObjects> {
        using Class = typename ArchiveClassOf<std::remove_cvref_t<decltype(layout)>>::type;
        return std::make_shared<Class>(layout);
      },
      wrappedBeamLayout());
}

std::shared_ptr<ZQBeamLayout> ZQBeamLayout::initWithDecodedObject(
    const std::shared_ptr<platform::Archivable>& object) {
  auto archived = std::dynamic_pointer_cast<ZQBeamLayoutCommonSuperclassForDecodedObjects>(object);
  if (!archived) return nullptr;
  return std::make_shared<ZQBeamLayout>(archived->anyBeamLayout());
}

// ---- Registration

void registerBeamLayoutArchivedClasses() {
  auto& registry = platform::ClassRegistry::shared();
  registry.registerClass<ZQBeamLayoutCommonSuperclassForDecodedObjects>(
      "ZQBeamLayoutCommonSuperclassForDecodedObjects");
  BeamLayoutArchiveClassAccess::registerClass<ZQSingleBeamLayout>("ZQSingleBeamLayout");
  BeamLayoutArchiveClassAccess::registerClass<ZQCoronaBeamLayout>("ZQCoronaBeamLayout");
  BeamLayoutArchiveClassAccess::registerClass<ZQGridBeamLayout>("ZQGridBeamLayout");
  BeamLayoutArchiveClassAccess::registerClass<ZQHexagonsBeamLayout>("ZQHexagonsBeamLayout");
  BeamLayoutArchiveClassAccess::registerClass<ZQRingsBeamLayout>("ZQRingsBeamLayout");
  BeamLayoutArchiveClassAccess::registerClass<ZQRowsBeamLayout>("ZQRowsBeamLayout");
  BeamLayoutArchiveClassAccess::registerClass<ZQStripBeamLayout>("ZQStripBeamLayout");
  BeamLayoutArchiveClassAccess::registerClass<ZQArrayBeamLayout>("ZQArrayBeamLayout");
  BeamLayoutArchiveClassAccess::registerClass<ZQNoBeamLayout>("ZQNoBeamLayout");
  BeamLayoutArchiveClassAccess::registerClass<ZQUndefinedBeamLayout>("ZQUndefinedBeamLayout");
}

}  // namespace tarnovel
