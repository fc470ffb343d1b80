#include "platform/undo/UndoManager.h"

#include "platform/log/Log.h"

#include <gtest/gtest.h>

using namespace tarnovel::platform;

namespace {

// A document-like value whose edits register their own undo.
struct Counter {
  UndoManager& undo;
  int value = 0;
  std::vector<std::string> log;

  void set(int newValue) {
    const int old = value;
    undo.registerUndo(this, [this, old] { set(old); });
    log.push_back(fmt::format("{}{}->{}",
                              undo.isUndoing()   ? "u:"
                              : undo.isRedoing() ? "r:"
                                                 : "",
                              value, newValue));
    value = newValue;
  }
};

class UndoManagerTest : public ::testing::Test {
 protected:
  NotificationCenter center;
  UndoManager undo{center};
  Counter counter{undo};
};

}  // namespace

TEST_F(UndoManagerTest, NestedGroupsUndoAsOneInReverseOrderAndRedoBack) {
  undo.setGroupsByEvent(false);
  undo.beginUndoGrouping();
  counter.set(1);
  undo.setActionName("Outer");
  undo.beginUndoGrouping();
  EXPECT_EQ(undo.groupingLevel(), 2u);
  counter.set(2);
  counter.set(3);
  undo.setActionName("Inner");  // the outer group keeps its own name
  undo.endUndoGrouping();
  undo.endUndoGrouping();
  EXPECT_EQ(undo.groupingLevel(), 0u);
  EXPECT_EQ(undo.undoCount(), 1u);
  EXPECT_EQ(undo.undoActionName(), "Outer");

  undo.undo();
  EXPECT_EQ(counter.value, 0);
  EXPECT_FALSE(undo.canUndo());
  EXPECT_TRUE(undo.canRedo());
  EXPECT_EQ(undo.redoActionName(), "Outer");
  undo.redo();
  EXPECT_EQ(counter.value, 3);
  EXPECT_EQ(undo.undoActionName(), "Outer");
  EXPECT_EQ(counter.log, (std::vector<std::string>{"0->1", "1->2", "2->3",        //
                                                   "u:3->2", "u:2->1", "u:1->0",  // reverse order
                                                   "r:0->1", "r:1->2", "r:2->3"}));
  EXPECT_FALSE(undo.isUndoing());
  EXPECT_FALSE(undo.isRedoing());

  // Undo again after the redo, then a new change: the redo history is gone.
  undo.undo();
  EXPECT_EQ(counter.value, 0);
  undo.beginUndoGrouping();
  counter.set(5);
  undo.endUndoGrouping();
  EXPECT_FALSE(undo.canRedo());
  EXPECT_EQ(undo.undoCount(), 1u);
}

TEST_F(UndoManagerTest, GroupsByEventCollectOneTurnAndUndoClosesTheOpenTurn) {
  counter.set(1);
  counter.set(2);
  undo.setActionName("Edit");
  EXPECT_EQ(undo.groupingLevel(), 1u);
  undo.eventLoopTurnDidEnd();
  EXPECT_EQ(undo.groupingLevel(), 0u);
  counter.set(3);  // the next turn, still open
  EXPECT_TRUE(undo.canUndo());
  undo.undo();  // closes the open turn's group and undoes it
  EXPECT_EQ(counter.value, 2);
  EXPECT_EQ(undo.undoActionName(), "Edit");
  undo.undo();
  EXPECT_EQ(counter.value, 0);
  EXPECT_EQ(undo.redoCount(), 2u);

  // An empty turn leaves no group behind.
  undo.beginUndoGrouping();
  undo.endUndoGrouping();
  EXPECT_EQ(undo.redoCount(), 2u);
  EXPECT_EQ(undo.undoCount(), 0u);
}

TEST_F(UndoManagerTest, MisuseIsRefusedWithAnAssertionAndChangesNothing) {
  LogCapture capture;
  undo.setGroupsByEvent(false);
  counter.set(1);  // outside any group
  EXPECT_FALSE(undo.canUndo());
  undo.endUndoGrouping();

  undo.beginUndoGrouping();
  counter.set(2);
  undo.beginUndoGrouping();
  undo.undo();  // with explicit groups open
  EXPECT_EQ(counter.value, 2);
  undo.endUndoGrouping();
  undo.endUndoGrouping();
  EXPECT_EQ(undo.undoCount(), 1u);
  EXPECT_TRUE(capture.contains("no undo group was open"));
  EXPECT_TRUE(capture.contains("without a matching beginUndoGrouping"));
  EXPECT_TRUE(capture.contains("undo was called with an open undo group"));
}

TEST_F(UndoManagerTest, DisablingNestsAndRegistrationsWhileDisabledAreDropped) {
  undo.disableUndoRegistration();
  undo.disableUndoRegistration();
  counter.set(1);
  undo.enableUndoRegistration();
  EXPECT_FALSE(undo.isUndoRegistrationEnabled());
  counter.set(2);
  undo.enableUndoRegistration();
  EXPECT_TRUE(undo.isUndoRegistrationEnabled());
  {
    LogCapture capture;
    undo.enableUndoRegistration();  // one too many: reported, still enabled
    EXPECT_TRUE(capture.contains("more often than disableUndoRegistration"));
  }
  EXPECT_TRUE(undo.isUndoRegistrationEnabled());
  EXPECT_FALSE(undo.canUndo());

  // Disabled during an undo: the undo leaves no redo.
  counter.set(3);
  undo.eventLoopTurnDidEnd();
  undo.disableUndoRegistration();
  undo.undo();
  undo.enableUndoRegistration();
  EXPECT_EQ(counter.value, 2);
  EXPECT_FALSE(undo.canRedo());
}

TEST_F(UndoManagerTest, RemovingTheActionsOfATarget) {
  Counter other{undo};
  counter.set(1);
  other.set(10);
  undo.eventLoopTurnDidEnd();
  other.set(11);
  undo.eventLoopTurnDidEnd();
  counter.set(2);  // still open

  undo.removeAllActionsWithTarget(&other);
  EXPECT_EQ(undo.undoCount(), 1u);  // the group with only `other` went away
  undo.undo();
  undo.undo();
  EXPECT_EQ(counter.value, 0);
  EXPECT_EQ(other.value, 11);
  EXPECT_FALSE(undo.canUndo());

  undo.removeAllActions();
  EXPECT_FALSE(undo.canRedo());
}

TEST_F(UndoManagerTest, LevelsOfUndoKeepTheNewestGroups) {
  undo.setLevelsOfUndo(2);
  for (int i = 1; i <= 3; ++i) {
    counter.set(i);
    undo.eventLoopTurnDidEnd();
  }
  EXPECT_EQ(undo.undoCount(), 2u);
  undo.undo();
  undo.undo();
  undo.undo();  // nothing left
  EXPECT_EQ(counter.value, 1);
  EXPECT_EQ(undo.redoCount(), 2u);
  undo.setLevelsOfUndo(1);
  EXPECT_EQ(undo.redoCount(), 1u);
  undo.redo();
  EXPECT_EQ(counter.value, 2);
}

TEST_F(UndoManagerTest, WeakTargetsAndNotifications) {
  std::vector<std::string> log;
  auto observer = center.addObserver("", &undo, [&](const Notification& n) { log.push_back(n.name); });
  auto other = center.addObserver("", nullptr, [&](const Notification& n) {
    if (n.sender != senderIdentity(&undo)) log.push_back("foreign");
  });

  auto target = std::make_shared<int>(0);
  undo.registerUndo(target, [](int& value) { value = 42; });
  undo.eventLoopTurnDidEnd();
  EXPECT_EQ(log, (std::vector<std::string>{
                     kUndoManagerCheckpointNotification, kUndoManagerDidOpenUndoGroupNotification,
                     kUndoManagerCheckpointNotification, kUndoManagerWillCloseUndoGroupNotification,
                     kUndoManagerCheckpointNotification, kUndoManagerDidCloseUndoGroupNotification}));
  log.clear();
  undo.undo();
  EXPECT_EQ(*target, 42);
  EXPECT_EQ(log, (std::vector<std::string>{kUndoManagerCheckpointNotification,
                                           kUndoManagerWillUndoChangeNotification,
                                           kUndoManagerDidUndoChangeNotification}));

  // The history holds its targets weakly: an action of a gone target does nothing.
  std::weak_ptr<int> weak = target;
  undo.registerUndo(target, [](int& value) { value = 7; });
  target.reset();
  EXPECT_TRUE(weak.expired());
  undo.undo();
  EXPECT_FALSE(undo.canRedo());
}
