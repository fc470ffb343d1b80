#include "app/document/DetachedPresetsStore.h"

#include "app/document/PresetInterfaces.h"
#include "app/document/ServiceSlot.h"
#include "app/document/ZQPresetListNode.h"
#include "platform/log/Assert.h"

namespace tarnovel {

namespace {

std::shared_ptr<PresetFactory> requiredPresetFactory() {
  auto factory = ServiceSlot<PresetFactory>::current();
  if (!factory) platform::fatal("No preset classes are installed: the detached presets cannot be made.");
  return factory;
}

void setPreviewControllerActive(const PresetInterface& preset, bool active) {
  if (auto controller = preset.controllerForPreview())
    controller->setActive(active, std::nullopt, std::nullopt);
}

void setControllersInactive(const std::shared_ptr<PresetInterface>& preset) {
  if (!preset) return;
  if (auto output = preset->controllerForOutput()) output->setActive(false, std::nullopt, std::nullopt);
  if (auto preview = preset->controllerForPreview()) preview->setActive(false, std::nullopt, std::nullopt);
}

// Queues, through the receiving controller, the hand-over of the source
// controller's running effects.
void handOverEffects(const std::shared_ptr<OutputController>& receiver,
                     const std::shared_ptr<OutputController>& source,
                     const PersistentFPStore::EffectsMap& mapping) {
  auto presetController = std::dynamic_pointer_cast<PresetOutputControllerInterface>(receiver);
  if (presetController && source) presetController->takeOverEffectRunners(*source, mapping);
}

}  // namespace

std::shared_ptr<DetachedPresetsStore> DetachedPresetsStore::make() {
  return std::make_shared<DetachedPresetsStore>();
}

DetachedPresetsStore::DetachedPresetsStore() : rootGroup_(ZQTreeNode::make<ZQRootPresetGroup>()) {}

DetachedPresetsStore::~DetachedPresetsStore() = default;

void DetachedPresetsStore::addDetachedPreset(const std::shared_ptr<PresetInterface>& preset) {
  if (!platform::softAssert(preset != nullptr, "No preset was given")) return;
  auto node = std::static_pointer_cast<ZQTreeNode>(preset->node().shared_from_this());
  rootGroup_->insertChildNode(node, rootGroup_->childNodes().size());
  std::lock_guard guard(detachedPresetsLock_);
  detachedPresetsDict_[preset->node().name()] = preset;
}

void DetachedPresetsStore::removeDetachedPreset(std::string_view name) {
  std::lock_guard guard(detachedPresetsLock_);
  if (auto it = detachedPresetsDict_.find(name); it != detachedPresetsDict_.end())
    detachedPresetsDict_.erase(it);
}

std::shared_ptr<PresetInterface> DetachedPresetsStore::detachedPresetNamed(std::string_view name) const {
  std::lock_guard guard(detachedPresetsLock_);
  auto it = detachedPresetsDict_.find(name);
  return it == detachedPresetsDict_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<PresetInterface>> DetachedPresetsStore::detachedPresets() const {
  std::lock_guard guard(detachedPresetsLock_);
  std::vector<std::shared_ptr<PresetInterface>> presets;
  presets.reserve(detachedPresetsDict_.size());
  for (const auto& [name, preset] : detachedPresetsDict_) presets.push_back(preset);
  return presets;
}

std::shared_ptr<PresetInterface> DetachedPresetsStore::referenceValuesPreset() {
  if (auto preset = detachedPresetNamed(kReferenceValuesPresetName)) return preset;
  auto preset = requiredPresetFactory()->makeDetachedPreset();
  preset->node().setName(std::string(kReferenceValuesPresetName));
  addDetachedPreset(preset);
  return preset;
}

void DetachedPresetsStore::createOverridesPresets() {
  auto factory = requiredPresetFactory();
  auto output = factory->makeOverridesPreset();
  output->node().setName(std::string(kOverridesPresetForOutputName));
  auto preview = factory->makeOverridesPreset();
  preview->node().setName(std::string(kOverridesPresetForPreviewName));
  {
    std::lock_guard guard(blindModeLock_);
    overridesPresetForOutput_ = output;
    overridesPresetForPreview_ = preview;
  }
  if (auto controller = output->controllerForOutput())
    controller->setActive(true, std::nullopt, std::nullopt);
  addDetachedPreset(output);
  addDetachedPreset(preview);
}

std::shared_ptr<PresetInterface> DetachedPresetsStore::requiredOverrides(
    const std::shared_ptr<PresetInterface>& preset) const {
  if (!preset) platform::fatal("The overrides presets of the detached presets store are missing.");
  return preset;
}

void DetachedPresetsStore::enterBlindMode() {
  PersistentFPStore::EffectsMap mapping;
  std::shared_ptr<PresetInterface> output;
  std::shared_ptr<PresetInterface> preview;
  {
    std::lock_guard guard(blindModeLock_);
    output = requiredOverrides(overridesPresetForOutput_);
    preview = requiredOverrides(overridesPresetForPreview_);
    inBlindMode_ = true;
    preview->setContentStore(*output, &mapping);
    setPreviewControllerActive(*output, false);
    setPreviewControllerActive(*preview, true);
  }
  if (auto listener = ServiceSlot<OverridesInForceListener>::current())
    listener->overridesPresetInForceDidChange();
  // Effects running in the output go on in the preview from their current state.
  handOverEffects(preview->controllerForPreview(), output->controllerForOutput(), mapping);
}

void DetachedPresetsStore::leaveBlindMode() {
  std::lock_guard guard(blindModeLock_);
  auto output = requiredOverrides(overridesPresetForOutput_);
  auto preview = requiredOverrides(overridesPresetForPreview_);
  inBlindMode_ = false;
  setPreviewControllerActive(*output, true);
  setPreviewControllerActive(*preview, false);
  if (auto store = preview->fpStore(); store && store->isMutable()) store->clear();
}

void DetachedPresetsStore::applyPreviewOverridesToOutput() {
  std::shared_ptr<PresetInterface> output;
  std::shared_ptr<PresetInterface> preview;
  {
    std::lock_guard guard(blindModeLock_);
    output = requiredOverrides(overridesPresetForOutput_);
    preview = requiredOverrides(overridesPresetForPreview_);
  }
  PersistentFPStore::EffectsMap mapping;
  output->setContentStore(*preview, &mapping);
  handOverEffects(output->controllerForOutput(), preview->controllerForPreview(), mapping);
}

void DetachedPresetsStore::deactivateForClose() {
  rootGroup_->setDocument(nullptr);
  std::shared_ptr<PresetInterface> output;
  std::shared_ptr<PresetInterface> preview;
  {
    std::lock_guard guard(blindModeLock_);
    output = overridesPresetForOutput_;
    preview = overridesPresetForPreview_;
  }
  setControllersInactive(output);
  setControllersInactive(preview);
  setControllersInactive(defaultsPreset());
}

bool DetachedPresetsStore::isInBlindMode() const {
  std::lock_guard guard(blindModeLock_);
  return inBlindMode_;
}

std::shared_ptr<PresetInterface> DetachedPresetsStore::overridesPresetForOutput() const {
  std::lock_guard guard(blindModeLock_);
  return overridesPresetForOutput_;
}

std::shared_ptr<PresetInterface> DetachedPresetsStore::overridesPresetForPreview() const {
  std::lock_guard guard(blindModeLock_);
  return overridesPresetForPreview_;
}

std::shared_ptr<PresetInterface> DetachedPresetsStore::overridesPresetInForce() const {
  std::lock_guard guard(blindModeLock_);
  return requiredOverrides(inBlindMode_ ? overridesPresetForPreview_ : overridesPresetForOutput_);
}

}  // namespace tarnovel
