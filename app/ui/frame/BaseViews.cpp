#include "app/ui/frame/BaseViews.h"

#include "app/ui/frame/BaseSplitView.h"
#include "platform/log/Log.h"
#include "platform/ui/Layer.h"

#include <QtGui/QResizeEvent>

namespace tarnovel {

BaseView::BaseView(QWidget* parent) : View(parent) {
  setObjectName("ZQBaseView");
}

void BaseView::resizeEvent(QResizeEvent* event) {
  View::resizeEvent(event);
  for (QObject* child : children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget == nullptr || widget->isWindow()) continue;
    if (dynamic_cast<BaseViewInvisibleSplitView*>(widget) != nullptr)
      widget->setGeometry(0, 0, width(), 100);
    else
      widget->setGeometry(rect());
  }
}

BaseOverlayView::BaseOverlayView(QWidget* parent) : LayerView(parent) {
  setObjectName("ZQBaseOverlayView");
  setAttribute(Qt::WA_TranslucentBackground);
  const auto& root = rootLayer();
  root->setBackgroundColor(QColor(44, 44, 48, 225));
  root->setCornerRadius(BaseSplitView::kPaneCornerRadius);
  root->setBorderWidth(1);
  root->setBorderColor(QColor(255, 255, 255, 28));
  root->setMasksToBounds(true);
}

void BaseOverlayView::setContentView(QWidget* content) {
  if (content_ == content) return;
  if (content_ != nullptr && content_->parentWidget() == this) content_->setParent(nullptr);
  content_ = content;
  if (content_ != nullptr) {
    content_->setParent(this);
    content_->setGeometry(rect());
    content_->show();
  }
}

void BaseOverlayView::resizeEvent(QResizeEvent* event) {
  LayerView::resizeEvent(event);
  if (content_ != nullptr) content_->setGeometry(rect());
}

// The stage lies beneath the panes: what lands on a pane stays there.
void BaseOverlayView::mouseDown(const platform::ui::Event&) {}
void BaseOverlayView::scrollWheel(const platform::ui::Event&) {}

BaseViewInvisibleSplitView::BaseViewInvisibleSplitView(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
  setObjectName("BaseViewInvisibleSplitView");
  setHandleWidth(1);
  setChildrenCollapsible(true);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setStyleSheet("QSplitter::handle { background: orange; }");
  hide();
}

int BaseViewInvisibleSplitView::dividerPosition(int dividerIndex) const {
  QWidget* before = widget(dividerIndex);
  return before != nullptr ? before->geometry().right() + 1 : -1;
}

void BaseViewInvisibleSplitView::setPosition(int position, int dividerIndex) {
  if (dividerIndex < 0 || dividerIndex + 1 >= count()) return;
  moveSplitter(position, dividerIndex + 1);
  if (dividerPosition(dividerIndex) == position || width() == position) return;
  platform::Logger::named("Main").debug(
      "WARNING: The invisible split view's divider was not moved to the requested position. The toolbar "
      "layout "
      "may be broken. This can happen if the split view does not have the right size.");
}

}  // namespace tarnovel
