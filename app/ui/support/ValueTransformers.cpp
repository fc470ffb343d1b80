#include "app/ui/support/ValueTransformers.h"

#include "app/dmx/ZQArtNetNodeInfo.h"

#include "app/ui/support/ZQTranslationFunctionValueTransformer.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/PluralForms.h"
#include "platform/strings/StringFormat.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tarnovel {

using platform::PropertyValue;

namespace {

std::optional<double> numberAsDouble(const PropertyValue& value) {
  if (const auto* d = value.getIf<double>()) return *d;
  if (const auto* i = value.getIf<std::int64_t>()) return static_cast<double>(*i);
  if (const auto* b = value.getIf<bool>()) return *b ? 1.0 : 0.0;
  return std::nullopt;
}

std::optional<std::int64_t> numberAsInteger(const PropertyValue& value) {
  if (const auto* i = value.getIf<std::int64_t>()) return *i;
  if (const auto* b = value.getIf<bool>()) return *b ? 1 : 0;
  if (const auto* d = value.getIf<double>()) {
    const double whole = std::trunc(*d);
    if (whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)
      return static_cast<std::int64_t>(whole);
  }
  return std::nullopt;
}

// A float rounded to an integer, halves away from zero; none when it does not fit.
std::optional<std::int64_t> roundedToInteger(float value) {
  const float rounded = std::round(value);
  if (!(rounded >= -9223372036854775808.0f && rounded < 9223372036854775808.0f)) return std::nullopt;
  return static_cast<std::int64_t>(rounded);
}

}  // namespace

PropertyValue ZQChannelNumberValueTransformer::transformedValue(const PropertyValue& value) const {
  const auto channel = numberAsInteger(value);
  if (!channel || *channel == std::numeric_limits<std::int64_t>::max()) return {};
  return *channel + 1;
}

PropertyValue ZQChannelNumberValueTransformer::reverseTransformedValue(const PropertyValue& value) const {
  const auto channel = numberAsInteger(value);
  if (!channel || *channel == std::numeric_limits<std::int64_t>::min()) return {};
  return *channel - 1;
}

PropertyValue ScaledFractionValueTransformer::transformedValue(const PropertyValue& value) const {
  const auto fraction = numberAsDouble(value);
  if (!fraction) return {};
  const auto steps = roundedToInteger(static_cast<float>(*fraction) * static_cast<float>(scale_));
  if (!steps) return {};
  return *steps;
}

PropertyValue ScaledFractionValueTransformer::reverseTransformedValue(const PropertyValue& value) const {
  const auto steps = numberAsInteger(value);
  if (!steps) return {};
  return static_cast<double>(*steps) / static_cast<double>(scale_);
}

PropertyValue ZQFootprintStringValueTransformer::transformedValue(const PropertyValue& value) const {
  const auto channels = numberAsInteger(value);
  if (!channels) return {};
  return platform::localizedCountString("n channel(s)", *channels);
}

PropertyValue ZQAbbrevFootprintStringValueTransformer::transformedValue(const PropertyValue& value) const {
  const auto channels = numberAsInteger(value);
  if (!channels) return {};
  return platform::formatString("%ld %@", {*channels, platform::localizedString("Generic-ChannelAbbrev")});
}

PropertyValue ZQCueInspectorColorMenuValueTransformer::transformedValue(const PropertyValue& value) const {
  if (value.isNone()) return kAutomaticColorMenuMarker;
  return value;
}

PropertyValue ZQCueInspectorColorMenuValueTransformer::reverseTransformedValue(
    const PropertyValue& value) const {
  if (const auto* text = value.getIf<std::string>(); text != nullptr && *text == kAutomaticColorMenuMarker)
    return {};
  return value;
}

PropertyValue BeatMultiplierToSliderValueValueTransformer::transformedValue(
    const PropertyValue& value) const {
  const auto multiplier = numberAsInteger(value);
  if (!multiplier) return std::int64_t{-1};
  const auto* found = std::find(kBeatMultiplierSliderPositions.begin(), kBeatMultiplierSliderPositions.end(),
                                static_cast<std::uint64_t>(*multiplier));
  if (*multiplier < 0 || found == kBeatMultiplierSliderPositions.end()) return std::int64_t{-1};
  return static_cast<std::int64_t>(found - kBeatMultiplierSliderPositions.begin()) + 1;
}

PropertyValue BeatMultiplierToSliderValueValueTransformer::reverseTransformedValue(
    const PropertyValue& value) const {
  const double position = std::round(numberAsDouble(value).value_or(0));
  if (!(position >= 1 && position <= 13)) return std::int64_t{24};
  return static_cast<std::int64_t>(kBeatMultiplierSliderPositions[static_cast<std::size_t>(position) - 1]);
}

PropertyValue PositiveToggleValueTransformer::transformedValue(const PropertyValue& value) const {
  const auto number = numberAsDouble(value);
  return number && *number > 0;
}

PropertyValue PositiveToggleValueTransformer::reverseTransformedValue(const PropertyValue& value) const {
  const auto number = numberAsDouble(value);
  return number && *number != 0 ? 1.0 : 0.0;
}

PropertyValue StrokeWidthSliderValueTransformer::transformedValue(const PropertyValue& value) const {
  const auto width = numberAsDouble(value);
  if (!width || *width < 1) return 0.0;
  return *width;
}

PropertyValue StrokeWidthSliderValueTransformer::reverseTransformedValue(const PropertyValue& value) const {
  const auto slider = numberAsDouble(value);
  if (!slider) return 1.0;
  return *slider == 0 ? 0.5 : *slider;
}

PropertyValue GroupUngroupIconValueTransformer::transformedValue(const PropertyValue& value) const {
  const bool* grouped = value.getIf<bool>();
  if (grouped == nullptr) return {};
  platform::ui::Image image = platform::ui::Image::named(*grouped ? "Toolbar/Ungroup" : "Toolbar/Group");
  if (!image) return {};
  return PropertyValue(platform::AnyValue(std::move(image)));
}

PropertyValue ZQArtNetNodeToolTipValueTransformer::transformedValue(const PropertyValue& value) const {
  const auto* any = value.getIf<platform::AnyValue>();
  const ZQArtNetNodeInfo* node = any != nullptr ? any->get<ZQArtNetNodeInfo>() : nullptr;
  if (node == nullptr) return {};
  std::string text;
  if (!node->IPAddress.empty()) text += node->IPAddress + "\n";
  if (!node->hardwareAddress.empty()) text += node->hardwareAddress + "\n";
  text +=
      platform::formatString(platform::localizedString("DMXOutputPrefs-ArtNetNodeToolTip-NetSubnetFormat"),
                             {static_cast<std::int64_t>(node->net), static_cast<std::int64_t>(node->subnet)});
  text += "\n";
  const auto count = [](const std::optional<std::vector<std::uint8_t>>& ports) {
    return static_cast<std::int64_t>(ports ? ports->size() : 0);
  };
  text += platform::localizedCountString("n input port(s)", count(node->inputPorts));
  text += ", ";
  text += platform::localizedCountString("n output port(s)", count(node->outputPorts));
  return text;
}

void registerSharedValueTransformers() {
  using platform::ui::ValueTransformer;
  ValueTransformer::setValueTransformer(std::make_shared<ZQChannelNumberValueTransformer>(),
                                        "ZQChannelNumberValueTransformer");
  ValueTransformer::setValueTransformer(std::make_shared<ZQFloatToDMXValueTransformer>(),
                                        "ZQFloatToDMXValueTransformer");
  ValueTransformer::setValueTransformer(std::make_shared<ZQFloatToPercentValueTransformer>(),
                                        "ZQFloatToPercentValueTransformer");
  ValueTransformer::setValueTransformer(std::make_shared<ZQFootprintStringValueTransformer>(),
                                        "ZQFootprintStringValueTransformer");
  ValueTransformer::setValueTransformer(std::make_shared<ZQAbbrevFootprintStringValueTransformer>(),
                                        "ZQAbbrevFootprintStringValueTransformer");
  ValueTransformer::setValueTransformer(std::make_shared<ZQCueInspectorColorMenuValueTransformer>(),
                                        "ZQCueInspectorColorMenuValueTransformer");
  ValueTransformer::setValueTransformer(std::make_shared<BeatMultiplierToSliderValueValueTransformer>(),
                                        "ZQBeatMultiplierToSliderValueValueTransformer");
  ValueTransformer::setValueTransformer(std::make_shared<ColorToggleToggleValueTransformer>(),
                                        "ColorToggleToggleValueTransformer");
  ValueTransformer::setValueTransformer(std::make_shared<GroupUngroupIconValueTransformer>(),
                                        "GroupUngroupIconValueTransformer");
  ValueTransformer::setValueTransformer(std::make_shared<StrokeWidthToggleValueTransformer>(),
                                        "StrokeWidthToggleValueTransformer");
  ValueTransformer::setValueTransformer(std::make_shared<StrokeWidthSliderValueTransformer>(),
                                        "StrokeWidthSliderValueTransformer");
  ValueTransformer::setValueTransformer(std::make_shared<ZQTranslationFunctionValueTransformer>(),
                                        "ZQTranslationFunctionValueTransformer");
  ValueTransformer::setValueTransformer(std::make_shared<ZQArtNetNodeToolTipValueTransformer>(),
                                        "ZQArtNetNodeToolTipValueTransformer");
}

}  // namespace tarnovel
