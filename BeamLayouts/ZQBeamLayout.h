#pragma once

// Beam layouts as the profile model holds and archives them: ZQBeamLayout
// wraps a layout value of any kind; the ten archive classes (one per kind,
// under a common superclass) are the form a layout takes in profile files
// and projects (the profile's key "beamLayout").
//
// Decoding an archive object normalises what the geometry cannot use and
// refuses what it cannot repair: such an object reads as none (its error is
// logged on the main log), so the profile decoder gets either a valid layout
// or no layout. Refused are: a missing list, more than four ring counts,
// rows lists of unequal length, negative row heights or counts, rows that
// hold no beam, grid points that are not finite or lie beyond
// GridBeamLayout::kMaxGridCoordinate, and more than 65535 beams.

#include "BeamLayouts/AnyBeamLayout.h"
#include "platform/archive/Archivable.h"

#include <cstdint>
#include <memory>

namespace tarnovel {

// The superclass of every archive class: name it as the allowed class when
// decoding a layout archive object.
class ZQBeamLayoutCommonSuperclassForDecodedObjects : public platform::Archivable {
 public:
  // The held layout as a value of any kind.
  virtual AnyBeamLayout anyBeamLayout() const = 0;

 protected:
  ZQBeamLayoutCommonSuperclassForDecodedObjects() = default;
};

// The archive classes hold one layout of their own kind.
template <BeamLayout Layout>
class ZQBeamLayoutArchiveObject : public ZQBeamLayoutCommonSuperclassForDecodedObjects {
 public:
  using LayoutType = Layout;

  const Layout& wrappedBeamLayout() const { return wrappedBeamLayout_; }
  void setWrappedBeamLayout(Layout layout) { wrappedBeamLayout_ = std::move(layout); }
  AnyBeamLayout anyBeamLayout() const override { return wrappedBeamLayout_; }

 protected:
  ZQBeamLayoutArchiveObject() = default;
  explicit ZQBeamLayoutArchiveObject(Layout layout) : wrappedBeamLayout_(std::move(layout)) {}

  Layout wrappedBeamLayout_;
};

struct BeamLayoutArchiveClassAccess;

#define TARNOVEL_BEAM_LAYOUT_ARCHIVE_CLASS(ClassName, Layout)                           \
  class ClassName final : public ZQBeamLayoutArchiveObject<Layout> {                    \
   public:                                                                              \
    explicit ClassName(Layout layout) : ZQBeamLayoutArchiveObject(std::move(layout)) {} \
    static constexpr bool supportsSecureCoding = true;                                  \
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;                \
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;                      \
                                                                                        \
   private:                                                                             \
    /* Only the class registry makes empty objects, to decode them. */                  \
    ClassName() = default;                                                              \
    friend struct BeamLayoutArchiveClassAccess;                                         \
  };

// "beamShape"
TARNOVEL_BEAM_LAYOUT_ARCHIVE_CLASS(ZQSingleBeamLayout, SingleBeamLayout)
// "numberOfCoronaBeams", "beamShape"; the count is clamped to 0 ... 24.
TARNOVEL_BEAM_LAYOUT_ARCHIVE_CLASS(ZQCoronaBeamLayout, CoronaBeamLayout)
// "beamLocations" (points), "beamShape"; points are rounded half away from
// zero and normalised as the grid's initialiser does.
TARNOVEL_BEAM_LAYOUT_ARCHIVE_CLASS(ZQGridBeamLayout, GridBeamLayout)
// "beamsByRing" (at most 4 counts, centre first), "beamShape"; counts pass
// the kind's per-ring setter.
TARNOVEL_BEAM_LAYOUT_ARCHIVE_CLASS(ZQHexagonsBeamLayout, HexagonsBeamLayout)
TARNOVEL_BEAM_LAYOUT_ARCHIVE_CLASS(ZQRingsBeamLayout, RingsBeamLayout)
// "rowHeights", "rowSegments", "beamShape"; lists of unequal length do not
// decode; no rows give one row of height 4 with 4 segments.
TARNOVEL_BEAM_LAYOUT_ARCHIVE_CLASS(ZQRowsBeamLayout, RowsBeamLayout)
// "length", "beamShape"; a length below 2 becomes 1.
TARNOVEL_BEAM_LAYOUT_ARCHIVE_CLASS(ZQStripBeamLayout, StripBeamLayout)
// "length"; a length below 2 becomes 1.
TARNOVEL_BEAM_LAYOUT_ARCHIVE_CLASS(ZQArrayBeamLayout, ArrayBeamLayout)
// No keys.
TARNOVEL_BEAM_LAYOUT_ARCHIVE_CLASS(ZQNoBeamLayout, NoBeamLayout)
// "numberOfBeams"; a count below 2 becomes 1.
TARNOVEL_BEAM_LAYOUT_ARCHIVE_CLASS(ZQUndefinedBeamLayout, UndefinedBeamLayout)

#undef TARNOVEL_BEAM_LAYOUT_ARCHIVE_CLASS

// A layout value of any kind as an object: factories, per-fixture-type
// limits, the beam-shape migration of old data, and conversion to and from
// the archive objects. No operation changes an object once made; any thread
// may read one that nobody writes.
class ZQBeamLayout : public std::enable_shared_from_this<ZQBeamLayout> {
 public:
  explicit ZQBeamLayout(AnyBeamLayout beamLayout) : wrappedBeamLayout_(std::move(beamLayout)) {}
  ZQBeamLayout() = delete;
  virtual ~ZQBeamLayout() = default;

  static std::shared_ptr<ZQBeamLayout> singleBeamLayoutWithBeamShape(ZQBeamShape beamShape);
  // The length is stored as given; one below 1 is a caller error, reported
  // and answered as 1.
  static std::shared_ptr<ZQBeamLayout> stripBeamLayoutWithLength(std::int64_t length, ZQBeamShape beamShape);
  // Every cell of width x height; sizes below 1 are reported and answered as 1.
  static std::shared_ptr<ZQBeamLayout> gridBeamLayoutWithWidth(std::int64_t width, std::int64_t height,
                                                               ZQBeamShape beamShape);
  // A length below 2 is reported and answered as 2.
  static std::shared_ptr<ZQBeamLayout> arrayBeamLayoutWithLength(std::int64_t length);

  static std::int64_t gridLayoutMaxColumnsForFixtureType(ZQFixtureType fixtureType);
  static std::int64_t gridLayoutMaxRowsForFixtureType(ZQFixtureType fixtureType);
  static std::int64_t stripLayoutMinLengthForFixtureType(ZQFixtureType fixtureType);
  static std::int64_t stripLayoutMaxLengthForFixtureType(ZQFixtureType fixtureType);
  static std::int64_t undefinedLayoutMinNumberOfBeamsForFixtureType(ZQFixtureType fixtureType);
  static std::int64_t undefinedLayoutMaxNumberOfBeamsForFixtureType(ZQFixtureType fixtureType);

  // The layout of a flexible profile: a grid for LED matrices, a strip for
  // LED strips, none for any other type.
  static std::shared_ptr<ZQBeamLayout> beamLayoutForFixtureType(ZQFixtureType fixtureType,
                                                                std::int64_t flexWidth,
                                                                std::int64_t flexHeight,
                                                                ZQBeamShape beamShape);

  // The allowed class for decoding a layout archive object.
  static platform::AllowedClass decodedObjectsCommonSuperclass();

  // Old data stored the beam shape beside the layout: round keeps this
  // object; single, strip and grid layouts get the shape in a new object;
  // other kinds cannot take it (logged) and keep this object.
  std::shared_ptr<ZQBeamLayout> migrateToBeamShape(ZQBeamShape beamShape, ZQFixtureType fixtureType);

  virtual const AnyBeamLayout& wrappedBeamLayout() const { return wrappedBeamLayout_; }
  virtual void setWrappedBeamLayout(AnyBeamLayout beamLayout) { wrappedBeamLayout_ = std::move(beamLayout); }
  virtual std::int64_t numberOfBeams() const;
  virtual ZQBeamShape beamShape() const;
  virtual bool isSingleBeamOrStrip() const;
  // Whether the kind supports flat beams for the fixture type.
  virtual bool supportsFlatBeamShapeForFixtureType(ZQFixtureType fixtureType) const;
  // The archive object of the layout's kind, holding a copy of the value.
  virtual std::shared_ptr<ZQBeamLayoutCommonSuperclassForDecodedObjects> objectForEncoding() const;

  // A layout from a decoded archive object; none for an object of any other class.
  static std::shared_ptr<ZQBeamLayout> initWithDecodedObject(
      const std::shared_ptr<platform::Archivable>& object);

 private:
  AnyBeamLayout wrappedBeamLayout_;
};

// Registers the layout archive classes (through registerBeamLayoutsArchivedClasses).
void registerBeamLayoutArchivedClasses();

}  // namespace tarnovel
