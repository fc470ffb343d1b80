#pragma once

// What the document model uses of the stage and its fixture items, which the
// stage items model builds: the stage (one per project) holds its canvas and
// a cache of its fixture items by fixture; each fixture item shows one unit
// (instance) of a fixture.

#include "TarnovelBase/FixtureType.h"
#include "platform/archive/Archivable.h"
#include "platform/core/UUID.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace tarnovel {

class CanvasItemGroupBase;
class Document;
class Fixture;
class ZQCanvas;
class ZQCanvasItemBase;

class FixtureStageItemInterface {
 public:
  virtual ~FixtureStageItemInterface() = default;
  virtual std::shared_ptr<Fixture> fixture() const = 0;
  virtual std::uint64_t instanceIndex() const = 0;
  // The fixture type when the item was made.
  virtual ZQFixtureType fixtureType() const = 0;
  virtual bool isDisabled() const = 0;
  // Stores the flag, then lets the item's fixture update its own.
  virtual void setIsDisabled(bool disabled) = 0;
  // Copies the layout (rectangle, centre, size, angle, spline, disabled
  // flag, beams, pan home and inversion, perspective, colour, icon, tag) of
  // an item of the same fixture type.
  virtual void adoptLayout(const FixtureStageItemInterface& other) = 0;
  // Raises the unrotated size to what the shape needs.
  virtual void fixSizeIfNeeded() = 0;
  // The item as an item of its canvas.
  virtual std::shared_ptr<ZQCanvasItemBase> canvasItem() = 0;
};

using FixtureStageItems = std::vector<std::shared_ptr<FixtureStageItemInterface>>;

class StageInterface : public platform::Archivable {
 public:
  virtual std::shared_ptr<ZQCanvas> canvas() const = 0;
  // Every fixture item of the canvas, in canvas order (any thread).
  virtual FixtureStageItems fixtureItems() const = 0;
  // By fixture UUID, each list sorted by instance index.
  virtual std::map<platform::UUID, FixtureStageItems> fixtureItemsMap() const = 0;
  // While set, fixture items added to the canvas are placed by the stage.
  virtual bool isAddingNewFixtureItems() const = 0;
  virtual void setIsAddingNewFixtureItems(bool adding) = 0;
  virtual std::shared_ptr<Document> document() const = 0;
  virtual void setDocument(const std::shared_ptr<Document>& document) = 0;
  // Puts every graphic before every fixture item (projects before 2.8).
  virtual void reorderItemsForMigration() = 0;
};

// Installed by the stage items model.
class StageFactory {
 public:
  virtual ~StageFactory() = default;
  virtual std::shared_ptr<StageInterface> makeStage() = 0;
  // A new fixture item of the fixture's instance (its designated initialiser)
  // with its initial size.
  virtual std::shared_ptr<FixtureStageItemInterface> makeFixtureItem(const std::shared_ptr<Fixture>& fixture,
                                                                     std::uint64_t instanceIndex) = 0;
};

}  // namespace tarnovel
