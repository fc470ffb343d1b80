#include "platform/ui/Event.h"

#include "platform/core/UTF8.h"
#include "platform/ui/Window.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QStyleHints>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <array>
#include <cmath>

namespace tarnovel::platform::ui {

namespace {

// One key of a US keyboard: its virtual key code, the evdev code of the key
// at the same position, the Qt key it sends, and what it types.
struct KeyInfo {
  std::uint16_t keyCode;
  std::uint16_t evdev;  // 0: none
  int qtKey;
  char32_t plain;
  char32_t shifted;
  bool keypad = false;
};

constexpr KeyInfo kKeys[] = {
    {0x00, 30, Qt::Key_A, U'a', U'A'},
    {0x01, 31, Qt::Key_S, U's', U'S'},
    {0x02, 32, Qt::Key_D, U'd', U'D'},
    {0x03, 33, Qt::Key_F, U'f', U'F'},
    {0x04, 35, Qt::Key_H, U'h', U'H'},
    {0x05, 34, Qt::Key_G, U'g', U'G'},
    {0x06, 44, Qt::Key_Z, U'z', U'Z'},
    {0x07, 45, Qt::Key_X, U'x', U'X'},
    {0x08, 46, Qt::Key_C, U'c', U'C'},
    {0x09, 47, Qt::Key_V, U'v', U'V'},
    {0x0a, 86, Qt::Key_section, U'\u00a7', U'\u00b1'},
    {0x0b, 48, Qt::Key_B, U'b', U'B'},
    {0x0c, 16, Qt::Key_Q, U'q', U'Q'},
    {0x0d, 17, Qt::Key_W, U'w', U'W'},
    {0x0e, 18, Qt::Key_E, U'e', U'E'},
    {0x0f, 19, Qt::Key_R, U'r', U'R'},
    {0x10, 21, Qt::Key_Y, U'y', U'Y'},
    {0x11, 20, Qt::Key_T, U't', U'T'},
    {0x12, 2, Qt::Key_1, U'1', U'!'},
    {0x13, 3, Qt::Key_2, U'2', U'@'},
    {0x14, 4, Qt::Key_3, U'3', U'#'},
    {0x15, 5, Qt::Key_4, U'4', U'$'},
    {0x16, 7, Qt::Key_6, U'6', U'^'},
    {0x17, 6, Qt::Key_5, U'5', U'%'},
    {0x18, 13, Qt::Key_Equal, U'=', U'+'},
    {0x19, 10, Qt::Key_9, U'9', U'('},
    {0x1a, 8, Qt::Key_7, U'7', U'&'},
    {0x1b, 12, Qt::Key_Minus, U'-', U'_'},
    {0x1c, 9, Qt::Key_8, U'8', U'*'},
    {0x1d, 11, Qt::Key_0, U'0', U')'},
    {0x1e, 27, Qt::Key_BracketRight, U']', U'}'},
    {0x1f, 24, Qt::Key_O, U'o', U'O'},
    {0x20, 22, Qt::Key_U, U'u', U'U'},
    {0x21, 26, Qt::Key_BracketLeft, U'[', U'{'},
    {0x22, 23, Qt::Key_I, U'i', U'I'},
    {0x23, 25, Qt::Key_P, U'p', U'P'},
    {0x24, 28, Qt::Key_Return, KeyCharacter::carriageReturn, KeyCharacter::carriageReturn},
    {0x25, 38, Qt::Key_L, U'l', U'L'},
    {0x26, 36, Qt::Key_J, U'j', U'J'},
    {0x27, 40, Qt::Key_Apostrophe, U'\'', U'"'},
    {0x28, 37, Qt::Key_K, U'k', U'K'},
    {0x29, 39, Qt::Key_Semicolon, U';', U':'},
    {0x2a, 43, Qt::Key_Backslash, U'\\', U'|'},
    {0x2b, 51, Qt::Key_Comma, U',', U'<'},
    {0x2c, 53, Qt::Key_Slash, U'/', U'?'},
    {0x2d, 49, Qt::Key_N, U'n', U'N'},
    {0x2e, 50, Qt::Key_M, U'm', U'M'},
    {0x2f, 52, Qt::Key_Period, U'.', U'>'},
    {0x30, 15, Qt::Key_Tab, KeyCharacter::tab, KeyCharacter::backTab},
    {0x31, 57, Qt::Key_Space, U' ', U' '},
    {0x32, 41, Qt::Key_QuoteLeft, U'`', U'~'},
    {0x33, 14, Qt::Key_Backspace, KeyCharacter::deleteBackward, KeyCharacter::deleteBackward},
    {0x35, 1, Qt::Key_Escape, KeyCharacter::escape, KeyCharacter::escape},
    // Command is Ctrl, Option is Alt, Control is Meta (the Super key).
    {0x36, 97, 0, 0, 0},
    {0x37, 29, Qt::Key_Control, 0, 0},
    {0x38, 42, Qt::Key_Shift, 0, 0},
    {0x39, 58, Qt::Key_CapsLock, 0, 0},
    {0x3a, 56, Qt::Key_Alt, 0, 0},
    {0x3b, 125, Qt::Key_Meta, 0, 0},
    {0x3c, 54, 0, 0, 0},
    {0x3d, 100, Qt::Key_AltGr, 0, 0},
    {0x3e, 126, 0, 0, 0},
    {0x40, 187, Qt::Key_F17, KeyCharacter::f1 + 16, KeyCharacter::f1 + 16},
    {0x41, 83, Qt::Key_Period, U'.', U'.', true},
    {0x43, 55, Qt::Key_Asterisk, U'*', U'*', true},
    {0x45, 78, Qt::Key_Plus, U'+', U'+', true},
    {0x47, 69, Qt::Key_NumLock, KeyCharacter::clearLine, KeyCharacter::clearLine, true},
    {0x48, 115, Qt::Key_VolumeUp, 0, 0},
    {0x49, 114, Qt::Key_VolumeDown, 0, 0},
    {0x4a, 113, Qt::Key_VolumeMute, 0, 0},
    {0x4b, 98, Qt::Key_Slash, U'/', U'/', true},
    {0x4c, 96, Qt::Key_Enter, KeyCharacter::enter, KeyCharacter::enter, true},
    {0x4e, 74, Qt::Key_Minus, U'-', U'-', true},
    {0x4f, 188, Qt::Key_F18, KeyCharacter::f1 + 17, KeyCharacter::f1 + 17},
    {0x50, 189, Qt::Key_F19, KeyCharacter::f1 + 18, KeyCharacter::f1 + 18},
    {0x51, 117, Qt::Key_Equal, U'=', U'=', true},
    {0x52, 82, Qt::Key_0, U'0', U'0', true},
    {0x53, 79, Qt::Key_1, U'1', U'1', true},
    {0x54, 80, Qt::Key_2, U'2', U'2', true},
    {0x55, 81, Qt::Key_3, U'3', U'3', true},
    {0x56, 75, Qt::Key_4, U'4', U'4', true},
    {0x57, 76, Qt::Key_5, U'5', U'5', true},
    {0x58, 77, Qt::Key_6, U'6', U'6', true},
    {0x59, 71, Qt::Key_7, U'7', U'7', true},
    {0x5a, 190, Qt::Key_F20, KeyCharacter::f1 + 19, KeyCharacter::f1 + 19},
    {0x5b, 72, Qt::Key_8, U'8', U'8', true},
    {0x5c, 73, Qt::Key_9, U'9', U'9', true},
    {0x5d, 124, Qt::Key_yen, U'\u00a5', U'|'},
    {0x5e, 89, Qt::Key_Underscore, U'_', U'_'},
    {0x5f, 121, Qt::Key_Comma, U',', U',', true},
    {0x60, 63, Qt::Key_F5, KeyCharacter::f1 + 4, KeyCharacter::f1 + 4},
    {0x61, 64, Qt::Key_F6, KeyCharacter::f1 + 5, KeyCharacter::f1 + 5},
    {0x62, 65, Qt::Key_F7, KeyCharacter::f1 + 6, KeyCharacter::f1 + 6},
    {0x63, 61, Qt::Key_F3, KeyCharacter::f1 + 2, KeyCharacter::f1 + 2},
    {0x64, 66, Qt::Key_F8, KeyCharacter::f1 + 7, KeyCharacter::f1 + 7},
    {0x65, 67, Qt::Key_F9, KeyCharacter::f1 + 8, KeyCharacter::f1 + 8},
    {0x67, 87, Qt::Key_F11, KeyCharacter::f1 + 10, KeyCharacter::f1 + 10},
    {0x69, 183, Qt::Key_F13, KeyCharacter::f1 + 12, KeyCharacter::f1 + 12},
    {0x6a, 186, Qt::Key_F16, KeyCharacter::f1 + 15, KeyCharacter::f1 + 15},
    {0x6b, 184, Qt::Key_F14, KeyCharacter::f1 + 13, KeyCharacter::f1 + 13},
    {0x6d, 68, Qt::Key_F10, KeyCharacter::f1 + 9, KeyCharacter::f1 + 9},
    {0x6e, 127, Qt::Key_Menu, KeyCharacter::menu, KeyCharacter::menu},
    {0x6f, 88, Qt::Key_F12, KeyCharacter::f1 + 11, KeyCharacter::f1 + 11},
    {0x71, 185, Qt::Key_F15, KeyCharacter::f1 + 14, KeyCharacter::f1 + 14},
    // The Help key sits where PC keyboards have Insert.
    {0x72, 110, Qt::Key_Insert, KeyCharacter::help, KeyCharacter::help},
    {0x73, 102, Qt::Key_Home, KeyCharacter::home, KeyCharacter::home},
    {0x74, 104, Qt::Key_PageUp, KeyCharacter::pageUp, KeyCharacter::pageUp},
    {0x75, 111, Qt::Key_Delete, KeyCharacter::deleteForward, KeyCharacter::deleteForward},
    {0x76, 62, Qt::Key_F4, KeyCharacter::f1 + 3, KeyCharacter::f1 + 3},
    {0x77, 107, Qt::Key_End, KeyCharacter::end, KeyCharacter::end},
    {0x78, 60, Qt::Key_F2, KeyCharacter::f1 + 1, KeyCharacter::f1 + 1},
    {0x79, 109, Qt::Key_PageDown, KeyCharacter::pageDown, KeyCharacter::pageDown},
    {0x7a, 59, Qt::Key_F1, KeyCharacter::f1, KeyCharacter::f1},
    {0x7b, 105, Qt::Key_Left, KeyCharacter::leftArrow, KeyCharacter::leftArrow},
    {0x7c, 106, Qt::Key_Right, KeyCharacter::rightArrow, KeyCharacter::rightArrow},
    {0x7d, 108, Qt::Key_Down, KeyCharacter::downArrow, KeyCharacter::downArrow},
    {0x7e, 103, Qt::Key_Up, KeyCharacter::upArrow, KeyCharacter::upArrow},
};

const KeyInfo* infoForKeyCode(std::uint16_t keyCode) {
  for (const auto& info : kKeys)
    if (info.keyCode == keyCode) return &info;
  return nullptr;
}

// Qt keys that a US keyboard types with Shift, and the key they come from.
struct ShiftedQtKey {
  int qtKey;
  std::uint16_t keyCode;
};
constexpr ShiftedQtKey kShiftedQtKeys[] = {
    {Qt::Key_Exclam, 0x12},     {Qt::Key_At, 0x13},         {Qt::Key_NumberSign, 0x14},
    {Qt::Key_Dollar, 0x15},     {Qt::Key_Percent, 0x17},    {Qt::Key_AsciiCircum, 0x16},
    {Qt::Key_Ampersand, 0x1a},  {Qt::Key_Asterisk, 0x1c},   {Qt::Key_ParenLeft, 0x19},
    {Qt::Key_ParenRight, 0x1d}, {Qt::Key_Underscore, 0x1b}, {Qt::Key_Plus, 0x18},
    {Qt::Key_BraceLeft, 0x21},  {Qt::Key_BraceRight, 0x1e}, {Qt::Key_Bar, 0x2a},
    {Qt::Key_Colon, 0x29},      {Qt::Key_QuoteDbl, 0x27},   {Qt::Key_AsciiTilde, 0x32},
    {Qt::Key_Less, 0x2b},       {Qt::Key_Greater, 0x2f},    {Qt::Key_Question, 0x2c},
    {Qt::Key_Backtab, 0x30},
};

bool isModifierKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
      return true;
    default:
      return false;
  }
}

std::uint64_t flagOfModifierKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Shift:
      return ModifierFlags::shift;
    case Qt::Key_Control:
      return ModifierFlags::command;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
      return ModifierFlags::option;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
      return ModifierFlags::control;
    case Qt::Key_CapsLock:
      return ModifierFlags::capsLock;
    default:
      return 0;
  }
}

// The flags the platform sets for keys of the numeric pad and for the keys
// without a character, so that stored key triggers compare equal.
std::uint64_t implicitFlagsForCharacter(char32_t c, bool keypad) {
  std::uint64_t flags = keypad ? ModifierFlags::numericPad : 0;
  if (c >= KeyCharacter::upArrow && c <= KeyCharacter::rightArrow)
    flags |= ModifierFlags::numericPad | ModifierFlags::function;
  else if (c >= KeyCharacter::f1 && c <= 0xf8ff)
    flags |= ModifierFlags::function;
  return flags;
}

std::string utf8(char32_t c) {
  std::string out;
  if (c != 0) appendUTF8(out, c);
  return out;
}

Window* windowOf(QWidget* receiver) {
  if (receiver == nullptr) return nullptr;
  return dynamic_cast<Window*>(receiver->window());
}

Point locationIn(QWidget* receiver, QPointF position) {
  if (receiver == nullptr) return {position.x(), position.y()};
  const QPointF inWindow = receiver->mapTo(receiver->window(), position);
  return {inWindow.x(), inWindow.y()};
}

double seconds(quint64 milliseconds) {
  return static_cast<double>(milliseconds) / 1000.0;
}

// Counts clicks: a press of the same button soon after the last one, close
// to it, raises the count (Qt itself only knows double clicks).
struct ClickCounter {
  int button = -1;
  quint64 time = 0;
  QPointF where;
  int count = 0;

  int press(int buttonNumber, quint64 timestamp, QPointF position) {
    // The same press read a second time (by the application, then by the view).
    if (buttonNumber == button && timestamp == time && position == where && count > 0) return count;
    const auto interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const double distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    const bool again = buttonNumber == button && timestamp >= time && timestamp - time <= interval &&
                       std::abs(position.x() - where.x()) <= distance &&
                       std::abs(position.y() - where.y()) <= distance;
    count = again ? count + 1 : 1;
    button = buttonNumber;
    time = timestamp;
    where = position;
    return count;
  }
};

ClickCounter& clickCounter() {
  static ClickCounter counter;
  return counter;
}

int buttonNumberOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 0;
    case Qt::RightButton:
      return 1;
    case Qt::MiddleButton:
      return 2;
    default:
      for (int n = 3; n < 32; ++n)
        if (button == static_cast<Qt::MouseButton>(1 << n)) return n;
      return 2;
  }
}

EventPhase phaseFromQt(Qt::ScrollPhase phase) {
  switch (phase) {
    case Qt::ScrollBegin:
      return EventPhase::began;
    case Qt::ScrollUpdate:
      return EventPhase::changed;
    case Qt::ScrollEnd:
      return EventPhase::ended;
    default:
      return EventPhase::none;
  }
}

}  // namespace

bool Event::isMouseDown() const {
  return type == EventType::leftMouseDown || type == EventType::rightMouseDown ||
         type == EventType::otherMouseDown;
}

bool Event::isMouseUp() const {
  return type == EventType::leftMouseUp || type == EventType::rightMouseUp || type == EventType::otherMouseUp;
}

bool Event::isContextClick() const {
  return type == EventType::rightMouseDown ||
         (type == EventType::leftMouseDown && modifierFlags.has(ModifierFlags::control));
}

char32_t Event::firstCharacter() const {
  if (characters.empty()) return 0;
  std::size_t index = 0;
  return decodeUTF8(characters, index);
}

char32_t Event::firstCharacterIgnoringModifiers() const {
  if (charactersIgnoringModifiers.empty()) return 0;
  std::size_t index = 0;
  return decodeUTF8(charactersIgnoringModifiers, index);
}

Event Event::make(EventType type, ModifierFlags flags, Point location, Window* window) {
  Event event;
  event.type = type;
  event.modifierFlags = flags;
  event.locationInWindow = location;
  event.window = window;
  return event;
}

Event Event::key(EventType type, std::uint16_t keyCode, ModifierFlags flags, bool repeat) {
  Event event;
  event.type = type;
  event.keyCode = keyCode;
  event.isARepeat = repeat;
  const KeyInfo* info = infoForKeyCode(keyCode);
  const char32_t c = info ? (flags.has(ModifierFlags::shift) ? info->shifted : info->plain) : 0;
  event.modifierFlags = {flags.bits | implicitFlagsForCharacter(c, info && info->keypad)};
  event.charactersIgnoringModifiers = utf8(c);
  if (flags.has(ModifierFlags::control) && c < 0x80 && std::isalpha(static_cast<int>(c)))
    event.characters = utf8(c & 0x1f);
  else
    event.characters = event.charactersIgnoringModifiers;
  return event;
}

std::uint64_t modifierFlagsFromQt(int qtModifiers) {
  std::uint64_t flags = 0;
  if (qtModifiers & Qt::ShiftModifier) flags |= ModifierFlags::shift;
  if (qtModifiers & Qt::ControlModifier) flags |= ModifierFlags::command;
  if (qtModifiers & Qt::AltModifier) flags |= ModifierFlags::option;
  if (qtModifiers & Qt::MetaModifier) flags |= ModifierFlags::control;
  if (qtModifiers & Qt::KeypadModifier) flags |= ModifierFlags::numericPad;
  return flags;
}

int qtModifiersFromFlags(std::uint64_t flags) {
  int modifiers = Qt::NoModifier;
  if (flags & ModifierFlags::shift) modifiers |= Qt::ShiftModifier;
  if (flags & ModifierFlags::command) modifiers |= Qt::ControlModifier;
  if (flags & ModifierFlags::option) modifiers |= Qt::AltModifier;
  if (flags & ModifierFlags::control) modifiers |= Qt::MetaModifier;
  return modifiers;
}

std::uint16_t keyCodeFromEvdev(std::uint32_t evdevCode) {
  if (evdevCode == 0) return KeyCode::none;
  for (const auto& info : kKeys)
    if (info.evdev == evdevCode) return info.keyCode;
  return KeyCode::none;
}

std::uint32_t evdevFromKeyCode(std::uint16_t keyCode) {
  for (const auto& info : kKeys)
    if (info.keyCode == keyCode) return info.evdev;
  return 0;
}

namespace {
std::uint16_t keyCodeFromQtKey(int qtKey, bool keypad) {
  if (qtKey >= 'a' && qtKey <= 'z') qtKey -= 'a' - 'A';
  for (const auto& info : kKeys)
    if (info.qtKey == qtKey && info.keypad == keypad) return info.keyCode;
  if (keypad) return keyCodeFromQtKey(qtKey, false);
  for (const auto& shifted : kShiftedQtKeys)
    if (shifted.qtKey == qtKey) return shifted.keyCode;
  if (qtKey == Qt::Key_Super_L) return 0x3b;
  if (qtKey == Qt::Key_Super_R) return 0x3e;
  return KeyCode::none;
}
}  // namespace

std::uint16_t keyCodeFromQtKey(int qtKey) {
  return keyCodeFromQtKey(qtKey, false);
}

int qtKeyFromKeyCode(std::uint16_t keyCode) {
  const KeyInfo* info = infoForKeyCode(keyCode);
  return info ? info->qtKey : 0;
}

char32_t characterForKeyCode(std::uint16_t keyCode, bool shifted) {
  const KeyInfo* info = infoForKeyCode(keyCode);
  if (info == nullptr) return 0;
  return shifted ? info->shifted : info->plain;
}

Event Event::fromQt(const QKeyEvent& qt, QWidget* receiver) {
  Event event;
  const int qtKey = qt.key();
  const bool press = qt.type() == QEvent::KeyPress || qt.type() == QEvent::ShortcutOverride;
  std::uint64_t flags = modifierFlagsFromQt(static_cast<int>(qt.modifiers()));
  const bool keypad = (qt.modifiers() & Qt::KeypadModifier) != 0;
  flags &= ~ModifierFlags::numericPad;

  if (isModifierKey(qtKey)) {
    event.type = EventType::flagsChanged;
    // Qt reports the modifiers from before or after the key depending on the
    // platform; the key itself decides.
    const std::uint64_t own = flagOfModifierKey(qtKey);
    if (own != ModifierFlags::capsLock) flags = press ? (flags | own) : (flags & ~own);
  } else {
    event.type = press ? EventType::keyDown : EventType::keyUp;
  }

  // The key code: by position from the scan code where the platform gives
  // evdev codes (X11 and Wayland add 8), else from the key on a US layout.
  const QString platform = QGuiApplication::platformName();
  if (qt.nativeScanCode() > 8 && (platform == QLatin1String("xcb") || platform == QLatin1String("wayland")))
    event.keyCode = keyCodeFromEvdev(qt.nativeScanCode() - 8);
  if (event.keyCode == KeyCode::none) event.keyCode = keyCodeFromQtKey(qtKey, keypad);

  if (event.type != EventType::flagsChanged) {
    const bool shift = (flags & ModifierFlags::shift) != 0;
    // What the key types with no modifier but Shift: Qt's text when the
    // modifiers left it alone, else the key's own character.
    char32_t ignoring = 0;
    const QString text = qt.text();
    const bool textIsPlain = !text.isEmpty() && text.at(0).unicode() >= 0x20 &&
                             text.at(0).unicode() != 0x7f &&
                             (qt.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) == 0;
    if (qtKey == Qt::Key_Backtab) {
      ignoring = KeyCharacter::backTab;
      flags |= ModifierFlags::shift;
    } else if (textIsPlain && !isModifierKey(qtKey) &&
               !(qtKey >= Qt::Key_Escape && qtKey <= Qt::Key_Direction_R)) {
      ignoring = text.toUcs4().value(0);
    } else if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
      ignoring = static_cast<char32_t>(shift ? qtKey : qtKey - Qt::Key_A + 'a');
    } else if (const KeyInfo* info = infoForKeyCode(keyCodeFromQtKey(qtKey, keypad));
               info && info->qtKey == qtKey && (qtKey < 0x20 || qtKey > 0x7e || keypad)) {
      ignoring = shift ? info->shifted : info->plain;
    } else if (qtKey >= 0x20 && qtKey <= 0x7e) {
      ignoring = static_cast<char32_t>(qtKey);
    }
    event.charactersIgnoringModifiers = utf8(ignoring);
    const bool control = (flags & ModifierFlags::control) != 0;
    if (control && ignoring < 0x80 && std::isalpha(static_cast<int>(ignoring)))
      event.characters = utf8(ignoring & 0x1f);
    else
      event.characters = event.charactersIgnoringModifiers;
    flags |= implicitFlagsForCharacter(ignoring, keypad);
  } else if (keypad) {
    flags |= ModifierFlags::numericPad;
  }
  event.modifierFlags = {flags};
  event.isARepeat = qt.isAutoRepeat();
  event.timestamp = seconds(qt.timestamp());
  event.window = windowOf(receiver);
  if (receiver != nullptr) {
    const QPoint inWindow = receiver->window()->mapFromGlobal(QCursor::pos());
    event.locationInWindow = {static_cast<double>(inWindow.x()), static_cast<double>(inWindow.y())};
  }
  return event;
}

Event Event::fromQt(const QMouseEvent& qt, QWidget* receiver) {
  Event event;
  event.modifierFlags = {modifierFlagsFromQt(static_cast<int>(qt.modifiers()))};
  event.timestamp = seconds(qt.timestamp());
  event.window = windowOf(receiver);
  event.locationInWindow = locationIn(receiver, qt.position());
  switch (qt.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      event.buttonNumber = buttonNumberOf(qt.button());
      event.type = event.buttonNumber == 0   ? EventType::leftMouseDown
                   : event.buttonNumber == 1 ? EventType::rightMouseDown
                                             : EventType::otherMouseDown;
      event.clickCount = clickCounter().press(event.buttonNumber, qt.timestamp(), qt.globalPosition());
      // Qt has already told a double click apart: it is a second click at least.
      if (qt.type() == QEvent::MouseButtonDblClick && event.clickCount < 2)
        event.clickCount = clickCounter().count = 2;
      event.pressure = 1;
      break;
    }
    case QEvent::MouseButtonRelease:
      event.buttonNumber = buttonNumberOf(qt.button());
      event.type = event.buttonNumber == 0   ? EventType::leftMouseUp
                   : event.buttonNumber == 1 ? EventType::rightMouseUp
                                             : EventType::otherMouseUp;
      event.clickCount = clickCounter().count;
      break;
    default:
      if (qt.buttons() & Qt::LeftButton) {
        event.type = EventType::leftMouseDragged;
        event.pressure = 1;
      } else if (qt.buttons() & Qt::RightButton) {
        event.type = EventType::rightMouseDragged;
        event.buttonNumber = 1;
      } else if (qt.buttons() != Qt::NoButton) {
        event.type = EventType::otherMouseDragged;
        event.buttonNumber = 2;
      } else {
        event.type = EventType::mouseMoved;
      }
      break;
  }
  return event;
}

Event Event::fromQt(const QWheelEvent& qt, QWidget* receiver) {
  Event event;
  event.type = EventType::scrollWheel;
  event.modifierFlags = {modifierFlagsFromQt(static_cast<int>(qt.modifiers()))};
  event.timestamp = seconds(qt.timestamp());
  event.window = windowOf(receiver);
  event.locationInWindow = locationIn(receiver, qt.position());
  // A device that reports phases (a trackpad) is precise, also in the
  // events that move nothing (the end of a gesture).
  if (!qt.pixelDelta().isNull() || qt.phase() != Qt::NoScrollPhase) {
    event.hasPreciseScrollingDeltas = true;
    event.scrollingDeltaX = qt.pixelDelta().x();
    event.scrollingDeltaY = qt.pixelDelta().y();
  } else {
    // One notch of a wheel (120 eighths of a degree) scrolls one line.
    event.scrollingDeltaX = qt.angleDelta().x() / 120.0;
    event.scrollingDeltaY = qt.angleDelta().y() / 120.0;
  }
  event.isDirectionInvertedFromDevice = qt.inverted();
  if (qt.phase() == Qt::ScrollMomentum)
    event.momentumPhase = EventPhase::changed;
  else
    event.phase = phaseFromQt(qt.phase());
  return event;
}

}  // namespace tarnovel::platform::ui
