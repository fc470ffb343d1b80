#pragma once

// Bringing the payloads of older projects up to date. Two groups run at
// different times:
//
// - While an archived container is read (ZQAbstractPersistentFPContainer.h),
//   on its scratch nodes, reading the decoding context:
//     "ZQDocumentCreatedBefore3_2"            wheel definitions
//     "ZQDocumentCreatedBetween2_5And3_1_1"   repair of beam containers'
//                                             definitions
//   plus the keys that older versions wrote without a wheel number ("gobo",
//   "prismType", ...), the pan and tilt stored once per fixture, the shutter
//   and frost speeds kept per state, and the rainbow speed relayed from the
//   beam containers to their fixture container (the fixture container's own
//   scope of the decoding context holds it, so that no later fixture sees
//   it).
// - Once the project's fixtures exist, on each preset's mutable store:
//   migrateLegacyBeamContainers moves one segment per beam to one per beam
//   group (before 3.1) and puts colours and gobos onto the fixture's wheels
//   (before 3.2).
//
//   migrateLegacyBeamContainers(document, *mutableCopy);

#include "FPStorage/TemporaryFPStore.h"
#include "TarnovelBase/Feature.h"

#include <set>
#include <vector>

namespace tarnovel::platform {
class KeyedUnarchiver;
}

namespace tarnovel {

class Document;
class DMXFixture;
class PersistentFPContainer;
class PersistentFPStore;

namespace payload_migration {

// The decoding-context entry through which beam containers relay their
// "rainbowSpeed" to the fixture container being read.
inline constexpr std::string_view kRainbowSpeedKey = "ZQPersistentFPContainerRainbowSpeed";

// Projects before 3.2 (fixture archives): the three colour wheels are
// defined, the gobo wheels when "gobo" is there, prism wheel 0 when
// "prismType" is.
void addWheelDefinitions(const platform::KeyedUnarchiver& coder, std::set<Feature>& keyedFeatures);

// Pan and tilt stored per fixture ("panAngleFromHome", "tiltAngle") go to
// every segment node; panTilt joins the fixture's defined features.
void movePanTiltAnglesToSegments(platform::KeyedUnarchiver& coder, const TemporaryFPCNode::Subnodes& segments,
                                 std::set<Feature>& definedFeatures);

// Projects from 2.5 up to 3.1.1: every segment node defines what the first
// one defines.
void repairSegmentDefinitions(const TemporaryFPCNode::Subnodes& segments);

// The keys of older versions at each level, applied to the decoded node.
void decodeOlderFixtureKeys(TemporaryFPCNode& node, platform::KeyedUnarchiver& coder);
void decodeOlderSegmentKeys(TemporaryFPCNode& node, platform::KeyedUnarchiver& coder);

}  // namespace payload_migration

// For each container of a DMX fixture of the document: beam containers to
// segments (creatorVersionIsBefore3_1), then colour and gobo onto the wheels
// (creatorVersionIsBefore3_2). An immutable store stops the program.
void migrateLegacyBeamContainers(const Document& document, PersistentFPStore& mutableStore);

// The colour at segment 0 goes onto the first colour wheel of the fixture
// that has it (colour wheel 0 when none has it), keeping colour defined only
// when a colour effect covers the fixture; the other colour wheels are
// undefined (all three when the fixture has no colour wheel or colour is
// not defined). An immutable container stops the program.
void migrateColorToColorWheel(PersistentFPContainer& container, const DMXFixture& fixture,
                              const PersistentFPStore& store);
// With two gobo wheels or more, only the wheel that has the gobo of gobo
// wheel 0 stays defined (none when no wheel has it).
void migrateGoboToGoboWheel(PersistentFPContainer& container, const DMXFixture& fixture);

}  // namespace tarnovel
