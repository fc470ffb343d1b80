#pragma once

#include "BeamLayouts/BeamLayout.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel {

class CoronaBeamLayoutCalculator;

// A large centre beam (index 0) surrounded by a ring of small corona beams
// (1 ... numberOfCoronaBeams), as on moving heads with a pixel ring.
class CoronaBeamLayout {
 public:
  using Calculator = CoronaBeamLayoutCalculator;
  static constexpr BeamLayoutKind kind = BeamLayoutKind::corona;
  static constexpr std::string_view typeName = "CoronaBeamLayout";
  static constexpr bool isCoronaLayout = true;
  static constexpr std::int64_t maxNumberOfCoronaBeams = 24;

  // The count clamped to 0 ... 24.
  explicit CoronaBeamLayout(std::int64_t numberOfCoronaBeams = 12,
                            ZQBeamShape beamShape = ZQBeamShape::round);

  std::int64_t numberOfCoronaBeams() const { return numberOfCoronaBeams_; }
  // Clamped to 0 ... 24.
  void setNumberOfCoronaBeams(std::int64_t count);
  ZQBeamShape beamShape() const { return beamShape_; }
  void setBeamShape(ZQBeamShape shape) { beamShape_ = shape; }
  std::int64_t numberOfBeams() const { return numberOfCoronaBeams_ + 1; }

  // "BeamLayoutRegion-CenterBeam" (beam 0), "BeamLayoutRegion-OuterRing"
  // (the corona beams, present even when there are none).
  std::vector<BeamLayoutRegion> regions() const;
  // As rings [1, numberOfCoronaBeams, 0, 0].
  BeamIndexSet beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                  std::optional<BeamIndex> via = std::nullopt,
                                  bool wrapsAround = false) const;

  // {"numberOfCoronaBeams": n, "beamShape": 0}; decoding keeps a count above
  // 24 as stored but refuses a negative count and one above 65534.
  void encode(platform::Encoder& encoder) const;
  static CoronaBeamLayout decode(platform::Decoder& decoder);

  friend bool operator==(const CoronaBeamLayout&, const CoronaBeamLayout&) = default;

 private:
  struct Stored {};
  CoronaBeamLayout(Stored, std::int64_t count, ZQBeamShape beamShape)
      : numberOfCoronaBeams_(count), beamShape_(beamShape) {}

  std::int64_t numberOfCoronaBeams_;
  ZQBeamShape beamShape_;
};

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::CoronaBeamLayout> {
  std::size_t operator()(const tarnovel::CoronaBeamLayout& layout) const noexcept;
};
