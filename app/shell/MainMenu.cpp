#include "app/shell/MainMenu.h"

#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Menu.h"

#include <QtWidgets/QWidget>

namespace tarnovel {

using platform::localizedString;
using platform::ui::Menu;
using platform::ui::MenuItem;

std::shared_ptr<Menu> makeMainMenu() {
  auto main = Menu::make();
  auto application = Menu::make(localizedString("MainMenu-Application"));
  application->addItem(MenuItem::make(localizedString("MainMenu-About"), "showAboutPanel:"));
  application->addItem(MenuItem::make(localizedString("MainMenu-CheckForUpdates"), "checkForUpdates:"));
  application->addItem(MenuItem::separator());
  application->addItem(MenuItem::make(localizedString("MainMenu-Settings"), "openPreferencesWindow:", ","));
  application->addItem(MenuItem::separator());
  application->addItem(MenuItem::make(localizedString("MainMenu-Quit"), "terminate:", "q"));
  main->addItem(MenuItem::withSubmenu(application));
  auto window = Menu::make(localizedString("MainMenu-Window"));
  window->addItem(MenuItem::make(localizedString("MainMenu-Close"), "performClose:", "w"));
  main->addItem(MenuItem::withSubmenu(window));
  auto help = Menu::make(localizedString("MainMenu-Help"));
  help->addItem(MenuItem::make(localizedString("MainMenu-UserGuide"), "openUserGuide:"));
  main->addItem(MenuItem::withSubmenu(help));
  return main;
}

}  // namespace tarnovel
