#include "app/document/tests/support/DocumentTestSupport.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::IndexSet;
using platform::Notification;
using platform::Rect;

namespace {

using Items = ZQCanvas::Items;

// The canvas's owner: an undo manager, an optional filter and an optional
// placement (fixed insertion indexes for the items in reverse order).
class TestDelegate : public ZQCanvasDelegate {
 public:
  std::optional<Items> canvasShouldAddItems(ZQCanvas&, const Items& items) override {
    if (!refuse) return std::nullopt;
    Items kept;
    for (const auto& item : items)
      if (static_cast<TestCanvasItem&>(*item).label != *refuse) kept.push_back(item);
    return kept;
  }
  std::optional<Insertion> canvasInsertionForItems(ZQCanvas&, const Items& items) override {
    if (!insertAtFrontReversed) return std::nullopt;
    return Insertion{IndexSet(platform::IndexRange{0, items.size()}), Items(items.rbegin(), items.rend())};
  }
  void canvasDidAddItems(ZQCanvas&, const Items& items) override { added += items.size(); }
  void canvasWillRemoveItems(ZQCanvas&, const Items& items) override { removed += items.size(); }
  platform::UndoManager* undoManagerForCanvas(const ZQCanvas&) override { return &undo; }

  platform::UndoManager undo;
  std::optional<std::string> refuse;
  bool insertAtFrontReversed = false;
  std::size_t added = 0;
  std::size_t removed = 0;
};

std::vector<std::string> labels(const ZQCanvas& canvas) {
  std::vector<std::string> names;
  for (const auto& item : *canvas.items()) names.push_back(static_cast<TestCanvasItem&>(*item).label);
  return names;
}

// The canvas notifications, as "<name without prefix> <item labels>".
class CanvasNotifications {
 public:
  CanvasNotifications() {
    for (auto name : {kCanvasWillAddItemsNotification, kCanvasDidAddItemsNotification,
                      kCanvasWillRemoveItemsNotification, kCanvasDidRemoveItemsNotification,
                      kCanvasDidReorderItemsNotification, kCanvasDidAddGroupsNotification,
                      kCanvasDidRemoveGroupsNotification, kCanvasItemDidChangeNotification})
      observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
          std::string(name), nullptr, [this](const Notification& note) {
            std::string event = note.name.substr(std::string_view("ZQCanvas").size());
            if (auto items = note.value<platform::PropertyValue::Array>("ZQItems"))
              for (const auto& item : *items)
                event += " " + std::dynamic_pointer_cast<TestCanvasItem>(*item.objectRef())->label;
            if (auto item = note.value<std::shared_ptr<platform::ObservableObject>>("ZQCanvasItem"))
              event += " " + std::dynamic_pointer_cast<TestCanvasItem>(*item)->label + " " +
                       note.value<std::string>("ZQKeyPath").value_or("");
            events.push_back(event);
          }));
  }
  std::vector<std::string> take() { return std::exchange(events, {}); }
  std::vector<std::string> events;

 private:
  std::vector<platform::NotificationObserver> observers_;
};

class CanvasTest : public ::testing::Test {
 protected:
  CanvasTest() { canvas->setDelegate(delegate); }
  Items make(std::initializer_list<const char*> names) {
    Items items;
    for (const char* name : names) items.push_back(TestCanvasItem::make(name));
    return items;
  }

  DocumentTestEnvironment environment;
  std::shared_ptr<TestDelegate> delegate = std::make_shared<TestDelegate>();
  std::shared_ptr<ZQCanvas> canvas = ZQCanvas::make();
};

}  // namespace

TEST_F(CanvasTest, AddingUndoesAndRedoesAtTheSameIndexesWithNotifications) {
  CanvasNotifications notes;
  auto items = make({"a", "b", "c"});
  EXPECT_EQ(canvas->addItems(items), 3u);
  EXPECT_EQ(labels(*canvas), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(notes.take(),
            (std::vector<std::string>{"WillAddItemsNotification a b c", "DidAddItemsNotification a b c"}));
  for (const auto& item : items) EXPECT_EQ(item->canvas(), canvas);
  EXPECT_EQ(delegate->added, 3u);

  delegate->undo.undo();
  EXPECT_TRUE(canvas->items()->empty());
  EXPECT_EQ(items[0]->canvas(), nullptr);
  delegate->undo.redo();
  EXPECT_EQ(labels(*canvas), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(items[2]->canvas(), canvas);
}

TEST_F(CanvasTest, NothingToAddPostsAndRegistersNothing) {
  CanvasNotifications notes;
  delegate->refuse = "x";
  EXPECT_EQ(canvas->addItems({}), 0u);
  EXPECT_EQ(canvas->addItems(make({"x"})), 0u);
  EXPECT_TRUE(notes.events.empty());
  EXPECT_FALSE(delegate->undo.canUndo());
}

TEST_F(CanvasTest, TheDelegateFiltersAndPlacesNewItems) {
  canvas->addItems(make({"a", "b"}));
  delegate->insertAtFrontReversed = true;
  delegate->refuse = "skip";
  EXPECT_EQ(canvas->addItems(make({"c", "skip", "d"})), 2u);
  EXPECT_EQ(labels(*canvas), (std::vector<std::string>{"d", "c", "a", "b"}));
  // Clones go the same way; the set holds every copy, refused ones included.
  delegate->insertAtFrontReversed = false;
  auto copies = canvas->cloneItems(make({"e", "skip"}));
  EXPECT_EQ(copies.size(), 2u);
  EXPECT_EQ(labels(*canvas), (std::vector<std::string>{"d", "c", "a", "b", "e copy", "skip copy"}));
}

TEST_F(CanvasTest, RemovingTakesOnlyItemsOnTheCanvas) {
  auto items = make({"a", "b", "c"});
  canvas->addItems(items);
  delegate->undo.eventLoopTurnDidEnd();
  CanvasNotifications notes;
  auto stranger = TestCanvasItem::make("z");
  canvas->removeItems({items[2], stranger, items[0]});
  EXPECT_EQ(labels(*canvas), std::vector<std::string>{"b"});
  EXPECT_EQ(notes.take(),
            (std::vector<std::string>{"WillRemoveItemsNotification a c", "DidRemoveItemsNotification a c"}));
  EXPECT_EQ(items[0]->canvas(), nullptr);
  // Once off the canvas an item's changes are not observed any more.
  items[0]->setRect(Rect{{1, 1}, {2, 2}});
  EXPECT_TRUE(notes.events.empty());
  delegate->undo.undo();
  EXPECT_EQ(labels(*canvas), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(CanvasTest, MovingInFrontOfAndBehindReferenceItems) {
  auto items = make({"a", "b", "c", "d"});
  canvas->addItems(items);
  auto& undo = delegate->undo;
  undo.eventLoopTurnDidEnd();
  canvas->moveItemsBefore({items[0]}, items[2]);
  EXPECT_EQ(labels(*canvas), (std::vector<std::string>{"b", "c", "a", "d"}));
  undo.eventLoopTurnDidEnd();
  canvas->moveItemsBefore({items[1]}, nullptr);  // to the very front
  EXPECT_EQ(labels(*canvas), (std::vector<std::string>{"c", "a", "d", "b"}));
  undo.eventLoopTurnDidEnd();
  canvas->moveItemsBehind({items[3], items[1]}, nullptr);  // to the very back, in the given order
  EXPECT_EQ(labels(*canvas), (std::vector<std::string>{"d", "b", "c", "a"}));
  undo.eventLoopTurnDidEnd();
  canvas->moveItemsBehind({items[0]}, items[1]);
  EXPECT_EQ(labels(*canvas), (std::vector<std::string>{"d", "a", "b", "c"}));

  platform::LogCapture log;
  CanvasNotifications notes;
  canvas->moveItemsBefore({items[0], items[1]}, items[1]);  // in front of a moved item
  EXPECT_TRUE(
      log.contains("*** -[ZQCanvas moveItems:beforeItem:]: Cannot determine index of reference item!"));
  EXPECT_EQ(labels(*canvas), (std::vector<std::string>{"d", "a", "b", "c"}));
  EXPECT_TRUE(notes.events.empty());

  for (int step = 0; step < 4; ++step) undo.undo();
  EXPECT_EQ(labels(*canvas), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(CanvasTest, OrderedItemsFollowTheCanvas) {
  auto items = make({"a", "b", "c"});
  canvas->addItems(items);
  ZQCanvas::ItemSet set{items[2], items[0], TestCanvasItem::make("elsewhere")};
  auto ordered = canvas->orderedItems(set);
  ASSERT_EQ(ordered.size(), 2u);
  EXPECT_EQ(ordered[0], items[0]);
  EXPECT_EQ(ordered[1], items[2]);
}

TEST_F(CanvasTest, ItemChangesAreUndoableAndAnnouncedAlsoWithoutUndo) {
  auto item = TestCanvasItem::make("a");
  canvas->addItem(item);
  delegate->undo.eventLoopTurnDidEnd();
  CanvasNotifications notes;
  item->setRect(Rect{{3, 4}, {5, 6}});
  EXPECT_EQ(notes.take(), std::vector<std::string>{"ItemDidChangeNotification a rect"});
  delegate->undo.undo();
  EXPECT_EQ(item->rect(), Rect{});
  // Announced on undo as well, and while registration is off.
  EXPECT_EQ(notes.take().size(), 1u);
  delegate->undo.disableUndoRegistration();
  item->setRect(Rect{{1, 1}, {1, 1}});
  delegate->undo.enableUndoRegistration();
  EXPECT_EQ(notes.take().size(), 1u);
}

TEST_F(CanvasTest, GroupsAreKeptWithTheirBackReferencesAndUndo) {
  CanvasNotifications notes;
  canvas->addGroup(nullptr);
  EXPECT_TRUE(notes.events.empty());
  EXPECT_FALSE(delegate->undo.canUndo());

  auto group = std::make_shared<TestCanvasItemGroup>();
  canvas->addGroup(group);
  EXPECT_EQ(group->canvas(), canvas);
  EXPECT_EQ(canvas->groups().size(), 1u);
  EXPECT_EQ(notes.take(), std::vector<std::string>{"DidAddGroupsNotification"});
  delegate->undo.eventLoopTurnDidEnd();
  canvas->removeGroup(group);
  EXPECT_EQ(group->canvas(), nullptr);
  EXPECT_TRUE(canvas->groups().empty());
  delegate->undo.undo();
  EXPECT_EQ(group->canvas(), canvas);
}

TEST_F(CanvasTest, ItemsAndGroupsRoundTripThroughTheOwnersArchive) {
  auto items = make({"a", "b", "c"});
  items[1]->setRect(Rect{{10, 20}, {30, 40}});
  canvas->addItems(items);
  auto group = std::make_shared<TestCanvasItemGroup>();
  group->setMembers({items[0], items[2]});
  canvas->addGroup(group);

  platform::KeyedArchiver archiver;
  canvas->encodeItemsAndGroups(archiver);
  auto data = archiver.finishEncoding();
  ASSERT_TRUE(data);
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(*data);
  ASSERT_TRUE(unarchiver);
  auto read = ZQCanvas::make();
  auto readDelegate = std::make_shared<TestDelegate>();
  read->setDelegate(readDelegate);
  ASSERT_TRUE(unarchiver->read([&](platform::KeyedUnarchiver& coder) { read->decodeItemsAndGroups(coder); }));

  EXPECT_EQ(labels(*read), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ((*read->items())[1]->rect(), (Rect{{10, 20}, {30, 40}}));
  ASSERT_EQ(read->groups().size(), 1u);
  EXPECT_EQ(read->groups()[0]->canvas(), read);
  const auto members = read->groups()[0]->members();
  EXPECT_EQ(members.size(), 2u);
  EXPECT_TRUE(members.contains((*read->items())[0]));  // the same objects, not copies
  EXPECT_TRUE(members.contains((*read->items())[2]));
  for (const auto& item : *read->items()) EXPECT_EQ(item->canvas(), read);
  EXPECT_EQ(readDelegate->added, 3u);  // the delegate hears of the items set during initialisation
  EXPECT_FALSE(readDelegate->undo.canUndo());
}

TEST_F(CanvasTest, ReadersOnOtherThreadsAlwaysSeeWholeLists) {
  // The main thread adds, removes and reorders; readers take the list as a
  // whole and must find it complete (tsan checks the swap under the lock).
  std::atomic<bool> done{false};
  std::atomic<std::size_t> reads{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 2; ++i)
    readers.emplace_back([&] {
      do {
        auto items = canvas->items();
        for (const auto& item : *items) ASSERT_NE(item, nullptr);
        EXPECT_EQ(items->size() % 2, 0u);  // the main thread changes pairs
        ++reads;
      } while (!done.load());
    });
  // Edits go on until the readers have read lists in between.
  for (int round = 0; round < 200 || reads.load() < 40; ++round) {
    auto pair = make({"x", "y"});
    canvas->addItems(pair);
    auto current = *canvas->items();
    std::reverse(current.begin(), current.end());
    canvas->reorderItems(current);
    if (round % 3 == 0) canvas->removeItems(pair);
  }
  done = true;
  for (auto& reader : readers) reader.join();
  EXPECT_GT(reads.load(), 0u);
}
