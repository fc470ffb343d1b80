#include "platform/ui/Responder.h"

#include "platform/log/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextInputResponder.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/ViewController.h"

#include <QtWidgets/QWidget>

#include <algorithm>
#include <typeinfo>

namespace tarnovel::platform::ui {

Responder* ResponderRef::get() const {
  auto strong = pointer_.lock();
  return strong ? *strong : nullptr;
}

Responder::Responder() : self_(std::make_shared<Responder*>(this)) {}

Responder::~Responder() {
  *self_ = nullptr;
}

Responder* Responder::nextResponder() const {
  if (Responder* next = explicitNext_.get()) return next;
  return defaultNextResponder();
}

void Responder::setNextResponder(Responder* next) {
  explicitNext_ = next ? next->ref() : ResponderRef();
}

std::string Responder::responderDescription() const {
  return typeid(*this).name();
}

bool Responder::respondsToAction(std::string_view action) const {
  return actions_.find(action) != actions_.end();
}

void Responder::performAction(std::string_view action, UserInterfaceItem* sender) {
  auto it = actions_.find(action);
  if (it == actions_.end()) return;
  // The handler may replace itself (or this responder's other actions).
  ActionHandler handler = it->second;
  handler(sender);
}

Responder* Responder::forwardingTargetForAction(std::string_view) const {
  return nullptr;
}

std::optional<bool> Responder::validateUserInterfaceItem(UserInterfaceItem&) {
  return std::nullopt;
}

bool Responder::tryToPerform(std::string_view action, UserInterfaceItem* sender) {
  Responder* target = targetForActionInChain(action, this);
  if (target == nullptr) return false;
  target->performAction(action, sender);
  return true;
}

void Responder::registerAction(std::string action, ActionHandler handler) {
  actions_[std::move(action)] = std::move(handler);
}

void Responder::unregisterAction(std::string_view action) {
  if (auto it = actions_.find(action); it != actions_.end()) actions_.erase(it);
}

void Responder::passToNextResponder(const Event& event) {
  // The application and its delegate close every chain; the next one is
  // taken from the whole chain so that they are reached after a link ends.
  const auto chain = responderChain(this);
  Responder* next = chain.size() > 1 ? chain[1] : nullptr;
  if (next == nullptr) {
    if (event.type == EventType::keyDown) uiServices().beep();
    return;
  }
  switch (event.type) {
    case EventType::keyDown:
      next->keyDown(event);
      break;
    case EventType::keyUp:
      next->keyUp(event);
      break;
    case EventType::flagsChanged:
      next->flagsChanged(event);
      break;
    case EventType::leftMouseDown:
      next->mouseDown(event);
      break;
    case EventType::leftMouseUp:
      next->mouseUp(event);
      break;
    case EventType::leftMouseDragged:
      next->mouseDragged(event);
      break;
    case EventType::mouseMoved:
      next->mouseMoved(event);
      break;
    case EventType::mouseEntered:
      next->mouseEntered(event);
      break;
    case EventType::mouseExited:
      next->mouseExited(event);
      break;
    case EventType::rightMouseDown:
      next->rightMouseDown(event);
      break;
    case EventType::rightMouseUp:
      next->rightMouseUp(event);
      break;
    case EventType::rightMouseDragged:
      next->rightMouseDragged(event);
      break;
    case EventType::otherMouseDown:
      next->otherMouseDown(event);
      break;
    case EventType::otherMouseUp:
      next->otherMouseUp(event);
      break;
    case EventType::otherMouseDragged:
      next->otherMouseDragged(event);
      break;
    case EventType::scrollWheel:
      next->scrollWheel(event);
      break;
    case EventType::magnify:
      next->magnify(event);
      break;
    default:
      break;
  }
}

void Responder::keyDown(const Event& event) {
  passToNextResponder(event);
}
void Responder::keyUp(const Event& event) {
  passToNextResponder(event);
}
void Responder::flagsChanged(const Event& event) {
  passToNextResponder(event);
}
void Responder::mouseDown(const Event& event) {
  passToNextResponder(event);
}
void Responder::mouseUp(const Event& event) {
  passToNextResponder(event);
}
void Responder::mouseDragged(const Event& event) {
  passToNextResponder(event);
}
void Responder::mouseMoved(const Event& event) {
  passToNextResponder(event);
}
void Responder::mouseEntered(const Event&) {}
void Responder::mouseExited(const Event&) {}
void Responder::rightMouseDown(const Event& event) {
  if (auto menu = menuForEvent(event)) {
    menu->popUpContextMenu(event, dynamic_cast<QWidget*>(this));
    return;
  }
  passToNextResponder(event);
}
void Responder::rightMouseUp(const Event& event) {
  passToNextResponder(event);
}
void Responder::rightMouseDragged(const Event& event) {
  passToNextResponder(event);
}
void Responder::otherMouseDown(const Event& event) {
  passToNextResponder(event);
}
void Responder::otherMouseUp(const Event& event) {
  passToNextResponder(event);
}
void Responder::otherMouseDragged(const Event& event) {
  passToNextResponder(event);
}
void Responder::scrollWheel(const Event& event) {
  passToNextResponder(event);
}
void Responder::magnify(const Event& event) {
  passToNextResponder(event);
}

bool Responder::performKeyEquivalent(const Event&) {
  return false;
}

std::shared_ptr<Menu> Responder::menuForEvent(const Event&) {
  return nullptr;
}

bool Responder::interpretKeyEvent(const Event& event) {
  const auto commands = commandsForKeyEvent(event);
  for (const auto& command : commands) doCommand(command);
  return !commands.empty();
}

void Responder::doCommand(std::string_view command) {
  if (!tryToPerform(command, nullptr)) uiServices().beep();
}

std::vector<Responder*> responderChain(Responder* first) {
  std::vector<Responder*> chain;
  auto add = [&](Responder* responder) {
    if (responder == nullptr || std::find(chain.begin(), chain.end(), responder) != chain.end()) return false;
    chain.push_back(responder);
    return true;
  };
  for (Responder* responder = first; responder != nullptr && chain.size() < 512;) {
    if (!add(responder)) break;
    responder = responder->nextResponder();
  }
  // The delegate closes the chain: after it nothing comes back round.
  if (Application* application = Application::shared();
      application != nullptr && (first == nullptr || first != application->delegate())) {
    add(application);
    add(application->delegate());
  }
  return chain;
}

Responder* responderAboveWidget(const QWidget* widget) {
  if (widget == nullptr) return nullptr;
  if (ViewController* controller = ViewController::controllerOfView(widget)) return controller;
  return responderForWidget(widget->parentWidget());
}

Responder* responderForWidget(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (auto* responder = dynamic_cast<Responder*>(const_cast<QWidget*>(w))) return responder;
    if (Responder* text = TextInputResponder::forWidget(const_cast<QWidget*>(w))) return text;
    if (ViewController* controller = ViewController::controllerOfView(w)) return controller;
    if (w->isWindow()) break;
  }
  return nullptr;
}

Responder* targetForActionInChain(std::string_view action, Responder* first) {
  if (action.empty()) return nullptr;
  for (Responder* responder : responderChain(first)) {
    if (Responder* forward = responder->forwardingTargetForAction(action);
        forward != nullptr && forward->respondsToAction(action))
      return forward;
    if (responder->respondsToAction(action)) return responder;
  }
  return nullptr;
}

bool validateItemOnTarget(Responder& target, UserInterfaceItem& item) {
  Responder* taker = &target;
  if (Responder* forward = target.forwardingTargetForAction(item.action());
      forward != nullptr && forward->respondsToAction(item.action()))
    taker = forward;
  if (!taker->respondsToAction(item.action())) return false;
  return taker->validateUserInterfaceItem(item).value_or(true);
}

}  // namespace tarnovel::platform::ui
