#pragma once

// Small conveniences over the framework's menus, popovers and combo boxes.
//
//   if (zq_descendsFromMainMenu(*item)) ...                 // not a context menu's
//   zq_performCloseAndCommitEditing(*popover);              // the field being edited keeps its text
//
// Main thread only.

#include <QtCore/QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <string>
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

// What asking whether a document may close needs of it (the document
// controller's documents implement it).
class ClosableDocument {
 public:
  virtual ~ClosableDocument() = default;
  virtual bool isDocumentEdited() const = 0;
  // The name the question shows ("Show 12").
  virtual std::string displayName() const = 0;
  // Saves the document; the completion learns whether it was saved (false
  // when the save failed or was cancelled).
  virtual void saveDocument(std::function<void(bool saved)> completion) = 0;
};

// Whether the document may close: at once yes when it has no unsaved
// changes; otherwise the user is asked in a sheet of the window (an
// application-modal alert without one): "Save" closes only when the save
// succeeds, "Don't Save" closes, "Cancel" keeps it open, and so does an
// answer that comes after the document went. The completion runs once, on
// the main thread.
void zq_documentCanClose(const std::shared_ptr<ClosableDocument>& document, platform::ui::Window* window,
                         std::function<void(bool shouldClose)> completion);

}  // namespace tarnovel
