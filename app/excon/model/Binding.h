#pragma once

// One binding of external control: an incoming trigger bound to an action.
// The document model asks only for the action's parameters ("presetUUID",
// "sequenceUUID", "groupUUID", ...) and the binding's identity; the triggers
// join the binding with the trigger handling.
//
// Archive ("ZQBinding"): "uuid" (UUID) and "actionParameters" (dictionary
// from parameter name to a number, text, UUID or array of such values). A
// binding without a readable UUID reads as none; parameters of other kinds
// are left out, each with a warning.
//
// Threads: main thread.

#include "app/document/BindingsStore.h"
#include "platform/archive/Archivable.h"
#include "platform/notify/ObservableObject.h"

#include <memory>

namespace tarnovel {

class BindingsConfiguration;

class Binding final : public platform::ObservableObject,
                      public BindingInterface,
                      public platform::Archivable {
 public:
  static std::shared_ptr<Binding> make(ActionParameters parameters);
  // For the class registry's reader only.
  Binding() = default;

  platform::UUID uuid() const override { return uuid_; }
  ActionParameters actionParameters() const override { return actionParameters_; }
  // Registers the undo of the previous parameters with the project's undo
  // manager (when the binding belongs to a project) and notifies observers
  // of "actionParameters".
  void setActionParameters(ActionParameters parameters);

  std::shared_ptr<BindingsConfiguration> configuration() const { return configuration_.lock(); }
  // Set by the configuration that holds the binding.
  void setConfiguration(const std::shared_ptr<BindingsConfiguration>& configuration) {
    configuration_ = configuration;
  }

  // The same action under a new identity, in no configuration.
  std::shared_ptr<Binding> copy() const;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  platform::UUID uuid_ = platform::UUID::random();
  ActionParameters actionParameters_;
  std::weak_ptr<BindingsConfiguration> configuration_;
};

}  // namespace tarnovel
