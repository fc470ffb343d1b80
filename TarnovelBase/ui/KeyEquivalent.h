#pragma once

// Key equivalents of menu items and key handlers that name keys without a
// character of their own: the Enter key of the keypad and Back-Tab, and the
// set of every modifier a shortcut can hold.
//
//   item->setKeyEquivalent(KeyEquivalent::enterKey().character);        // keypad Enter
//   item->setKeyEquivalentModifierMask(ModifierFlags::command);
//   if ((event.modifierFlags.bits & allModifierKeys().bits) == 0) ...    // no modifier held
//
// Any thread (the values are made once).

#include "platform/ui/Event.h"

#include <string>

namespace tarnovel {

struct KeyEquivalent {
  // The one character (UTF-8) the key types.
  std::string character;

  // U+0003, the keypad's Enter key.
  static const KeyEquivalent& enterKey();
  // U+0019, Back-Tab (Shift-Tab).
  static const KeyEquivalent& backTabKey();

  friend bool operator==(const KeyEquivalent&, const KeyEquivalent&) = default;
};

// Shift, Control, Option and Command.
platform::ui::ModifierFlags allModifierKeys();

}  // namespace tarnovel
