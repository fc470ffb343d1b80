#include "app/document/ZQCanvas.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/undo/UndoManager.h"

#include <fmt/core.h>
#include <algorithm>
#include <mutex>

namespace tarnovel {

using platform::IndexSet;
using platform::PropertyValue;

namespace {

void checkMainThread(std::string_view method) {
  if (!platform::Scheduler::real().isMainThread())
    platform::softAssert(false, method, "was called on a secondary thread");
}

PropertyValue itemsValue(const ZQCanvas::Items& items) {
  PropertyValue::Array array;
  array.reserve(items.size());
  for (const auto& item : items) array.emplace_back(item);
  return array;
}

PropertyValue groupsValue(const ZQCanvas::Groups& groups) {
  PropertyValue::Array array;
  array.reserve(groups.size());
  for (const auto& group : groups) array.emplace_back(group);
  return array;
}

}  // namespace

platform::UndoManager* ZQCanvasItemBase::undoManager() const {
  auto canvas = this->canvas();
  return canvas ? canvas->undoManager() : nullptr;
}

std::shared_ptr<ZQCanvas> ZQCanvas::make() {
  return std::make_shared<ZQCanvas>();
}

ZQCanvas::ZQCanvas(std::string className)
    : itemsLock_(className + " itemsLock"), items_(std::make_shared<const Items>()) {
  undoSupportHelper_.setChangeCallback(
      [this](platform::ObservableObject& object, const std::string& keyPath) {
        auto item = std::dynamic_pointer_cast<ZQCanvasItemBase>(object.shared_from_this());
        post(kCanvasItemDidChangeNotification,
             {{std::string(kCanvasItemKey), PropertyValue(item)}, {std::string(kCanvasKeyPathKey), keyPath}});
      });
}

ZQCanvas::~ZQCanvas() {
  for (const auto& item : *items_) {
    undoSupportHelper_.stopObservingObject(*item);
    item->setCanvas(nullptr);
  }
}

platform::UndoManager* ZQCanvas::undoManager() const {
  auto delegate = this->delegate();
  return delegate ? delegate->undoManagerForCanvas(*this) : nullptr;
}

std::shared_ptr<const ZQCanvas::Items> ZQCanvas::items() const {
  std::lock_guard guard(itemsLock_);
  return items_;
}

void ZQCanvas::storeItems(Items items) {
  auto stored = std::make_shared<const Items>(std::move(items));
  std::lock_guard guard(itemsLock_);
  items_.swap(stored);
  // The old list goes with `stored`, after the lock.
}

void ZQCanvas::post(std::string_view name, platform::UserInfo userInfo) {
  platform::NotificationCenter::defaultCenter().post(std::string(name), shared_from_this(),
                                                     std::move(userInfo));
}

void ZQCanvas::setItemsDuringInitialization(Items items) {
  if (!items_->empty())
    platform::fatal(fmt::format("The canvas was given its items while it holds {} already", items_->size()));
  storeItems(items);
  didAddItems(items);
}

void ZQCanvas::setGroupsDuringInitialization(Groups groups) {
  if (!groups_.empty())
    platform::fatal(fmt::format("The canvas was given its groups while it holds {} already", groups_.size()));
  groups_ = std::move(groups);
  for (const auto& group : groups_) group->setCanvas(shared_from_this());
}

ZQCanvas::Items ZQCanvas::orderedItems(const Items& items) const {
  return orderedItems(ItemSet(items.begin(), items.end()));
}

ZQCanvas::Items ZQCanvas::orderedItems(const ItemSet& items) const {
  Items ordered;
  for (const auto& item : *this->items())
    if (items.contains(item)) ordered.push_back(item);
  return ordered;
}

bool ZQCanvas::addItem(const std::shared_ptr<ZQCanvasItemBase>& item) {
  if (!platform::softAssert(item != nullptr, "No canvas item was given")) return false;
  return addItems(Items{item}) > 0;
}

std::size_t ZQCanvas::addItems(const Items& givenItems) {
  checkMainThread("-[ZQCanvas addItems:]");
  Items items = givenItems;
  auto delegate = this->delegate();
  if (delegate)
    if (auto filtered = delegate->canvasShouldAddItems(*this, items)) items = std::move(*filtered);
  if (items.empty()) return 0;
  Items ordered = items;
  IndexSet indexes(platform::IndexRange{items_->size(), items.size()});
  if (delegate)
    if (auto insertion = delegate->canvasInsertionForItems(*this, items)) {
      ordered = std::move(insertion->orderedItems);
      indexes = std::move(insertion->indexes);
    }
  if (ordered.size() != items.size()) platform::fatal("orderedItemsToAdd.count == [itemsToAdd count]");
  if (indexes.count() != ordered.size()) platform::fatal("insertionIndexes.count == orderedItemsToAdd.count");
  addItems(ordered, indexes);
  return items.size();
}

void ZQCanvas::addItems(const Items& items, const IndexSet& indexes) {
  const std::size_t count = items_->size();
  if (!platform::softAssert(indexes.count() == items.size(), "The canvas was given", indexes.count(),
                            "indexes for", items.size(), "items"))
    return;
  if (!platform::softAssert(indexes.empty() || *indexes.last() < count + items.size(),
                            "A canvas index is past the end of the canvas's", count, "items and the",
                            items.size(), "added"))
    return;
  const platform::UserInfo info{{std::string(kCanvasItemsKey), itemsValue(items)},
                                {std::string(kCanvasIndexesKey), PropertyValue(indexes)}};
  post(kCanvasWillAddItemsNotification, info);
  if (auto* undo = undoManager()) {
    std::weak_ptr<ZQCanvas> weakSelf = shared_from_this();
    undo->registerUndo(this, [weakSelf, indexes] {
      if (auto self = weakSelf.lock()) self->removeItemsAtIndexes(indexes);
    });
  }
  willAddItems(items);
  Items updated = *items_;
  std::size_t next = 0;
  for (auto index : indexes.indexes())
    updated.insert(updated.begin() + static_cast<std::ptrdiff_t>(index), items[next++]);
  storeItems(std::move(updated));
  didAddItems(items);
  post(kCanvasDidAddItemsNotification, info);
}

void ZQCanvas::removeItem(const std::shared_ptr<ZQCanvasItemBase>& item) {
  if (!platform::softAssert(item != nullptr, "No canvas item was given")) return;
  removeItems(Items{item});
}

void ZQCanvas::removeItems(const Items& items) {
  checkMainThread("-[ZQCanvas removeItems:]");
  if (items.empty()) return;
  const ItemSet wanted(items.begin(), items.end());
  IndexSet indexes;
  const auto current = this->items();
  for (std::size_t i = 0; i < current->size(); ++i)
    if (wanted.contains((*current)[i])) indexes.insert(i);
  removeItemsAtIndexes(indexes);
}

void ZQCanvas::removeItemsAtIndexes(const IndexSet& indexes) {
  const auto current = this->items();
  if (!platform::softAssert(indexes.empty() || *indexes.last() < current->size(),
                            "A canvas index is past the canvas's", current->size(), "items"))
    return;
  Items removed;
  for (auto index : indexes.indexes()) removed.push_back((*current)[index]);
  const platform::UserInfo info{{std::string(kCanvasItemsKey), itemsValue(removed)},
                                {std::string(kCanvasIndexesKey), PropertyValue(indexes)}};
  post(kCanvasWillRemoveItemsNotification, info);
  if (auto* undo = undoManager()) {
    std::weak_ptr<ZQCanvas> weakSelf = shared_from_this();
    undo->registerUndo(this, [weakSelf, removed, indexes] {
      if (auto self = weakSelf.lock()) self->addItems(removed, indexes);
    });
  }
  willRemoveItems(removed);
  Items updated = *current;
  const auto positions = indexes.indexes();
  for (auto it = positions.rbegin(); it != positions.rend(); ++it)
    updated.erase(updated.begin() + static_cast<std::ptrdiff_t>(*it));
  storeItems(std::move(updated));
  didRemoveItems(removed);
  post(kCanvasDidRemoveItemsNotification, info);
}

ZQCanvas::ItemSet ZQCanvas::cloneItems(const Items& items) {
  Items copies;
  copies.reserve(items.size());
  for (const auto& item : items)
    if (item)
      if (auto copy = item->copyItem()) copies.push_back(std::move(copy));
  addItems(copies);
  return ItemSet(copies.begin(), copies.end());
}

void ZQCanvas::reorderItems(Items items) {
  if (auto* undo = undoManager()) {
    std::weak_ptr<ZQCanvas> weakSelf = shared_from_this();
    undo->registerUndo(this, [weakSelf, old = *this->items()] {
      if (auto self = weakSelf.lock()) self->reorderItems(old);
    });
  }
  storeItems(std::move(items));
  post(kCanvasDidReorderItemsNotification);
}

void ZQCanvas::moveItemsBefore(const Items& items, const std::shared_ptr<ZQCanvasItemBase>& reference) {
  checkMainThread("-[ZQCanvas moveItems:beforeItem:]");
  moveItems(items, reference, true);
}

void ZQCanvas::moveItemsBehind(const Items& items, const std::shared_ptr<ZQCanvasItemBase>& reference) {
  checkMainThread("-[ZQCanvas moveItems:behindItem:]");
  moveItems(items, reference, false);
}

void ZQCanvas::moveItems(const Items& items, const std::shared_ptr<ZQCanvasItemBase>& reference,
                         bool before) {
  if (items.empty()) return;
  const ItemSet moved(items.begin(), items.end());
  Items reduced;
  for (const auto& item : *this->items())
    if (!moved.contains(item)) reduced.push_back(item);
  std::size_t insertion = before ? reduced.size() : 0;
  if (reference) {
    auto it = std::find(reduced.begin(), reduced.end(), reference);
    if (it == reduced.end()) {
      platform::Logger::main().error(
          "*** {}: {}", before ? "-[ZQCanvas moveItems:beforeItem:]" : "-[ZQCanvas moveItems:behindItem:]",
          "Cannot determine index of reference item!");
      return;
    }
    const auto index = static_cast<std::size_t>(it - reduced.begin());
    insertion = before ? index + 1 : index;
  }
  reduced.insert(reduced.begin() + static_cast<std::ptrdiff_t>(insertion), items.begin(), items.end());
  reorderItems(std::move(reduced));
}

void ZQCanvas::addGroup(const std::shared_ptr<CanvasItemGroupBase>& group) {
  if (group) addGroups(Groups{group});
}

void ZQCanvas::removeGroup(const std::shared_ptr<CanvasItemGroupBase>& group) {
  if (group) removeGroups(Groups{group});
}

void ZQCanvas::addGroups(const Groups& groups) {
  if (groups.empty()) return;
  if (auto* undo = undoManager()) {
    std::weak_ptr<ZQCanvas> weakSelf = shared_from_this();
    undo->registerUndo(this, [weakSelf, groups] {
      if (auto self = weakSelf.lock()) self->removeGroups(groups);
    });
  }
  groups_.insert(groups_.end(), groups.begin(), groups.end());
  didAddGroups(groups);
  post(kCanvasDidAddGroupsNotification, {{std::string(kCanvasGroupsKey), groupsValue(groups)}});
}

void ZQCanvas::removeGroups(const Groups& groups) {
  if (groups.empty()) return;
  if (auto* undo = undoManager()) {
    std::weak_ptr<ZQCanvas> weakSelf = shared_from_this();
    undo->registerUndo(this, [weakSelf, groups] {
      if (auto self = weakSelf.lock()) self->addGroups(groups);
    });
  }
  willRemoveGroups(groups);
  std::erase_if(groups_, [&](const auto& group) {
    return std::find(groups.begin(), groups.end(), group) != groups.end();
  });
  post(kCanvasDidRemoveGroupsNotification, {{std::string(kCanvasGroupsKey), groupsValue(groups)}});
}

void ZQCanvas::willAddItems(const Items& items) {
  if (auto delegate = this->delegate()) delegate->canvasWillAddItems(*this, items);
}

void ZQCanvas::didAddItems(const Items& items) {
  auto self = shared_from_this();
  for (const auto& item : items) item->setCanvas(self);
  undoSupportHelper_.startObservingObjects(items);
  if (auto delegate = this->delegate()) delegate->canvasDidAddItems(*this, items);
}

void ZQCanvas::willRemoveItems(const Items& items) {
  for (const auto& item : items) item->setCanvas(nullptr);
  undoSupportHelper_.stopObservingObjects(items);
  if (auto delegate = this->delegate()) delegate->canvasWillRemoveItems(*this, items);
}

void ZQCanvas::didRemoveItems(const Items& items) {
  if (auto delegate = this->delegate()) delegate->canvasDidRemoveItems(*this, items);
}

void ZQCanvas::didAddGroups(const Groups& groups) {
  auto self = shared_from_this();
  for (const auto& group : groups) group->setCanvas(self);
}

void ZQCanvas::willRemoveGroups(const Groups& groups) {
  for (const auto& group : groups) group->setCanvas(nullptr);
}

void ZQCanvas::encodeItemsAndGroups(platform::KeyedArchiver& coder) const {
  coder.encodeArrayOfObjects(*items(), "items");
  coder.encodeArrayOfObjects(groups_, "groups");
}

void ZQCanvas::decodeItemsAndGroups(platform::KeyedUnarchiver& coder) {
  auto items =
      coder.decodeArrayOfObjectsOfClass<ZQCanvasItemBase>("items", platform::OnRefusal::readAsMissing);
  auto groups =
      coder.decodeArrayOfObjectsOfClass<CanvasItemGroupBase>("groups", platform::OnRefusal::readAsMissing);
  Items uniqueItems;
  // One item listed twice would be drawn and removed twice.
  for (auto& item : items.value_or(Items{}))
    if (item && std::find(uniqueItems.begin(), uniqueItems.end(), item) == uniqueItems.end())
      uniqueItems.push_back(std::move(item));
  Groups uniqueGroups;
  for (auto& group : groups.value_or(Groups{}))
    if (group && std::find(uniqueGroups.begin(), uniqueGroups.end(), group) == uniqueGroups.end())
      uniqueGroups.push_back(std::move(group));
  setItemsDuringInitialization(std::move(uniqueItems));
  setGroupsDuringInitialization(std::move(uniqueGroups));
}

}  // namespace tarnovel
