#pragma once

// The main menu the program starts with: the application and window
// commands that exist so far.

#include <memory>

namespace tarnovel::platform::ui {
class Menu;
}

namespace tarnovel {

std::shared_ptr<platform::ui::Menu> makeMainMenu();

}  // namespace tarnovel
