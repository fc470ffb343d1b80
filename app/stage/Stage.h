#pragma once

// A stage of a project: the stage plan the user designs, or the fixture
// storage that keeps the fixture items not placed on the plan. It owns its
// canvas (a StageCanvas), decides where new items go (every graphic before
// every fixture item, so fixture icons are drawn on top), supplies the
// project's undo manager, keeps the fixture items cached for lookup by
// fixture, and remembers the stage view's zoom and scroll position.
//
//   auto stage = Stage::make();
//   stage->canvas()->addItems({shape, fixtureItem});     // shape goes below
//   auto items = stage->fixtureItemsMap()[fixture->uuid()];
//
// Archive ("ZQStage"): "items" and "groups" (always), "userScaleFactor" and
// "relativeScrollOffset" (only when the stage is not at rest: zoomed in or
// scrolled). A zoom below 1 reads as 1; nothing of the stage's own fails a
// read.
//
// Threads: changes on the main thread. fixtureItems() is a lock-guarded
// snapshot that any thread may read; everything else is main-thread state.

#include "TarnovelBase/Atomic.h"
#include "app/document/StageInterfaces.h"
#include "app/document/ZQCanvas.h"

#include <map>
#include <memory>

namespace tarnovel {

// The canvas of a stage: removing items also dissolves the groups that would
// be left with fewer than two members.
class StageCanvas final : public ZQCanvas {
 public:
  StageCanvas() : ZQCanvas("ZQStageCanvas") {}
  void removeItems(const Items& items) override;
};

class Stage final : public StageInterface,
                    public ZQCanvasDelegate,
                    public std::enable_shared_from_this<Stage> {
 public:
  // A new stage with an empty canvas whose delegate is the stage.
  static std::shared_ptr<Stage> make();
  Stage() = default;

  std::shared_ptr<ZQCanvas> canvas() const override { return canvas_; }
  FixtureStageItems fixtureItems() const override { return fixtureItems_.value(); }
  std::map<platform::UUID, FixtureStageItems> fixtureItemsMap() const override { return fixtureItemsMap_; }
  FixtureStageItems fixtureItemsOfType(ZQFixtureType type) const;
  bool isAddingNewFixtureItems() const override { return isAddingNewFixtureItems_; }
  void setIsAddingNewFixtureItems(bool adding) override { isAddingNewFixtureItems_ = adding; }
  std::shared_ptr<Document> document() const override { return document_.lock(); }
  void setDocument(const std::shared_ptr<Document>& document) override { document_ = document; }

  double userScaleFactor() const { return userScaleFactor_; }
  void setUserScaleFactor(double factor) { userScaleFactor_ = factor; }
  platform::Point relativeScrollOffset() const { return relativeScrollOffset_; }
  void setRelativeScrollOffset(platform::Point offset) { relativeScrollOffset_ = offset; }

  // Puts every graphic before every fixture item (projects before 2.8),
  // undoably, keeping the order within each kind.
  void reorderItemsForMigration() override;
  // Rebuilds both caches from the canvas.
  void updateFixtureItems();

  std::optional<Insertion> canvasInsertionForItems(ZQCanvas& canvas, const Items& items) override;
  void canvasDidAddItems(ZQCanvas& canvas, const Items& items) override;
  void canvasDidRemoveItems(ZQCanvas& canvas, const Items& items) override;
  platform::UndoManager* undoManagerForCanvas(const ZQCanvas& canvas) override;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  bool isAtRest() const;

  std::shared_ptr<StageCanvas> canvas_ = std::make_shared<StageCanvas>();
  std::weak_ptr<Document> document_;
  double userScaleFactor_ = 1;
  platform::Point relativeScrollOffset_;
  bool isAddingNewFixtureItems_ = false;
  Atomic<FixtureStageItems> fixtureItems_;
  std::map<platform::UUID, FixtureStageItems> fixtureItemsMap_;
};

// Makes the project's stages with fixture items from the given maker (the
// application installs FixtureStageItemMaker, which makes both itself; tests
// may give items of their own).
class StageMaker final : public StageFactory {
 public:
  explicit StageMaker(std::shared_ptr<StageFactory> fixtureItems) : fixtureItems_(std::move(fixtureItems)) {}
  std::shared_ptr<StageInterface> makeStage() override { return Stage::make(); }
  std::shared_ptr<FixtureStageItemInterface> makeFixtureItem(const std::shared_ptr<Fixture>& fixture,
                                                             std::uint64_t instanceIndex) override;

 private:
  std::shared_ptr<StageFactory> fixtureItems_;
};

}  // namespace tarnovel
