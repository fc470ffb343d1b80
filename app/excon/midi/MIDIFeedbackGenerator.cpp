#include "app/excon/midi/MIDIFeedbackGenerator.h"

#include "app/excon/midi/APCFeedbackGenerator.h"
#include "app/excon/midi/BehringerFeedbackGenerator.h"
#include "app/excon/midi/CustomFeedbackGenerator.h"
#include "app/excon/midi/GenericFeedbackGenerator.h"
#include "app/excon/midi/LaunchpadFeedbackGenerator.h"

namespace tarnovel {

std::unique_ptr<MIDIFeedbackGenerator> makeFeedbackGenerator(std::uint8_t feedbackType,
                                                             std::int64_t feedbackStyle,
                                                             MIDIDeviceModel deviceModel) {
  if (feedbackType >= 2 && feedbackType <= 6)
    return std::make_unique<CustomFeedbackGenerator>(deviceModel, 0);
  if (feedbackType != 0) return nullptr;
  using Style = ZQMIDIFeedbackStyle;
  switch (static_cast<Style>(feedbackStyle)) {
    case Style::launchpad:
    case Style::launchpadMK2:
    case Style::launchpadPro:
    case Style::launchpadX:
    case Style::launchpadProMK3:
      return std::make_unique<LaunchpadFeedbackGenerator>(deviceModel, feedbackStyle);
    case Style::apc40:
    case Style::apcMini:
    case Style::apcRGB:
      return std::make_unique<APCFeedbackGenerator>(deviceModel, feedbackStyle);
    case Style::behringerXTouch:
    case Style::behringerXTouchExtender:
      return std::make_unique<BehringerFeedbackGenerator>(deviceModel, feedbackStyle);
    case Style::nativeInstruments:
      return std::make_unique<NativeInstrumentsFeedbackGenerator>(deviceModel, feedbackStyle);
    default:
      return std::make_unique<GenericFeedbackGenerator>(deviceModel, feedbackStyle);
  }
}

}  // namespace tarnovel
