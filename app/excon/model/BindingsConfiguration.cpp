#include "app/excon/model/BindingsConfiguration.h"

#include "app/document/Document.h"
#include "app/excon/model/Binding.h"
#include "app/excon/model/BindingsCategory.h"
#include "app/excon/model/ExconTables.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Version.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <fmt/format.h>
#include <algorithm>

namespace tarnovel {

namespace {

// Whether an action parameter names the UUID, directly or in a list.
bool refersTo(const platform::PropertyValue& value, const platform::UUID& uuid) {
  if (const auto* held = value.getIf<platform::UUID>()) return *held == uuid;
  if (const auto* array = value.array())
    return std::any_of(array->begin(), array->end(),
                       [&](const auto& element) { return refersTo(element, uuid); });
  return false;
}

platform::PropertyValue replacingUUIDs(const platform::PropertyValue& value,
                                       const std::map<platform::UUID, platform::UUID>& uuidsMap,
                                       bool& replaced) {
  if (const auto* held = value.getIf<platform::UUID>()) {
    if (auto found = uuidsMap.find(*held); found != uuidsMap.end()) {
      replaced = true;
      return found->second;
    }
    return value;
  }
  if (const auto* array = value.array()) {
    platform::PropertyValue::Array items;
    for (const auto& element : *array) items.push_back(replacingUUIDs(element, uuidsMap, replaced));
    return items;
  }
  return value;
}

}  // namespace

std::shared_ptr<BindingsConfiguration> BindingsConfiguration::initWithCategoryID(std::string categoryID) {
  auto configuration = std::make_shared<BindingsConfiguration>();
  configuration->categoryID_ = std::move(categoryID);
  return configuration;
}

platform::UndoManager* BindingsConfiguration::undoManager() const {
  auto category = category_.lock();
  auto document = category ? category->document() : nullptr;
  return document ? document->undoManager() : nullptr;
}

void BindingsConfiguration::setName(std::optional<std::string> name) {
  if (name == name_) return;
  if (auto* undo = undoManager()) {
    auto self = std::static_pointer_cast<BindingsConfiguration>(shared_from_this());
    undo->registerUndo<BindingsConfiguration>(
        self, [previous = name_](BindingsConfiguration& configuration) { configuration.setName(previous); });
  }
  changeProperty("name", name_, std::move(name));
}

std::vector<std::shared_ptr<BindingInterface>> BindingsConfiguration::bindings() const {
  return {bindings_.begin(), bindings_.end()};
}

std::shared_ptr<BindingInterface> BindingsConfiguration::bindingWithUUID(const platform::UUID& uuid) const {
  auto found = bindingsByUUID_.find(uuid);
  return found == bindingsByUUID_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<BindingInterface>> BindingsConfiguration::bindingsMatchingActionParameters(
    const ActionParameters& parameters) const {
  std::vector<std::shared_ptr<BindingInterface>> matching;
  for (const auto& binding : bindings_)
    if (actionParametersMatch(binding->actionParameters(), parameters)) matching.push_back(binding);
  return matching;
}

void BindingsConfiguration::adopt(const std::shared_ptr<Binding>& binding) {
  binding->setConfiguration(std::static_pointer_cast<BindingsConfiguration>(shared_from_this()));
}

void BindingsConfiguration::addBinding(const std::shared_ptr<Binding>& binding) {
  insertBinding(binding, bindings_.size());
}

void BindingsConfiguration::insertBinding(const std::shared_ptr<Binding>& binding, std::size_t index) {
  if (!binding || index > bindings_.size() || bindingsByUUID_.contains(binding->uuid())) return;
  if (auto* undo = undoManager()) {
    auto self = std::static_pointer_cast<BindingsConfiguration>(shared_from_this());
    undo->registerUndo<BindingsConfiguration>(
        self, [binding](BindingsConfiguration& configuration) { configuration.removeBinding(binding); });
  }
  adopt(binding);
  bindingsByUUID_[binding->uuid()] = binding;
  insertIntoArray("bindings", bindings_, index, binding);
}

void BindingsConfiguration::removeBinding(const std::shared_ptr<Binding>& binding) {
  auto found = std::find(bindings_.begin(), bindings_.end(), binding);
  if (found == bindings_.end()) return;
  const auto index = static_cast<std::size_t>(found - bindings_.begin());
  if (auto* undo = undoManager()) {
    auto self = std::static_pointer_cast<BindingsConfiguration>(shared_from_this());
    undo->registerUndo<BindingsConfiguration>(self, [binding, index](BindingsConfiguration& configuration) {
      configuration.insertBinding(binding, std::min(index, configuration.bindings_.size()));
    });
  }
  bindingsByUUID_.erase(binding->uuid());
  removeFromArray("bindings", bindings_, platform::IndexSet{index});
  binding->setConfiguration(nullptr);
}

void BindingsConfiguration::setBindings(std::vector<std::shared_ptr<Binding>> bindings) {
  std::erase(bindings, nullptr);
  if (auto* undo = undoManager()) {
    auto self = std::static_pointer_cast<BindingsConfiguration>(shared_from_this());
    undo->registerUndo<BindingsConfiguration>(self,
                                              [previous = bindings_](BindingsConfiguration& configuration) {
                                                configuration.setBindings(previous);
                                              });
  }
  willChangeValueForKey("bindings");
  bindingsByUUID_.clear();
  std::vector<std::shared_ptr<Binding>> unique;
  for (auto& binding : bindings)
    if (bindingsByUUID_.emplace(binding->uuid(), binding).second) {
      adopt(binding);
      unique.push_back(std::move(binding));
    }
  bindings_ = std::move(unique);
  didChangeValueForKey("bindings");
}

void BindingsConfiguration::deleteLivePageBindingsReferencingUUIDs(const std::vector<platform::UUID>& uuids) {
  std::vector<std::shared_ptr<Binding>> kept;
  for (const auto& binding : bindings_) {
    bool refers = false;
    for (const auto& [name, value] : binding->actionParameters())
      for (const auto& uuid : uuids) refers = refers || refersTo(value, uuid);
    if (!refers) kept.push_back(binding);
  }
  if (kept.size() != bindings_.size()) setBindings(std::move(kept));
}

void BindingsConfiguration::duplicateLivePageBindingsWithUUIDsMap(
    const std::map<platform::UUID, platform::UUID>& uuidsMap) {
  auto all = bindings_;
  bool added = false;
  for (const auto& binding : bindings_) {
    bool replaced = false;
    ActionParameters parameters;
    for (const auto& [name, value] : binding->actionParameters())
      parameters.emplace(name, replacingUUIDs(value, uuidsMap, replaced));
    if (!replaced) continue;
    all.push_back(Binding::make(binding->trigger()->copy(), std::move(parameters)));
    added = true;
  }
  if (added) setBindings(std::move(all));
}

std::shared_ptr<BindingsConfiguration> BindingsConfiguration::copy() const {
  auto copied = initWithCategoryID(categoryID_);
  copied->name_ = name_;
  copied->isLocked_ = isLocked_;
  for (const auto& binding : bindings_) {
    auto bindingCopy = binding->copy();
    bindingCopy->setConfiguration(copied);
    copied->bindingsByUUID_[bindingCopy->uuid()] = bindingCopy;
    copied->bindings_.push_back(std::move(bindingCopy));
  }
  return copied;
}

void BindingsConfiguration::bindingWillChange(Binding&) {
  const auto handlers = willChangeHandlers_;
  for (const auto& [token, handler] : handlers) handler(*this);
}

std::uint64_t BindingsConfiguration::subscribeWillChange(
    std::function<void(BindingsConfiguration&)> handler) {
  const auto token = nextToken_++;
  willChangeHandlers_.emplace_back(token, std::move(handler));
  return token;
}

void BindingsConfiguration::unsubscribeWillChange(std::uint64_t token) {
  std::erase_if(willChangeHandlers_, [&](const auto& entry) { return entry.first == token; });
}

platform::Error BindingsConfiguration::invalidArchiveError() {
  return platform::Error(std::string(kBindingsConfigurationDecodingErrorDomain), 0, "invalidArchive");
}

std::expected<std::shared_ptr<BindingsConfiguration>, platform::Error>
BindingsConfiguration::configurationWithData(std::span<const std::uint8_t> bytes) {
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(bytes);
  if (!unarchiver) return std::unexpected(std::move(unarchiver.error()));
  auto read = unarchiver->read([](platform::KeyedUnarchiver& coder) {
    return coder.decodeObjectOfClass<BindingsConfiguration>("bindingsConfiguration",
                                                            platform::OnRefusal::fail);
  });
  unarchiver->finishDecoding();
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::unexpected(invalidArchiveError());
  (*read)->category_.reset();
  return std::move(*read);
}

std::expected<std::shared_ptr<BindingsConfiguration>, platform::Error>
BindingsConfiguration::configurationWithContentsOfURL(const std::filesystem::path& path) {
  auto bytes = platform::readFile(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return configurationWithData(*bytes);
}

std::expected<platform::Data, platform::Error> BindingsConfiguration::fileData() const {
  platform::KeyedArchiver archiver;
  archiver.encodeObject(std::static_pointer_cast<const BindingsConfiguration>(shared_from_this()),
                        "bindingsConfiguration");
  archiver.encodeString(platform::kBuildVersion, "appVersion");
  return archiver.finishEncoding();
}

std::expected<void, platform::Error> BindingsConfiguration::writeToURL(
    const std::filesystem::path& path) const {
  auto bytes = fileData();
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return platform::writeFileAtomically(path, *bytes);
}

const std::string& BindingsConfiguration::pasteboardType() {
  static const std::string type =
      fmt::format("{}.tarnovel.bindingsconfiguration", platform::kReverseDomainIdentifier);
  return type;
}

std::optional<platform::PasteboardItem> BindingsConfiguration::pasteboardItem() const {
  auto bytes = fileData();
  if (!bytes) return std::nullopt;
  platform::PasteboardItem item;
  item.setData(pasteboardType(), std::move(*bytes));
  return item;
}

std::shared_ptr<BindingsConfiguration> BindingsConfiguration::readFromPasteboardItem(
    const platform::PasteboardItem& item) {
  auto bytes = item.data(pasteboardType());
  if (!bytes) return nullptr;
  auto read = configurationWithData(*bytes);
  if (!read) {
    platform::Logger::main().error("*** Could not read a bindings configuration from the pasteboard: {}",
                                   read.error().debugDescription());
    return nullptr;
  }
  return *read;
}

void BindingsConfiguration::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeUUID(uuid_, "uuid");
  if (name_) coder.encodeString(*name_, "name");
  coder.encodeString(categoryID_, "categoryID");
  coder.encodeBool(isLocked_, "isLocked");
  coder.encodeArrayOfObjects(bindings_, "bindings");
}

bool BindingsConfiguration::initWithCoder(platform::KeyedUnarchiver& coder) {
  using platform::OnRefusal;
  uuid_ = coder.decodeUUID("uuid", OnRefusal::readAsMissing).value_or(platform::UUID::random());
  name_ = coder.decodeString("name", OnRefusal::readAsMissing);
  categoryID_ = coder.decodeString("categoryID", OnRefusal::readAsMissing).value_or("");
  if (!isBindingsCategoryID(categoryID_)) {
    platform::Logger::main().error(
        "*** WARNING: A bindings configuration names the unknown category \"{}\"; left out.", categoryID_);
    return false;
  }
  isLocked_ = coder.decodeBool("isLocked", OnRefusal::readAsMissing);
  bindings_.clear();
  bindingsByUUID_.clear();
  // Bindings are adopted once the configuration is owned (awakeAfterDecoding).
  const auto list = coder.decodeValue("bindings", {platform::ValueClass::array, platform::classOf<Binding>()},
                                      OnRefusal::readAsMissing);
  if (const auto* elements = list.arrayValue())
    for (const auto& element : *elements)
      if (auto binding = element.objectAs<Binding>()) {
        if (binding->trigger()->categoryID() != categoryID_)
          platform::Logger::main().error(
              "*** WARNING: Binding {} of another category left out of configuration {}.",
              binding->uuid().uuidString(), uuid_.uuidString());
        else if (bindingsByUUID_.emplace(binding->uuid(), binding).second)
          bindings_.push_back(std::move(binding));
      }
  return true;
}

std::shared_ptr<platform::Archivable> BindingsConfiguration::awakeAfterDecoding(
    std::shared_ptr<platform::Archivable> self, platform::KeyedUnarchiver&) {
  for (const auto& binding : bindings_) adopt(binding);
  return self;
}

const platform::ObservableClass& BindingsConfiguration::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<BindingsConfiguration>("ZQBindingsConfiguration")
          .property("name", &BindingsConfiguration::name,
                    [](BindingsConfiguration& configuration, std::optional<std::string> name) {
                      configuration.setName(std::move(name));
                    })
          .property("isLocked", &BindingsConfiguration::isLocked, &BindingsConfiguration::setIsLocked)
          .readOnly("bindings", [](const BindingsConfiguration& configuration) {
            platform::PropertyValue::Array bindings;
            for (const auto& binding : configuration.bindings_) bindings.emplace_back(binding);
            return bindings;
          });
  return description;
}

}  // namespace tarnovel
