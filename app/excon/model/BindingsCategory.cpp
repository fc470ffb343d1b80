#include "app/excon/model/BindingsCategory.h"

#include "app/document/ArchivedClasses.h"
#include "app/document/Document.h"
#include "app/document/ServiceSlot.h"
#include "app/excon/model/Binding.h"
#include "app/excon/model/BindingsConfiguration.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <algorithm>

namespace tarnovel {

namespace {

bool isCategoryID(std::string_view identifier) {
  return identifier == kDMXBindingsCategoryID || identifier == kMIDIBindingsCategoryID ||
         identifier == kKeyBindingsCategoryID;
}

}  // namespace

std::shared_ptr<BindingsCategory> BindingsCategory::initWithID(std::string_view identifier) {
  if (!isCategoryID(identifier))
    platform::fatal(fmt::format("\"{}\" is not a bindings category identifier", identifier));
  auto category = std::make_shared<BindingsCategory>();
  category->identifier_ = std::string(identifier);
  auto first = BindingsConfiguration::initWithCategoryID(category->identifier_);
  first->setCategory(category);
  category->configurations_.push_back(first);
  category->currentConfiguration_ = first;
  return category;
}

platform::UndoManager* BindingsCategory::undoManager() const {
  auto document = document_.lock();
  return document ? document->undoManager() : nullptr;
}

std::vector<std::shared_ptr<BindingsConfigurationInterface>> BindingsCategory::configurations() const {
  return {configurations_.begin(), configurations_.end()};
}

std::shared_ptr<BindingsConfigurationInterface> BindingsCategory::currentConfiguration() const {
  return currentConfiguration_;
}

bool BindingsCategory::setCurrentConfiguration(const std::shared_ptr<BindingsConfiguration>& configuration) {
  if (std::find(configurations_.begin(), configurations_.end(), configuration) == configurations_.end())
    return false;
  if (configuration == currentConfiguration_) return true;
  // A selection made as part of another edit is named by that edit.
  if (auto* undo = undoManager(); undo && undo->isUndoRegistrationEnabled()) {
    auto self = std::static_pointer_cast<BindingsCategory>(shared_from_this());
    undo->registerUndo<BindingsCategory>(self,
                                         [previous = currentConfiguration_](BindingsCategory& category) {
                                           category.setCurrentConfiguration(previous);
                                         });
    undo->setActionName(platform::localizedString("BindingsConfigurationsUndoAction-SelectConfiguration"));
  }
  changeProperty("currentConfiguration", currentConfiguration_, configuration);
  platform::NotificationCenter::defaultCenter().post(
      std::string(kBindingsCategoryCurrentConfigurationDidChangeNotification), this);
  return true;
}

void BindingsCategory::setLiveBindingsConfiguration(std::shared_ptr<BindingsConfiguration> configuration) {
  if (configuration == liveConfiguration_) return;
  if (configuration)
    configuration->setCategory(std::static_pointer_cast<BindingsCategory>(shared_from_this()));
  changeProperty("liveBindingsConfiguration", liveConfiguration_, std::move(configuration));
}

std::shared_ptr<BindingsConfiguration> BindingsCategory::configurationWithUUID(
    const platform::UUID& uuid) const {
  for (const auto& configuration : configurations_)
    if (configuration->uuid() == uuid) return configuration;
  return nullptr;
}

void BindingsCategory::insertConfiguration(const std::shared_ptr<BindingsConfiguration>& configuration,
                                           std::size_t index) {
  if (auto* undo = undoManager()) {
    auto self = std::static_pointer_cast<BindingsCategory>(shared_from_this());
    undo->registerUndo<BindingsCategory>(
        self, [configuration](BindingsCategory& category) { category.removeConfiguration(configuration); });
  }
  configuration->setCategory(std::static_pointer_cast<BindingsCategory>(shared_from_this()));
  insertIntoArray("configurations", configurations_, std::min(index, configurations_.size()), configuration);
}

void BindingsCategory::addConfiguration(const std::shared_ptr<BindingsConfiguration>& configuration) {
  if (!configuration || configurationWithUUID(configuration->uuid())) return;
  insertConfiguration(configuration, configurations_.size());
}

bool BindingsCategory::removeConfiguration(const std::shared_ptr<BindingsConfiguration>& configuration) {
  auto found = std::find(configurations_.begin(), configurations_.end(), configuration);
  if (found == configurations_.end() || configurations_.size() < 2) return false;
  const auto index = static_cast<std::size_t>(found - configurations_.begin());
  const bool wasCurrent = configuration == currentConfiguration_;
  auto* undo = undoManager();
  if (undo) {
    auto self = std::static_pointer_cast<BindingsCategory>(shared_from_this());
    undo->registerUndo<BindingsCategory>(self,
                                         [configuration, index, wasCurrent](BindingsCategory& category) {
                                           category.insertConfiguration(configuration, index);
                                           if (wasCurrent) category.setCurrentConfiguration(configuration);
                                         });
  }
  removeFromArray("configurations", configurations_, platform::IndexSet{index});
  if (wasCurrent) {
    // Selecting the replacement is part of the removal, not a step of its own.
    if (undo) undo->disableUndoRegistration();
    setCurrentConfiguration(configurations_.front());
    if (undo) undo->enableUndoRegistration();
  }
  return true;
}

bool BindingsCategory::setConfigurations(std::vector<std::shared_ptr<BindingsConfiguration>> configurations) {
  std::erase(configurations, nullptr);
  if (configurations.empty()) return false;
  for (const auto& configuration : configurations)
    if (configuration->categoryID() != identifier_)
      platform::fatal(fmt::format("A configuration of \"{}\" cannot join the category \"{}\"",
                                  configuration->categoryID(), identifier_));
  auto* undo = undoManager();
  if (undo) {
    auto self = std::static_pointer_cast<BindingsCategory>(shared_from_this());
    undo->registerUndo<BindingsCategory>(
        self, [previous = configurations_, current = currentConfiguration_](BindingsCategory& category) {
          category.setConfigurations(previous);
          category.setCurrentConfiguration(current);
        });
    undo->setActionName(platform::localizedString("BindingsConfigurationsUndoAction-EditConfigurations"));
  }
  auto self = std::static_pointer_cast<BindingsCategory>(shared_from_this());
  for (const auto& old : configurations_)
    if (std::find(configurations.begin(), configurations.end(), old) == configurations.end() &&
        old->category() == self)
      old->setCategory(nullptr);
  for (const auto& configuration : configurations) configuration->setCategory(self);
  changeProperty("configurations", configurations_, std::move(configurations));
  if (std::find(configurations_.begin(), configurations_.end(), currentConfiguration_) ==
      configurations_.end()) {
    // Selecting the replacement is part of the edit, not a step of its own.
    if (undo) undo->disableUndoRegistration();
    setCurrentConfiguration(configurations_.front());
    if (undo) undo->enableUndoRegistration();
  }
  return true;
}

void BindingsCategory::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeString(identifier_, "id");
  coder.encodeArrayOfObjects(configurations_, "configurations");
  if (currentConfiguration_) coder.encodeUUID(currentConfiguration_->uuid(), "currentConfigurationUUID");
  if (liveConfiguration_) coder.encodeObject(liveConfiguration_, "liveBindingsConfiguration");
}

bool BindingsCategory::initWithCoder(platform::KeyedUnarchiver& coder) {
  using platform::OnRefusal;
  auto identifier = coder.decodeString("id", OnRefusal::readAsMissing);
  if (!identifier || !isCategoryID(*identifier)) return false;
  identifier_ = std::move(*identifier);
  configurations_.clear();
  const auto list = coder.decodeValue(
      "configurations", {platform::ValueClass::array, platform::classOf<BindingsConfiguration>()},
      OnRefusal::readAsMissing);
  if (const auto* elements = list.arrayValue())
    for (const auto& element : *elements)
      if (auto configuration = element.objectAs<BindingsConfiguration>();
          configuration && !configurationWithUUID(configuration->uuid()))
        configurations_.push_back(std::move(configuration));
  if (configurations_.empty())
    configurations_.push_back(BindingsConfiguration::initWithCategoryID(identifier_));
  currentConfiguration_ = nullptr;
  if (auto uuid = coder.decodeUUID("currentConfigurationUUID", OnRefusal::readAsMissing))
    currentConfiguration_ = configurationWithUUID(*uuid);
  if (!currentConfiguration_) currentConfiguration_ = configurations_.front();
  liveConfiguration_ =
      coder.decodeObjectOfClass<BindingsConfiguration>("liveBindingsConfiguration", OnRefusal::readAsMissing);
  return true;
}

std::shared_ptr<platform::Archivable> BindingsCategory::awakeAfterDecoding(
    std::shared_ptr<platform::Archivable> self, platform::KeyedUnarchiver&) {
  auto category = std::static_pointer_cast<BindingsCategory>(shared_from_this());
  for (const auto& configuration : configurations_) configuration->setCategory(category);
  if (liveConfiguration_) liveConfiguration_->setCategory(category);
  return self;
}

const platform::ObservableClass& BindingsCategory::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<BindingsCategory>("ZQBindingsCategory")
          .readOnly("id", &BindingsCategory::identifier)
          .readOnly("configurations",
                    [](const BindingsCategory& category) {
                      platform::PropertyValue::Array configurations;
                      for (const auto& configuration : category.configurations_)
                        configurations.emplace_back(configuration);
                      return configurations;
                    })
          .readOnly("currentConfiguration", &BindingsCategory::current)
          .readOnly("liveBindingsConfiguration", &BindingsCategory::liveBindingsConfiguration);
  return description;
}

void registerExconModelArchivedClasses() {
  registerDocumentArchivedClasses();
  auto& registry = platform::ClassRegistry::shared();
  registry.registerClass<BindingsCategory, BindingsCategoryInterface>("ZQBindingsCategory");
  registry.registerClass<BindingsConfiguration>("ZQBindingsConfiguration");
  registry.registerClass<Binding>("ZQBinding");
  registry.registerClass<Trigger>("ZQTrigger");
  registry.registerClass<DMXTrigger, Trigger>("ZQDMXTrigger");
  registry.registerClass<MIDITrigger, Trigger>("ZQMIDITrigger");
  registry.registerClass<KeyTrigger, Trigger>("ZQKeyTrigger");
}

void installBindingsCategoryFactory() {
  ServiceSlot<BindingsCategoryFactory>::install(std::make_shared<BindingsCategoryMaker>());
}

}  // namespace tarnovel
