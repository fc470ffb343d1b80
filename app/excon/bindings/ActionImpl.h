#pragma once

// The run-time side of a binding's action: one implementation per live
// binding, made by ActionImplFactory for the action's type.
//
//   auto impl = ActionImplFactory::makeActionImpl(*binding->action(), [] { /* feedback */ });
//   impl->activate(now);
//
// The factory knows every action type and the class that serves it; a class
// is registered by the module that builds it (registerImplementation). A type
// that is unknown, a class not registered yet, or an initialiser that throws
// ActionImplError all give NoActionImpl, the placeholder that does nothing.
//
// Threads: main thread. The feedback-change handler is only called there.

#include "app/excon/bindings/TriggerState.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

class Action;

enum class ActionImplError { unsupportedActionType, invalidConfiguration };

// Thrown by an implementation's constructor when it cannot serve the action.
struct ActionImplException {
  ActionImplError error;
};

using FeedbackChangeHandler = std::function<void()>;

class ActionImpl {
 public:
  virtual ~ActionImpl() = default;
  virtual std::string description() const = 0;
  // Timestamps are seconds since 2001-01-01 UTC. True when something was done.
  virtual bool activate(double timestamp) = 0;
  virtual bool deactivate(double timestamp) = 0;
  virtual bool setValue(double value, double timestamp) = 0;
  virtual double feedbackState() const = 0;
  virtual std::optional<TriggerFeedbackAuxData> feedbackAuxData() const = 0;
  virtual bool isInapplicable() const = 0;
  // Removes every observer, which releases the feedback-change handler.
  virtual void invalidate() = 0;
  // Whether this is a real action rather than the placeholder.
  bool hasAction() const;
  // The shift action may always drive feedback, shifted or not.
  virtual bool isShiftAction() const { return false; }
};

class NoActionImpl final : public ActionImpl {
 public:
  NoActionImpl() = default;
  std::string description() const override { return "(no action)"; }
  bool activate(double) override { return false; }
  bool deactivate(double) override { return false; }
  bool setValue(double, double) override { return false; }
  double feedbackState() const override { return 0.0; }
  std::optional<TriggerFeedbackAuxData> feedbackAuxData() const override { return std::nullopt; }
  bool isInapplicable() const override { return false; }
  void invalidate() override {}
};

class ActionImplFactory {
 public:
  using Maker = std::function<std::unique_ptr<ActionImpl>(const Action&, FeedbackChangeHandler)>;

  // The class that serves an action type ("CuelistActionImpl" for
  // "NextCue"); "NoActionImpl" for any type not in the table. Exact match.
  static std::string_view makeActionImplType(std::string_view actionType);
  // A ready implementation; never fails. A missing type reads as "None".
  static std::unique_ptr<ActionImpl> makeActionImpl(const Action& action, FeedbackChangeHandler handler);
  // Installs the maker of a class named by makeActionImplType (main thread,
  // at start); another name is a programming error.
  static void registerImplementation(std::string_view className, Maker maker);
  static void unregisterImplementation(std::string_view className);
};

}  // namespace tarnovel
