#include "platform/ui/UndoSupport.h"

#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "platform/ui/MainLoop.h"
#include "platform/undo/UndoManager.h"

namespace tarnovel::platform::ui {

std::shared_ptr<void> groupUndoByTurn(UndoManager& manager) {
  return EndOfTurn::observe([&manager] {
    if (manager.groupsByEvent()) manager.eventLoopTurnDidEnd();
  });
}

std::string undoMenuTitle(const UndoManager& manager) {
  const std::string name = manager.undoActionName();
  if (name.empty()) return localizedString("MenuItem-Undo");
  return formatString(localizedString("MenuItem-UndoAction"), {name});
}

std::string redoMenuTitle(const UndoManager& manager) {
  const std::string name = manager.redoActionName();
  if (name.empty()) return localizedString("MenuItem-Redo");
  return formatString(localizedString("MenuItem-RedoAction"), {name});
}

}  // namespace tarnovel::platform::ui
