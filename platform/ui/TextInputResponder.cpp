#include "platform/ui/TextInputResponder.h"

#include "platform/ui/Menu.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

namespace tarnovel::platform::ui {

namespace {

QLineEdit* lineEditOf(QWidget* widget) {
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return line;
  if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->isEditable()) return combo->lineEdit();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) return spin->findChild<QLineEdit*>();
  return nullptr;
}

template <typename Edit>
void withEditor(QWidget* widget, Edit edit) {
  if (QLineEdit* line = lineEditOf(widget)) {
    edit(*line);
  } else if (auto* text = qobject_cast<QTextEdit*>(widget)) {
    edit(*text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    edit(*plain);
  }
}

}  // namespace

bool TextInputResponder::isTextInput(const QWidget* widget) {
  auto* w = const_cast<QWidget*>(widget);
  return lineEditOf(w) != nullptr || qobject_cast<QTextEdit*>(w) != nullptr ||
         qobject_cast<QPlainTextEdit*>(w) != nullptr;
}

TextInputResponder* TextInputResponder::forWidget(QWidget* widget) {
  if (widget == nullptr || !isTextInput(widget)) return nullptr;
  // A spin box's or combo box's own line edit belongs to the outer widget.
  if (qobject_cast<QLineEdit*>(widget) != nullptr && widget->parentWidget() != nullptr &&
      (qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) != nullptr ||
       qobject_cast<QComboBox*>(widget->parentWidget()) != nullptr))
    return forWidget(widget->parentWidget());
  // (A class without its own meta-object: findChild would take any child.)
  for (QObject* child : widget->children())
    if (auto* existing = dynamic_cast<TextInputResponder*>(child)) return existing;
  return new TextInputResponder(widget);
}

TextInputResponder::TextInputResponder(QWidget* widget) : QObject(widget), widget_(widget) {
  registerAction("cut:", [this](UserInterfaceItem*) { withEditor(widget_, [](auto& e) { e.cut(); }); });
  registerAction("copy:", [this](UserInterfaceItem*) { withEditor(widget_, [](auto& e) { e.copy(); }); });
  registerAction("paste:", [this](UserInterfaceItem*) { withEditor(widget_, [](auto& e) { e.paste(); }); });
  registerAction("selectAll:",
                 [this](UserInterfaceItem*) { withEditor(widget_, [](auto& e) { e.selectAll(); }); });
  registerAction("undo:", [this](UserInterfaceItem*) { withEditor(widget_, [](auto& e) { e.undo(); }); });
  registerAction("redo:", [this](UserInterfaceItem*) { withEditor(widget_, [](auto& e) { e.redo(); }); });
  registerAction("delete:", [this](UserInterfaceItem*) {
    if (QLineEdit* line = lineEditOf(widget_)) {
      line->del();
    } else if (auto* text = qobject_cast<QTextEdit*>(widget_)) {
      text->textCursor().removeSelectedText();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget_)) {
      plain->textCursor().removeSelectedText();
    }
  });
}

bool TextInputResponder::respondsToAction(std::string_view action) const {
  if (action == "undo:" || action == "redo:") {
    const bool undo = action == "undo:";
    if (QLineEdit* line = lineEditOf(widget_))
      return undo ? line->isUndoAvailable() : line->isRedoAvailable();
    if (auto* text = qobject_cast<QTextEdit*>(widget_))
      return undo ? text->document()->isUndoAvailable() : text->document()->isRedoAvailable();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget_))
      return undo ? plain->document()->isUndoAvailable() : plain->document()->isRedoAvailable();
    return false;
  }
  return Responder::respondsToAction(action);
}

bool TextInputResponder::hasSelection() const {
  if (QLineEdit* line = lineEditOf(widget_)) return line->hasSelectedText();
  if (auto* text = qobject_cast<QTextEdit*>(widget_)) return text->textCursor().hasSelection();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(widget_)) return plain->textCursor().hasSelection();
  return false;
}

bool TextInputResponder::isReadOnly() const {
  if (QLineEdit* line = lineEditOf(widget_)) return line->isReadOnly();
  if (auto* text = qobject_cast<QTextEdit*>(widget_)) return text->isReadOnly();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(widget_)) return plain->isReadOnly();
  return true;
}

std::optional<bool> TextInputResponder::validateUserInterfaceItem(UserInterfaceItem& item) {
  const std::string action = item.action();
  if (action == "copy:") return hasSelection();
  if (action == "cut:" || action == "delete:") return hasSelection() && !isReadOnly();
  if (action == "paste:") {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return !isReadOnly() && clipboard != nullptr && !clipboard->text().isEmpty();
  }
  if (action == "undo:" || action == "redo:") {
    bool available = false;
    if (QLineEdit* line = lineEditOf(widget_))
      available = action == "undo:" ? line->isUndoAvailable() : line->isRedoAvailable();
    else if (auto* text = qobject_cast<QTextEdit*>(widget_))
      available =
          action == "undo:" ? text->document()->isUndoAvailable() : text->document()->isRedoAvailable();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget_))
      available =
          action == "undo:" ? plain->document()->isUndoAvailable() : plain->document()->isRedoAvailable();
    return available && !isReadOnly();
  }
  return std::nullopt;
}

Responder* TextInputResponder::defaultNextResponder() const {
  return responderAboveWidget(widget_);
}

std::string TextInputResponder::responderDescription() const {
  return "TextInputResponder";
}

}  // namespace tarnovel::platform::ui
