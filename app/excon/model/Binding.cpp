#include "app/excon/model/Binding.h"

#include "app/ui/values/ActionParameterMigration.h"

#include "app/document/Document.h"
#include "app/excon/model/BindingsCategory.h"
#include "app/excon/model/BindingsConfiguration.h"
#include "app/ui/values/ActionParameterMigration.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Version.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/undo/UndoManager.h"

#include <fmt/format.h>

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

std::shared_ptr<Binding> Binding::make(std::shared_ptr<Trigger> trigger, ActionParameters parameters) {
  return initWithTrigger(platform::UUID::random(), std::move(trigger),
                         std::make_shared<Action>(std::move(parameters)));
}

std::shared_ptr<Binding> Binding::initWithTrigger(const platform::UUID& uuid,
                                                  std::shared_ptr<Trigger> trigger,
                                                  std::shared_ptr<Action> action) {
  if (!trigger) platform::fatal("a binding needs a trigger");
  auto binding = std::make_shared<Binding>();
  binding->uuid_ = uuid;
  binding->trigger_ = std::move(trigger);
  binding->action_ = action ? std::move(action) : std::make_shared<Action>();
  binding->attach();
  return binding;
}

void Binding::attach() {
  auto self = std::static_pointer_cast<Binding>(shared_from_this());
  if (trigger_) trigger_->setBinding(self);
  if (action_) action_->setBinding(self);
}

void Binding::setActionParameters(ActionParameters parameters) {
  action_->setParameters(std::move(parameters));
}

std::shared_ptr<Document> Binding::document() const {
  auto configuration = configuration_.lock();
  auto category = configuration ? configuration->category() : nullptr;
  return category ? category->document() : nullptr;
}

platform::UndoManager* Binding::undoManager() const {
  auto owner = document();
  return owner ? owner->undoManager() : nullptr;
}

std::uint64_t Binding::subscribeBindingWillChange(WillChangeHandler handler) {
  const auto token = nextToken_++;
  willChangeHandlers_.emplace_back(token, std::move(handler));
  return token;
}

void Binding::unsubscribeBindingWillChange(std::uint64_t token) {
  std::erase_if(willChangeHandlers_, [&](const auto& entry) { return entry.first == token; });
}

void Binding::bindingWillChange() {
  // A handler may unsubscribe while it runs.
  const auto handlers = willChangeHandlers_;
  for (const auto& [token, handler] : handlers) handler(*this);
  if (auto configuration = configuration_.lock()) configuration->bindingWillChange(*this);
}

std::shared_ptr<Binding> Binding::copy() const {
  return initWithTrigger(platform::UUID::random(), trigger_->copy(),
                         std::make_shared<Action>(action_->parameters()));
}

std::string Binding::description() const {
  return fmt::format("[{} -> {}]", trigger_->description(), action_->description());
}

const std::string& Binding::pasteboardType() {
  static const std::string type = fmt::format("{}.tarnovel.binding", platform::kReverseDomainIdentifier);
  return type;
}

std::optional<platform::PasteboardItem> Binding::pasteboardItem() const {
  auto bytes =
      platform::KeyedArchiver::archivedData(std::static_pointer_cast<const Binding>(shared_from_this()));
  if (!bytes) return std::nullopt;
  platform::PasteboardItem item;
  item.setData(pasteboardType(), std::move(*bytes));
  return item;
}

std::shared_ptr<Binding> Binding::readFromPasteboardItem(const platform::PasteboardItem& item) {
  auto bytes = item.data(pasteboardType());
  if (!bytes) return nullptr;
  auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<Binding>(*bytes);
  if (!read) {
    platform::Logger::main().error("*** Could not read a binding from the pasteboard: {}",
                                   read.error().debugDescription());
    return nullptr;
  }
  return *read;
}

void Binding::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeUUID(uuid_, "uuid");
  coder.encodeObject(trigger_, "trigger");
  ArchiveValue::Dictionary parameters;
  for (const auto& [name, value] : action_->parameters()) {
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
  trigger_ = coder.decodeObjectOfClass<Trigger>("trigger", platform::OnRefusal::readAsMissing);
  if (!trigger_) {
    platform::Logger::main().error("*** WARNING: Binding {} has no readable trigger; left out.",
                                   uuid_.uuidString());
    return false;
  }
  ActionParameters read;
  const auto parameters =
      coder.decodeValue("actionParameters", parameterClasses(), platform::OnRefusal::readAsMissing);
  if (const auto* entries = parameters.dictionaryValue()) {
    for (const auto& [key, value] : *entries) {
      const auto* name = std::get_if<std::string>(&key);
      auto converted = propertyValueOf(value);
      if (name && converted)
        read.emplace(*name, std::move(*converted));
      else
        platform::Logger::main().error("*** WARNING: Dropped an unreadable action parameter of binding {}.",
                                       uuid_.uuidString());
    }
  }
  // Actions stored by older versions name properties and actions as they
  // were then.
  action_ = std::make_shared<Action>(ZQMigratedActionParameters(read));
  return true;
}

std::shared_ptr<platform::Archivable> Binding::awakeAfterDecoding(std::shared_ptr<platform::Archivable> self,
                                                                  platform::KeyedUnarchiver&) {
  attach();
  return self;
}

const platform::ObservableClass& Binding::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<Binding>("ZQBinding")
          .readOnly("uuid", &Binding::uuid)
          .readOnly("trigger", [](const Binding& binding) { return PropertyValue(binding.trigger_); })
          .readOnly("action", [](const Binding& binding) { return PropertyValue(binding.action_); });
  return description;
}

}  // namespace tarnovel
