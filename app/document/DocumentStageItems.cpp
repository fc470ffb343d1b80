// Keeping one stage item per fixture unit, and moving canvas items while
// keeping them on whole points.

#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/document/ServiceSlot.h"
#include "app/document/StageInterfaces.h"
#include "app/document/StageItemOffsets.h"
#include "app/document/ZQCanvas.h"
#include "platform/log/Assert.h"
#include "platform/undo/UndoManager.h"

#include <fmt/core.h>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tarnovel {

namespace {

struct StageMatching {
  // By fixture UUID, each list sorted by instance index (stable).
  std::unordered_map<platform::UUID, FixtureStageItems> itemsByFixture;
  std::vector<std::pair<std::shared_ptr<Fixture>, std::uint64_t>> missing;
  // In the order of the stage's items, for deterministic removal.
  FixtureStageItems unmatched;
};

StageMatching matchStageItems(const FixtureStageItems& items, const FixturesStore::Fixtures& fixtures) {
  StageMatching matching;
  for (const auto& item : items) {
    auto fixture = item->fixture();
    if (fixture) matching.itemsByFixture[fixture->uuid()].push_back(item);
  }
  for (auto& [id, group] : matching.itemsByFixture)
    std::stable_sort(group.begin(), group.end(),
                     [](const auto& a, const auto& b) { return a->instanceIndex() < b->instanceIndex(); });
  std::unordered_set<const FixtureStageItemInterface*> unmatched;
  for (const auto& item : items) unmatched.insert(item.get());
  for (const auto& fixture : fixtures) {
    std::int64_t count = fixture->instanceCount();
    if (count <= 0)
      platform::softAssert(
          false, fmt::format("Fixture {} has bad instance count {}!", fixture->description(), count));
    const auto wanted = static_cast<std::size_t>(std::max<std::int64_t>(count, 1));
    auto entry = matching.itemsByFixture.find(fixture->uuid());
    const FixtureStageItems none;
    const FixtureStageItems& group = entry == matching.itemsByFixture.end() ? none : entry->second;
    for (const auto& item : group) unmatched.erase(item.get());
    for (std::size_t index = group.size(); index < wanted; ++index)
      matching.missing.emplace_back(fixture, index);
    for (std::size_t index = wanted; index < group.size(); ++index) unmatched.insert(group[index].get());
  }
  for (const auto& item : items)
    if (unmatched.contains(item.get())) matching.unmatched.push_back(item);
  return matching;
}

void replaceInGroup(const std::shared_ptr<CanvasItemGroupBase>& group,
                    const std::shared_ptr<ZQCanvasItemBase>& old,
                    const std::shared_ptr<ZQCanvasItemBase>& replacement) {
  auto members = group->members();
  members.erase(old);
  members.insert(replacement);
  group->setMembers(std::move(members));
}

}  // namespace

void Document::syncStageItemsWithFixtures(const FixtureAncestryTable& ancestry) {
  if (!stage_) platform::fatal("The document has no stage.");
  auto factory = ServiceSlot<StageFactory>::current();
  if (!factory) platform::fatal("No stage items are installed: the stage cannot follow the fixtures.");
  platform::UndoManager* undo = undoManager();
  if (undo) undo->disableUndoRegistration();

  const FixtureStageItems items = stage_->fixtureItems();
  StageMatching matching = matchStageItems(items, fixtures_->allFixtures());

  FixtureStageItems created;
  for (const auto& [fixture, index] : matching.missing) {
    std::shared_ptr<FixtureStageItemInterface> templateItem;
    if (auto info = ancestry.find(fixture->uuid()); info != ancestry.end())
      if (auto source = matching.itemsByFixture.find(info->second.originalFixtureID);
          source != matching.itemsByFixture.end() && !source->second.empty())
        templateItem = source->second.front();
    std::shared_ptr<FixtureStageItemInterface> previous;
    if (index > 0)
      if (auto own = matching.itemsByFixture.find(fixture->uuid());
          own != matching.itemsByFixture.end() && !own->second.empty())
        previous = own->second.back();
    auto item = factory->makeFixtureItem(fixture, index);
    if (!item) continue;
    for (const auto& model : {templateItem, previous}) {
      if (!model) continue;
      if (model->fixtureType() == item->fixtureType()) item->adoptLayout(*model);
      if (auto group = model->canvasItem()->group()) {
        auto members = group->members();
        members.insert(item->canvasItem());
        group->setMembers(std::move(members));
      }
    }
    created.push_back(std::move(item));
  }

  auto canvas = stage_->canvas();
  if (!matching.unmatched.empty())
    if (auto first = matching.unmatched.front()->canvasItem()->canvas()) {
      ZQCanvas::Items removed;
      for (const auto& item : matching.unmatched) removed.push_back(item->canvasItem());
      first->removeItems(removed);
    }
  if (!created.empty() && canvas) {
    ZQCanvas::Items added;
    for (const auto& item : created) added.push_back(item->canvasItem());
    stage_->setIsAddingNewFixtureItems(true);
    canvas->addItems(added);
    stage_->setIsAddingNewFixtureItems(false);
  }

  const std::unordered_set<const FixtureStageItemInterface*> removedItems = [&] {
    std::unordered_set<const FixtureStageItemInterface*> set;
    for (const auto& item : matching.unmatched) set.insert(item.get());
    return set;
  }();
  for (const auto& item : items) {
    if (removedItems.contains(item.get())) continue;
    auto fixture = item->fixture();
    if (!fixture) continue;
    if (item->fixtureType() == fixture->fixtureType()) {
      item->fixSizeIfNeeded();
      continue;
    }
    // The fixture changed its type: a new item where the old one was.
    auto replacement = factory->makeFixtureItem(fixture, item->instanceIndex());
    if (!replacement) continue;
    auto oldItem = item->canvasItem();
    auto newItem = replacement->canvasItem();
    const platform::Point oldCenter = oldItem->center();
    const platform::Point newCenter = newItem->center();
    offsetCanvasItems({newItem}, oldCenter.x - newCenter.x, oldCenter.y - newCenter.y);
    if (auto group = oldItem->group()) replaceInGroup(group, oldItem, newItem);
    if (canvas) {
      canvas->removeItems({oldItem});
      canvas->addItems({newItem});
    }
  }
  if (undo) undo->enableUndoRegistration();
}

void Document::verifyStageItems() {
  if (!stage_) return;
  const StageMatching matching = matchStageItems(stage_->fixtureItems(), fixtures_->allFixtures());
  for (const auto& [fixture, index] : matching.missing)
    platform::softAssert(
        false, fmt::format("No stage item for fixture {}, instanceIndex {}!", fixture->description(), index));
  for (const auto& item : matching.unmatched) {
    auto fixture = item->fixture();
    const std::string described =
        (fixture ? fixture->description() : std::string("?")) + " #" + std::to_string(item->instanceIndex());
    platform::softAssert(false, fmt::format("Stage item {} has no fixture!", described));
  }
}

}  // namespace tarnovel
