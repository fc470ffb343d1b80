#pragma once

// One binding of external control: an incoming trigger bound to an action.
//
//   auto binding = Binding::make(MIDITrigger::initWithType(TriggerType::fader), {{"type",
//   "MasterIntensity"}}); configuration->addBinding(binding);
//
// The trigger is never absent; the trigger and the action point back to the
// binding. Before the trigger or the action changes, the binding sends
// itself to the subscribers of bindingWillChange and tells its
// configuration, whose views then draw again.
//
// Archive ("ZQBinding"): "uuid" (UUID), "trigger" (a ZQDMXTrigger,
// ZQMIDITrigger or ZQKeyTrigger) and "actionParameters" (dictionary from
// parameter name to a number, text, UUID or array of such values). A binding
// without a readable UUID or trigger reads as none; parameters of other
// kinds are left out, each with a warning.
//
// Threads: main thread.

#include "app/document/BindingsStore.h"
#include "app/excon/model/Action.h"
#include "app/excon/model/Trigger.h"
#include "platform/archive/Archivable.h"
#include "platform/notify/ObservableObject.h"
#include "platform/pasteboard/Pasteboard.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel::platform {
class UndoManager;
}  // namespace tarnovel::platform

namespace tarnovel {

class BindingsConfiguration;
class Document;

class Binding final : public platform::ObservableObject,
                      public BindingInterface,
                      public platform::Archivable {
 public:
  static std::shared_ptr<Binding> make(std::shared_ptr<Trigger> trigger, ActionParameters parameters = {});
  static std::shared_ptr<Binding> initWithTrigger(const platform::UUID& uuid,
                                                  std::shared_ptr<Trigger> trigger,
                                                  std::shared_ptr<Action> action);
  // For the class registry's reader only.
  Binding() = default;

  platform::UUID uuid() const override { return uuid_; }
  const std::shared_ptr<Trigger>& trigger() const { return trigger_; }
  const std::shared_ptr<Action>& action() const { return action_; }
  ActionParameters actionParameters() const override {
    return action_ ? action_->parameters() : ActionParameters{};
  }
  // The action's setParameters: undoable, announced.
  void setActionParameters(ActionParameters parameters);

  std::shared_ptr<BindingsConfiguration> configuration() const { return configuration_.lock(); }
  // Set by the configuration that holds the binding.
  void setConfiguration(const std::shared_ptr<BindingsConfiguration>& configuration) {
    configuration_ = configuration;
  }
  // Through the configuration and its category; none when a link is gone.
  std::shared_ptr<Document> document() const;
  platform::UndoManager* undoManager() const;

  // Subscribers are called with the binding before its trigger or action
  // changes; the token removes the subscription.
  using WillChangeHandler = std::function<void(Binding&)>;
  std::uint64_t subscribeBindingWillChange(WillChangeHandler handler);
  void unsubscribeBindingWillChange(std::uint64_t token);
  void bindingWillChange();

  // A copy of the trigger and of the action under a new identity, in no
  // configuration.
  std::shared_ptr<Binding> copy() const;
  // "[<trigger> -> <action>]".
  std::string description() const;

  // The pasteboard form: a keyed archive of the binding under the root key,
  // typed "<reverse-domain identifier>.tarnovel.binding". Reading decodes
  // securely; a damaged item reads as none (logged).
  static const std::string& pasteboardType();
  std::optional<platform::PasteboardItem> pasteboardItem() const;
  static std::shared_ptr<Binding> readFromPasteboardItem(const platform::PasteboardItem& item);

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;
  std::shared_ptr<platform::Archivable> awakeAfterDecoding(std::shared_ptr<platform::Archivable> self,
                                                           platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  void attach();

  platform::UUID uuid_ = platform::UUID::random();
  std::shared_ptr<Trigger> trigger_;
  std::shared_ptr<Action> action_ = std::make_shared<Action>();
  std::weak_ptr<BindingsConfiguration> configuration_;
  std::vector<std::pair<std::uint64_t, WillChangeHandler>> willChangeHandlers_;
  std::uint64_t nextToken_ = 1;
};

}  // namespace tarnovel
