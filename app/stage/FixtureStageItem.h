#pragma once

// The icon of one unit (instance) of a patched fixture on the stage plan:
// where it sits, how big it is and how it is turned (or, for an LED strip,
// the spline it follows), whether the fixture is disabled on the stage, how
// its pan axis is calibrated for the beam preview, its preview beam colour,
// the size and closedness of LED icons, and where its name tag sits. The
// document makes and removes these items so that every fixture instance has
// exactly one; the stage keeps them by fixture.
//
//   auto item = FixtureStageItem::make(fixture, 0);
//   item->setInitialSize();                        // the type's default size
//   item->setCenterUnrotatedSizeAngle({50, 50}, item->unrotatedSize(), 90);  // undoable
//   auto where = item->centerOfBeam(3);            // any thread
//
// The shape kind, sizes and beam positions follow from the fixture type
// (see FixtureStageItemGeometry.cpp): PAR-like icons are round and keep
// their proportions, blinders and panels are boxes sized by their beam
// layout, LED matrices and bars turn, LED strips follow a spline, arrays lay
// their fixtures side by side.
//
// Archive ("ZQFixtureStageItem"): "center", "unrotatedSize", "angle"
// (clockwise degrees), "splineKnots" (LED strips), "fixture", "instanceIndex",
// "disabled", "virtualBeamsHidden", "panHomeAngle" (which gates
// "panInverted", "previewPerspective", "beamColor", "iconSize"),
// "LEDIconShape", "tagPosition.angle" (which gates "tagPosition.edge",
// "tagPosition.location", "tagPosition.splineSide"). Older archives with
// "rect" or "tagPosition.onPortSide" are read too. An archive without a
// fixture, with a negative instance index or tag edge, or with an icon size
// other than 0 or 1 fails the item's read; knots that make no spline give
// the strip its default knots.
//
// Threads: changes on the main thread. The geometry (centre, size, angle,
// spline, and the rect derived from them) is stored under the item's
// geometry lock and may be read from any thread; notifications are sent
// outside the lock. centerOfBeam, bubbleAnchorPoint and the size answers
// read the geometry through the getters. Everything else is main-thread data.

#include "app/canvas/CanvasItem.h"
#include "app/canvas/GraphicalCanvasItem.h"
#include "app/document/StageInterfaces.h"
#include "platform/dispatch/Locks.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class Document;
class Fixture;
class ZQColor;

enum class ZQPreviewPerspective : std::int64_t { parallel = 0, south = 1, north = 2, east = 3, west = 4 };
enum class ZQFixtureItemTagSplineSide : std::int64_t { port = 0, starboard = 1 };

// While one lives on a thread, fixture items read on that thread that
// arrive with a fixture unknown to any fixtures store take the fixture of
// the same UUID from this document's store (the project reader sets it).
class DocumentBeingReadScope {
 public:
  explicit DocumentBeingReadScope(std::shared_ptr<Document> document);
  ~DocumentBeingReadScope();
  DocumentBeingReadScope(const DocumentBeingReadScope&) = delete;
  DocumentBeingReadScope& operator=(const DocumentBeingReadScope&) = delete;
  static std::shared_ptr<Document> current();

 private:
  std::shared_ptr<Document> previous_;
};

class FixtureStageItem final : public CanvasItem, public FixtureStageItemInterface {
 public:
  enum class BubblePlacementHint { none, verticalOrientation };

  // A new item of the fixture's instance, at (0, 0), of no size yet (an LED
  // strip gets the knots (0, 0) and (10, 0)); callers then give it its
  // initial size with setInitialSize().
  static std::shared_ptr<FixtureStageItem> make(std::shared_ptr<Fixture> fixture,
                                                std::uint64_t instanceIndex);
  // For the unarchiver only: an item is made from a fixture.
  FixtureStageItem() = default;

  // ---- FixtureStageItemInterface
  std::shared_ptr<Fixture> fixture() const override { return fixture_; }
  std::uint64_t instanceIndex() const override { return instanceIndex_; }
  ZQFixtureType fixtureType() const override { return fixtureType_; }
  bool isDisabled() const override { return isDisabled_; }
  void setIsDisabled(bool disabled) override;
  void adoptLayout(const FixtureStageItemInterface& other) override;
  void fixSizeIfNeeded() override;
  std::shared_ptr<ZQCanvasItemBase> canvasItem() override;

  // ---- Plain properties
  bool areVirtualBeamsHidden() const { return areVirtualBeamsHidden_; }
  void setAreVirtualBeamsHidden(bool hidden) {
    changeProperty("areVirtualBeamsHidden", areVirtualBeamsHidden_, hidden);
  }
  // Radians: the stage direction of the pan axis at its home position.
  double panHomeAngle() const { return panHomeAngle_; }
  void setPanHomeAngle(double angle) { changeProperty("panHomeAngle", panHomeAngle_, angle); }
  bool isPanInverted() const { return isPanInverted_; }
  void setIsPanInverted(bool inverted) { changeProperty("panInverted", isPanInverted_, inverted); }
  ZQPreviewPerspective previewPerspective() const { return previewPerspective_; }
  void setPreviewPerspective(ZQPreviewPerspective perspective) {
    changeProperty("previewPerspective", previewPerspective_, perspective);
  }
  std::shared_ptr<const ZQColor> beamColor() const { return beamColor_; }
  void setBeamColor(std::shared_ptr<const ZQColor> color);
  FixtureIconSize iconSize() const { return iconSize_; }
  // Corrects the size unless undoing or redoing.
  void setIconSize(FixtureIconSize size);
  bool iconIsClosed() const { return iconIsClosed_; }
  // Rebuilds the strip's spline and resets the tag unless undoing or redoing.
  void setIconIsClosed(bool closed);
  ZQFixtureItemTagPosition tagPosition() const override { return tagPosition_; }
  void setTagPosition(ZQFixtureItemTagPosition position) override {
    changeProperty("tagPosition", tagPosition_, position);
  }

  bool isFixtureArray() const;
  // "Spot" alone for a fixture of one instance, "Spot [2]" otherwise.
  std::string description() const;

  // ---- Geometry (any thread for the getters)
  platform::Point center() const override;
  void setCenter(platform::Point center);
  platform::Size unrotatedSize() const override;
  void setUnrotatedSize(platform::Size size);
  double angleCCW() const override;
  // Degrees; stored in [0, 360).
  void setAngleCCW(double angle);
  // All three at once, with undo.
  void setCenterUnrotatedSizeAngle(platform::Point center, platform::Size size, double angle);
  std::shared_ptr<const HobbySpline> spline() const override;
  // Only LED strips have a spline (outside undo, anything else is a
  // programming error); the geometry follows the spline.
  void setSpline(std::shared_ptr<const HobbySpline> spline);
  std::optional<std::vector<platform::Point>> splineKnots() const;
  // Knots must be valid; none removes the spline.
  void setSplineKnots(const std::optional<std::vector<platform::Point>>& knots);
  // False, and nothing changes, for knots that make no spline.
  bool trySetSplineKnots(const std::vector<platform::Point>& knots);
  platform::Rect unrotatedRect() const;
  // The size of one sub-icon.
  platform::Size subitemSize() const;

  // Round icons and boxes take the rect's centre and size (angle 0); an item
  // with a spline moves it; others move to the rect's centre.
  void setRect(platform::Rect rect) override;

  // ---- Sizes and positions derived from the fixture
  CanvasItemShape shape() const override { return shape_; }
  platform::Size initialSize() const override;  // the default size
  platform::Size aspectRatio() const override;
  platform::Size minimumSize() const override;
  platform::Size maximumSize() const override;
  double minimumSizeInDimension(ZQDimension dimension) const override;
  double maximumSizeInDimension(ZQDimension dimension) const override;
  void setInitialSize() override;
  void ensureMinimumSplineLength();
  static std::vector<platform::Point> defaultSplineKnots(bool closed, platform::Point center, double length,
                                                         double angle);
  void rebuildSplineForClosedness();
  // Canvas position of a beam; indexes past the main beams give the centre.
  platform::Point centerOfBeam(std::uint16_t beamIndex) const;
  platform::Point bubbleAnchorPoint() const;
  BubblePlacementHint bubblePlacementHint() const;
  // Whether the stage direction (radians) is reached with a pan offset on
  // the positive side of the home angle.
  bool prefersPositivePanBranch(double stageAngle) const;

  // ---- Canvas framework answers
  CanvasItemResizingOptions defaultResizingOptions() const override;
  bool allowsFreeResizing() const override { return shape_ != CanvasItemShape::centeredBox; }
  bool isSelectableWhenNotEditing() const override { return true; }
  bool canFlip() const override;
  bool canBeGrouped() const override { return true; }
  bool isDeletable() const override { return false; }
  bool isDuplicatable() const override { return false; }
  bool hasMovableTag() const override { return true; }
  void flipInDimension(ZQDimension dimension) override;
  void willBeginManipulation(CanvasItemManipulationKind kind) override;
  void enumerateSnappingAnchors(ZQDimension dimension, bool flipped, const AnchorVisitor& visitor) override;
  // Fixture items cannot be copied: a programming error.
  std::shared_ptr<ZQCanvasItemBase> copyItem() const override;

  std::vector<std::string> keysToObserveForUndo() const override;
  std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view keyPath) const override;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  void takeFixture(std::shared_ptr<Fixture> fixture, std::uint64_t instanceIndex);
  // Under the geometry lock.
  void storeGeometryLocked(const LockedItemGeometry::Values& g);
  bool isUndoingOrRedoing() const;
  // The LED sizes (default and minimum) of strips, matrices and bars.
  platform::Size ledDefaultSize() const;
  platform::Size ledMinimumSize() const;
  platform::Size layoutIconSize() const;
  double iconScale() const;

  std::shared_ptr<Fixture> fixture_;
  std::uint64_t instanceIndex_ = 0;
  bool isDisabled_ = false;
  bool areVirtualBeamsHidden_ = false;
  double panHomeAngle_ = -1.5707963267948966;
  bool isPanInverted_ = false;
  ZQPreviewPerspective previewPerspective_ = ZQPreviewPerspective::parallel;
  std::shared_ptr<const ZQColor> beamColor_;
  FixtureIconSize iconSize_ = FixtureIconSize::regular;
  bool iconIsClosed_ = false;
  ZQFixtureType fixtureType_ = ZQFixtureType::unknown;
  CanvasItemShape shape_ = CanvasItemShape::fixedSize;
  ZQFixtureItemTagPosition tagPosition_{.angle = 0, .edge = 3, .location = 0, .splineSide = 0};

  LockedItemGeometry geometry_;
};

// The shape kind of a fixture type's icon.
CanvasItemShape fixtureItemShape(ZQFixtureType type);

// Makes the stage's fixture items.
class FixtureStageItemMaker final : public StageFactory {
 public:
  std::shared_ptr<StageInterface> makeStage() override;
  std::shared_ptr<FixtureStageItemInterface> makeFixtureItem(const std::shared_ptr<Fixture>& fixture,
                                                             std::uint64_t instanceIndex) override;
};

// Installs FixtureStageItemMaker as the projects' stage factory (start-up).
void installStageFactory();

}  // namespace tarnovel
