// ZQButton and the mouse, the keyboard and clicks made in code: when the
// action is sent and to whom, how checkboxes toggle and report their state,
// the hover state and the ring of an open context menu.

#include "app/ui/controls/ZQButton.h"

#include "app/ui/controls/ZQBindingExtensions.h"
#include "app/ui/controls/ZQMatrix.h"
#include "app/ui/controls/ZQTransactionExtensions.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/MainLoop.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TrackingSession.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtGui/QCursor>

namespace tarnovel {

using platform::ui::Application;
using platform::ui::DelayedPerforms;
using platform::ui::Event;
using platform::ui::EventType;
using platform::ui::TrackingSession;

namespace {

constexpr const char* kButtonUnhighlightAndSendAction = "unhighlightAndSendAction";
constexpr const char* kButtonUnhighlight = "unhighlight";
constexpr const char* kButtonContextMenuHighlight = "contextMenuHighlight";

bool buttonLeftMouseIsDown() {
  const auto& keyboard = platform::ui::uiServices().keyboard;
  return keyboard != nullptr && (keyboard->pressedMouseButtons() & 1) != 0;
}

}  // namespace

// ---- sending the action

void ZQButton::sendAction() {
  Application* application = Application::shared();
  if (application == nullptr) return;
  if (!action_.empty()) {
    application->sendAction(action_, target(), this);
  } else if (ZQMatrix* owner = matrix(); owner != nullptr && !owner->action().empty()) {
    owner->setClickedButton(this);
    application->sendAction(owner->action(), owner->target(), owner);
  }
}

bool ZQButton::maybeSendActionWithMask(ZQButtonActionMask mask) {
  Application* application = Application::shared();
  if (application == nullptr) return false;
  if (!action_.empty()) {
    if ((mask & actionMask()) == 0) return false;
    return application->sendAction(action_, target(), this);
  }
  ZQMatrix* owner = matrix();
  if (owner == nullptr || owner->action().empty() || (mask & owner->actionMask()) == 0) return false;
  owner->setClickedButton(this);
  return application->sendAction(owner->action(), owner->target(), owner);
}

// ---- the mouse

void ZQButton::mouseDown(const Event& event) {
  if (!isEnabled()) return;
  if (ZQMatrix* owner = matrix()) {
    owner->trackMouse(event);
    return;
  }
  mouseDownFlags_ = event.modifierFlags.bits;
  clickCount_ = event.clickCount;
  setHighlighted(true);
  cancelMouseTracking_ = false;
  const bool sent = maybeSendActionWithMask(ZQButtonActionMaskMouseDown);
  // A mouse-down action that opened a menu leaves the mouse to the menu
  // (menus track by themselves); so does one that cancelled the click.
  const bool track = !sent || (buttonLeftMouseIsDown() && !cancelMouseTracking_ &&
                               !platform::ui::EventTrackingScope::isTracking());
  if (!track) {
    setHighlighted(false);
    return;
  }
  auto inside = std::make_shared<bool>(true);
  auto released = std::make_shared<bool>(false);
  session_ = TrackingSession::begin(
      this, event,
      platform::ui::eventMask(EventType::leftMouseUp) | platform::ui::eventMask(EventType::leftMouseDragged),
      [this, inside, released](const Event& next) {
        *inside = hitTest(locationOf(next)) != nullptr;
        setHighlighted(*inside);
        if (next.type != EventType::leftMouseUp) return TrackingSession::keepTracking;
        clickCount_ = next.clickCount;
        *released = true;
        return TrackingSession::stop;
      },
      [this, inside, released] {
        session_.reset();
        finishTracking(*released && *inside);
      });
}

void ZQButton::finishTracking(bool inside) {
  if (inside) {
    if (isCheckbox_) {
      setState(state() == 1 ? 0 : 1);
      zq_propagateValue(bindings_, platform::PropertyValue(state()), platform::ui::kStateBinding);
    }
    maybeSendActionWithMask(ZQButtonActionMaskMouseUp);
  }
  setHighlighted(false);
}

void ZQButton::mouseEntered(const Event&) {
  setMouseInside(true);
}

void ZQButton::mouseExited(const Event&) {
  setMouseInside(false);
}

// ---- clicks made in code

void ZQButton::performClick() {
  if (!isEnabled()) return;
  sendPendingAction();
  zq_doWithActionsDisabled([this] { setHighlighted(true); });
  DelayedPerforms::perform(this, kButtonUnhighlightAndSendAction, 0.1,
                           [this] { unhighlightAndSendAction(); });
  isDueToPerformAction_ = true;
}

void ZQButton::performClickAndSendActionImmediately() {
  if (!isEnabled()) return;
  sendPendingAction();
  zq_doWithActionsDisabled([this] { setHighlighted(true); });
  sendAction();
  DelayedPerforms::perform(this, kButtonUnhighlight, 0.1, [this] { unhighlight(); });
}

void ZQButton::sendPendingAction() {
  if (!isDueToPerformAction_) return;
  sendAction();
  DelayedPerforms::cancel(this, kButtonUnhighlightAndSendAction);
  isDueToPerformAction_ = false;
}

void ZQButton::unhighlightAndSendAction() {
  unhighlight();
  sendAction();
  isDueToPerformAction_ = false;
}

void ZQButton::unhighlight() {
  zq_doWithActionsDisabled([this] { setHighlighted(false); });
  if (isCheckbox_) {
    setState(state() == 0 ? 1 : 0);
    zq_propagateValue(bindings_, platform::PropertyValue(state()), platform::ui::kStateBinding);
  }
}

// ---- keys

void ZQButton::keyDown(const Event& event) {
  if (event.firstCharacterIgnoringModifiers() == platform::ui::KeyCharacter::space) {
    performClick();
    return;
  }
  LayerView::keyDown(event);
}

// ---- context menu

std::shared_ptr<platform::ui::Menu> ZQButton::menuForEvent(const Event& event) {
  if (!isEnabled()) return nullptr;
  std::shared_ptr<platform::ui::Menu> shown = menu_ ? menu_ : LayerView::menuForEvent(event);
  if (!shown) return nullptr;
  setShowsContextMenuHighlight(true);
  // A default-mode perform waits while the menu is open (menus run the loop
  // in the event-tracking mode): it runs once the menu has closed.
  DelayedPerforms::cancel(this, kButtonContextMenuHighlight);
  DelayedPerforms::perform(this, kButtonContextMenuHighlight, 0,
                           [this] { setShowsContextMenuHighlight(false); });
  return shown;
}

// ---- the window

bool ZQButton::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ParentAboutToChange:
      setMouseInside(false);
      break;
    case QEvent::ParentChange:
    case QEvent::Show:
      observeWindow();
      break;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
      if (titleLayer_) titleLayer_->setNeedsDisplay();
      if (imageLayer_) imageLayer_->setNeedsDisplay();
      setNeedsDisplay();
      break;
    default:
      break;
  }
  return LayerView::event(event);
}

void ZQButton::observeWindow() {
  QWidget* window = this->window();
  if (window == observedWindow_.data()) return;
  windowObservers_.clear();
  observedWindow_ = window;
  auto* ours = dynamic_cast<platform::ui::Window*>(window);
  platform::NotificationCenter* center = platform::ui::uiServices().notifications;
  if (ours == nullptr || center == nullptr) return;
  for (const char* name :
       {platform::ui::kWindowDidBecomeKeyNotification, platform::ui::kWindowDidResignKeyNotification,
        platform::ui::kWindowDidBecomeMainNotification, platform::ui::kWindowDidResignMainNotification})
    windowObservers_.push_back(center->addObserver(
        name, ours, [this](const platform::Notification&) { noteWindowActiveStateChanged(); }));
}

void ZQButton::noteWindowActiveStateChanged() {
  auto* ours = dynamic_cast<platform::ui::Window*>(window());
  if (ours == nullptr || !ours->isKeyWindow()) {
    setMouseInside(false);
    return;
  }
  setMouseInside(rect().contains(mapFromGlobal(QCursor::pos())));
}

}  // namespace tarnovel
