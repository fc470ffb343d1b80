#pragma once

// Pixel orders: the rule by which an effect spreads over its pixels (which
// pixel comes first, which share a step, whether the order starts from the
// centre and whether it repeats). The effect runtime computes the order
// itself from this description.
//
// A PixelOrder is immutable and shared by reference; a changed order is a
// new object, and two orders with equal fields are still different orders
// (compare the pointers):
//
//   auto order = PixelOrder::make(ZQPixelOrderType::customDirection, 1, 0,
//                                 ZQPixelOrderOptions::considerSpacing, std::nullopt, 0.5);
//   auto shuffled = PixelOrder::make(ZQPixelOrderType::randomFixed, 1, 0, ZQPixelOrderOptions::none,
//                                    PixelOrder::randomOrderedPixelRefs(refs), 0);
//
// ZQPixelOrder is its archived object form, which the keyed archives of stored
// effects and effect templates hold.

#include "TarnovelBase/EffectPixelRef.h"
#include "platform/archive/Archivable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace tarnovel::platform {
class Encoder;
class Decoder;
template <class T>
struct CodingTraits;
}  // namespace tarnovel::platform

namespace tarnovel {

// The kind of order: a category in the upper half (value & 0xFFFF0000,
// category = value / 65536) and an index in the low byte; in the sorted
// categories 0x400 means ascending and 0x800 descending. 0 is no type. A
// stored value that is not listed here is kept as it is; the effect runtime
// orders it like left to right.
enum class ZQPixelOrderType : std::uint64_t {
  leftToRight = 0x10000,      // direction angle 0
  rightToLeft = 0x10001,      // pi
  bottomToTop = 0x10002,      // 3 pi / 2
  topToBottom = 0x10003,      // pi / 2
  direction315 = 0x10004,     // 7 pi / 4
  direction135 = 0x10005,     // 3 pi / 4
  direction45 = 0x10006,      // pi / 4
  direction225 = 0x10007,     // 5 pi / 4
  customDirection = 0x10008,  // -angle
  byShortNameAscending = 0x20400,
  byShortNameDescending = 0x20800,
  byAddressAscending = 0x30400,
  byAddressDescending = 0x30800,
  // A random order made once and kept in orderedPixelRefs.
  randomFixed = 0x80000,
  // A random order the effect runtime draws itself (orderedPixelRefs unused).
  randomVariable = 0x80001,
  // The order given by orderedPixelRefs.
  customOrder = 0x90000,
};

// Origin and variants, bits of an unsigned integer; combine them with |.
// Neither fromCenter nor toCenter means start to end. Bits not listed here
// are kept as they are.
enum class ZQPixelOrderOptions : std::uint64_t {
  none = 0,
  // With a centre origin the distance from the centre keeps its sign.
  signedDistance = 0x1,
  // With a centre origin, centre and distances come from the step positions.
  distanceByPosition = 0x2,
  // Direction orders use real distances along the direction, not ranks.
  considerSpacing = 0x10,
  // The order runs from the centre outwards.
  fromCenter = 0x100,
  // The order runs from both ends towards the centre.
  toCenter = 0x200,
};
constexpr ZQPixelOrderOptions operator|(ZQPixelOrderOptions a, ZQPixelOrderOptions b) {
  return static_cast<ZQPixelOrderOptions>(std::to_underlying(a) | std::to_underlying(b));
}
constexpr bool contains(ZQPixelOrderOptions options, ZQPixelOrderOptions option) {
  return (std::to_underlying(options) & std::to_underlying(option)) != 0;
}

// Whether an effect's pixels are whole fixtures or beam groups; effects keep
// it as this unsigned integer code.
enum class ZQPixelOrderGranularity : std::uint64_t {
  // One pixel per fixture; what a new effect starts with.
  fixture = 0,
  // One pixel per beam group.
  segment = 1,
};

using PixelRefSet = std::set<EffectPixelRef>;
// Step positions (never NaN) to the pixels that share that step; steps
// follow the positions' numeric order.
using OrderedPixelRefs = std::map<double, PixelRefSet>;

class PixelOrder {
 public:
  // Stores the values unchanged, except that a block size below 2 becomes 1.
  // A type of 0 is a programming error and stops the program.
  PixelOrder(ZQPixelOrderType type, std::int64_t blockSize, std::int64_t repeatInterval,
             ZQPixelOrderOptions options, std::optional<OrderedPixelRefs> orderedPixelRefs, double angle);
  static std::shared_ptr<const PixelOrder> make(ZQPixelOrderType type, std::int64_t blockSize,
                                                std::int64_t repeatInterval, ZQPixelOrderOptions options,
                                                std::optional<OrderedPixelRefs> orderedPixelRefs,
                                                double angle);
  // What a new effect starts with: left to right, block size 1, no
  // repetition, no options, no ordered pixel refs, angle 0.
  static std::shared_ptr<const PixelOrder> makeDefault();

  ZQPixelOrderType type() const { return type_; }
  // Radians; the direction of a custom-direction order, 0 for all others.
  double angle() const { return angle_; }
  // Consecutive steps merged into one (1 = none). At least 1 when made here;
  // a stored form may hold less, which the effect runtime takes as 1.
  std::int64_t blockSize() const { return blockSize_; }
  // The order starts again after this many steps; 0 = no repetition.
  std::int64_t repeatInterval() const { return repeatInterval_; }
  ZQPixelOrderOptions options() const { return options_; }
  // The explicit order of random-fixed and custom orders.
  const std::optional<OrderedPixelRefs>& orderedPixelRefs() const { return orderedPixelRefs_; }

  static constexpr std::uint64_t category(ZQPixelOrderType type) {
    return std::to_underlying(type) & 0xFFFF0000u;
  }
  static constexpr std::uint64_t index(ZQPixelOrderType type) { return std::to_underlying(type) & 0xFFu; }
  // 0x10000 ... 0x1FFFF.
  static constexpr bool isDirectional(ZQPixelOrderType type) {
    return std::to_underlying(type) >= 0x10000 && std::to_underlying(type) <= 0x1FFFF;
  }
  // Neither random nor custom (below 0x80000 or above 0x9FFFF).
  static constexpr bool allowsOrigin(ZQPixelOrderType type) {
    return std::to_underlying(type) < 0x80000 || std::to_underlying(type) > 0x9FFFF;
  }
  // Categories 1, 2, 3 and 8.
  static constexpr bool allowsBeamGranularity(ZQPixelOrderType type) {
    const std::uint64_t value = std::to_underlying(type);
    if (value < 0x10000 || value > 0x8FFFF) return false;
    const std::uint64_t number = value >> 16;
    return number == 1 || number == 2 || number == 3 || number == 8;
  }
  bool isDirectional() const { return isDirectional(type_); }
  bool allowsOrigin() const { return allowsOrigin(type_); }
  bool allowsBeamGranularity() const { return allowsBeamGranularity(type_); }

  // The ordered pixel refs of a random-fixed order over the refs: the refs
  // shuffled with the system's random generator, the k-th alone at position
  // k. Any thread.
  static OrderedPixelRefs randomOrderedPixelRefs(const PixelRefSet& refs);

  // "[PixelOrder category=10000, index=8, blockSize=1, repeatInterval=0,
  // orderedPixelRefs=nil]"; a map reads {0.0: {<ref>, <ref>}, 1.0: {<ref>}}.
  std::string description() const;

  // An object of the keys "type" (always), "angle" (custom direction only),
  // "blockSize" (2 or more), "repeatInterval" (1 or more), "options" (not 0)
  // and "orderedPixelRefs" (when present: [position, [refs...], ...]).
  // Reading takes a stored block size unchanged, refuses a type of 0 and NaN
  // positions (dataCorrupted), and logs a warning for a block size below 1
  // or a negative repeat interval, which only damaged data holds.
  void encode(platform::Encoder& encoder) const;
  static PixelOrder decode(platform::Decoder& decoder);

 private:
  struct AsStored {};
  PixelOrder(AsStored, ZQPixelOrderType type, std::int64_t blockSize, std::int64_t repeatInterval,
             ZQPixelOrderOptions options, std::optional<OrderedPixelRefs> orderedPixelRefs, double angle);

  ZQPixelOrderType type_;
  double angle_;
  std::int64_t blockSize_;
  std::int64_t repeatInterval_;
  ZQPixelOrderOptions options_;
  std::optional<OrderedPixelRefs> orderedPixelRefs_;
};

// Archived as "ZQPixelOrder" with the integers "type", "blockSize", "repeat"
// (the repeat interval) and "options", and "orderedPixelRefs": a dictionary
// from the position (a real number) to a set of ZQEffectPixelRef objects, or
// nil. The angle is not archived: an order read back has angle 0. Archives of
// older versions hold "pixelRefs" instead, a list whose k-th ref is alone at
// position k.
//
// An archive whose type is missing, zero or negative, whose options are
// negative, or whose pixel refs are arranged otherwise, makes no object.
class ZQPixelOrder : public platform::Archivable {
 public:
  static constexpr std::string_view archivedClassName = "ZQPixelOrder";
  static constexpr bool supportsSecureCoding = true;

  // None (reported with softAssert) for a null order.
  static std::shared_ptr<ZQPixelOrder> initWithPixelOrder(std::shared_ptr<const PixelOrder> pixelOrder);

  // Never null.
  const std::shared_ptr<const PixelOrder>& pixelOrder() const { return pixelOrder_; }

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  friend void registerPixelOrderArchivedClasses();
  ZQPixelOrder() = default;
  explicit ZQPixelOrder(std::shared_ptr<const PixelOrder> pixelOrder) : pixelOrder_(std::move(pixelOrder)) {}
  static std::shared_ptr<platform::Archivable> makeForDecoding(platform::KeyedUnarchiver&);

  std::shared_ptr<const PixelOrder> pixelOrder_;
};

// Registers ZQPixelOrder and ZQEffectPixelRef with the archive's class
// registry (once).
void registerPixelOrderArchivedClasses();

}  // namespace tarnovel

namespace tarnovel::platform {
// The raw values, whatever they are: a value this version does not list is
// kept, not refused.
template <>
struct CodingTraits<tarnovel::ZQPixelOrderType> {
  static void encode(Encoder& encoder, tarnovel::ZQPixelOrderType type);
  static tarnovel::ZQPixelOrderType decode(Decoder& decoder);
};
template <>
struct CodingTraits<tarnovel::ZQPixelOrderOptions> {
  static void encode(Encoder& encoder, tarnovel::ZQPixelOrderOptions options);
  static tarnovel::ZQPixelOrderOptions decode(Decoder& decoder);
};
template <>
struct CodingTraits<tarnovel::ZQPixelOrderGranularity> {
  static void encode(Encoder& encoder, tarnovel::ZQPixelOrderGranularity granularity);
  static tarnovel::ZQPixelOrderGranularity decode(Decoder& decoder);
};

// The keyed form of the order a pointer holds; null is written and read as nil.
template <>
struct CodingTraits<std::shared_ptr<const tarnovel::PixelOrder>> {
  static void encode(Encoder& encoder, const std::shared_ptr<const tarnovel::PixelOrder>& order);
  static std::shared_ptr<const tarnovel::PixelOrder> decode(Decoder& decoder);
};
}  // namespace tarnovel::platform
