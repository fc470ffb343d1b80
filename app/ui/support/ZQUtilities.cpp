#include "app/ui/support/ZQUtilities.h"

#include "TarnovelBase/BaseFunctions.h"
#include "TarnovelBase/NumberFormatter.h"
#include "TarnovelBase/StringExtensions.h"
#include "TarnovelBase/ZQAngleFormatter.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQDurationFormatter.h"
#include "app/ui/controls/ZQColorDrawing.h"
#include "app/ui/controls/ZQUIColors.h"
#include "app/ui/support/AppInterface.h"
#include "app/ui/support/NumberFormatterFactories.h"
#include "app/ui/support/PercentageFormatter.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/Scanner.h"
#include "platform/strings/StringCompare.h"
#include "platform/strings/Unicode.h"
#include "platform/ui/Responder.h"
#include "platform/ui/UiServices.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tarnovel {

namespace {

// The sender of an "apply<Key>:" action: it carries the value.
class PropertyValueSender final : public platform::ui::UserInterfaceItem {
 public:
  PropertyValueSender(std::string action, double value) : action_(std::move(action)), value_(value) {}
  std::string action() const override { return action_; }
  double value() const { return value_; }

 private:
  std::string action_;
  double value_;
};

struct PlugIn {
  std::uint64_t id;
  std::string_view key;
};

constexpr std::array<PlugIn, 19> kPlugIns{{
    {1, "OLAPlugInDisplayName-Dummy"},    {2, "OLAPlugInDisplayName-ArtNet"},
    {3, "OLAPlugInDisplayName-ShowNet"},  {4, "OLAPlugInDisplayName-ESPNet"},
    {5, "OLAPlugInDisplayName-USBPro"},   {6, "OLAPlugInDisplayName-OpenDMX"},
    {7, "OLAPlugInDisplayName-SandNet"},  {8, "OLAPlugInDisplayName-StageProfi"},
    {9, "OLAPlugInDisplayName-Pathport"}, {10, "OLAPlugInDisplayName-DMX4Linux"},
    {11, "OLAPlugInDisplayName-E131"},    {12, "OLAPlugInDisplayName-USBDMX"},
    {13, "OLAPlugInDisplayName-FTDIDMX"}, {14, "OLAPlugInDisplayName-OSC"},
    {15, "OLAPlugInDisplayName-SPI"},     {16, "OLAPlugInDisplayName-KiNET"},
    {17, "OLAPlugInDisplayName-Karate"},  {18, "OLAPlugInDisplayName-Milinst"},
    {19, "OLAPlugInDisplayName-Renard"},
}};

constexpr std::uint64_t kArtNet = 2, kESPNet = 4, kUSBPro = 5, kE131 = 11;

bool isOneOf(std::int64_t id, std::initializer_list<std::int64_t> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return platform::compareStrings(a, b, platform::CompareOptions::caseInsensitive) == 0;
}

struct Bounds {
  std::optional<double> minimum;
  std::optional<double> maximum;
};

std::optional<double> finite(std::optional<double> bound) {
  if (bound && !std::isfinite(*bound)) return std::nullopt;
  return bound;
}

// The bounds of the formatter kinds that numeric fields use; none for others.
std::optional<Bounds> boundsOf(const Formatter* formatter) {
  if (const auto* number = dynamic_cast<const NumberFormatter*>(formatter))
    return Bounds{finite(number->minimum), finite(number->maximum)};
  if (const auto* angle = dynamic_cast<const ZQAngleFormatter*>(formatter))
    return Bounds{finite(angle->minAngle), finite(angle->maxAngle)};
  if (const auto* duration = dynamic_cast<const ZQDurationFormatter*>(formatter))
    return Bounds{finite(duration->minDuration > 0 ? duration->minDuration : 0.0),
                  duration->maxDuration >= 0 ? finite(duration->maxDuration) : std::nullopt};
  return std::nullopt;
}

// Shows the value as the field's formatter writes it.
void showValue(QLineEdit& field, const Formatter& formatter, double value) {
  field.setText(
      QString::fromStdString(formatter.stringForObjectValue(platform::PropertyValue(value)).value_or("")));
}

// The number at the start of the text as a plain reading of it finds it;
// 0 when the text does not start with one.
double leadingNumber(std::string_view text) {
  platform::Scanner scanner{std::string(text)};
  return scanner.scanDouble().value_or(0);
}

}  // namespace

bool ZQValidateUserInterfaceItem(platform::ui::Responder& target, platform::ui::UserInterfaceItem& item) {
  return target.validateUserInterfaceItem(item).value_or(target.respondsToAction(item.action()));
}

void ZQApplyPropertyValue(platform::ui::Responder* target, std::string_view key, double value) {
  if (target == nullptr) return;
  const std::string action = "apply" + stringWithUppercaseBeginning(key) + ":";
  if (!target->respondsToAction(action)) return;
  PropertyValueSender sender(action, value);
  target->performAction(action, &sender);
}

std::optional<double> appliedPropertyValue(const platform::ui::UserInterfaceItem* sender) {
  if (const auto* valueSender = dynamic_cast<const PropertyValueSender*>(sender)) return valueSender->value();
  return std::nullopt;
}

std::string ZQOLAPlugInDisplayName(std::uint64_t pluginID) {
  for (const auto& plugIn : kPlugIns)
    if (plugIn.id == pluginID) return platform::localizedString(plugIn.key);
  return platform::localizedString("OLAPlugInDisplayName-Unknown");
}

bool ZQOLAPlugInIsUSBDevice(std::uint64_t pluginID) {
  return isOneOf(static_cast<std::int64_t>(pluginID), {5, 6, 8, 12, 13});
}

bool ZQOLAPlugInIsClassicNetworkPlugIn(std::uint64_t pluginID) {
  return isOneOf(static_cast<std::int64_t>(pluginID), {2, 3, 4});
}

bool ZQOLAPlugInIsOffered(std::int32_t pluginID) {
  return !isOneOf(pluginID, {1, 3, 7, 9, 16});
}

std::string ZQOLADeviceDisplayName(std::int32_t pluginID, std::string_view deviceName) {
  if (isOneOf(pluginID, {2, 3, 4, 7, 9, 11, 16}))
    return ZQOLAPlugInDisplayName(static_cast<std::uint64_t>(pluginID));
  if (pluginID == static_cast<std::int32_t>(kUSBPro)) {
    if (equalIgnoringCase(deviceName, "Enttec USB Pro Device")) return "Enttec DMX USB Pro";
    if (equalIgnoringCase(deviceName, "EurolitePro USB Device")) return "Eurolite PRO";
  }
  return std::string(deviceName);
}

platform::IndexRange ZQUniverseRangeForOLAPlugIn(std::uint64_t pluginID) {
  switch (pluginID) {
    case kArtNet:
      return {0, 16};
    case kE131:
      return {1, 63999};
    case kESPNet:
      return {0, 512};
    default:
      return {0, 64000};
  }
}

std::uint64_t ZQUniverseClampedForOLAPlugIn(std::uint64_t pluginID, std::int64_t universe) {
  const platform::IndexRange range = ZQUniverseRangeForOLAPlugIn(pluginID);
  if (universe < 0 || static_cast<std::uint64_t>(universe) < range.location) return range.location;
  return std::min(static_cast<std::uint64_t>(universe), range.end() - 1);
}

bool ZQIsCustomFeatureName(std::string_view featureKey) {
  return featureKey.starts_with("custom");
}

std::optional<std::string> ZQLocalizedFeatureName(std::string_view featureKey) {
  if (!ZQIsCustomFeatureName(featureKey)) return ZQLocalizedStandardFeatureName(featureKey);
  const AppInterface* app = AppInterface::installed();
  if (app == nullptr) return std::nullopt;
  return app->localizedNameForFeatureInCurrentSession(featureKey);
}

std::set<std::int64_t> ZQColorSlidersSupportedByFixtures(const std::set<std::shared_ptr<Fixture>>& fixtures,
                                                         bool allowCMYFixtures) {
  const AppInterface* app = AppInterface::installed();
  if (app == nullptr) return {};
  return app->colorSlidersSupportedByFixtures(fixtures, allowCMYFixtures);
}

std::string ZQLocalizedStandardFeatureName(std::string_view featureKey) {
  // The number after the name, if any ("ColorWheel1"); digits never give the lowest integer.
  constexpr std::int64_t kNoNumber = std::numeric_limits<std::int64_t>::min();
  std::string prefix(featureKey);
  std::int64_t number = kNoNumber;
  ZQSplitTrailingNumber(featureKey, &prefix, &number);
  std::string name = platform::localizedString("FeatureName-" + prefix);
  if (number != kNoNumber && number < std::numeric_limits<std::int64_t>::max())
    name += " " + std::to_string(number + 1);
  return name;
}

std::optional<std::string> ZQColorComponentDisplayName(std::string_view componentKey) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kNames{{
      {"hue", "HSB-Hue"},
      {"saturation", "HSB-Saturation"},
      {"brightness", "HSB-Brightness"},
      {"coolWhite", "ColorComponentName-CoolWhite"},
      {"warmWhite", "ColorComponentName-WarmWhite"},
      {"amber", "ColorComponentName-Amber"},
      {"lime", "ColorComponentName-Lime"},
      {"ultraviolet", "ColorComponentName-Ultraviolet"},
      {"colorTemperature", "ColorSettings-TemperatureSliderLabel"},
      {"greenSaturation", "CapabName-GreenSaturation"},
      {"xfadeToColor", "CapabName-XfadeToColor"},
  }};
  for (const auto& [component, key] : kNames)
    if (component == componentKey) return platform::localizedString(key);
  return std::nullopt;
}

std::shared_ptr<const Formatter> ZQColorComponentFormatter(std::string_view componentKey) {
  static constexpr std::array<std::string_view, 8> kFractions{
      "saturation", "brightness", "coolWhite", "warmWhite", "amber", "lime", "ultraviolet", "xfadeToColor"};
  if (componentKey == "hue") {
    static const std::shared_ptr<const Formatter> hue = makeHueFormatter();
    return hue;
  }
  if (componentKey == "greenSaturation") {
    static const std::shared_ptr<const Formatter> greenSaturation = makeGreenSaturationFormatter();
    return greenSaturation;
  }
  if (std::find(kFractions.begin(), kFractions.end(), componentKey) != kFractions.end())
    return std::make_shared<PercentageFormatter>();
  return nullptr;
}

std::int64_t ZQCycleModes(std::span<const std::int64_t> modes, std::int64_t current) {
  if (modes.empty()) {
    platform::softAssert(false, "Cycling through modes needs at least one mode; the mode stays", current);
    return current;
  }
  const auto found = std::find(modes.begin(), modes.end(), current);
  if (found == modes.end() || found + 1 == modes.end()) return modes.front();
  return *(found + 1);
}

void ZQFixNumericFieldAfterFormatFailure(QLineEdit& field, const Formatter* formatter,
                                         std::string_view rejected) {
  const double value = leadingNumber(rejected);
  const auto bounds = boundsOf(formatter);
  if (!bounds) {
    field.clear();
  } else if (bounds->minimum && value < *bounds->minimum) {
    showValue(field, *formatter, *bounds->minimum);
  } else if (bounds->maximum && value > *bounds->maximum) {
    showValue(field, *formatter, *bounds->maximum);
  } else if (bounds->minimum) {
    showValue(field, *formatter, *bounds->minimum);
  } else {
    field.clear();
  }
  platform::ui::uiServices().beep();
}

void ZQResetNumericFieldToMinimum(QLineEdit& field, const Formatter* formatter) {
  const auto bounds = boundsOf(formatter);
  if (bounds && bounds->minimum)
    showValue(field, *formatter, *bounds->minimum);
  else
    field.clear();
}

std::string ZQFindUnusedNameByAppendingNumericSuffix(
    std::string_view origName, const std::optional<std::vector<std::string>>& namesInUse) {
  if (!namesInUse) return std::string(origName);
  const TrailingNumber trailing = findTrailingNumber(origName);
  std::string base;
  std::uint64_t counter = 1;
  if (trailing.number < 1 || !trailing.prefixRange) {
    base = std::string(origName) + " ";
  } else {
    base = std::string(origName.substr(0, trailing.prefixRange->length));
    counter = static_cast<std::uint64_t>(trailing.number);
  }
  auto taken = [&](std::string_view candidate) {
    return std::any_of(namesInUse->begin(), namesInUse->end(),
                       [&](const std::string& name) { return equalIgnoringCase(name, candidate); });
  };
  // At most one candidate per name in use is taken, so this ends.
  for (;; ++counter) {
    std::string candidate = counter == 1 ? std::string(origName) : base + std::to_string(counter);
    if (!taken(candidate)) return candidate;
  }
}

bool ZQDevFeaturesEnabled() {
  const platform::Defaults* defaults = platform::ui::uiServices().defaults;
  return defaults != nullptr && defaults->boolForKey("DevFeaturesEnabled");
}

platform::ui::Image ZQColorDragImage(const ZQColor& color) {
  constexpr int kSize = 20;
  QImage pixels(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::transparent);
  {
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, kSize, kSize);
    const QColor platformColor = color.qColor();
    const QColor rim = platformColor.isValid() ? zq_shadowWithLevel(platformColor, 0.5) : QColor(Qt::gray);
    QPainterPath disc;
    disc.addEllipse(bounds);
    painter.fillPath(disc, rim);
    const QRectF inner = bounds.adjusted(1, 1, -1, -1);
    QPainterPath swatch;
    swatch.addEllipse(inner);
    painter.setClipPath(swatch);
    ZQColorDrawInRect(color, painter, inner, QPainter::CompositionMode_SourceOver, 0);
  }
  return platform::ui::Image::fromImage(std::move(pixels));
}

}  // namespace tarnovel
