#pragma once

// Small conveniences over the framework's menus, popovers and combo boxes.
//
//   if (zq_descendsFromMainMenu(*item)) ...                 // not a context menu's
//   zq_performCloseAndCommitEditing(*popover);              // the field being edited keeps its text
//
// Main thread only.

#include <QtCore/QRectF>

#include <functional>
#include <optional>
#include <string_view>

class QComboBox;

namespace tarnovel {

namespace platform {
struct Error;
}

namespace platform::ui {
class Menu;
class ToolbarItem;
class Window;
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

// Where the window's toolbar shows the item, in window coordinates; none
// when the item is not in that toolbar or is not shown.
std::optional<QRectF> zq_frameOfToolbarItem(const platform::ui::Window& window,
                                            const platform::ui::ToolbarItem& item);
// Presents the error as a sheet on the window; the completion learns
// whether the error was recovered from (the presenter offers no recovery,
// so always false).
void zq_presentError(const platform::Error& error, platform::ui::Window* window,
                     std::function<void(bool didRecover)> completion);

}  // namespace tarnovel
