#include "app/stage/Stage.h"

#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tarnovel {

namespace {

bool isFixtureItem(const std::shared_ptr<ZQCanvasItemBase>& item) {
  return dynamic_cast<const FixtureStageItemInterface*>(item.get()) != nullptr;
}

bool containsFixtureItem(const ZQCanvas::Items& items) {
  return std::any_of(items.begin(), items.end(), isFixtureItem);
}

}  // namespace

void StageCanvas::removeItems(const Items& items) {
  std::set<std::shared_ptr<CanvasItemGroupBase>> dissolved;
  for (const auto& item : items) {
    auto group = item ? item->group() : nullptr;
    if (!group || dissolved.contains(group)) continue;
    auto members = group->members();
    members.erase(item);
    group->setMembers(members);
    if (members.size() < 2) {
      dissolved.insert(group);
      removeGroup(group);
    }
  }
  ZQCanvas::removeItems(items);
}

std::shared_ptr<Stage> Stage::make() {
  auto stage = std::make_shared<Stage>();
  stage->canvas_->setDelegate(stage);
  return stage;
}

FixtureStageItems Stage::fixtureItemsOfType(ZQFixtureType type) const {
  FixtureStageItems matching;
  for (const auto& item : fixtureItems())
    if (item->fixtureType() == type) matching.push_back(item);
  return matching;
}

void Stage::updateFixtureItems() {
  FixtureStageItems items;
  for (const auto& item : *canvas_->items())
    if (auto fixtureItem = std::dynamic_pointer_cast<FixtureStageItemInterface>(item))
      items.push_back(fixtureItem);
  std::map<platform::UUID, FixtureStageItems> byFixture;
  for (const auto& item : items) {
    auto fixture = item->fixture();
    if (!fixture || byFixture.contains(fixture->uuid())) continue;
    FixtureStageItems ofFixture;
    for (const auto& other : items)
      if (other->fixture() == fixture) ofFixture.push_back(other);
    std::stable_sort(ofFixture.begin(), ofFixture.end(),
                     [](const auto& a, const auto& b) { return a->instanceIndex() < b->instanceIndex(); });
    byFixture.emplace(fixture->uuid(), std::move(ofFixture));
  }
  fixtureItems_.setValue(std::move(items));
  fixtureItemsMap_ = std::move(byFixture);
}

void Stage::reorderItemsForMigration() {
  auto items = *canvas_->items();
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return !isFixtureItem(a) && isFixtureItem(b); });
  canvas_->reorderItems(std::move(items));
}

std::optional<ZQCanvasDelegate::Insertion> Stage::canvasInsertionForItems(ZQCanvas& canvas,
                                                                          const Items& items) {
  Items graphics;
  Items fixtures;
  for (const auto& item : items) (isFixtureItem(item) ? fixtures : graphics).push_back(item);
  const auto current = canvas.items();
  const std::size_t count = current->size();
  const auto firstFixture = std::find_if(current->begin(), current->end(), isFixtureItem);
  const std::size_t first = static_cast<std::size_t>(firstFixture - current->begin());
  Insertion insertion;
  for (std::size_t i = 0; i < graphics.size(); ++i) insertion.indexes.insert(first + i);
  for (std::size_t j = 0; j < fixtures.size(); ++j) insertion.indexes.insert(count + graphics.size() + j);
  insertion.orderedItems = std::move(graphics);
  insertion.orderedItems.insert(insertion.orderedItems.end(), fixtures.begin(), fixtures.end());
  return insertion;
}

void Stage::canvasDidAddItems(ZQCanvas&, const Items& items) {
  if (containsFixtureItem(items)) updateFixtureItems();
}

void Stage::canvasDidRemoveItems(ZQCanvas&, const Items& items) {
  if (containsFixtureItem(items)) updateFixtureItems();
}

platform::UndoManager* Stage::undoManagerForCanvas(const ZQCanvas&) {
  auto document = document_.lock();
  return document ? document->undoManager() : nullptr;
}

bool Stage::isAtRest() const {
  // A coordinate that is not a number is not 0: such a stage keeps its keys.
  return !(userScaleFactor_ > 1) && relativeScrollOffset_.x == 0 && relativeScrollOffset_.y == 0;
}

void Stage::encodeWithCoder(platform::KeyedArchiver& coder) const {
  canvas_->encodeItemsAndGroups(coder);
  if (isAtRest()) return;
  coder.encodeDouble(userScaleFactor_, "userScaleFactor");
  coder.encodePoint(relativeScrollOffset_, "relativeScrollOffset");
}

bool Stage::initWithCoder(platform::KeyedUnarchiver& coder) {
  using platform::OnRefusal;
  canvas_->decodeItemsAndGroups(coder);
  const double scale = coder.decodeDouble("userScaleFactor", OnRefusal::readAsMissing);
  if (scale >= 1) userScaleFactor_ = scale;
  relativeScrollOffset_ =
      coder.decodePoint("relativeScrollOffset", OnRefusal::readAsMissing).value_or(platform::Point{});
  return true;
}

std::shared_ptr<FixtureStageItemInterface> StageMaker::makeFixtureItem(
    const std::shared_ptr<Fixture>& fixture, std::uint64_t instanceIndex) {
  return fixtureItems_ ? fixtureItems_->makeFixtureItem(fixture, instanceIndex) : nullptr;
}

}  // namespace tarnovel
