#include "app/shell/DevMenu.h"

#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Menu.h"

#include <QtWidgets/QWidget>

#include <string>

namespace tarnovel {

using platform::localizedString;
using platform::ui::Menu;
using platform::ui::MenuItem;

std::shared_ptr<Menu> makeDevMenu() {
  auto menu = Menu::make(localizedString("DevMenu-Title"));
  menu->addItem(MenuItem::make(localizedString("DevMenu-OpenDevPanel"), "openDevPanel:"));
  menu->addItem(MenuItem::separator());
  menu->addItem(MenuItem::make(localizedString("DevMenu-PrintOverrides"), "printOverrides:"));
  menu->addItem(MenuItem::make(localizedString("DevMenu-PrintDefaults"), "printDefaults:"));
  menu->addItem(MenuItem::make(localizedString("DevMenu-PrintLayerCounts"), "printLayerCounts:"));
  menu->addItem(MenuItem::make(localizedString("DevMenu-DumpEncodedOverrides"), "dumpEncodedOverrides:"));
  menu->addItem(MenuItem::make(localizedString("DevMenu-LogHueRequests"), "logHueRequests:"));
  menu->addItem(MenuItem::separator());
  auto introSteps = Menu::make(localizedString("DevMenu-JumpToIntroStep"));
  for (int step = 1; step <= 7; ++step) {
    auto item = MenuItem::make(std::to_string(step), "jumpToIntroStep:");
    item->setTag(step);
    introSteps->addItem(item);
  }
  menu->addItem(MenuItem::withSubmenu(introSteps));
  auto sizes = Menu::make(localizedString("DevMenu-ChangeWindowSize"));
  static constexpr const char* kSizes[] = {"1280 × 800", "1440 × 900", "1680 × 1050", "1920 × 1080",
                                           "2560 × 1440"};
  for (int tag = 1; tag <= 5; ++tag) {
    auto item = MenuItem::make(kSizes[tag - 1], "changeWindowSize:");
    item->setTag(tag);
    sizes->addItem(item);
  }
  menu->addItem(MenuItem::withSubmenu(sizes));
  return menu;
}

}  // namespace tarnovel
