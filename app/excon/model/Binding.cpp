#include "app/excon/model/Binding.h"

#include "app/document/Document.h"
#include "app/excon/model/BindingsCategory.h"
#include "app/excon/model/BindingsConfiguration.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Log.h"
#include "platform/undo/UndoManager.h"

namespace tarnovel {

namespace {

using platform::ArchiveValue;
using platform::PropertyValue;

std::optional<ArchiveValue> archiveValueOf(const PropertyValue& value) {
  const auto& storage = value.storage();
  if (const auto* b = std::get_if<bool>(&storage)) return ArchiveValue(*b);
  if (const auto* i = std::get_if<std::int64_t>(&storage)) return ArchiveValue(*i);
  if (const auto* d = std::get_if<double>(&storage)) return ArchiveValue(*d);
  if (const auto* s = std::get_if<std::string>(&storage)) return ArchiveValue(*s);
  if (const auto* u = std::get_if<platform::UUID>(&storage)) return ArchiveValue(*u);
  if (const auto* array = value.array()) {
    ArchiveValue::Array items;
    for (const auto& element : *array) {
      auto item = archiveValueOf(element);
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
    }
    return ArchiveValue(std::move(items));
  }
  return std::nullopt;
}

std::optional<PropertyValue> propertyValueOf(const ArchiveValue& value) {
  switch (value.kind()) {
    case ArchiveValue::Kind::boolean:
      return PropertyValue(*value.boolValue());
    case ArchiveValue::Kind::integer:
      return PropertyValue(*value.integerValue());
    case ArchiveValue::Kind::real:
      return PropertyValue(*value.doubleValue());
    case ArchiveValue::Kind::string:
      return PropertyValue(*value.stringValue());
    case ArchiveValue::Kind::uuid:
      return PropertyValue(*value.uuidValue());
    case ArchiveValue::Kind::array:
    case ArchiveValue::Kind::set: {
      PropertyValue::Array items;
      for (const auto& element : *value.elements()) {
        auto item = propertyValueOf(element);
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
      }
      return PropertyValue(std::move(items));
    }
    default:
      return std::nullopt;
  }
}

const platform::AllowedClasses& parameterClasses() {
  static const platform::AllowedClasses classes{
      platform::ValueClass::dictionary, platform::ValueClass::array,  platform::ValueClass::set,
      platform::ValueClass::number,     platform::ValueClass::string, platform::ValueClass::uuid};
  return classes;
}

}  // namespace

std::shared_ptr<Binding> Binding::make(ActionParameters parameters) {
  auto binding = std::make_shared<Binding>();
  binding->actionParameters_ = std::move(parameters);
  return binding;
}

void Binding::setActionParameters(ActionParameters parameters) {
  if (parameters == actionParameters_) return;
  auto configuration = configuration_.lock();
  auto category = configuration ? configuration->category() : nullptr;
  auto document = category ? category->document() : nullptr;
  if (auto* undo = document ? document->undoManager() : nullptr) {
    auto self = std::static_pointer_cast<Binding>(shared_from_this());
    undo->registerUndo<Binding>(
        self, [previous = actionParameters_](Binding& binding) { binding.setActionParameters(previous); });
  }
  changeProperty("actionParameters", actionParameters_, std::move(parameters));
}

std::shared_ptr<Binding> Binding::copy() const {
  return make(actionParameters_);
}

void Binding::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeUUID(uuid_, "uuid");
  ArchiveValue::Dictionary parameters;
  for (const auto& [name, value] : actionParameters_) {
    if (auto archived = archiveValueOf(value))
      parameters.emplace(name, std::move(*archived));
    else
      platform::Logger::main().error(
          "*** WARNING: The action parameter \"{}\" ({}) of binding {} is not archived.", name,
          value.description(), uuid_.uuidString());
  }
  coder.encodeValue(ArchiveValue(std::move(parameters)), "actionParameters");
}

bool Binding::initWithCoder(platform::KeyedUnarchiver& coder) {
  auto uuid = coder.decodeUUID("uuid", platform::OnRefusal::readAsMissing);
  if (!uuid) return false;
  uuid_ = *uuid;
  actionParameters_.clear();
  const auto parameters =
      coder.decodeValue("actionParameters", parameterClasses(), platform::OnRefusal::readAsMissing);
  if (const auto* entries = parameters.dictionaryValue()) {
    for (const auto& [key, value] : *entries) {
      const auto* name = std::get_if<std::string>(&key);
      auto converted = propertyValueOf(value);
      if (name && converted)
        actionParameters_.emplace(*name, std::move(*converted));
      else
        platform::Logger::main().error("*** WARNING: Dropped an unreadable action parameter of binding {}.",
                                       uuid_.uuidString());
    }
  }
  return true;
}

const platform::ObservableClass& Binding::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<Binding>("ZQBinding")
          .readOnly("uuid", &Binding::uuid)
          .readOnly("actionParameters", [](const Binding& binding) {
            PropertyValue::Array names;
            for (const auto& [name, value] : binding.actionParameters_) names.emplace_back(name);
            return names;
          });
  return description;
}

}  // namespace tarnovel
