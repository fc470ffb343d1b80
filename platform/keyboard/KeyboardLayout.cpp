#include "platform/keyboard/KeyboardLayout.h"

#include "platform/core/UTF8.h"
#include "platform/log/Log.h"
#include "platform/strings/CharacterSet.h"

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <utility>

namespace tarnovel::platform {

namespace {

// evdev codes are offset by 8 in XKB's keycodes (the X11 convention).
constexpr xkb_keycode_t kEvdevOffset = 8;

std::string firstOfList(std::string_view list) {
  return std::string(trimmed(list.substr(0, list.find(','))));
}

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// KEY="value" lines of a shell-style settings file; quotes are optional.
std::optional<std::string> settingsValue(const std::filesystem::path& file, std::string_view key) {
  std::ifstream in(file);
  std::string line;
  std::optional<std::string> found;
  for (int lines = 0; lines < 1000 && std::getline(in, line); ++lines) {
    std::string_view text = trimmed(line);
    if (text.starts_with("export ")) text = trimmed(text.substr(7));
    if (!text.starts_with(key) || text.substr(key.size(), 1) != "=") continue;
    text = trimmed(text.substr(key.size() + 1));
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
      text = text.substr(1, text.size() - 2);
    found = std::string(text);
  }
  return found;
}

// The accents that dead keys put on the next letter, as the key shows them.
std::optional<char32_t> deadKeyCharacter(xkb_keysym_t keysym) {
  static constexpr std::array<std::pair<xkb_keysym_t, char32_t>, 12> kDeadKeys{{
      {XKB_KEY_dead_grave, U'`'},
      {XKB_KEY_dead_acute, U'\u00b4'},
      {XKB_KEY_dead_circumflex, U'^'},
      {XKB_KEY_dead_tilde, U'~'},
      {XKB_KEY_dead_macron, U'\u00af'},
      {XKB_KEY_dead_breve, U'\u02d8'},
      {XKB_KEY_dead_abovedot, U'\u02d9'},
      {XKB_KEY_dead_diaeresis, U'\u00a8'},
      {XKB_KEY_dead_abovering, U'\u02da'},
      {XKB_KEY_dead_doubleacute, U'\u02dd'},
      {XKB_KEY_dead_caron, U'\u02c7'},
      {XKB_KEY_dead_cedilla, U'\u00b8'},
  }};
  for (const auto& [sym, character] : kDeadKeys)
    if (sym == keysym) return character;
  return std::nullopt;
}

}  // namespace

KeyboardLayoutName userKeyboardLayoutName(const std::filesystem::path& settingsFile) {
  if (auto layout = environment("XKB_DEFAULT_LAYOUT"))
    return {firstOfList(*layout), firstOfList(environment("XKB_DEFAULT_VARIANT").value_or(""))};
  if (auto layout = settingsValue(settingsFile, "XKBLAYOUT"); layout && !firstOfList(*layout).empty())
    return {firstOfList(*layout), firstOfList(settingsValue(settingsFile, "XKBVARIANT").value_or(""))};
  return {"us", ""};
}

KeyboardLayout::KeyboardLayout(KeyboardLayoutName name, xkb_context* context, xkb_keymap* keymap)
    : name_(std::move(name)), context_(context), keymap_(keymap) {
  const xkb_mod_index_t numLock = xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_NUM);
  if (numLock != XKB_MOD_INVALID) numLockMask_ = 1u << numLock;
}

KeyboardLayout::~KeyboardLayout() {
  xkb_keymap_unref(keymap_);
  xkb_context_unref(context_);
}

std::shared_ptr<const KeyboardLayout> KeyboardLayout::make(const KeyboardLayoutName& name) {
  // The names are given in full, so the environment must not fill in others.
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
  if (context == nullptr) {
    Logger::main().error("*** ERROR: Cannot create a keyboard layout context");
    return nullptr;
  }
  xkb_context_set_log_level(context, XKB_LOG_LEVEL_CRITICAL);
  const xkb_rule_names names{.rules = nullptr,
                             .model = nullptr,
                             .layout = name.layout.c_str(),
                             .variant = name.variant.c_str(),
                             .options = nullptr};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == nullptr) {
    Logger::main().error("*** ERROR: No keyboard layout \"{}\"{}{} in the system's keyboard data",
                         name.layout, name.variant.empty() ? "" : " variant ", name.variant);
    xkb_context_unref(context);
    return nullptr;
  }
  return std::shared_ptr<const KeyboardLayout>(new KeyboardLayout(name, context, keymap));
}

std::shared_ptr<const KeyboardLayout> KeyboardLayout::current() {
  static const std::shared_ptr<const KeyboardLayout> layout = make(userKeyboardLayoutName());
  return layout;
}

std::string KeyboardLayout::textForEvdevKey(std::uint32_t evdevCode) const {
  const xkb_keycode_t key = evdevCode + kEvdevOffset;
  if (evdevCode > 0xffff || !xkb_keycode_is_legal_ext(key) ||
      xkb_keymap_num_layouts_for_key(keymap_, key) == 0)
    return {};
  // A state of our own per call: the keymap is shared, a state is not.
  xkb_state* state = xkb_state_new(keymap_);
  if (state == nullptr) return {};
  xkb_state_update_mask(state, 0, 0, numLockMask_, 0, 0, 0);
  std::string text;
  char buffer[64];
  const int length = xkb_state_key_get_utf8(state, key, buffer, sizeof buffer);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
    // Control characters (Return, Tab, Escape, Delete) stand for no text.
    const unsigned char first = static_cast<unsigned char>(buffer[0]);
    if (first >= 0x20 && first != 0x7f) text.assign(buffer, static_cast<std::size_t>(length));
  } else if (auto accent = deadKeyCharacter(xkb_state_key_get_one_sym(state, key))) {
    appendUTF8(text, *accent);
  }
  xkb_state_unref(state);
  return text;
}

}  // namespace tarnovel::platform
