#pragma once

// What a binding does: an action type ("TogglePreset", "TapBeat", ...) and
// its parameters, kept as a dictionary from parameter name to value so that
// actions of every type share one form. The typed accessors read a value of
// another type than expected as none (or the documented fallback); their
// setters store the value, none removing the parameter.
//
//   action->setActionType("TogglePreset");
//   action->setPresetUUID(preset->uuid());
//   action->setActivationBehavior(ActivationBehavior::flash);
//
// Every change registers the undo of the previous dictionary on the
// project's undo manager under "ExconUI-UndoAction-ChangeAction" and tells
// the binding that it will change (registerParametersUndo), then stores the
// dictionary and announces "parameters" (parametersDidChange).
//
// Threads: main thread.

#include "app/document/BindingsStore.h"
#include "app/engine/values/MetaModifier.h"
#include "platform/notify/ObservableObject.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::platform {
class Defaults;
class UndoManager;
}  // namespace tarnovel::platform

namespace tarnovel {

class Binding;

enum class ActivationBehavior : std::int64_t { toggle = 0, flash = 1, activate = 2, deactivate = 3 };
enum class ActivationDirection : std::int64_t { previousCue = 0, nextCue = 1 };
enum class ModifierResetMode : std::int64_t { neutralValue = 0, defaultValue = 1 };
enum class CuelistStartBehavior : std::int64_t { toggle = 0, start = 1, stop = 2 };
enum class CuelistPauseBehavior : std::int64_t { toggle = 0, pause = 1, resume = 2 };

std::string displayNameForActivationBehavior(ActivationBehavior behavior);
std::string displayNameForActivationDirection(ActivationDirection direction);
std::string displayNameForModifierResetMode(ModifierResetMode mode);
std::string displayNameForCuelistStartBehavior(CuelistStartBehavior behavior);
std::string displayNameForCuelistPauseBehavior(CuelistPauseBehavior behavior);

inline constexpr std::string_view kDefaultActivationBehaviorForActionsKey =
    "DefaultActivationBehaviorForActions";

class Action final : public platform::ObservableObject {
 public:
  explicit Action(ActionParameters parameters = {}) : parameters_(std::move(parameters)) {}

  const ActionParameters& parameters() const { return parameters_; }
  // Replaces the whole dictionary, with undo and announcement.
  void setParameters(ActionParameters parameters);
  // None when absent.
  const platform::PropertyValue* objectForParameter(std::string_view key) const;
  // Stores a value (none removes the parameter), with undo and announcement.
  void setObject(std::optional<platform::PropertyValue> value, std::string_view key);

  std::shared_ptr<Binding> binding() const { return binding_.lock(); }
  void setBinding(const std::shared_ptr<Binding>& binding) { binding_ = binding; }

  std::optional<std::string> actionType() const { return stringParameter("type"); }
  void setActionType(std::optional<std::string> type);

  // UUIDs: none unless a UUID is stored.
  std::optional<platform::UUID> presetUUID() const { return uuidParameter("presetUUID"); }
  void setPresetUUID(std::optional<platform::UUID> uuid) { setUUID(uuid, "presetUUID"); }
  std::optional<platform::UUID> sequenceUUID() const { return uuidParameter("sequenceUUID"); }
  void setSequenceUUID(std::optional<platform::UUID> uuid) { setUUID(uuid, "sequenceUUID"); }
  std::optional<platform::UUID> groupUUID() const { return uuidParameter("groupUUID"); }
  void setGroupUUID(std::optional<platform::UUID> uuid) { setUUID(uuid, "groupUUID"); }
  // Objects: a UUID, or a placeholder text ("ZQAllCuesPlaceholderObject" and
  // its kin) where the editors allow one.
  const platform::PropertyValue* cueUUID() const { return objectForParameter("cueUUID"); }
  void setCueUUID(std::optional<platform::UUID> uuid) { setUUID(uuid, "cueUUID"); }
  const platform::PropertyValue* livePageUUID() const { return objectForParameter("livePageUUID"); }
  void setLivePageUUID(std::optional<platform::UUID> uuid) { setUUID(uuid, "livePageUUID"); }
  const platform::PropertyValue* configurationUUID() const { return objectForParameter("configurationUUID"); }
  void setConfigurationUUID(std::optional<platform::PropertyValue> value) {
    setObject(std::move(value), "configurationUUID");
  }
  std::optional<std::string> categoryID() const { return stringParameter("categoryID"); }
  void setCategoryID(std::optional<std::string> identifier);

  // A missing, non-integer or larger value reads as toggle.
  ActivationBehavior activationBehavior() const;
  void setActivationBehavior(ActivationBehavior behavior);
  ActivationDirection direction() const;
  void setDirection(ActivationDirection direction);
  ModifierResetMode resetMode() const;
  void setResetMode(ModifierResetMode mode);
  // Both under "behavior"; anything but 1 or 2 reads as toggle.
  CuelistStartBehavior cuelistStartBehavior() const;
  void setCuelistStartBehavior(CuelistStartBehavior behavior);
  CuelistPauseBehavior cuelistPauseBehavior() const;
  void setCuelistPauseBehavior(CuelistPauseBehavior behavior);
  std::optional<MetaModifier> metaModifier() const;
  void setMetaModifier(std::optional<MetaModifier> modifier);

  // "fixtureUUIDs" holds a list of fixture UUIDs or one placeholder text (an
  // older project stored a bare text): the single accessors read one member
  // and write a one-element list.
  std::optional<platform::PropertyValue> fixtureUUID() const { return oneMember("fixtureUUIDs"); }
  void setFixtureUUID(std::optional<platform::PropertyValue> value) {
    setOneMember(std::move(value), "fixtureUUIDs");
  }
  const platform::PropertyValue* fixtureUUIDs() const { return objectForParameter("fixtureUUIDs"); }
  std::optional<platform::PropertyValue> fixtureProfileUUID() const {
    return oneMember("fixtureProfileUUIDs");
  }
  void setFixtureProfileUUID(std::optional<platform::PropertyValue> value) {
    setOneMember(std::move(value), "fixtureProfileUUIDs");
  }
  const platform::PropertyValue* fixtureProfileUUIDs() const {
    return objectForParameter("fixtureProfileUUIDs");
  }
  bool selectEntireGroups() const;
  void setSelectEntireGroups(bool value) { setObject(platform::PropertyValue(value), "selectEntireGroups"); }
  std::optional<std::string> property() const { return stringParameter("property"); }
  void setProperty(std::optional<std::string> property);
  const platform::PropertyValue* option() const { return objectForParameter("option"); }
  void setOption(std::optional<platform::PropertyValue> value) { setObject(std::move(value), "option"); }
  std::optional<std::int64_t> minBPM() const { return integerParameter("minBPM"); }
  void setMinBPM(std::optional<std::int64_t> value);
  std::optional<std::int64_t> maxBPM() const { return integerParameter("maxBPM"); }
  void setMaxBPM(std::optional<std::int64_t> value);

  // Drops every parameter but the type; the toggles of presets, sequences
  // and cues then take the activation behaviour of the user's default.
  void resetParameters(const platform::Defaults& defaults);
  void resetParameters();

  // Around a direct replacement of the dictionary.
  void registerParametersUndo();
  void parametersDidChange();

  std::string description() const;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  platform::UndoManager* undoManager() const;
  std::optional<std::string> stringParameter(std::string_view key) const;
  std::optional<platform::UUID> uuidParameter(std::string_view key) const;
  std::optional<std::int64_t> integerParameter(std::string_view key) const;
  std::optional<platform::PropertyValue> oneMember(std::string_view key) const;
  void setOneMember(std::optional<platform::PropertyValue> value, std::string_view key);
  void setUUID(std::optional<platform::UUID> uuid, std::string_view key);
  void replaceParameters(ActionParameters parameters);

  ActionParameters parameters_;
  std::weak_ptr<Binding> binding_;
};

}  // namespace tarnovel
