#pragma once

// The characters that the keys of a keyboard layout type, for texts that
// stand for a key ("A" for the key beside Caps Lock on a US keyboard, "Q"
// on a French one). Layouts are XKB layouts ("us", "de", "fr" with an
// optional variant) compiled by libxkbcommon from the system's XKB data;
// keys are named by their evdev code (Linux input scan code).
//
//   auto layout = KeyboardLayout::current();
//   std::string text = layout ? layout->textForEvdevKey(16) : "";   // "q" or "a"
//
// Layouts are immutable once made and may be used from any thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct xkb_context;
struct xkb_keymap;

namespace tarnovel::platform {

struct KeyboardLayoutName {
  std::string layout;
  std::string variant;

  friend bool operator==(const KeyboardLayoutName&, const KeyboardLayoutName&) = default;
};

// The layout named by the user's settings: XKB_DEFAULT_LAYOUT (with
// XKB_DEFAULT_VARIANT), else XKBLAYOUT (with XKBVARIANT) of the keyboard
// settings file, else "us". Of a list ("de,us") the first layout counts.
KeyboardLayoutName userKeyboardLayoutName(
    const std::filesystem::path& settingsFile = "/etc/default/keyboard");

class KeyboardLayout {
 public:
  // The layout compiled from the system's XKB data; none when the data is
  // missing or does not know the layout.
  static std::shared_ptr<const KeyboardLayout> make(const KeyboardLayoutName& name);
  // The layout of userKeyboardLayoutName(), made on first use; none when it
  // cannot be made.
  static std::shared_ptr<const KeyboardLayout> current();

  ~KeyboardLayout();
  KeyboardLayout(const KeyboardLayout&) = delete;
  KeyboardLayout& operator=(const KeyboardLayout&) = delete;

  const KeyboardLayoutName& name() const { return name_; }

  // What the key types without modifiers (Num Lock on, so that the keypad
  // types digits); for a dead key the accent it puts on the next letter
  // ("^", "´"). Empty for keys that type nothing (modifiers, function keys)
  // and for codes the layout does not have.
  std::string textForEvdevKey(std::uint32_t evdevCode) const;

 private:
  KeyboardLayout(KeyboardLayoutName name, xkb_context* context, xkb_keymap* keymap);

  KeyboardLayoutName name_;
  xkb_context* context_;
  xkb_keymap* keymap_;
  std::uint32_t numLockMask_ = 0;
};

}  // namespace tarnovel::platform
