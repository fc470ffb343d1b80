#pragma once

// Fixture types and beam shapes: the integer codes that profiles store, the
// per-type traits that decide drawing and editing, and the classification of
// Hue lights by archetype.

#include <array>
#include <cstdint>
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

// Stored as its integer code. Any code may be held: codes without a case
// (10, 13, ...) behave like `unknown` in every function below.
enum class ZQFixtureType : std::int64_t {
  unknown = 0,
  PAR = 1,
  movingHead = 2,
  scanner = 3,
  roller = 4,
  lightBulb = 5,
  laser = 6,
  blinder = 7,
  strobe = 8,
  panel = 9,
  LEDStrip = 11,
  LEDMatrix = 12,
  LEDBar = 15,
  PARArray = 41,
  movingHeadArray = 42,
  fogMachine = 70,
};

// The types offered to the user, in the order the fixture library lists them
// (15 entries; the roller is not offered).
inline constexpr std::array<ZQFixtureType, 15> kAllFixtureTypes{
    ZQFixtureType::lightBulb, ZQFixtureType::PAR,        ZQFixtureType::movingHead,
    ZQFixtureType::scanner,   ZQFixtureType::LEDBar,     ZQFixtureType::LEDStrip,
    ZQFixtureType::LEDMatrix, ZQFixtureType::panel,      ZQFixtureType::blinder,
    ZQFixtureType::strobe,    ZQFixtureType::PARArray,   ZQFixtureType::movingHeadArray,
    ZQFixtureType::laser,     ZQFixtureType::fogMachine, ZQFixtureType::unknown,
};

// The constant traits of one fixture type. The flags are single bytes so that
// the record has the layout the class-based code expects.
struct ZQFixtureTypeTraits {
  // The shape of the type's icon on the stage plan: 1 round, 2 square, 3 strip, 0 none.
  std::int64_t shape = 0;
  bool pixelGrid = false;
  bool strip = false;
  bool array = false;
  bool hasBeams = false;
  bool panTilt = false;
  bool nonPixelBeams = false;
  bool bar = false;
  bool showsBeamType = false;
  bool showsBeamSpread = false;
  bool beamOptics = false;

  friend bool operator==(const ZQFixtureTypeTraits&, const ZQFixtureTypeTraits&) = default;
};

// The traits of a type code; unknown codes get the record with every flag off.
const ZQFixtureTypeTraits& ZQFixtureTypeTraitsForType(std::int64_t type);
inline const ZQFixtureTypeTraits& traits(ZQFixtureType type) {
  return ZQFixtureTypeTraitsForType(std::to_underlying(type));
}

// The localisation key of the type's name ("FixtureType-MovingHead").
std::string_view nameKey(ZQFixtureType type);
// The type's name from the default strings table.
std::string localizedName(ZQFixtureType type);

inline std::int64_t stageItemShape(ZQFixtureType type) {
  return traits(type).shape;
}

inline bool isPixelGrid(ZQFixtureType type) {
  return traits(type).pixelGrid;
}
inline bool isStrip(ZQFixtureType type) {
  return traits(type).strip;
}
inline bool isArray(ZQFixtureType type) {
  return traits(type).array;
}
inline bool hasBeams(ZQFixtureType type) {
  return traits(type).hasBeams;
}
inline bool hasPanTilt(ZQFixtureType type) {
  return traits(type).panTilt;
}
inline bool hasNonPixelBeams(ZQFixtureType type) {
  return traits(type).nonPixelBeams;
}
inline bool isBar(ZQFixtureType type) {
  return traits(type).bar;
}
inline bool hasBeamOptics(ZQFixtureType type) {
  return traits(type).beamOptics;
}
// LED strip, LED matrix and LED bar.
bool isPixelType(ZQFixtureType type);
// Strobe and panel; the stored beam shape of these is checked on loading.
bool ZQFixtureTypeIsStrobeOrPanel(std::int64_t type);

// Whether the beam-layout code applies to the type (the code's meaning is
// the beam layouts'): 2...5 for LED strip and matrix, any for LED bar.
bool allowsLayoutCode(ZQFixtureType type, std::int64_t code);

struct PixelGridSize {
  std::int64_t columns = 1;
  std::int64_t rows = 1;
  friend bool operator==(const PixelGridSize&, const PixelGridSize&) = default;
};
// (8, 1) for an LED strip, (5, 5) for an LED matrix, (1, 1) otherwise.
PixelGridSize defaultPixelGrid(ZQFixtureType type);

// The beam type a new profile of the type gets (2 scanner; 1 bulb, blinder,
// strobe, panel, LED bar; 0 otherwise).
std::int64_t defaultBeamType(ZQFixtureType type);

// The optical character of a profile's beam; stored as its integer code.
enum class ZQBeamType : std::int64_t { spot = 0, wash = 1, beam = 2 };

// "BeamType-Spot", "BeamType-Wash", "BeamType-Beam" from the default strings
// table; a code without a case (only possible from damaged data) gives an
// empty text.
std::string localizedName(ZQBeamType type);

// The beam type a new profile of the fixture type gets (defaultBeamType).
inline ZQBeamType ZQDefaultBeamTypeForFixtureType(ZQFixtureType type) {
  return static_cast<ZQBeamType>(defaultBeamType(type));
}

// The type of a Hue light by its archetype text (exact, case-sensitive);
// archetypes we do not know give `unknown`.
ZQFixtureType initFromHueArchetype(std::string_view archetype);

// Stored as its integer code: 0 round, 1 flat.
enum class ZQBeamShape : std::int64_t { round = 0, flat = 1 };

// "BeamShape-Round" / "BeamShape-Flat" from the default strings table; a
// code without a case (only possible from damaged data) gives an empty text.
std::string localizedName(ZQBeamShape shape);

}  // namespace tarnovel

// Keyed serialised forms: the integer code as a single value. Any integer
// reads back as it was stored (codes without a case behave as unknown).
namespace tarnovel::platform {
template <>
struct CodingTraits<ZQFixtureType> {
  static void encode(Encoder& encoder, ZQFixtureType type);
  static ZQFixtureType decode(Decoder& decoder);
};
template <>
struct CodingTraits<ZQBeamShape> {
  static void encode(Encoder& encoder, ZQBeamShape shape);
  static ZQBeamShape decode(Decoder& decoder);
};
}  // namespace tarnovel::platform
