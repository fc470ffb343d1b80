#include "profiles/ZQSettingColorsAndGobos.h"

#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQGobo.h"
#include "platform/log/Assert.h"
#include "profiles/ZQCapabilityOwner.h"
#include "profiles/ZQSetting.h"

namespace tarnovel {

namespace {
constexpr std::string_view kMode = "mode";
constexpr std::string_view kDirection = "direction";
constexpr std::string_view kColor = "color";
constexpr std::string_view kTransformation = "transformation";
constexpr std::string_view kRotating = "rotating";
constexpr std::string_view kIndexed = "indexed";
constexpr std::string_view kShaking = "shaking";
constexpr std::string_view kClockwiseCycle = "special.gobowheelrot";
}  // namespace

std::shared_ptr<const ZQColor> ZQColorForSetting(const ZQSetting& setting) {
  switch (setting.integerForParameter(kMode)) {
    case 0: {
      auto color = setting.objectForParameter(kColor);
      return color ? color->colorValue() : nullptr;
    }
    case 1:
      return ZQColor::specialColorWithName(setting.integerForParameter(kDirection) == 1
                                               ? ZQSpecialColor::kRainbowCCW
                                               : ZQSpecialColor::kRainbowCW);
    default:
      return nullptr;
  }
}

void ZQApplyColorToSetting(const std::shared_ptr<const ZQColor>& color, ZQMutableSetting& setting) {
  if (color && color->isRainbowColor()) {
    const auto* special = dynamic_cast<const ZQSpecialColor*>(color.get());
    setting.setIntegerForParameter(1, kMode);
    setting.setIntegerForParameter(special && special->name() == ZQSpecialColor::kRainbowCCW ? 1 : 0,
                                   kDirection);
    return;
  }
  setting.setIntegerForParameter(0, kMode);
  setting.setObjectForParameter(
      kColor, color ? std::optional<ZQParameterValue>(ZQParameterValue(color)) : std::nullopt);
}

ZQGoboPtr ZQGoboForIdentifier(std::string_view identifier, const ZQEmbeddedGoboSource* profile) {
  switch (ZQGobo::goboCategoryForIdentifier(identifier)) {
    case ZQGoboCategory::builtIn:
    case ZQGoboCategory::user:
      return ZQGobo::initWithIdentifier(identifier, nullptr);
    case ZQGoboCategory::embedded:
      return profile ? profile->embeddedGoboWithIdentifier(identifier) : nullptr;
    case ZQGoboCategory::numeric:
      return ZQGobo::numericGoboWithIdentifier(identifier);
    case ZQGoboCategory::special:
      if (identifier == "special.random1") return ZQGobo::random1Gobo();
      if (identifier == "special.random2") return ZQGobo::random2Gobo();
      if (identifier == "special.random") return ZQGobo::random3Gobo();
      if (identifier == "special.soundcontrol") return ZQGobo::soundControlledGobo();
      if (identifier == kClockwiseCycle) return ZQGobo::clockwiseGoboCycleGobo();
      if (identifier == "special.gobowheelrotccw") return ZQGobo::counterclockwiseGoboCycleGobo();
      return nullptr;
    case ZQGoboCategory::unrecognised:
      return nullptr;
  }
  return nullptr;
}

ZQGoboPtr ZQGoboForSetting(const ZQSetting& setting, const ZQEmbeddedGoboSource* profile) {
  switch (setting.integerForParameter(kMode)) {
    case 0:
    case 1:
    case 2:
    case 5: {
      auto identifier = setting.objectForParameter(kSettingParameterGoboIdentifier);
      if (!identifier) return ZQGobo::openGobo();
      // An identifier that is not a text names no gobo.
      ZQGoboPtr gobo =
          identifier->stringValue() ? ZQGoboForIdentifier(*identifier->stringValue(), profile) : nullptr;
      return gobo ? gobo : ZQGobo::unknownGobo();
    }
    case 3:
      return setting.integerForParameter(kDirection) == 1 ? ZQGobo::counterclockwiseGoboCycleGobo()
                                                          : ZQGobo::clockwiseGoboCycleGobo();
    default:
      return nullptr;
  }
}

void ZQApplyGoboToSetting(const ZQGoboPtr& gobo, ZQMutableSetting& setting) {
  if (!platform::softAssert(gobo != nullptr, "No gobo was given")) return;
  if (gobo->isGoboCycle()) {
    setting.setIntegerForParameter(3, kMode);
    setting.setObjectForParameter(kSettingParameterGoboIdentifier, ZQParameterValue(gobo->identifier()));
    setting.setIntegerForParameter(gobo->identifier() == kClockwiseCycle ? 0 : 1, kDirection);
    if (!setting.objectForParameter(kTransformation)) setting.setIntegerForParameter(0, kTransformation);
    setting.setObjectForParameter(kRotating, std::nullopt);
    setting.setObjectForParameter(kIndexed, std::nullopt);
    setting.setObjectForParameter(kShaking, std::nullopt);
  } else {
    const std::int64_t mode = setting.integerForParameter(kMode);
    if (!(mode == 0 || mode == 1 || mode == 2 || mode == 5)) setting.setIntegerForParameter(0, kMode);
    setting.setObjectForParameter(kSettingParameterGoboIdentifier, ZQParameterValue(gobo->identifier()));
  }
  if (gobo->isOpen()) {
    setting.setBoolForParameter(false, kRotating);
    setting.setBoolForParameter(false, kIndexed);
  }
}

ZQGoboMovementOfSetting ZQGoboMovementForSetting(const ZQSetting& setting) {
  switch (setting.integerForParameter(kMode)) {
    case 0: {
      ZQGoboMovement movement = ZQGoboMovement::none;
      if (setting.boolForParameter(kRotating))
        movement = ZQGoboMovement::rotating;
      else if (setting.boolForParameter(kShaking))
        movement = ZQGoboMovement::shaking;
      else if (setting.boolForParameter(kIndexed))
        movement = ZQGoboMovement::indexed;
      return {movement, false};
    }
    case 1:
      return {ZQGoboMovement::shaking, true};
    case 2:
      return {ZQGoboMovement::indexed, true};
    case 5:
      return {ZQGoboMovement::rotating, true};
    default:
      return {ZQGoboMovement::none, false};
  }
}

std::vector<std::shared_ptr<const ZQColor>> ZQDefaultPickerColors() {
  std::vector<std::shared_ptr<const ZQColor>> colors;
  for (std::string_view name :
       {"white", "red", "orange", "yellow", "green", "turquoise", "blue", "violet", "pink"})
    colors.push_back(ZQColor::colorNamed(name));
  colors.push_back(nullptr);
  for (std::string_view name : {"light-red", "light-orange", "light-yellow", "light-green", "light-turquoise",
                                "light-blue", "light-violet", "light-pink"})
    colors.push_back(ZQColor::colorNamed(name));
  return colors;
}

}  // namespace tarnovel
