#include "app/ui/support/ZQMiniExplainerViewController.h"

#include "platform/ui/Application.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tarnovel {

ZQMiniExplainerViewController& ZQMiniExplainerViewController::sharedExplainerViewController() {
  static ZQMiniExplainerViewController* shared = new ZQMiniExplainerViewController();
  return *shared;
}

QWidget* ZQMiniExplainerViewController::makeView() {
  auto* view = new QWidget();
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(10, 8, 10, 8);
  layout->setSpacing(2);
  textField1_ = new QLabel(view);
  QFont title = textField1_->font();
  title.setPixelSize(platform::ui::kSystemFontSize);
  title.setBold(true);
  textField1_->setFont(title);
  textField2_ = new QLabel(view);
  QFont help = textField2_->font();
  help.setPixelSize(platform::ui::kSmallSystemFontSize);
  textField2_->setFont(help);
  // Natural alignment: leading in the reading direction.
  for (QLabel* line : {textField1_.data(), textField2_.data()}) {
    line->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    layout->addWidget(line);
  }
  return view;
}

void ZQMiniExplainerViewController::showRelativeToRect(QRect rect, QWidget* view,
                                                       platform::ui::Popover::Edge preferredEdge,
                                                       const void* owner) {
  if (popover_ && popover_->isShown()) popover_->performClose();
  if (!popover_) {
    popover_ = platform::ui::Popover::make();
    popover_->setContentViewController(this);
    popover_->setBehavior(platform::ui::Popover::Behavior::semitransient);
  }
  owner_ = owner;
  if (view != nullptr) popover_->show(rect, view, preferredEdge);
}

void ZQMiniExplainerViewController::performClose(const void* sender) {
  (void)sender;
  owner_ = nullptr;
  if (popover_) popover_->performClose();
}

}  // namespace tarnovel
