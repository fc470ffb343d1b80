#pragma once

// Responders and actions: how menu items, toolbar items, controls and keys
// reach the code that acts on them.
//
// An action is named as the views and controllers name it: "togglePresetList:",
// "copy:", "terminate:". A responder implements actions by registering them
// (registerAction), says whether an item may be used now (validateUserInterfaceItem)
// and handles events (keyDown, mouseDown, ...). Any widget, view controller,
// window controller or plain object can be a responder:
//
//   class StageViewController : public ViewController {
//    public:
//     StageViewController() {
//       registerAction("toggleBlindMode:", [this](UserInterfaceItem*) { toggleBlindMode(); });
//     }
//     std::optional<bool> validateUserInterfaceItem(UserInterfaceItem& item) override {
//       if (item.action() == "toggleBlindMode:") {
//         if (auto* menuItem = dynamic_cast<MenuItem*>(&item)) menuItem->setState(blind_ ? 1 : 0);
//         return canChangeOutput();
//       }
//       return std::nullopt;  // not ours: enabled when someone performs it
//     }
//   };
//
// The responder chain of a window, in order: the first responder (the widget
// with Qt's keyboard focus, or the window), the responders enclosing it (a
// view's controller right after its view), the window, the window controller
// and whatever it inserted after itself, the application, the application's
// delegate. An action sent without a target goes to the first responder in
// the key window's chain that performs it, then in the main window's chain.
// Explicit links (setNextResponder) insert a responder after another one;
// where a link ends, the chain goes on as it would have without it.
//
// Everything here runs on the main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace tarnovel::platform::ui {

class Menu;
class Responder;
class ViewController;
struct Event;

// Something that sends an action and is validated before it is shown: a
// menu item, a toolbar item, a control.
class UserInterfaceItem {
 public:
  virtual ~UserInterfaceItem() = default;
  // The action it sends ("" for none).
  virtual std::string action() const = 0;
  virtual std::int64_t tag() const { return 0; }
};

// A reference to a responder that does not keep it alive and reads as null
// once the responder is gone.
class ResponderRef {
 public:
  ResponderRef() = default;
  Responder* get() const;
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const ResponderRef& a, const ResponderRef& b) { return a.get() == b.get(); }

 private:
  friend class Responder;
  explicit ResponderRef(std::weak_ptr<Responder*> pointer) : pointer_(std::move(pointer)) {}
  std::weak_ptr<Responder*> pointer_;
};

using ActionHandler = std::function<void(UserInterfaceItem* sender)>;

class Responder {
 public:
  Responder();
  virtual ~Responder();
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  ResponderRef ref() const { return ResponderRef(self_); }

  // -- the chain

  // The responder after this one: the explicit link when set, else the
  // default (defaultNextResponder).
  Responder* nextResponder() const;
  // Inserts `next` after this responder (null removes the link).
  void setNextResponder(Responder* next);
  // Where the chain goes on without an explicit link; see the top of this file.
  virtual Responder* defaultNextResponder() const { return nullptr; }
  // A name for logs and test messages.
  virtual std::string responderDescription() const;

  // -- actions

  virtual bool respondsToAction(std::string_view action) const;
  // Runs the action's handler; does nothing when there is none.
  virtual void performAction(std::string_view action, UserInterfaceItem* sender);
  // Another responder that takes the action in this one's place (asked
  // before respondsToAction while the chain is searched).
  virtual Responder* forwardingTargetForAction(std::string_view action) const;
  // Whether the item may be used now; may change its title, state or image.
  // nullopt: this responder does not validate the item (then it is enabled
  // when someone performs its action).
  virtual std::optional<bool> validateUserInterfaceItem(UserInterfaceItem& item);

  // Performs the action here when this responder takes it, else passes it
  // along the chain from here; true when someone performed it.
  bool tryToPerform(std::string_view action, UserInterfaceItem* sender);

  // -- events. The defaults pass the event on to the next responder; at the
  // end of the chain an unhandled key down beeps.

  virtual void keyDown(const Event& event);
  virtual void keyUp(const Event& event);
  virtual void flagsChanged(const Event& event);
  virtual void mouseDown(const Event& event);
  virtual void mouseUp(const Event& event);
  virtual void mouseDragged(const Event& event);
  virtual void mouseMoved(const Event& event);
  virtual void mouseEntered(const Event& event);
  virtual void mouseExited(const Event& event);
  // The default shows menuForEvent as a context menu when there is one,
  // else passes the event on.
  virtual void rightMouseDown(const Event& event);
  virtual void rightMouseUp(const Event& event);
  virtual void rightMouseDragged(const Event& event);
  virtual void otherMouseDown(const Event& event);
  virtual void otherMouseUp(const Event& event);
  virtual void otherMouseDragged(const Event& event);
  virtual void scrollWheel(const Event& event);
  virtual void magnify(const Event& event);

  // Key equivalents, asked before the key goes to the first responder; true
  // when handled.
  virtual bool performKeyEquivalent(const Event& event);
  // The context menu for a mouse event, null for none.
  virtual std::shared_ptr<Menu> menuForEvent(const Event& event);
  virtual bool acceptsFirstResponder() const { return false; }

  // Turns a key into its commands (KeyBindings.h) and runs them with
  // doCommand; false when the key has no command.
  bool interpretKeyEvent(const Event& event);
  // Runs a command ("moveUp:", "cancelOperation:") on the first responder
  // from here on that takes it as an action; beeps when none does.
  virtual void doCommand(std::string_view command);

  // Passes an event on to the next responder (used by the defaults above).
  void passToNextResponder(const Event& event);

 protected:
  // Registers (or replaces) the handler of an action.
  void registerAction(std::string action, ActionHandler handler);
  void unregisterAction(std::string_view action);

 private:
  std::shared_ptr<Responder*> self_;
  ResponderRef explicitNext_;
  std::map<std::string, ActionHandler, std::less<>> actions_;
};

// The responder chain from a responder on: it, then each next responder,
// then the application and its delegate when the links did not reach them.
// Cycles end the walk.
std::vector<Responder*> responderChain(Responder* first);

// The responder a widget belongs to: the widget itself when it is one, else
// the controller whose view it is, else the same for its parent, up to the
// window. Null for a widget outside any responder (then the application).
Responder* responderForWidget(const QWidget* widget);
// The responder after a widget's own: the controller of its view when it has
// one, else responderForWidget of its parent.
Responder* responderAboveWidget(const QWidget* widget);

// The responder that takes an action in a chain: the first responder that
// has a forwarding target taking it (the target), or that responds itself.
Responder* targetForActionInChain(std::string_view action, Responder* first);

// Whether a responder (or its forwarding target) takes the item's action and
// lets it be used; a target that does not validate lets it.
bool validateItemOnTarget(Responder& target, UserInterfaceItem& item);

}  // namespace tarnovel::platform::ui
