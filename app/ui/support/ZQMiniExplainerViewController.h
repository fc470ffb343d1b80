#pragma once

// The mini explainer: one small popover for the whole application that
// explains a control in two lines, a title and a help line. Whoever shows
// it names itself as its owner, and closes it only while it still owns it:
//
//   auto& explainer = ZQMiniExplainerViewController::sharedExplainerViewController();
//   explainer.view();                                    // builds the two lines
//   explainer.textField1()->setText(tr("Intensity"));
//   explainer.textField2()->setText(tr("Option-drag changes all pages"));
//   explainer.showRelativeToRect(button->rect(), button, Popover::Edge::top, this);
//   ...
//   if (explainer.owner() == this) explainer.performClose(this);
//
// Main thread only.

#include "platform/ui/Popover.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QPointer>

#include <memory>

class QLabel;

namespace tarnovel {

class ZQMiniExplainerViewController final : public platform::ui::ViewController {
 public:
  static ZQMiniExplainerViewController& sharedExplainerViewController();

  ZQMiniExplainerViewController() = default;
  // Null until the view is built.
  QLabel* textField1() const { return textField1_; }
  QLabel* textField2() const { return textField2_; }
  // Compared by address only, never used.
  const void* owner() const { return owner_; }
  // Null before the first show.
  const std::shared_ptr<platform::ui::Popover>& popover() const { return popover_; }

  // Closes an open explainer (keeping its owner), then shows it by the
  // rectangle of the view for the new owner.
  void showRelativeToRect(QRect rect, QWidget* view, platform::ui::Popover::Edge preferredEdge,
                          const void* owner);
  // The owner becomes none, then the popover closes.
  void performClose(const void* sender);

 protected:
  QWidget* makeView() override;

 private:
  std::shared_ptr<platform::ui::Popover> popover_;
  QPointer<QLabel> textField1_;
  QPointer<QLabel> textField2_;
  const void* owner_ = nullptr;
};

}  // namespace tarnovel
