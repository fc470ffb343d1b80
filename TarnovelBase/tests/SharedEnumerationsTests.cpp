#include "TarnovelBase/SharedEnumerations.h"

#include "TarnovelBase/OSCError.h"
#include "TarnovelBase/TarnovelError.h"
#include "platform/strings/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tarnovel {
namespace {

using platform::localizedString;

// The raw values of 0...1100 that an enumeration accepts, in ascending order.
template <typename E>
std::vector<int> acceptedRawValues() {
  std::vector<int> raws;
  for (int raw = -200; raw <= 1100; ++raw)
    if (auto value = initFromRawValue<E>(raw)) {
      EXPECT_EQ(rawValue(*value), raw);
      raws.push_back(raw);
    }
  return raws;
}

TEST(SharedEnumerations, RawValuesAreExactlyTheListedOnes) {
  using V = std::vector<int>;
  EXPECT_EQ(acceptedRawValues<ShutterState>(), (V{0, 1, 2, 3, 4, 5, 6, 9, 10, 19, 20, 23, 24, 25, 26}));
  EXPECT_EQ(acceptedRawValues<SpeedMode>(), (V{0, 1, 2, 3, 4, 10, 11, 15}));
  EXPECT_EQ(acceptedRawValues<GoboRotationMode>(), (V{0, 1, 2, 3, 10}));
  EXPECT_EQ(acceptedRawValues<PrismRotationMode>(), (V{0, 1, 2, 3, 10}));
  EXPECT_EQ(acceptedRawValues<FrostState>(), (V{0, 1, 2, 10, 11}));
  EXPECT_EQ(acceptedRawValues<PrismType>(), (V{0, 2, 3, 4, 5, 6, 8, 10, 16, 103, 104, 105, 106, 999}));
  EXPECT_EQ(acceptedRawValues<InfiniteMovementMode>(), (V{0, 1, 2}));
  EXPECT_EQ(acceptedRawValues<OnOffState>(), (V{0, 1}));
  EXPECT_EQ(acceptedRawValues<GoboShakeMode>(), (V{0, 1}));
  EXPECT_EQ(acceptedRawValues<MergeMode>(), (V{0, 1}));
  EXPECT_EQ(acceptedRawValues<FixtureIconSize>(), (V{0, 1}));
  EXPECT_EQ(acceptedRawValues<ZQDimension>(), (V{0, 1}));
  // An 8-bit raw type must not accept a wider number that wraps onto a case.
  EXPECT_EQ(initFromRawValue<ShutterState>(256 + 19), std::nullopt);
  EXPECT_EQ(initFromRawValue<ShutterState>(std::numeric_limits<std::int64_t>::min()), std::nullopt);
}

TEST(SharedEnumerations, CaseOrder) {
  EXPECT_EQ(initFromRawValue<SpeedMode>(1), SpeedMode::vector);
  EXPECT_EQ(initFromRawValue<SpeedMode>(2), SpeedMode::trackingSlow);
  EXPECT_EQ(allCases<SpeedMode>()[4], SpeedMode::vector);
  EXPECT_EQ(initFromRawValue<ShutterState>(19), ShutterState::randomSyncStrobe);
  EXPECT_EQ(allCases<ShutterState>().size(), 15u);
  EXPECT_EQ(allCases<ShutterState>()[7], ShutterState::pulseOpening);
  ASSERT_EQ(allCases<FrostState>().size(), 5u);
  EXPECT_EQ(allCases<FrostState>()[0], FrostState::off);
  EXPECT_EQ(allCases<FrostState>()[1], FrostState::on);
  EXPECT_EQ(allCases<FrostState>()[2], FrostState::linear);
  EXPECT_EQ(initFromRawValue<PrismType>(999), PrismType::frost);
  EXPECT_EQ(allCases<PrismType>()[8], PrismType::fiveFacetCenter);
}

TEST(SharedEnumerations, LocalizedNamesUseTheirKeys) {
  EXPECT_EQ(localizedName(OnOffState::on), localizedString("HuePlugState-On"));
  EXPECT_EQ(localizedName(ShutterState::strobe), localizedString("ShutterState-Strobe"));
  EXPECT_EQ(localizedName(ShutterState::randomBurstPulse), localizedString("ShutterState-RandomBurstPulse"));
  EXPECT_EQ(localizedName(InfiniteMovementMode::rotatingCCW), localizedString("GoboRotation-CCWRotation"));
  EXPECT_EQ(localizedName(SpeedMode::blackoutWheel), localizedString("SpeedMode-BlackoutWheel"));
  EXPECT_EQ(localizedName(GoboRotationMode::indexed), localizedString("GoboRotation-Indexing"));
  EXPECT_EQ(localizedName(GoboShakeMode::shaking),
            localizedString("ExconFixtureProperty-GoboShakeState-Shake"));
  EXPECT_EQ(localizedName(PrismType::fourFacetLinear), localizedString("PrismName-FourFacetLinear"));
  EXPECT_EQ(localizedName(PrismRotationMode::bouncing), localizedString("PrismRotation-Bounce"));
  EXPECT_EQ(localizedName(FrostState::pulseDecreasing), localizedString("FrostState-PulseDecreasing"));
  EXPECT_EQ(localizedName(ShutterState::syncStrobe), "Synchronised Strobe");
}

template <typename E>
void expectEveryCaseNamed() {
  for (E value : allCases<E>()) {
    std::string name = localizedName(value);
    EXPECT_FALSE(name.empty()) << int(rawValue(value));
    // A key without a text comes back as the key, which always holds a hyphen
    // between area and name; none of our English texts starts like a key.
    EXPECT_EQ(name.find("State-"), std::string::npos) << name;
    EXPECT_EQ(name.find("Mode-"), std::string::npos) << name;
    EXPECT_EQ(name.find("Rotation-"), std::string::npos) << name;
    EXPECT_EQ(name.find("Name-"), std::string::npos) << name;
  }
}

TEST(SharedEnumerations, EveryCaseHasAnEnglishName) {
  expectEveryCaseNamed<OnOffState>();
  expectEveryCaseNamed<ShutterState>();
  expectEveryCaseNamed<InfiniteMovementMode>();
  expectEveryCaseNamed<SpeedMode>();
  expectEveryCaseNamed<GoboRotationMode>();
  expectEveryCaseNamed<GoboShakeMode>();
  expectEveryCaseNamed<PrismType>();
  expectEveryCaseNamed<PrismRotationMode>();
  expectEveryCaseNamed<FrostState>();
}

TEST(SharedEnumerations, ShutterClassification) {
  std::vector<ShutterState> strobes, pulses;
  for (ShutterState state : allCases<ShutterState>()) {
    if (isStrobe(state)) strobes.push_back(state);
    if (isPulse(state)) pulses.push_back(state);
  }
  using enum ShutterState;
  EXPECT_EQ(strobes, (std::vector{strobe, syncStrobe, randomStrobe, randomSyncStrobe, lightningStrobe}));
  EXPECT_EQ(pulses, (std::vector{pulseOpening, pulseClosing, pulseAlternating, burstPulse, randomPulseOpening,
                                 randomPulseClosing, randomPulseAlternating, randomBurstPulse}));
}

TEST(SharedEnumerations, DescriptionsAndDirections) {
  EXPECT_EQ(description(ZQDimension::horizontal), "H");
  EXPECT_EQ(description(ZQDimension::vertical), "V");
  EXPECT_EQ(other(ZQDimension::horizontal), ZQDimension::vertical);
  EXPECT_EQ(other(ZQDimension::vertical), ZQDimension::horizontal);
  EXPECT_EQ(description(RotationDirection::clockwise), "CW");
  EXPECT_EQ(description(RotationDirection::counterclockwise), "CCW");
  EXPECT_EQ(rotationDirectionFromCode(1), RotationDirection::counterclockwise);
  for (std::int64_t code : {0, 2, -1, 100})
    EXPECT_EQ(rotationDirectionFromCode(code), RotationDirection::clockwise);
}

TEST(DimensionsMask, SetAlgebra) {
  const auto h = DimensionsMask::horizontal, v = DimensionsMask::vertical;
  const DimensionsMask both{h, v};
  EXPECT_EQ(both.rawValue, 3u);
  EXPECT_EQ(DimensionsMask::fromMembers(std::vector{v}), v);
  EXPECT_TRUE(DimensionsMask().isEmpty());
  EXPECT_EQ(h | v, both);
  EXPECT_EQ(both & v, v);
  EXPECT_EQ(both ^ h, v);
  EXPECT_EQ(both.subtracting(v), h);
  EXPECT_TRUE(h.isSubset(both));
  EXPECT_FALSE(both.isSubset(h));
  EXPECT_TRUE(both.isSuperset(v));
  EXPECT_TRUE(h.isDisjoint(v));
  EXPECT_FALSE(both.isDisjoint(v));
  EXPECT_TRUE(both.contains(ZQDimension::vertical));
  EXPECT_FALSE(h.contains(ZQDimension::vertical));

  DimensionsMask mask;
  EXPECT_TRUE(mask.insert(h));
  EXPECT_FALSE(mask.insert(h));
  EXPECT_TRUE(mask.contains(h));
  EXPECT_FALSE(mask.remove(v));
  EXPECT_TRUE(mask.remove(h));
  EXPECT_TRUE(mask.isEmpty());
}

TEST(ItemBeamIndex, ConvertsOnlyRealBeamIndexes) {
  EXPECT_EQ(noItemBeamIndex, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(beamIndexFromItemBeamIndex(65535), std::optional<std::uint16_t>(65535));
  EXPECT_EQ(beamIndexFromItemBeamIndex(0), std::optional<std::uint16_t>(0));
  EXPECT_EQ(beamIndexFromItemBeamIndex(65536), std::nullopt);
  EXPECT_EQ(beamIndexFromItemBeamIndex(-1), std::nullopt);
  EXPECT_EQ(beamIndexFromItemBeamIndex(noItemBeamIndex), std::nullopt);
  EXPECT_EQ(itemBeamIndexFromBeamIndex(65535), 65535);
}

TEST(TarnovelError, CasesBridgeWithTheirPositions) {
  struct Case {
    TarnovelError error;
    std::int64_t code;
    std::string debug;
  };
  const Case cases[] = {
      {TarnovelError::generic(), 0, "generic"},
      {TarnovelError::generic("why"), 0, "generic(\"why\")"},
      {TarnovelError::internalInconsistency(), 1, "internalInconsistency"},
      {TarnovelError::decodingError("Bad input."), 2, "decodingError(\"Bad input.\")"},
      {TarnovelError::fpAdoptionError("no"), 3, "fpAdoptionError(\"no\")"},
      {TarnovelError::requiresNewerVersion("6.0"), 4, "requiresNewerVersion(\"6.0\")"},
      {TarnovelError::badParameter(), 5, "badParameter"},
      {TarnovelError::badInput(), 6, "badInput"},
      {TarnovelError::notSupported(), 7, "notSupported"},
      {TarnovelError::notPossible(), 8, "notPossible"},
      {TarnovelError::encodingError(), 9, "encodingError"},
  };
  for (const auto& c : cases) {
    platform::Error bridged = c.error.toError();
    EXPECT_EQ(bridged.domain, kTarnovelErrorDomain);
    EXPECT_EQ(bridged.code, c.code);
    EXPECT_EQ(c.error.debugDescription(), c.debug);
  }
  EXPECT_EQ(TarnovelError::decodingError("a"), TarnovelError::decodingError("a"));
  EXPECT_NE(TarnovelError::decodingError("a"), TarnovelError::decodingError("b"));
  EXPECT_NE(TarnovelError::generic(), TarnovelError::generic("a"));
  EXPECT_EQ(TarnovelError::decodingError("x").toError().userInfo.at("text"), "x");
}

TEST(OSCError, DescriptionsPickTheirKeys) {
  auto text = [](std::string_view key) { return localizedString(key, "ExconLog"); };
  EXPECT_EQ(OSCError::unexpectedNumberOfArguments(1, 0).errorDescription(), text("OSCError-MissingArgument"));
  EXPECT_EQ(OSCError::unexpectedNumberOfArguments(2, 0).errorDescription(), text("OSCError-TooFewArguments"));
  EXPECT_EQ(OSCError::unexpectedNumberOfArguments(0, 1).errorDescription(),
            text("OSCError-TooManyArguments"));
  EXPECT_EQ(OSCError::unexpectedNumberOfArguments(1, 1).errorDescription(),
            text("OSCError-TooManyArguments"));
  EXPECT_EQ(OSCError::malformedAddress("/x").errorDescription(), text("OSCError-MalformedAddress"));
  EXPECT_EQ(OSCError::unknownAddressPart("").errorDescription(), text("OSCError-EmptyAddressPart"));
  EXPECT_EQ(OSCError::unknownMethod("").errorDescription(), text("OSCError-EmptyMethod"));
  EXPECT_EQ(OSCError::internalInconsistency("detail").errorDescription(),
            text("OSCError-InternalInconsistency"));
  EXPECT_EQ(OSCError::tooFewArguments().errorDescription(), text("OSCError-TooFewArguments"));
  EXPECT_EQ(OSCError::tooManyArguments().errorDescription(), text("OSCError-TooManyArguments"));
  EXPECT_EQ(OSCError::notPermitted().errorDescription(), text("OSCError-NotPermitted"));
}

TEST(OSCError, FormattedDescriptionsCarryTheirArgument) {
  EXPECT_EQ(OSCError::badArgument(0).errorDescription(), "Argument 1 of the OSC message is not valid.");
  EXPECT_EQ(OSCError::unknownFeature("Blink").errorDescription(), "Unknown feature “Blink”.");
  EXPECT_EQ(OSCError::unknownCommand("go").errorDescription(), "Unknown command “go”.");
  EXPECT_EQ(OSCError::unknownAddressPart("foo").errorDescription(), "Unknown OSC address part “foo”.");
  EXPECT_EQ(OSCError::unknownMethod("bar").errorDescription(), "Unknown OSC method “bar”.");
  EXPECT_EQ(OSCError::malformedPattern("[a").errorDescription(), "Malformed OSC address pattern “[a”.");
  // A name that looks like a format stays text.
  EXPECT_EQ(OSCError::unknownFeature("%@%d").errorDescription(), "Unknown feature “%@%d”.");
}

}  // namespace
}  // namespace tarnovel
