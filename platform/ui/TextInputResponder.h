#pragma once

// Qt's text widgets (line edits, text edits, spin boxes, editable combo
// boxes) as responders: they take the standard editing actions ("cut:",
// "copy:", "paste:", "selectAll:", "delete:", "undo:", "redo:") while they
// have the focus, so that the Edit menu and its key equivalents reach them
// through the responder chain like any view of ours. They keep their own
// undo history, as a text field being edited does.

#include "platform/ui/Responder.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace tarnovel::platform::ui {

class TextInputResponder final : public QObject, public Responder {
 public:
  // The responder of a text widget, made on first use and owned by the
  // widget; null for any other widget.
  static TextInputResponder* forWidget(QWidget* widget);
  // Whether the widget takes typed text (the test of "the first responder
  // is a text view").
  static bool isTextInput(const QWidget* widget);

  QWidget* widget() const { return widget_; }

  // "undo:" and "redo:" only while the widget has typing to undo or redo;
  // else they go on to the window's undo manager.
  bool respondsToAction(std::string_view action) const override;
  std::optional<bool> validateUserInterfaceItem(UserInterfaceItem& item) override;
  Responder* defaultNextResponder() const override;
  std::string responderDescription() const override;

 private:
  explicit TextInputResponder(QWidget* widget);
  bool hasSelection() const;
  bool isReadOnly() const;

  QPointer<QWidget> widget_;
};

}  // namespace tarnovel::platform::ui
