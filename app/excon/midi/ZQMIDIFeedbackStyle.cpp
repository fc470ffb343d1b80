#include "app/excon/midi/ZQMIDIFeedbackStyle.h"

#include "platform/strings/LocalizedStrings.h"

#include <algorithm>
#include <array>

namespace tarnovel {

namespace {

struct StyleInfo {
  ZQMIDIFeedbackStyle style;
  const char* key;
};

constexpr std::array kStyles = {
    StyleInfo{ZQMIDIFeedbackStyle::standard, "MIDIFeedbackStyle-Standard"},
    StyleInfo{ZQMIDIFeedbackStyle::standardLocalLights, "MIDIFeedbackStyle-StandardLocalLights"},
    StyleInfo{ZQMIDIFeedbackStyle::launchpad, "MIDIFeedbackStyle-Launchpad"},
    StyleInfo{ZQMIDIFeedbackStyle::launchpadMK2, "MIDIFeedbackStyle-LaunchpadMK2"},
    StyleInfo{ZQMIDIFeedbackStyle::launchpadPro, "MIDIFeedbackStyle-LaunchpadPro"},
    StyleInfo{ZQMIDIFeedbackStyle::launchpadX, "MIDIFeedbackStyle-LaunchpadX"},
    StyleInfo{ZQMIDIFeedbackStyle::launchpadProMK3, "MIDIFeedbackStyle-LaunchpadProMK3"},
    StyleInfo{ZQMIDIFeedbackStyle::apc40, "MIDIFeedbackStyle-APC40"},
    StyleInfo{ZQMIDIFeedbackStyle::apcMini, "MIDIFeedbackStyle-APCMini"},
    StyleInfo{ZQMIDIFeedbackStyle::apcRGB, "MIDIFeedbackStyle-APCRGB"},
    StyleInfo{ZQMIDIFeedbackStyle::behringerXTouch, "MIDIFeedbackStyle-XTouch"},
    StyleInfo{ZQMIDIFeedbackStyle::behringerXTouchExtender, "MIDIFeedbackStyle-XTouchExtender"},
    StyleInfo{ZQMIDIFeedbackStyle::nativeInstruments, "MIDIFeedbackStyle-NativeInstruments"},
};

constexpr auto kOrder = [] {
  std::array<ZQMIDIFeedbackStyle, kStyles.size()> order{};
  for (std::size_t i = 0; i < kStyles.size(); ++i) order[i] = kStyles[i].style;
  return order;
}();

}  // namespace

std::span<const ZQMIDIFeedbackStyle> allFeedbackStyles() {
  return kOrder;
}

std::optional<ZQMIDIFeedbackStyle> feedbackStyleFromRawValue(std::int64_t value) {
  const auto found = std::find_if(kStyles.begin(), kStyles.end(), [&](const StyleInfo& info) {
    return static_cast<std::int64_t>(info.style) == value;
  });
  if (found == kStyles.end()) return std::nullopt;
  return found->style;
}

std::string localizedName(ZQMIDIFeedbackStyle style) {
  for (const auto& info : kStyles)
    if (info.style == style) return platform::localizedString(info.key);
  return platform::localizedString("MIDIFeedbackStyle-Standard");
}

}  // namespace tarnovel
