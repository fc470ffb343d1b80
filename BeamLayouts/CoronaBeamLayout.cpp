#include "BeamLayouts/CoronaBeamLayout.h"

#include "BeamLayouts/BeamLayoutCoding.h"
#include "platform/strings/LocalizedStrings.h"

#include <algorithm>

namespace tarnovel {

CoronaBeamLayout::CoronaBeamLayout(std::int64_t numberOfCoronaBeams, ZQBeamShape beamShape)
    : numberOfCoronaBeams_(std::clamp<std::int64_t>(numberOfCoronaBeams, 0, maxNumberOfCoronaBeams)),
      beamShape_(beamShape) {}

void CoronaBeamLayout::setNumberOfCoronaBeams(std::int64_t count) {
  numberOfCoronaBeams_ = std::clamp<std::int64_t>(count, 0, maxNumberOfCoronaBeams);
}

std::vector<BeamLayoutRegion> CoronaBeamLayout::regions() const {
  return {
      {platform::localizedString("BeamLayoutRegion-CenterBeam"), BeamIndexSet{0}, true},
      {platform::localizedString("BeamLayoutRegion-OuterRing"),
       BeamIndexSet::initWithRange(beamIndexRangeClamped(1, numberOfCoronaBeams_ + 1)), true},
  };
}

BeamIndexSet CoronaBeamLayout::beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                                  std::optional<BeamIndex> via, bool) const {
  if (!checkBeamIndex(anchor, numberOfBeams()) || !checkBeamIndex(current, numberOfBeams())) return {};
  return detail::ringsSelection({1, numberOfCoronaBeams_, 0, 0}, anchor, current, via);
}

void CoronaBeamLayout::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "numberOfCoronaBeams", numberOfCoronaBeams_, "beamShape", beamShape_);
}

CoronaBeamLayout CoronaBeamLayout::decode(platform::Decoder& decoder) {
  auto container = decoder.container();
  std::int64_t count = detail::decodeCount(container, "numberOfCoronaBeams", 0, kMaxNumberOfBeams - 1);
  return CoronaBeamLayout(Stored{}, count, detail::decodeBeamShape(container));
}

}  // namespace tarnovel

std::size_t std::hash<tarnovel::CoronaBeamLayout>::operator()(
    const tarnovel::CoronaBeamLayout& layout) const noexcept {
  return tarnovel::detail::combineHash(
      std::hash<std::int64_t>{}(layout.numberOfCoronaBeams()),
      std::hash<std::int64_t>{}(static_cast<std::int64_t>(layout.beamShape())));
}
