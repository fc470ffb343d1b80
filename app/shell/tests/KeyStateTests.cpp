#include "app/shell/GlobalKeyStateTracker.h"
#include "app/shell/tests/ShellFixture.h"

#include "platform/ui/Event.h"

#include <gmock/gmock.h>

#include <QtTest/QTest>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::ui::Event;
using platform::ui::EventType;
using platform::ui::ModifierFlags;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class KeyStateTests : public ShellTest {
 public:
  KeyStateTests() {
    GlobalKeyStateTracker& tracker = GlobalKeyStateTracker::shared();
    spaceObserver_ = notifications().addObserver(kSpaceBarStateChangedNotification, &tracker,
                                                 [this](const platform::Notification& notification) {
                                                   spaceStates.push_back(*notification.value<bool>("isDown"));
                                                 });
    flagsObserver_ = notifications().addObserver(kModifierFlagsChangedNotification, &tracker,
                                                 [this](const platform::Notification&) { ++flagsChanges; });
  }

  static Event keyEvent(EventType type, std::string characters, bool repeat = false) {
    Event event;
    event.type = type;
    event.charactersIgnoringModifiers = std::move(characters);
    event.isARepeat = repeat;
    return event;
  }

  std::vector<bool> spaceStates;
  int flagsChanges = 0;

 private:
  platform::NotificationObserver spaceObserver_;
  platform::NotificationObserver flagsObserver_;
};

TEST_F(KeyStateTests, HoldingTheSpaceBarIsOnePressAndOneRelease) {
  launch();
  QWidget* content = provider().mainWindow->window()->contentView();
  content->setFocusPolicy(Qt::StrongFocus);
  content->setFocus();
  spaceStates.clear();
  // Through Qt as a user types it: press, two auto-repeats, release.
  QTest::simulateEvent(content, true, Qt::Key_Space, Qt::NoModifier, " ", false);
  QTest::simulateEvent(content, true, Qt::Key_Space, Qt::NoModifier, " ", true);
  QTest::simulateEvent(content, true, Qt::Key_Space, Qt::NoModifier, " ", true);
  QTest::simulateEvent(content, false, Qt::Key_Space, Qt::NoModifier, " ", false);
  EXPECT_THAT(spaceStates, ElementsAre(true, false));

  // Shift-space is the space bar too; other keys are not.
  spaceStates.clear();
  keyPress(content, Qt::Key_Space, Qt::ShiftModifier);
  keyRelease(content, Qt::Key_Space, Qt::ShiftModifier);
  keyClick(content, Qt::Key_A);
  EXPECT_THAT(spaceStates, ElementsAre(true, false));
}

TEST_F(KeyStateTests, TheHookTellsTheTrackerAndStillDispatches) {
  struct Case {
    const char* name;
    Event event;
    std::vector<bool> spaceStates;
  };
  for (const Case& c : {Case{"space down", keyEvent(EventType::keyDown, " "), {true}},
                        Case{"space up", keyEvent(EventType::keyUp, " "), {false}},
                        Case{"repeat", keyEvent(EventType::keyDown, " ", true), {}},
                        Case{"two spaces", keyEvent(EventType::keyDown, "  "), {}},
                        Case{"a", keyEvent(EventType::keyDown, "a"), {}}}) {
    SCOPED_TRACE(c.name);
    spaceStates.clear();
    EXPECT_FALSE(application().willSendEvent(c.event));
    EXPECT_EQ(spaceStates, c.spaceStates);
  }
}

TEST_F(KeyStateTests, ModifiersAreReadFromTheKeyboardAndPushedToTheMainWindow) {
  launch();
  emit application().applicationStateChanged(Qt::ApplicationActive);
  RecordingMainWindow& mainWindow = *provider().mainWindow;
  flagsChanges = 0;

  keyboard().modifierFlags = ModifierFlags::option | ModifierFlags::command;
  EXPECT_FALSE(application().willSendEvent(keyEvent(EventType::flagsChanged, "")));
  EXPECT_EQ(flagsChanges, 1);
  EXPECT_EQ(mainWindow.optionPressed, true);
  EXPECT_EQ(mainWindow.shiftPressed, false);

  keyboard().modifierFlags = ModifierFlags::shift;
  application().willSendEvent(keyEvent(EventType::flagsChanged, ""));
  EXPECT_EQ(mainWindow.optionPressed, false);
  EXPECT_EQ(mainWindow.shiftPressed, true);
}

TEST_F(KeyStateTests, SwitchingApplicationsReleasesEverything) {
  launch();
  emit application().applicationStateChanged(Qt::ApplicationActive);
  RecordingMainWindow& mainWindow = *provider().mainWindow;
  keyboard().modifierFlags = ModifierFlags::option | ModifierFlags::shift;
  application().willSendEvent(keyEvent(EventType::keyDown, " "));
  spaceStates.clear();
  flagsChanges = 0;

  // The keys are still held, but the application is no longer active.
  emit application().applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_EQ(flagsChanges, 1);
  EXPECT_THAT(spaceStates, ElementsAre(false));
  EXPECT_EQ(mainWindow.optionPressed, false);
  EXPECT_EQ(mainWindow.shiftPressed, false);

  // Back: the keyboard is read again.
  keyboard().modifierFlags = ModifierFlags::option;
  emit application().applicationStateChanged(Qt::ApplicationActive);
  EXPECT_EQ(flagsChanges, 2);
  EXPECT_EQ(mainWindow.optionPressed, true);
}

TEST_F(KeyStateTests, WithoutAMainWindowOnlyTheNotificationIsPosted) {
  makeDelegate();
  application().willSendEvent(keyEvent(EventType::flagsChanged, ""));
  EXPECT_EQ(flagsChanges, 1);
  EXPECT_FALSE(provider().mainWindow->optionPressed.has_value());
}

TEST_F(KeyStateTests, CloseAllBeepsAndClosesNothing) {
  launch();
  platform::ui::Window* window = provider().mainWindow->window();
  ASSERT_TRUE(window->isVisible());
  EXPECT_TRUE(application().sendAction("closeAll:", nullptr, nullptr));
  EXPECT_EQ(beeper().count(), 1);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(KeyStateTests, AToolbarMouseDownTheMainWindowHandlesGoesNoFurther) {
  launch();
  RecordingMainWindow& mainWindow = *provider().mainWindow;
  Event rightClick;
  rightClick.type = EventType::rightMouseDown;
  rightClick.window = mainWindow.window();

  EXPECT_FALSE(application().willSendEvent(rightClick));  // not on the toolbar
  mainWindow.eventsInToolbar = true;
  EXPECT_FALSE(application().willSendEvent(rightClick));  // on it, not handled
  mainWindow.handlesToolbarEvents = true;
  EXPECT_TRUE(application().willSendEvent(rightClick));
  Event elsewhere = rightClick;
  elsewhere.window = makeWindow();
  EXPECT_FALSE(application().willSendEvent(elsewhere));  // another window's toolbar
  EXPECT_EQ(std::count(calls().begin(), calls().end(), "mainWindow.maybeHandleToolbarEvent"), 2);
}

}  // namespace
