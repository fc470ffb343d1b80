#include "profiles/ZQCapabilityKinds.h"

#include "platform/archive/KeyedUnarchiver.h"

#include <map>

namespace tarnovel {

// Each kind once: for the list, the lookup by name and the archive registration.
#define ZQ_FOR_EACH_CAPABILITY_KIND(X)             \
  X(ZQColorComponentCapability, ZQCapability)      \
  X(ZQColorWheelCapability, ZQCapability)          \
  X(ZQColorFilterCapability, ZQCapability)         \
  X(ZQColorFilterFineCapability, ZQCapability)     \
  X(ZQGreenSaturationCapability, ZQCapability)     \
  X(ZQGreenSaturationFineCapability, ZQCapability) \
  X(ZQXfadeToColorCapability, ZQCapability)        \
  X(ZQXfadeToColorFineCapability, ZQCapability)    \
  X(ZQCommandCapability, ZQCapability)             \
  X(ZQCustomCapability, ZQCapability)              \
  X(ZQModeCapability, ZQCustomCapability)          \
  X(ZQFocusCapability, ZQCapability)               \
  X(ZQFocusFineCapability, ZQCapability)           \
  X(ZQFogCapability, ZQCapability)                 \
  X(ZQFrostCapability, ZQCapability)               \
  X(ZQFrostFineCapability, ZQCapability)           \
  X(ZQGoboCapability, ZQCapability)                \
  X(ZQGoboRotationCapability, ZQCapability)        \
  X(ZQGoboRotationFineCapability, ZQCapability)    \
  X(ZQGoboAngleCapability, ZQCapability)           \
  X(ZQGoboAngleFineCapability, ZQCapability)       \
  X(ZQGoboShakeCapability, ZQCapability)           \
  X(ZQIntensityCapability, ZQCapability)           \
  X(ZQIntensityFineCapability, ZQCapability)       \
  X(ZQIrisCapability, ZQCapability)                \
  X(ZQIrisFineCapability, ZQCapability)            \
  X(ZQLampCapability, ZQCapability)                \
  X(ZQOnOffCapability, ZQCapability)               \
  X(ZQPanCapability, ZQCapability)                 \
  X(ZQPanFineCapability, ZQCapability)             \
  X(ZQTiltCapability, ZQCapability)                \
  X(ZQTiltFineCapability, ZQCapability)            \
  X(ZQInfinitePanCapability, ZQCapability)         \
  X(ZQInfiniteTiltCapability, ZQCapability)        \
  X(ZQPanTiltSpeedCapability, ZQCapability)        \
  X(ZQPrismCapability, ZQCapability)               \
  X(ZQPrismRotationCapability, ZQCapability)       \
  X(ZQPrismAngleCapability, ZQCapability)          \
  X(ZQPrismAngleFineCapability, ZQCapability)      \
  X(ZQShutterStrobeCapability, ZQCapability)       \
  X(ZQZoomCapability, ZQCapability)                \
  X(ZQZoomFineCapability, ZQCapability)

std::span<const ZQCapabilityClass* const> ZQCapabilityClass::allKinds() {
#define ZQ_KIND_ENTRY(Kind, Super) &Kind::staticCapabilityClass(),
  static const std::vector<const ZQCapabilityClass*> kinds{ZQ_FOR_EACH_CAPABILITY_KIND(ZQ_KIND_ENTRY)};
#undef ZQ_KIND_ENTRY
  return kinds;
}

const ZQCapabilityClass* ZQCapabilityClass::classNamed(std::string_view className) {
  static const std::map<std::string, const ZQCapabilityClass*, std::less<>> byName = [] {
    std::map<std::string, const ZQCapabilityClass*, std::less<>> table;
    for (const ZQCapabilityClass* kind : allKinds()) table.emplace(kind->className(), kind);
    return table;
  }();
  auto found = byName.find(className);
  return found == byName.end() ? nullptr : found->second;
}

void registerCapabilityArchivedClasses() {
  auto& registry = platform::ClassRegistry::shared();
  // Abstract: named as the allowed class of decoded capabilities.
  registry.registerClass<ZQCapability>("ZQCapability");
#define ZQ_REGISTER_KIND(Kind, Super)                                                                       \
  registry.registerClass<Kind, Super>(#Kind, {.make = [](platform::KeyedUnarchiver&) {                      \
                                        return std::shared_ptr<platform::Archivable>(                       \
                                            Kind::staticCapabilityClass().capabilityWithChannel(0, false)); \
                                      }});
  ZQ_FOR_EACH_CAPABILITY_KIND(ZQ_REGISTER_KIND)
#undef ZQ_REGISTER_KIND
}

void prepareUnarchiverForCapabilities(platform::KeyedUnarchiver& unarchiver) {
  unarchiver.setClass<ZQCommandCapability>("ZQResetCapability");
}

}  // namespace tarnovel
