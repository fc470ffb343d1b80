#include "platform/keyboard/KeyboardLayout.h"

#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace tarnovel::platform {
namespace {

namespace fs = std::filesystem;

// evdev codes of a few keys, by their place on the keyboard.
constexpr std::uint32_t kKeyQ = 16, kKeyY = 21, kKeyA = 30, kKeySemicolon = 39, kKeyGrave = 41, kKeyZ = 44,
                        kKeyEnter = 28, kKeyF1 = 59, kKeypad1 = 79, kLeftShift = 42;

TEST(KeyboardLayout, KeysTypeWhatTheirLayoutPutsThere) {
  auto us = KeyboardLayout::make({"us", ""});
  auto de = KeyboardLayout::make({"de", ""});
  auto fr = KeyboardLayout::make({"fr", ""});
  ASSERT_TRUE(us && de && fr) << "the system's XKB data (xkb-data) is missing";
  struct Case {
    std::uint32_t key;
    std::string us, de, fr;
  };
  const Case cases[] = {
      {kKeyA, "a", "a", "q"},
      {kKeyQ, "q", "q", "a"},
      {kKeyY, "y", "z", "y"},
      {kKeyZ, "z", "y", "w"},
      {kKeySemicolon, ";", "\u00f6", "m"},
      // A dead key shows the accent it puts on the next letter.
      {kKeyGrave, "`", "^", "\u00b2"},
      // The keypad types digits (Num Lock on), whatever the layout.
      {kKeypad1, "1", "1", "1"},
      // Keys that type no text.
      {kKeyEnter, "", "", ""},
      {kKeyF1, "", "", ""},
      {kLeftShift, "", "", ""},
      {0, "", "", ""},
      {70000, "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(us->textForEvdevKey(c.key), c.us) << c.key;
    EXPECT_EQ(de->textForEvdevKey(c.key), c.de) << c.key;
    EXPECT_EQ(fr->textForEvdevKey(c.key), c.fr) << c.key;
  }
}

TEST(KeyboardLayout, AVariantChangesTheKeysAndAnUnknownLayoutIsNone) {
  auto dvorak = KeyboardLayout::make({"us", "dvorak"});
  ASSERT_TRUE(dvorak);
  EXPECT_EQ(dvorak->textForEvdevKey(kKeyQ), "'");
  EXPECT_EQ(dvorak->name(), (KeyboardLayoutName{"us", "dvorak"}));

  LogCapture capture;
  EXPECT_EQ(KeyboardLayout::make({"no-such-layout", ""}), nullptr);
  EXPECT_TRUE(capture.contains("No keyboard layout \"no-such-layout\""));
}

class UserLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = {save("XKB_DEFAULT_LAYOUT"), save("XKB_DEFAULT_VARIANT")};
    ::unsetenv("XKB_DEFAULT_LAYOUT");
    ::unsetenv("XKB_DEFAULT_VARIANT");
    file_ = fs::temp_directory_path() / ("tarnovel-keyboard-" + std::to_string(::getpid()));
  }
  void TearDown() override {
    restore("XKB_DEFAULT_LAYOUT", saved_[0]);
    restore("XKB_DEFAULT_VARIANT", saved_[1]);
    fs::remove(file_);
  }
  static std::optional<std::string> save(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  void writeSettings(const std::string& text) { std::ofstream(file_) << text; }

  std::array<std::optional<std::string>, 2> saved_;
  fs::path file_;
};

TEST_F(UserLayoutTest, TheEnvironmentComesFirstThenTheSettingsFileThenUS) {
  EXPECT_EQ(userKeyboardLayoutName(file_), (KeyboardLayoutName{"us", ""}));

  writeSettings("# keyboard\nXKBMODEL=\"pc105\"\nXKBLAYOUT=\"de,us\"\nXKBVARIANT=\"nodeadkeys,\"\n");
  EXPECT_EQ(userKeyboardLayoutName(file_), (KeyboardLayoutName{"de", "nodeadkeys"}));

  ::setenv("XKB_DEFAULT_LAYOUT", "fr", 1);
  EXPECT_EQ(userKeyboardLayoutName(file_), (KeyboardLayoutName{"fr", ""}));
  ::setenv("XKB_DEFAULT_VARIANT", "azerty", 1);
  EXPECT_EQ(userKeyboardLayoutName(file_), (KeyboardLayoutName{"fr", "azerty"}));

  // An empty layout in the file does not count.
  ::unsetenv("XKB_DEFAULT_LAYOUT");
  writeSettings("XKBLAYOUT=\"\"\n");
  EXPECT_EQ(userKeyboardLayoutName(file_), (KeyboardLayoutName{"us", ""}));
}

}  // namespace
}  // namespace tarnovel::platform
