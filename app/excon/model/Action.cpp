#include "app/excon/model/Action.h"

#include "app/excon/model/Binding.h"
#include "platform/defaults/Defaults.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <fmt/format.h>
#include <algorithm>

namespace tarnovel {

namespace {

using platform::PropertyValue;

std::string localizedCase(std::string_view prefix, std::int64_t index,
                          std::initializer_list<std::string_view> names) {
  auto name = names.begin() + std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(names.size()) - 1);
  return platform::localizedString(fmt::format("{}{}", prefix, *name));
}

}  // namespace

std::string displayNameForActivationBehavior(ActivationBehavior behavior) {
  return localizedCase("ButtonBehavior-", static_cast<std::int64_t>(behavior),
                       {"Toggle", "Flash", "Activate", "Deactivate"});
}
std::string displayNameForActivationDirection(ActivationDirection direction) {
  return localizedCase("ActivationDirection-", static_cast<std::int64_t>(direction),
                       {"PreviousCue", "NextCue"});
}
std::string displayNameForModifierResetMode(ModifierResetMode mode) {
  return localizedCase("ModifierResetMode-", static_cast<std::int64_t>(mode),
                       {"NeutralValue", "DefaultValue"});
}
std::string displayNameForCuelistStartBehavior(CuelistStartBehavior behavior) {
  return localizedCase("CuelistStartBehavior-", static_cast<std::int64_t>(behavior),
                       {"Toggle", "Start", "Stop"});
}
std::string displayNameForCuelistPauseBehavior(CuelistPauseBehavior behavior) {
  return localizedCase("CuelistPauseBehavior-", static_cast<std::int64_t>(behavior),
                       {"Toggle", "Pause", "Resume"});
}

platform::UndoManager* Action::undoManager() const {
  auto binding = binding_.lock();
  return binding ? binding->undoManager() : nullptr;
}

const PropertyValue* Action::objectForParameter(std::string_view key) const {
  auto found = parameters_.find(key);
  return found == parameters_.end() ? nullptr : &found->second;
}

std::optional<std::string> Action::stringParameter(std::string_view key) const {
  const auto* value = objectForParameter(key);
  const auto* text = value ? value->getIf<std::string>() : nullptr;
  return text ? std::optional(*text) : std::nullopt;
}

std::optional<platform::UUID> Action::uuidParameter(std::string_view key) const {
  const auto* value = objectForParameter(key);
  const auto* uuid = value ? value->getIf<platform::UUID>() : nullptr;
  return uuid ? std::optional(*uuid) : std::nullopt;
}

std::optional<std::int64_t> Action::integerParameter(std::string_view key) const {
  const auto* value = objectForParameter(key);
  const auto* integer = value ? value->getIf<std::int64_t>() : nullptr;
  return integer ? std::optional(*integer) : std::nullopt;
}

std::optional<PropertyValue> Action::oneMember(std::string_view key) const {
  const auto* value = objectForParameter(key);
  if (!value) return std::nullopt;
  if (const auto* members = value->array()) {
    if (members->empty()) return std::nullopt;
    return members->front();
  }
  if (value->getIf<std::string>() || value->getIf<platform::UUID>()) return *value;
  return std::nullopt;
}

void Action::setOneMember(std::optional<PropertyValue> value, std::string_view key) {
  if (!value) return setObject(std::nullopt, key);
  setObject(PropertyValue(PropertyValue::Array{std::move(*value)}), key);
}

void Action::registerParametersUndo() {
  if (auto* undo = undoManager()) {
    auto self = std::static_pointer_cast<Action>(shared_from_this());
    undo->registerUndo<Action>(self,
                               [previous = parameters_](Action& action) { action.setParameters(previous); });
    undo->setActionName(platform::localizedString("ExconUI-UndoAction-ChangeAction"));
  }
  if (auto binding = binding_.lock()) binding->bindingWillChange();
}

void Action::parametersDidChange() {
  didChangeValueForKey("parameters");
}

void Action::replaceParameters(ActionParameters parameters) {
  if (parameters == parameters_) return;
  registerParametersUndo();
  willChangeValueForKey("parameters");
  parameters_ = std::move(parameters);
  parametersDidChange();
}

void Action::setParameters(ActionParameters parameters) {
  replaceParameters(std::move(parameters));
}

void Action::setObject(std::optional<PropertyValue> value, std::string_view key) {
  auto parameters = parameters_;
  if (value)
    parameters.insert_or_assign(std::string(key), std::move(*value));
  else
    parameters.erase(std::string(key));
  replaceParameters(std::move(parameters));
}

void Action::setUUID(std::optional<platform::UUID> uuid, std::string_view key) {
  setObject(uuid ? std::optional(PropertyValue(*uuid)) : std::nullopt, key);
}

void Action::setActionType(std::optional<std::string> type) {
  setObject(type ? std::optional(PropertyValue(std::move(*type))) : std::nullopt, "type");
}

void Action::setCategoryID(std::optional<std::string> identifier) {
  setObject(identifier ? std::optional(PropertyValue(std::move(*identifier))) : std::nullopt, "categoryID");
}

void Action::setProperty(std::optional<std::string> property) {
  setObject(property ? std::optional(PropertyValue(std::move(*property))) : std::nullopt, "property");
}

void Action::setMinBPM(std::optional<std::int64_t> value) {
  setObject(value ? std::optional(PropertyValue(*value)) : std::nullopt, "minBPM");
}

void Action::setMaxBPM(std::optional<std::int64_t> value) {
  setObject(value ? std::optional(PropertyValue(*value)) : std::nullopt, "maxBPM");
}

ActivationBehavior Action::activationBehavior() const {
  const auto raw = integerParameter("activationBehavior");
  return raw && *raw >= 0 && *raw <= 3 ? static_cast<ActivationBehavior>(*raw) : ActivationBehavior::toggle;
}

void Action::setActivationBehavior(ActivationBehavior behavior) {
  setObject(PropertyValue(static_cast<std::int64_t>(behavior)), "activationBehavior");
}

ActivationDirection Action::direction() const {
  return integerParameter("direction") == 1 ? ActivationDirection::nextCue : ActivationDirection::previousCue;
}

void Action::setDirection(ActivationDirection direction) {
  setObject(PropertyValue(static_cast<std::int64_t>(direction)), "direction");
}

ModifierResetMode Action::resetMode() const {
  return integerParameter("resetMode") == 1 ? ModifierResetMode::defaultValue
                                            : ModifierResetMode::neutralValue;
}

void Action::setResetMode(ModifierResetMode mode) {
  setObject(PropertyValue(static_cast<std::int64_t>(mode)), "resetMode");
}

CuelistStartBehavior Action::cuelistStartBehavior() const {
  const auto raw = integerParameter("behavior");
  return raw == 1   ? CuelistStartBehavior::start
         : raw == 2 ? CuelistStartBehavior::stop
                    : CuelistStartBehavior::toggle;
}

void Action::setCuelistStartBehavior(CuelistStartBehavior behavior) {
  setObject(PropertyValue(static_cast<std::int64_t>(behavior)), "behavior");
}

CuelistPauseBehavior Action::cuelistPauseBehavior() const {
  const auto raw = integerParameter("behavior");
  return raw == 1   ? CuelistPauseBehavior::pause
         : raw == 2 ? CuelistPauseBehavior::resume
                    : CuelistPauseBehavior::toggle;
}

void Action::setCuelistPauseBehavior(CuelistPauseBehavior behavior) {
  setObject(PropertyValue(static_cast<std::int64_t>(behavior)), "behavior");
}

std::optional<MetaModifier> Action::metaModifier() const {
  const auto name = stringParameter("metaModifier");
  return name ? metaModifierFromName(*name) : std::nullopt;
}

void Action::setMetaModifier(std::optional<MetaModifier> modifier) {
  setObject(modifier ? std::optional(PropertyValue(stringValue(*modifier))) : std::nullopt, "metaModifier");
}

bool Action::selectEntireGroups() const {
  const auto* value = objectForParameter("selectEntireGroups");
  const auto* flag = value ? value->getIf<bool>() : nullptr;
  return flag && *flag;
}

void Action::resetParameters(const platform::Defaults& defaults) {
  ActionParameters kept;
  if (const auto* type = objectForParameter("type")) kept.emplace("type", *type);
  replaceParameters(std::move(kept));
  const auto type = actionType();
  if (type != "TogglePreset" && type != "ToggleSequence" && type != "ToggleCue") return;
  const auto raw = defaults.integerForKey(kDefaultActivationBehaviorForActionsKey);
  setActivationBehavior(raw >= 0 && raw <= 3 ? static_cast<ActivationBehavior>(raw)
                                             : ActivationBehavior::toggle);
}

void Action::resetParameters() {
  resetParameters(platform::Defaults::standard());
}

std::string Action::description() const {
  std::string text = actionType().value_or("?");
  for (const auto& [name, value] : parameters_)
    if (name != "type") text += fmt::format(" {}={}", name, value.description());
  return text;
}

const platform::ObservableClass& Action::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<Action>("ZQAction")
          .readOnly("parameters", [](const Action& action) {
            PropertyValue::Array names;
            for (const auto& [name, value] : action.parameters_) names.emplace_back(name);
            return names;
          });
  return description;
}

}  // namespace tarnovel
