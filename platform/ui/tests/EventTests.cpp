#include "platform/ui/Event.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace tarnovel::platform::ui {
namespace {

using F = ModifierFlags;

struct KeyRow {
  const char* name;
  QEvent::Type qtType;
  int key;
  Qt::KeyboardModifiers modifiers;
  QString text;
  EventType type;
  std::string characters;
  std::string charactersIgnoringModifiers;
  std::uint64_t flags;
  std::uint16_t keyCode;
  std::vector<std::string> commands;
};

std::string cp(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Qt's key events as the offscreen platform and QTest make them (no scan
// code), and the events the views read.
const KeyRow kRows[] = {
    {"letter", QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", EventType::keyDown, "a", "a", 0, 0x00, {}},
    {"shifted letter",
     QEvent::KeyPress,
     Qt::Key_A,
     Qt::ShiftModifier,
     "A",
     EventType::keyDown,
     "A",
     "A",
     F::shift,
     0x00,
     {}},
    {"Command-S is Ctrl-S",
     QEvent::KeyPress,
     Qt::Key_S,
     Qt::ControlModifier,
     "\x13",
     EventType::keyDown,
     "s",
     "s",
     F::command,
     0x01,
     {}},
    {"Command-Shift-Z",
     QEvent::KeyPress,
     Qt::Key_Z,
     Qt::ControlModifier | Qt::ShiftModifier,
     "\x1a",
     EventType::keyDown,
     "Z",
     "Z",
     F::command | F::shift,
     0x06,
     {}},
    {"Control-A is Meta-A",
     QEvent::KeyPress,
     Qt::Key_A,
     Qt::MetaModifier,
     "a",
     EventType::keyDown,
     "\x01",
     "a",
     F::control,
     0x00,
     {"moveToBeginningOfParagraph:"}},
    {"Option-Left is Alt-Left",
     QEvent::KeyPress,
     Qt::Key_Left,
     Qt::AltModifier,
     "",
     EventType::keyDown,
     cp(0xF702),
     cp(0xF702),
     F::option | F::numericPad | F::function,
     0x7b,
     {"moveWordLeft:"}},
    {"up arrow",
     QEvent::KeyPress,
     Qt::Key_Up,
     Qt::NoModifier,
     "",
     EventType::keyDown,
     cp(0xF700),
     cp(0xF700),
     F::numericPad | F::function,
     0x7e,
     {"moveUp:"}},
    {"Command-Shift-Down",
     QEvent::KeyPress,
     Qt::Key_Down,
     Qt::ControlModifier | Qt::ShiftModifier,
     "",
     EventType::keyDown,
     cp(0xF701),
     cp(0xF701),
     F::command | F::shift | F::numericPad | F::function,
     0x7d,
     {"moveToEndOfDocumentAndModifySelection:"}},
    {"Return",
     QEvent::KeyPress,
     Qt::Key_Return,
     Qt::NoModifier,
     "\r",
     EventType::keyDown,
     "\r",
     "\r",
     0,
     0x24,
     {"insertNewline:"}},
    {"Enter on the keypad",
     QEvent::KeyPress,
     Qt::Key_Enter,
     Qt::KeypadModifier,
     "\r",
     EventType::keyDown,
     "\x03",
     "\x03",
     F::numericPad,
     0x4c,
     {"insertNewline:"}},
    {"Escape",
     QEvent::KeyPress,
     Qt::Key_Escape,
     Qt::NoModifier,
     "\x1b",
     EventType::keyDown,
     "\x1b",
     "\x1b",
     0,
     0x35,
     {"cancelOperation:"}},
    {"Command-period",
     QEvent::KeyPress,
     Qt::Key_Period,
     Qt::ControlModifier,
     ".",
     EventType::keyDown,
     ".",
     ".",
     F::command,
     0x2f,
     {"cancelOperation:"}},
    {"Backspace",
     QEvent::KeyPress,
     Qt::Key_Backspace,
     Qt::NoModifier,
     "\x08",
     EventType::keyDown,
     "\x7f",
     "\x7f",
     0,
     0x33,
     {"deleteBackward:"}},
    {"forward delete",
     QEvent::KeyPress,
     Qt::Key_Delete,
     Qt::NoModifier,
     "\x7f",
     EventType::keyDown,
     cp(0xF728),
     cp(0xF728),
     F::function,
     0x75,
     {"deleteForward:"}},
    {"Tab",
     QEvent::KeyPress,
     Qt::Key_Tab,
     Qt::NoModifier,
     "\t",
     EventType::keyDown,
     "\t",
     "\t",
     0,
     0x30,
     {"insertTab:"}},
    {"Shift-Tab",
     QEvent::KeyPress,
     Qt::Key_Backtab,
     Qt::ShiftModifier,
     "",
     EventType::keyDown,
     "\x19",
     "\x19",
     F::shift,
     0x30,
     {"insertBacktab:"}},
    {"F5",
     QEvent::KeyPress,
     Qt::Key_F5,
     Qt::NoModifier,
     "",
     EventType::keyDown,
     cp(0xF708),
     cp(0xF708),
     F::function,
     0x60,
     {}},
    {"Page Down",
     QEvent::KeyPress,
     Qt::Key_PageDown,
     Qt::NoModifier,
     "",
     EventType::keyDown,
     cp(0xF72D),
     cp(0xF72D),
     F::function,
     0x79,
     {"scrollPageDown:"}},
    {"space",
     QEvent::KeyPress,
     Qt::Key_Space,
     Qt::NoModifier,
     " ",
     EventType::keyDown,
     " ",
     " ",
     0,
     0x31,
     {}},
    {"shifted digit",
     QEvent::KeyPress,
     Qt::Key_Exclam,
     Qt::ShiftModifier,
     "!",
     EventType::keyDown,
     "!",
     "!",
     F::shift,
     0x12,
     {}},
    {"keypad digit",
     QEvent::KeyPress,
     Qt::Key_7,
     Qt::KeypadModifier,
     "7",
     EventType::keyDown,
     "7",
     "7",
     F::numericPad,
     0x59,
     {}},
    {"key up", QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", EventType::keyUp, "a", "a", 0, 0x00, {}},
    {"Shift down",
     QEvent::KeyPress,
     Qt::Key_Shift,
     Qt::NoModifier,
     "",
     EventType::flagsChanged,
     "",
     "",
     F::shift,
     0x38,
     {}},
    {"Shift up",
     QEvent::KeyRelease,
     Qt::Key_Shift,
     Qt::ShiftModifier,
     "",
     EventType::flagsChanged,
     "",
     "",
     0,
     0x38,
     {}},
    {"Command (Ctrl) down",
     QEvent::KeyPress,
     Qt::Key_Control,
     Qt::ShiftModifier,
     "",
     EventType::flagsChanged,
     "",
     "",
     F::command | F::shift,
     0x37,
     {}},
    {"Option (Alt) down",
     QEvent::KeyPress,
     Qt::Key_Alt,
     Qt::NoModifier,
     "",
     EventType::flagsChanged,
     "",
     "",
     F::option,
     0x3a,
     {}},
    {"Control (Meta) down",
     QEvent::KeyPress,
     Qt::Key_Meta,
     Qt::NoModifier,
     "",
     EventType::flagsChanged,
     "",
     "",
     F::control,
     0x3b,
     {}},
};

TEST(EventTests, QtKeyEventsGiveTheEventsTheViewsRead) {
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    QKeyEvent qt(row.qtType, row.key, row.modifiers, row.text);
    const Event event = Event::fromQt(qt, nullptr);
    EXPECT_EQ(event.type, row.type);
    EXPECT_EQ(event.characters, row.characters);
    EXPECT_EQ(event.charactersIgnoringModifiers, row.charactersIgnoringModifiers);
    EXPECT_EQ(event.modifierFlags.bits, row.flags);
    EXPECT_EQ(event.keyCode, row.keyCode);
    EXPECT_EQ(commandsForKeyEvent(event), row.commands);
  }
}

TEST(EventTests, AutoRepeatIsKept) {
  QKeyEvent qt(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
  EXPECT_TRUE(Event::fromQt(qt, nullptr).isARepeat);
}

TEST(EventTests, ScanCodesMapByKeyPositionNotByLayout) {
  // evdev codes of a few keys and their place on a US keyboard: the key a
  // stored trigger names stays the same whatever layout types on it.
  const std::pair<std::uint32_t, std::uint16_t> rows[] = {
      {30, 0x00},   // A
      {16, 0x0c},   // Q (A on a French layout)
      {44, 0x06},   // Z
      {57, 0x31},   // space
      {103, 0x7e},  // up
      {29, 0x37},   // left Ctrl: Command
      {56, 0x3a},   // left Alt: Option
      {125, 0x3b},  // left Super: Control
      {96, 0x4c},   // keypad Enter
      {0, KeyCode::none}, {999, KeyCode::none},
  };
  for (const auto& [evdev, keyCode] : rows) EXPECT_EQ(keyCodeFromEvdev(evdev), keyCode) << evdev;
}

TEST(EventTests, MadeKeyEventsTypeWhatAUSKeyboardTypes) {
  Event event = Event::key(EventType::keyDown, 0x12, {F::shift});
  EXPECT_EQ(event.characters, "!");
  EXPECT_EQ(event.charactersIgnoringModifiers, "!");
  event = Event::key(EventType::keyDown, 0x00, {F::control});
  EXPECT_EQ(event.characters, "\x01");
  EXPECT_EQ(event.charactersIgnoringModifiers, "a");
  EXPECT_TRUE(Event::key(EventType::keyDown, KeyCode::rightArrow).modifierFlags.has(F::function));
}

TEST(EventTests, ContextClicksAreRightClicksAndControlClicks) {
  EXPECT_TRUE(Event::make(EventType::rightMouseDown).isContextClick());
  EXPECT_TRUE(Event::make(EventType::leftMouseDown, {F::control}).isContextClick());
  EXPECT_FALSE(Event::make(EventType::leftMouseDown, {F::command}).isContextClick());
}

TEST(EventTests, MasksAreOneBitPerType) {
  EXPECT_EQ(eventMask(EventType::leftMouseUp) | eventMask(EventType::leftMouseDragged) |
                eventMask(EventType::flagsChanged),
            0x1044u);
  EXPECT_EQ(eventMask(EventType::periodic) | 0x1044u, 0x11044u);
}

// A view that records what reaches it.
class RecordingView final : public View {
 public:
  bool acceptsFirstResponder() const override { return true; }
  void keyDown(const Event& event) override { events.push_back(event); }
  void flagsChanged(const Event& event) override { events.push_back(event); }
  void mouseDown(const Event& event) override { events.push_back(event); }
  void mouseUp(const Event& event) override { events.push_back(event); }
  std::vector<Event> events;
};

class ViewEventTests : public test::UiTest {};

TEST_F(ViewEventTests, QTestInputReachesTheViewAsEvents) {
  Window* window = makeWindow();
  auto* view = new RecordingView();
  window->setContentView(view);
  view->setFocus();
  processEvents();

  keyClick(window, Qt::Key_Up, Qt::ControlModifier);
  // Ctrl pressed, the arrow, Ctrl released (the key-up is not recorded).
  ASSERT_EQ(view->events.size(), 3u);
  EXPECT_EQ(view->events[0].type, EventType::flagsChanged);
  EXPECT_TRUE(view->events[0].modifierFlags.has(F::command));
  EXPECT_EQ(view->events[1].type, EventType::keyDown);
  EXPECT_EQ(view->events[1].firstCharacterIgnoringModifiers(), KeyCharacter::upArrow);
  EXPECT_EQ(view->events[1].window, window);
  EXPECT_EQ(view->events[2].type, EventType::flagsChanged);
  EXPECT_FALSE(view->events[2].modifierFlags.has(F::command));

  view->events.clear();
  const QPoint inView(10, 12);
  click(view, inView);
  ASSERT_EQ(view->events.size(), 2u);
  EXPECT_EQ(view->events[0].type, EventType::leftMouseDown);
  EXPECT_EQ(view->events[0].clickCount, 1);
  const QPoint inWindow = view->mapTo(window, inView);
  EXPECT_EQ(view->events[0].locationInWindow, (Point{double(inWindow.x()), double(inWindow.y())}));
  EXPECT_EQ(view->events[1].type, EventType::leftMouseUp);
}

}  // namespace
}  // namespace tarnovel::platform::ui
