#pragma once

// Small conveniences over the framework's menus, popovers and combo boxes.
//
//   if (zq_descendsFromMainMenu(*item)) ...                 // not a context menu's
//   zq_performCloseAndCommitEditing(*popover);              // the field being edited keeps its text
//
// Main thread only.

#include <string_view>

class QComboBox;

namespace tarnovel {

namespace platform::ui {
class Menu;
class MenuItem;
class Popover;
class Responder;
}  // namespace platform::ui

// Whether the item sits in the application's main menu or in a submenu of it
// (false for an item in no menu and for context menus).
bool zq_descendsFromMainMenu(const platform::ui::MenuItem& item);
// Ends and commits an editing inside the popover's content (the content
// takes the focus), then closes it as performClose does.
void zq_performCloseAndCommitEditing(platform::ui::Popover& popover);
// Whether the combo box's list is open; setting opens or closes it.
bool zq_isExpanded(const QComboBox& comboBox);
void zq_setExpanded(QComboBox& comboBox, bool expanded);

}  // namespace tarnovel
