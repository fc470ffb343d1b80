#pragma once

// One user-interface event as the views, controllers and tracking code read
// it: made from Qt's input events at the edge of the framework, so that the
// code above never looks at a QEvent.
//
// The numbers are those the application's stored data and its masks use:
// event types keep their raw values (a mask is 1 << type, so 0x1044 means
// left mouse up, left mouse dragged and flags changed), modifier flags their
// bits (Shift 0x20000, Control 0x40000, Option 0x80000, Command 0x100000),
// key codes the virtual key codes of a US keyboard by key position, and the
// keys without a character their private-use characters (Up Arrow U+F700).
//
// Modifiers map from Qt as Command = Ctrl, Option = Alt, Control = Meta.
//
//   Event event = Event::fromQt(*keyEvent, window);
//   if (event.type == EventType::keyDown && event.modifierFlags.has(ModifierFlags::command) &&
//       event.firstCharacterIgnoringModifiers() == KeyCharacter::upArrow) ...

#include "platform/core/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class QWidget;

namespace tarnovel::platform::ui {

class Window;

enum class EventType : std::uint8_t {
  leftMouseDown = 1,
  leftMouseUp = 2,
  rightMouseDown = 3,
  rightMouseUp = 4,
  mouseMoved = 5,
  leftMouseDragged = 6,
  rightMouseDragged = 7,
  mouseEntered = 8,
  mouseExited = 9,
  keyDown = 10,
  keyUp = 11,
  flagsChanged = 12,
  applicationDefined = 15,
  periodic = 16,
  cursorUpdate = 17,
  scrollWheel = 22,
  otherMouseDown = 25,
  otherMouseUp = 26,
  otherMouseDragged = 27,
  magnify = 30,
  smartMagnify = 32,
};

using EventMask = std::uint64_t;
constexpr EventMask eventMask(EventType type) {
  return EventMask{1} << static_cast<unsigned>(type);
}
constexpr EventMask kAnyEventMask = ~EventMask{0};

// The modifier-flag bits of an event.
struct ModifierFlags {
  static constexpr std::uint64_t capsLock = 0x10000;
  static constexpr std::uint64_t shift = 0x20000;
  static constexpr std::uint64_t control = 0x40000;
  static constexpr std::uint64_t option = 0x80000;
  static constexpr std::uint64_t command = 0x100000;
  static constexpr std::uint64_t numericPad = 0x200000;
  static constexpr std::uint64_t help = 0x400000;
  static constexpr std::uint64_t function = 0x800000;
  // The bits that do not depend on the device.
  static constexpr std::uint64_t deviceIndependentMask = 0xffff0000;
  // Shift, Control, Option and Command: what key equivalents compare.
  static constexpr std::uint64_t keyEquivalentMask = shift | control | option | command;

  std::uint64_t bits = 0;

  constexpr bool has(std::uint64_t flag) const { return (bits & flag) == flag; }
  constexpr ModifierFlags deviceIndependent() const { return {bits & deviceIndependentMask}; }
  friend constexpr bool operator==(ModifierFlags, ModifierFlags) = default;
};

// Characters of keys that type no character of their own.
struct KeyCharacter {
  static constexpr char32_t enter = 0x03;
  static constexpr char32_t backspace = 0x08;
  static constexpr char32_t tab = 0x09;
  static constexpr char32_t newline = 0x0a;
  static constexpr char32_t carriageReturn = 0x0d;
  static constexpr char32_t backTab = 0x19;
  static constexpr char32_t escape = 0x1b;
  static constexpr char32_t space = 0x20;
  static constexpr char32_t deleteBackward = 0x7f;
  static constexpr char32_t upArrow = 0xf700;
  static constexpr char32_t downArrow = 0xf701;
  static constexpr char32_t leftArrow = 0xf702;
  static constexpr char32_t rightArrow = 0xf703;
  static constexpr char32_t f1 = 0xf704;  // F1 ... F35 follow in order
  static constexpr char32_t insert = 0xf727;
  static constexpr char32_t deleteForward = 0xf728;
  static constexpr char32_t home = 0xf729;
  static constexpr char32_t end = 0xf72b;
  static constexpr char32_t pageUp = 0xf72c;
  static constexpr char32_t pageDown = 0xf72d;
  static constexpr char32_t printScreen = 0xf72e;
  static constexpr char32_t scrollLock = 0xf72f;
  static constexpr char32_t pause = 0xf730;
  static constexpr char32_t menu = 0xf735;
  static constexpr char32_t clearLine = 0xf739;
  static constexpr char32_t help = 0xf746;
};

// Virtual key codes by position on a US keyboard (the values stored key
// triggers keep). Only the ones code refers to by name are listed here; the
// tables in Event.cpp know every key.
struct KeyCode {
  static constexpr std::uint16_t a = 0x00;
  static constexpr std::uint16_t s = 0x01;
  static constexpr std::uint16_t z = 0x06;
  static constexpr std::uint16_t c = 0x08;
  static constexpr std::uint16_t v = 0x09;
  static constexpr std::uint16_t returnKey = 0x24;
  static constexpr std::uint16_t tab = 0x30;
  static constexpr std::uint16_t space = 0x31;
  static constexpr std::uint16_t deleteKey = 0x33;
  static constexpr std::uint16_t escape = 0x35;
  static constexpr std::uint16_t command = 0x37;
  static constexpr std::uint16_t shift = 0x38;
  static constexpr std::uint16_t capsLock = 0x39;
  static constexpr std::uint16_t option = 0x3a;
  static constexpr std::uint16_t control = 0x3b;
  static constexpr std::uint16_t rightShift = 0x3c;
  static constexpr std::uint16_t rightOption = 0x3d;
  static constexpr std::uint16_t rightControl = 0x3e;
  static constexpr std::uint16_t keypadEnter = 0x4c;
  static constexpr std::uint16_t f1 = 0x7a;
  static constexpr std::uint16_t leftArrow = 0x7b;
  static constexpr std::uint16_t rightArrow = 0x7c;
  static constexpr std::uint16_t downArrow = 0x7d;
  static constexpr std::uint16_t upArrow = 0x7e;
  static constexpr std::uint16_t none = 0xffff;
};

// The phase of a scroll gesture or of its momentum (bit values as stored).
enum class EventPhase : std::uint8_t {
  none = 0,
  began = 0x1,
  stationary = 0x2,
  changed = 0x4,
  ended = 0x8,
  cancelled = 0x10,
  mayBegin = 0x20,
};

struct Event {
  EventType type = EventType::applicationDefined;
  ModifierFlags modifierFlags;
  // Host time of the event, in seconds.
  double timestamp = 0;
  // The window the event belongs to, and its location in that window's
  // coordinates (points, y down; see Geometry.h for the mirrored helper).
  Window* window = nullptr;
  Point locationInWindow;

  // Keys. `characters` is what the key types with the modifiers applied,
  // `charactersIgnoringModifiers` what it types with none but Shift.
  std::string characters;
  std::string charactersIgnoringModifiers;
  bool isARepeat = false;
  std::uint16_t keyCode = KeyCode::none;

  // Mouse buttons: 0 left, 1 right, 2 and up the others.
  int buttonNumber = 0;
  int clickCount = 0;
  double pressure = 0;

  // Scrolling, in points (precise deltas) or in lines.
  double scrollingDeltaX = 0;
  double scrollingDeltaY = 0;
  bool hasPreciseScrollingDeltas = false;
  bool isDirectionInvertedFromDevice = false;
  EventPhase phase = EventPhase::none;
  EventPhase momentumPhase = EventPhase::none;
  // Magnification of a magnify event.
  double magnification = 0;

  bool isMouseDown() const;
  bool isMouseUp() const;
  bool isKey() const { return type == EventType::keyDown || type == EventType::keyUp; }
  // A right mouse down, or a left mouse down with Control held.
  bool isContextClick() const;

  // The first character (code point) of the characters, 0 when none.
  char32_t firstCharacter() const;
  char32_t firstCharacterIgnoringModifiers() const;

  // An event made in code (the periodic events of a tracking session, tests).
  static Event make(EventType type, ModifierFlags flags = {}, Point location = {}, Window* window = nullptr);
  // A key event as the keyboard would send it; the characters follow from
  // the key code on a US layout.
  static Event key(EventType type, std::uint16_t keyCode, ModifierFlags flags = {}, bool repeat = false);

  // From Qt's events. `receiver` is the widget that got the event; its
  // window gives the window and the location.
  static Event fromQt(const QKeyEvent& event, QWidget* receiver);
  static Event fromQt(const QMouseEvent& event, QWidget* receiver);
  static Event fromQt(const QWheelEvent& event, QWidget* receiver);
};

// Qt's modifiers as our flags (Ctrl is Command, Alt Option, Meta Control).
std::uint64_t modifierFlagsFromQt(int qtKeyboardModifiers);
// Our flags as Qt's modifiers.
int qtModifiersFromFlags(std::uint64_t flags);

// The virtual key code of an evdev key (a Linux input scan code), none when
// the key has no place on the table.
std::uint16_t keyCodeFromEvdev(std::uint32_t evdevCode);
// The virtual key code of a Qt key, as a US keyboard would send it; none for
// keys no US keyboard has.
std::uint16_t keyCodeFromQtKey(int qtKey);
// The Qt key of a virtual key code (the inverse of keyCodeFromQtKey for the
// keys of a US keyboard), 0 when unknown.
int qtKeyFromKeyCode(std::uint16_t keyCode);
// The character a key types on a US layout without modifiers (0 when none);
// with `shifted`, what it types with Shift.
char32_t characterForKeyCode(std::uint16_t keyCode, bool shifted = false);

}  // namespace tarnovel::platform::ui
