#include "app/ui/support/ZQTextItemEditorTextView.h"

#include "platform/notify/NotificationCenter.h"

#include <QtGui/QInputMethodEvent>

#include <string>

namespace tarnovel {

ZQTextItemEditorTextView::ZQTextItemEditorTextView(QWidget* parent) : QTextEdit(parent) {
  connect(this, &QTextEdit::textChanged, this, [this] { postTextDidChange(); });
}

void ZQTextItemEditorTextView::inputMethodEvent(QInputMethodEvent* event) {
  // Whether Qt reports a change of merely composed text depends on how the
  // document lays it out; announce it here when it did not, once either way.
  const int before = announcements_;
  QTextEdit::inputMethodEvent(event);
  if (announcements_ == before) postTextDidChange();
}

void ZQTextItemEditorTextView::postTextDidChange() {
  ++announcements_;
  platform::NotificationCenter::defaultCenter().post(std::string(kTextDidChangeNotification), this);
}

}  // namespace tarnovel
