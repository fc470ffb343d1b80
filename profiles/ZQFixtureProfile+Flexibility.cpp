// The profile's side of flexible profiles: a concrete profile for the width
// and height chosen when a pixel fixture is patched.

#include "profiles/ZQFixtureProfile.h"

#include "platform/log/Assert.h"

#include <algorithm>

namespace tarnovel {

std::shared_ptr<const ZQFixtureProfile> ZQFixtureProfile::applyingFlexWidth(std::uint64_t flexWidth,
                                                                            std::uint64_t flexHeight) const {
  platform::softAssert(flexWidth >= 1, "A flexible width is at least 1");
  platform::softAssert(flexHeight >= 1, "A flexible height is at least 1");
  const std::uint64_t width = std::max<std::uint64_t>(flexWidth, 1);
  const std::uint64_t height = std::max<std::uint64_t>(flexHeight, 1);
  const std::uint64_t pixels =
      height > std::uint64_t(kMaxNumberOfBeams) / width ? kMaxNumberOfBeams : width * height;
  auto self = std::static_pointer_cast<const ZQFixtureProfile>(shared_from_this());
  if (pixels == 1) return self;

  auto copy = ZQMutableFixtureProfile::initWithFixtureProfile(self);
  const auto asInt = [](std::uint64_t value) {
    return std::int64_t(std::min<std::uint64_t>(value, kMaxNumberOfBeams));
  };
  auto layout =
      ZQBeamLayout::beamLayoutForFixtureType(type(), asInt(width), asInt(height), beamLayout()->beamShape());
  if (!layout) layout = std::make_shared<ZQBeamLayout>(UndefinedBeamLayout(asInt(pixels)));
  copy->setBeamLayout(*layout);

  const auto first = personalityAtIndex(0);
  auto expanded = first->mutableCopyApplyingFlexWidth(width, height);
  if (!expanded->isMutable()) platform::fatal("[newPersonality.class isMutable]");
  copy->setPersonalities({expanded});
  // A matrix is at most 16 x 16 beams: further pixels drive no beam.
  copy->fixCapabilityBeamIndexes();
  return copy;
}

}  // namespace tarnovel
