#include "app/ui/controls/ZQStackView.h"

#include "platform/log/Assert.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

#include <algorithm>

namespace tarnovel {

ZQStackSeparatorView::ZQStackSeparatorView(QColor color, Qt::Orientation stackOrientation, QWidget* parent)
    : QWidget(parent), color_(color) {
  // One point along the stack, as wide as the stack across it.
  if (stackOrientation == Qt::Horizontal)
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  else
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ZQStackSeparatorView::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), color_);
}

ZQStackView::ZQStackView(QWidget* parent) : View(parent) {
  leadingSpacer_ = new QWidget(this);
  leadingSpacer_->setObjectName("LeadingSpacer");
  trailingSpacer_ = new QWidget(this);
  trailingSpacer_->setObjectName("TrailingSpacer");
  updateLayout();
}

void ZQStackView::setViews(std::vector<QWidget*> views) {
  if (views == views_) return;
  for (QWidget* view : views) {
    if (view == nullptr || std::find(views_.begin(), views_.end(), view) != views_.end()) continue;
    // Hugging along the axis, giving way across it.
    QSizePolicy policy = view->sizePolicy();
    if (orientation_ == horizontal)
      policy.setHorizontalPolicy(QSizePolicy::Preferred);
    else
      policy.setVerticalPolicy(QSizePolicy::Preferred);
    view->setSizePolicy(policy);
  }
  for (QWidget* old : views_)
    if (std::find(views.begin(), views.end(), old) == views.end() && old->parentWidget() == this)
      old->setParent(nullptr);
  views_ = std::move(views);
  std::erase(views_, nullptr);
  std::size_t wanted = 0;
  if (hasSeparators_ && !views_.empty())
    wanted = hasSeparatorAfterLastView_ ? views_.size() : views_.size() - 1;
  const Qt::Orientation axis = orientation_ == horizontal ? Qt::Horizontal : Qt::Vertical;
  while (separators_.size() < wanted)
    separators_.push_back(new ZQStackSeparatorView(separatorColor_, axis, this));
  while (separators_.size() > wanted) {
    delete separators_.back();
    separators_.pop_back();
  }
  updateLayout();
}

void ZQStackView::addView(QWidget* view) {
  insertView(view, views_.size());
}

void ZQStackView::insertView(QWidget* view, std::size_t index) {
  platform::softAssert(view != nullptr, "A stack view was asked to insert no view");
  platform::softAssert(index <= views_.size(), "A stack view was asked to insert at", index, "past its",
                       views_.size(), "views");
  if (view == nullptr) return;
  std::vector<QWidget*> views = views_;
  views.insert(views.begin() + static_cast<std::ptrdiff_t>(std::min(index, views.size())), view);
  setViews(std::move(views));
}

void ZQStackView::removeView(QWidget* view) {
  if (!platform::softAssert(view != nullptr, "A stack view was asked to remove no view")) return;
  std::vector<QWidget*> views = views_;
  std::erase(views, view);
  setViews(std::move(views));
}

void ZQStackView::setUsesCenterAlignment(bool value) {
  if (value == usesCenterAlignment_) return;
  usesCenterAlignment_ = value;
  updateLayout();
}

void ZQStackView::updateLayout() {
  ++layoutUpdates_;
  delete layout_;
  layout_ =
      new QBoxLayout(orientation_ == horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  // Equal spacers centre the items; spacers of no size let them span the stack.
  const int spacerStretch = usesCenterAlignment_ ? 1 : 0;
  for (QWidget* spacer : {leadingSpacer_, trailingSpacer_}) {
    spacer->setSizePolicy(usesCenterAlignment_ ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                          usesCenterAlignment_ ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    if (!usesCenterAlignment_)
      spacer->setFixedSize(0, 0);
    else {
      spacer->setMinimumSize(0, 0);
      spacer->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
  }
  layout_->addWidget(leadingSpacer_, spacerStretch);
  // view 0, separator 0, view 1, ...: the walk ends at the first missing item.
  for (std::size_t i = 0; i < views_.size(); ++i) {
    QWidget* view = views_[i];
    if (view->parentWidget() != this) view->setParent(this);
    layout_->addWidget(view);
    view->show();
    if (i < separators_.size()) {
      layout_->addWidget(separators_[i]);
      separators_[i]->show();
    }
  }
  layout_->addWidget(trailingSpacer_, spacerStretch);
}

std::vector<QWidget*> ZQStackView::arrangedChain() const {
  std::vector<QWidget*> chain;
  for (int i = 0; i < layout_->count(); ++i)
    if (QWidget* widget = layout_->itemAt(i)->widget()) chain.push_back(widget);
  return chain;
}

platform::ui::View* ZQMouseAgnosticStackView::hitTest(QPointF) {
  // The views inside take their own clicks; the stack's own area never does.
  return nullptr;
}

ZQVerticallyCollapsibleView::ZQVerticallyCollapsibleView(int expandedHeight, QWidget* parent)
    : QWidget(parent), expandedHeight_(expandedHeight) {
  setFixedHeight(expandedHeight_);
}

void ZQVerticallyCollapsibleView::setVisible(bool visible) {
  if (visible == !isHidden()) {
    QWidget::setVisible(visible);
    return;
  }
  QWidget::setVisible(visible);
  // Hidden, it keeps no room (layouts skip it); shown, it has its height again.
  setFixedHeight(visible ? expandedHeight_ : 0);
}

}  // namespace tarnovel
