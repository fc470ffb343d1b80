#include "TarnovelBase/FixtureType.h"

#include "platform/coding/Coding.h"
#include "platform/strings/LocalizedStrings.h"

namespace tarnovel {

namespace {

struct TypeEntry {
  std::int64_t code;
  std::string_view nameKey;
  ZQFixtureTypeTraits traits;
};

// shape, pixelGrid, strip, array, hasBeams, panTilt, nonPixelBeams, bar,
// showsBeamType, showsBeamSpread, beamOptics
constexpr ZQFixtureTypeTraits kNoTraits{};
constexpr ZQFixtureTypeTraits kRoundBeams{1, false, false, false, true, false, true, false, true, true, true};
constexpr ZQFixtureTypeTraits kRoundMovingBeams{1,    false, false, false, true, true,
                                                true, false, true,  true,  true};
constexpr ZQFixtureTypeTraits kSquareBeams{2,    false, false, false, true, false,
                                           true, false, true,  true,  true};

constexpr std::array<TypeEntry, 16> kTypes{{
    {0, "FixtureType-Unknown", kNoTraits},
    {1, "FixtureType-PAR", kRoundBeams},
    {2, "FixtureType-MovingHead", kRoundMovingBeams},
    {3, "FixtureType-Scanner", kRoundMovingBeams},
    {4, "FixtureType-Roller", kRoundMovingBeams},
    {5, "FixtureType-LightBulb", {1, false, false, false, true, false, true, false, false, false, false}},
    {6, "FixtureType-Laser", kNoTraits},
    {7, "FixtureType-Blinder", kSquareBeams},
    {8, "FixtureType-Strobe", kSquareBeams},
    {9, "FixtureType-Panel", kSquareBeams},
    {11, "FixtureType-LEDStrip", {3, true, true, false, true, false, false, false, false, false, false}},
    {12, "FixtureType-LEDMatrix", {2, true, false, false, true, false, false, false, false, false, false}},
    {15, "FixtureType-LEDBar", {2, false, false, false, true, false, true, true, true, true, true}},
    {41, "FixtureType-PARArray", {1, false, false, true, true, false, true, false, true, true, true}},
    {42, "FixtureType-MovingHeadArray", {1, false, false, true, true, true, true, false, true, true, true}},
    {70, "FixtureType-FogMachine", kNoTraits},
}};

const TypeEntry& entryFor(std::int64_t code) {
  for (const TypeEntry& entry : kTypes)
    if (entry.code == code) return entry;
  return kTypes[0];
}

}  // namespace

const ZQFixtureTypeTraits& ZQFixtureTypeTraitsForType(std::int64_t type) {
  return entryFor(type).traits;
}

std::string_view nameKey(ZQFixtureType type) {
  return entryFor(std::to_underlying(type)).nameKey;
}

std::string localizedName(ZQFixtureType type) {
  return platform::localizedString(nameKey(type));
}

bool isPixelType(ZQFixtureType type) {
  return type == ZQFixtureType::LEDStrip || type == ZQFixtureType::LEDMatrix || type == ZQFixtureType::LEDBar;
}

bool ZQFixtureTypeIsStrobeOrPanel(std::int64_t type) {
  return type == 8 || type == 9;
}

bool allowsLayoutCode(ZQFixtureType type, std::int64_t code) {
  switch (type) {
    case ZQFixtureType::LEDStrip:
    case ZQFixtureType::LEDMatrix:
      return code >= 2 && code <= 5;
    case ZQFixtureType::LEDBar:
      return true;
    default:
      return false;
  }
}

PixelGridSize defaultPixelGrid(ZQFixtureType type) {
  switch (type) {
    case ZQFixtureType::LEDStrip:
      return {8, 1};
    case ZQFixtureType::LEDMatrix:
      return {5, 5};
    default:
      return {1, 1};
  }
}

std::int64_t defaultBeamType(ZQFixtureType type) {
  switch (type) {
    case ZQFixtureType::scanner:
      return 2;
    case ZQFixtureType::lightBulb:
    case ZQFixtureType::blinder:
    case ZQFixtureType::strobe:
    case ZQFixtureType::panel:
    case ZQFixtureType::LEDBar:
      return 1;
    default:
      return 0;
  }
}

ZQFixtureType initFromHueArchetype(std::string_view archetype) {
  using enum ZQFixtureType;
  static constexpr std::pair<std::string_view, ZQFixtureType> kArchetypes[] = {
      {"bollard", PAR},
      {"ceiling_round", PAR},
      {"ceiling_square", PAR},
      {"double_spot", PAR},
      {"flexible_lamp", PAR},
      {"floor_lantern", PAR},
      {"floor_shade", PAR},
      {"ground_spot", PAR},
      {"hue_bloom", PAR},
      {"hue_centris", PAR},
      {"hue_go", PAR},
      {"hue_iris", PAR},
      {"hue_play_wallwasher", PAR},
      {"pendant_long", PAR},
      {"pendant_round", PAR},
      {"pendant_spot", PAR},
      {"recessed_ceiling", PAR},
      {"recessed_floor", PAR},
      {"single_spot", PAR},
      {"table_shade", PAR},
      {"table_wash", PAR},
      {"twilight", PAR},
      {"twilight_back", PAR},
      {"twilight_front", PAR},
      {"wall_lantern", PAR},
      {"wall_shade", PAR},
      {"wall_spot", PAR},
      {"candle_bulb", lightBulb},
      {"classic_bulb", lightBulb},
      {"edison_bulb", lightBulb},
      {"ellipse_bulb", lightBulb},
      {"flood_bulb", lightBulb},
      {"large_globe_bulb", lightBulb},
      {"luster_bulb", lightBulb},
      {"small_globe_bulb", lightBulb},
      {"spot_bulb", lightBulb},
      {"sultan_bulb", lightBulb},
      {"triangle_bulb", lightBulb},
      {"vintage_bulb", lightBulb},
      {"vintage_candle_bulb", lightBulb},
      {"christmas_tree", LEDStrip},
      {"hue_lightstrip", LEDStrip},
      {"hue_lightstrip_pc", LEDStrip},
      {"hue_lightstrip_tv", LEDStrip},
      {"hue_neon", LEDStrip},
      {"hue_omniglow", LEDStrip},
      {"string_globe", LEDStrip},
      {"string_light", LEDStrip},
      {"string_permanent", LEDStrip},
      {"ceiling_horizontal", LEDBar},
      {"ceiling_tube", LEDBar},
      {"hue_play", LEDBar},
      {"hue_signe", LEDBar},
      {"hue_tube", LEDBar},
      {"wall_washer", LEDBar},
  };
  for (const auto& [name, type] : kArchetypes)
    if (name == archetype) return type;
  return unknown;
}

std::string localizedName(ZQBeamShape shape) {
  switch (shape) {
    case ZQBeamShape::round:
      return platform::localizedString("BeamShape-Round");
    case ZQBeamShape::flat:
      return platform::localizedString("BeamShape-Flat");
  }
  return {};
}

std::string localizedName(ZQBeamType type) {
  switch (type) {
    case ZQBeamType::spot:
      return platform::localizedString("BeamType-Spot");
    case ZQBeamType::wash:
      return platform::localizedString("BeamType-Wash");
    case ZQBeamType::beam:
      return platform::localizedString("BeamType-Beam");
  }
  return {};
}

}  // namespace tarnovel

namespace tarnovel::platform {

void CodingTraits<ZQFixtureType>::encode(Encoder& encoder, ZQFixtureType type) {
  RawValueCoding<ZQFixtureType>::encode(encoder, type);
}
ZQFixtureType CodingTraits<ZQFixtureType>::decode(Decoder& decoder) {
  return RawValueCoding<ZQFixtureType>::decode(decoder);
}

void CodingTraits<ZQBeamShape>::encode(Encoder& encoder, ZQBeamShape shape) {
  RawValueCoding<ZQBeamShape>::encode(encoder, shape);
}
ZQBeamShape CodingTraits<ZQBeamShape>::decode(Decoder& decoder) {
  return RawValueCoding<ZQBeamShape>::decode(decoder);
}

}  // namespace tarnovel::platform
