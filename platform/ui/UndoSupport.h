#pragma once

// Undo in the user interface goes through platform/undo's UndoManager (the
// model changes first, then registers how to go back). Two things join it
// to the event loop:
//
// - The group a turn's first registration opens closes at the end of that
//   turn, so that one user action is one step of undo:
//     auto grouping = groupUndoByTurn(document.undoManager());   // keep while the document is open
// - The window's "undo:" and "redo:" go to its undo manager (the window
//   delegate's windowWillReturnUndoManager) and retitle the Edit menu's
//   items from the action names: "Undo Move", "Redo Change Colour".
//
// A text field being edited takes "undo:" and "redo:" for its own typing
// first, while it has any (TextInputResponder).

#include <memory>
#include <string>

namespace tarnovel::platform {
class UndoManager;
}

namespace tarnovel::platform::ui {

[[nodiscard]] std::shared_ptr<void> groupUndoByTurn(UndoManager& manager);

// "Undo" or "Undo <action name>", and the same for redo.
std::string undoMenuTitle(const UndoManager& manager);
std::string redoMenuTitle(const UndoManager& manager);

}  // namespace tarnovel::platform::ui
