// Partial edits of a preset's content (through an editing copy), movement
// path replacement and remote switching.

#include "app/document/DetachedPresetsStore.h"
#include "app/document/Document.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetServices.h"
#include "app/playback/PresetVariants.h"
#include "app/playback/RemoteSwitching.h"
#include "platform/log/Log.h"

namespace tarnovel {

namespace {

constexpr std::string_view kEditingPresetName = "#####ZQPresetEditingPreset#####";

// The text of an effect's movement path: its parameter, else its class's default.
std::optional<std::string> movementPathIdentifier(const Effect& effect) {
  auto value = effectParameterValueOrDefault(effect, "movementPathIdentifier");
  if (!value) return std::nullopt;
  const std::string* text = value->stringValue();
  return text ? std::optional(*text) : std::nullopt;
}

// Sets one parameter; a value equal to the class's default leaves the key out.
void setEffectParameter(MutableEffect& effect, const std::string& key, platform::ArchiveValue value) {
  EffectParameters parameters = *effect.parameters();
  parameters.erase(key);
  auto fallback = effectParameterDefault(effect, key);
  if (!fallback || !effectParameterValuesEqual(*fallback, value)) parameters[key] = std::move(value);
  effect.setChangedParameter(key);
  effect.setParameters(std::move(parameters));
  effect.setChangedParameter(std::nullopt);
}

}  // namespace

std::expected<void, platform::Error> Preset::performEdit(const Edit& edit) {
  if (auto* mutablePreset = dynamic_cast<MutablePreset*>(this)) return edit(*mutablePreset);
  auto document = this->document();
  if (!document) return {};
  const auto& detachedPresets = document->detachedPresets();
  // The copy is not switched on: it only carries the content while it is edited.
  auto copy = makeOf<DetachedPreset>();
  static_cast<Preset&>(*copy).takeOverForDuplicate(*this, /*withActiveStates=*/false);
  copy->setName(std::string(kEditingPresetName));
  detachedPresets->addDetachedPreset(copy);
  copy->fpStore()->setDisablesUndo(true);
  auto result = edit(*copy);
  if (result) setContentStore(*copy, nullptr);
  // Found again by identity: another preset may carry the same name.
  if (detachedPresets->detachedPresetNamed(kEditingPresetName) == copy)
    detachedPresets->removeDetachedPreset(kEditingPresetName);
  copy->removeFromParent();
  return result;
}

void Preset::editWithBlock(const std::function<void(MutablePreset& preset)>& block) {
  (void)performEdit([&](MutablePreset& preset) -> std::expected<void, platform::Error> {
    block(preset);
    return {};
  });
}

void Preset::refreshContent() {
  if (fpStore()->isMutable()) return;
  editWithBlock([](MutablePreset&) {});
}

void Preset::performEditViaEditingPreset(const std::function<void(PersistentFPStore& store)>& edit) {
  editWithBlock([&](MutablePreset& preset) { edit(*preset.fpStore()); });
}

// ---- Movement paths

bool Preset::usesMovementPath(std::string_view identifier) const {
  for (const auto& effect : fpStore()->effects()) {
    if (effect->extent().isEmpty()) continue;
    if (movementPathIdentifier(*effect) == identifier) return true;
  }
  return false;
}

std::expected<void, platform::Error> Preset::replaceMovementPath(std::string_view identifier,
                                                                 std::string_view replacement) {
  bool used = false;
  for (const auto& effect : fpStore()->effects())
    used = used || movementPathIdentifier(*effect) == identifier;
  if (!used) return {};
  const std::string presetName = name();
  return performEdit([&](MutablePreset& preset) -> std::expected<void, platform::Error> {
    for (const auto& effect : preset.fpStore()->effects()) {
      auto editable = std::dynamic_pointer_cast<MutableEffect>(effect);
      if (!editable || movementPathIdentifier(*editable) != identifier) continue;
      platform::Logger::main().debug("Assigning replacement path to effect {} in preset \"{}\".",
                                     editable->description(), presetName);
      setEffectParameter(*editable, "movementPathIdentifier",
                         platform::ArchiveValue(std::string(replacement)));
    }
    return {};
  });
}

// ---- Remote switching

void Preset::remoteActivate(double activationTime, double fadeDuration) {
  remoteSwitch(static_cast<int>(RemoteSwitch::activate), activationTime, fadeDuration);
}

void Preset::remoteDeactivate(double activationTime, double fadeDuration) {
  remoteSwitch(static_cast<int>(RemoteSwitch::deactivate), activationTime, fadeDuration);
}

void Preset::remoteToggle(double activationTime, double fadeDuration) {
  remoteSwitch(static_cast<int>(RemoteSwitch::toggle), activationTime, fadeDuration);
}

void Preset::remoteSwitch(int operation, double activationTime, double fadeDuration) {
  auto self = sharedPreset();
  switchRemotely(
      static_cast<RemoteSwitch>(operation), controllerForPreview(), activationTime, fadeDuration,
      [self] { return self->effectiveFadeConfiguration(); },
      [self, operation, activationTime, fadeDuration] {
        self->remoteSwitch(operation, activationTime, fadeDuration);
      });
}

}  // namespace tarnovel
