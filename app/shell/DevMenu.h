#pragma once

// The developer menu, added at the end of the main menu when the setting
// "DevFeaturesEnabled" is on. Its commands go up the responder chain to the
// main window controller (state dumps, intro tour steps, window sizes) and
// to the application delegate (the developer panel, Hue request logging);
// those that nobody takes yet are disabled.

#include <memory>

namespace tarnovel::platform::ui {
class Menu;
}

namespace tarnovel {

std::shared_ptr<platform::ui::Menu> makeDevMenu();

}  // namespace tarnovel
