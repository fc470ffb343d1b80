#pragma once

// The editor of the stage's text items. Text still being composed by an
// input method is shown in the editor before it is committed; the item
// follows it at once, so every change of that text is announced like an
// ordinary edit.

#include <QtWidgets/QTextEdit>

#include <string_view>

namespace tarnovel {

// Posted with the editor as the sender after each change of its text,
// composed text included.
inline constexpr std::string_view kTextDidChangeNotification = "textDidChange";

class ZQTextItemEditorTextView final : public QTextEdit {
 public:
  explicit ZQTextItemEditorTextView(QWidget* parent = nullptr);

 protected:
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  void postTextDidChange();
  int announcements_ = 0;
};

}  // namespace tarnovel
