#pragma once

// One pixel of an effect: a whole fixture, or one beam group of a fixture.
// The element of explicit pixel orders and of custom orders. A plain value
// (EffectPixelRef) and its archived object form (ZQEffectPixelRef), used
// inside the archived form of pixel orders.

#include "platform/archive/Archivable.h"
#include "platform/core/UUID.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::platform {
class Encoder;
class Decoder;
}  // namespace tarnovel::platform

namespace tarnovel {

struct EffectPixelRef {
  platform::UUID fixtureID;
  // None means the whole fixture.
  std::optional<std::uint16_t> beamGroupIndex;

  EffectPixelRef() = default;
  explicit EffectPixelRef(platform::UUID fixtureID,
                          std::optional<std::uint16_t> beamGroupIndex = std::nullopt)
      : fixtureID(fixtureID), beamGroupIndex(beamGroupIndex) {}

  // The fixture ID's upper-case UUID text alone, or "[<UUID>.<index>]".
  std::string description() const;

  // A whole-fixture reference differs from every beam-group reference.
  friend bool operator==(const EffectPixelRef&, const EffectPixelRef&) = default;
  // By fixture ID, then whole fixture before its beam groups in index order
  // (an order for sets and maps; it means nothing on stage).
  friend std::strong_ordering operator<=>(const EffectPixelRef&, const EffectPixelRef&) = default;

  // {"fixtureID": "<UUID>", "beamGroupIndex": 2}; the index only when there is
  // one. Reading takes a missing index, or one below 0 or above 65535, as
  // the whole fixture; "fixtureID" is required.
  void encode(platform::Encoder& encoder) const;
  static EffectPixelRef decode(platform::Decoder& decoder);
};

// Archived as "ZQEffectPixelRef" with "fixtureUUID" (a UUID object) and
// "beamIndex" (the beam-group index, or -1 for the whole fixture). Reading
// takes 0...65535 as the index and any other number as the whole fixture;
// as the archive's integer reader gives 0 for a missing key, an archive
// without "beamIndex" reads as beam group 0. An object without a readable
// "fixtureUUID" is not made. Identity equality, like every object.
class ZQEffectPixelRef : public platform::Archivable {
 public:
  static constexpr std::string_view archivedClassName = "ZQEffectPixelRef";
  static constexpr bool supportsSecureCoding = true;

  explicit ZQEffectPixelRef(EffectPixelRef pxRef) : pxRef_(pxRef) {}

  const EffectPixelRef& pxRef() const { return pxRef_; }
  std::string description() const { return pxRef_.description(); }

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  friend void registerEffectPixelRefArchivedClasses();
  ZQEffectPixelRef() = default;
  static std::shared_ptr<platform::Archivable> makeForDecoding(platform::KeyedUnarchiver&);

  EffectPixelRef pxRef_;
};

// Registers ZQEffectPixelRef with the archive's class registry (once).
void registerEffectPixelRefArchivedClasses();

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::EffectPixelRef> {
  std::size_t operator()(const tarnovel::EffectPixelRef& ref) const noexcept;
};
