#include "app/document/BindingsStore.h"

#include "app/document/PresetInterfaces.h"
#include "app/document/ServiceSlot.h"
#include "app/document/ZQPresetListNode.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"

#include <array>

namespace tarnovel {

bool actionParametersMatch(const ActionParameters& actionParameters, const ActionParameters& wanted) {
  for (const auto& [name, value] : wanted) {
    auto it = actionParameters.find(name);
    if (it == actionParameters.end() || !(it->second == value)) return false;
  }
  return true;
}

BindingsStore::BindingsStore(Category dmxCategory, Category midiCategory, Category keyCategory)
    : dmxCategory_(std::move(dmxCategory)),
      midiCategory_(std::move(midiCategory)),
      keyCategory_(std::move(keyCategory)) {
  if (!dmxCategory_ || !midiCategory_ || !keyCategory_)
    platform::fatal("A bindings store is made with its three categories.");
}

BindingsStore::Category BindingsStore::categoryWithID(std::string_view identifier) const {
  if (identifier == kDMXBindingsCategoryID) return dmxCategory_;
  if (identifier == kMIDIBindingsCategoryID) return midiCategory_;
  if (identifier == kKeyBindingsCategoryID) return keyCategory_;
  return nullptr;
}

std::shared_ptr<BindingInterface> BindingsStore::bindingWithUUID(const platform::UUID& uuid) const {
  for (const auto& category : categories())
    for (const auto& configuration : category->configurations())
      if (auto binding = configuration->bindingWithUUID(uuid)) return binding;
  return nullptr;
}

BindingsStore::Bindings BindingsStore::findBindingsWithParameter(
    std::string_view name, const std::optional<platform::UUID>& uuid) const {
  Bindings found;
  if (!uuid) return found;
  const ActionParameters wanted{{std::string(name), platform::PropertyValue(*uuid)}};
  for (const auto& category : categories())
    for (const auto& configuration : category->configurations())
      for (const auto& binding : configuration->bindings())
        if (actionParametersMatch(binding->actionParameters(), wanted)) found.push_back(binding);
  return found;
}

BindingsStore::Bindings BindingsStore::findBindingsReferencingPreset(const PresetInterface& preset) const {
  return findBindingsWithParameter("presetUUID", preset.node().uuid());
}

BindingsStore::Bindings BindingsStore::findBindingsReferencingSequence(
    const SequenceInterface& sequence) const {
  const auto* node = dynamic_cast<const ZQTreeNode*>(&sequence);
  return findBindingsWithParameter("sequenceUUID", node ? node->uuid() : std::nullopt);
}

BindingsStore::Bindings BindingsStore::bindingsForGroup(const platform::UUID& frameUUID) const {
  Bindings found;
  const ActionParameters wanted{{"groupUUID", platform::PropertyValue(frameUUID)}};
  for (const auto& category : categories())
    for (const auto& configuration : category->configurations()) {
      auto matching = configuration->bindingsMatchingActionParameters(wanted);
      found.insert(found.end(), matching.begin(), matching.end());
    }
  return found;
}

BindingsStore::Bindings BindingsStore::bindingsMatchingActionParameters(
    const ActionParameters& parameters) const {
  Bindings found;
  for (const auto& category : categories())
    if (auto configuration = category->currentConfiguration())
      for (const auto& binding : configuration->bindings())
        if (actionParametersMatch(binding->actionParameters(), parameters)) found.push_back(binding);
  return found;
}

namespace {

constexpr std::pair<std::string_view, std::string_view> kCategoryKeys[] = {
    {"DMXBindingsCategory", kDMXBindingsCategoryID},
    {"MIDIBindingsCategory", kMIDIBindingsCategoryID},
    {"keyBindingsCategory", kKeyBindingsCategoryID},
};

BindingsStore::Category makeCategory(std::string_view identifier) {
  auto factory = ServiceSlot<BindingsCategoryFactory>::current();
  if (!factory) platform::fatal("No bindings categories are installed: a project's bindings cannot be made.");
  auto category = factory->makeCategory(identifier);
  if (!category) platform::fatal("The bindings category factory made no category.");
  return category;
}

std::shared_ptr<BindingsStore> storeWithDocument(std::array<BindingsStore::Category, 3> categories,
                                                 const std::shared_ptr<Document>& document) {
  for (const auto& category : categories) category->setDocument(document);
  return std::make_shared<BindingsStore>(std::move(categories[0]), std::move(categories[1]),
                                         std::move(categories[2]));
}

}  // namespace

void BindingsStore::encode(platform::KeyedArchiver& coder) const {
  const Category categories[] = {dmxCategory_, midiCategory_, keyCategory_};
  for (std::size_t i = 0; i < 3; ++i) coder.encodeObject(categories[i], kCategoryKeys[i].first);
}

std::shared_ptr<BindingsStore> BindingsStore::decode(platform::KeyedUnarchiver& coder,
                                                     const std::shared_ptr<Document>& document) {
  std::array<Category, 3> categories;
  for (std::size_t i = 0; i < 3; ++i) {
    categories[i] = coder.decodeObjectOfClass<BindingsCategoryInterface>(kCategoryKeys[i].first,
                                                                         platform::OnRefusal::readAsMissing);
    if (!categories[i]) categories[i] = makeCategory(kCategoryKeys[i].second);
  }
  return storeWithDocument(std::move(categories), document);
}

std::shared_ptr<BindingsStore> BindingsStore::makeNew(const std::shared_ptr<Document>& document) {
  std::array<Category, 3> categories;
  for (std::size_t i = 0; i < 3; ++i) categories[i] = makeCategory(kCategoryKeys[i].second);
  return storeWithDocument(std::move(categories), document);
}

}  // namespace tarnovel
