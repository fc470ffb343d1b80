#pragma once

// The payloads that depend on what a fixture can do: the default look (a
// colour fixture with a colour wheel starts white, one without in a fixed
// blue; a shutter in the first state it supports; a speed channel in the
// first tracking mode it offers), the dark look, and the black colour. They
// answer from the feature spec protocols, so DMX and Hue specs are served
// alike. Each rule comes as the payload and as a write into a node.
//
//   node.setShutterPayload(defaultPayload(*fixtureSpec.shutter()));
//   writeDarkPayload(node, *fixtureSpec.iris());

#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "TarnovelBase/FeaturePayload.h"
#include "TarnovelBase/FixturePosition.h"
#include "platform/core/IndexSet.h"

#include <cstdint>
#include <utility>

namespace tarnovel {

class FixtureSpec;

OnOffPayload defaultPayload(const OnOffSpec& spec);          // on
OnOffPayload darkPayload(const OnOffSpec& spec);             // off
IntensityPayload defaultPayload(const IntensitySpec& spec);  // 1.0
IntensityPayload darkPayload(const IntensitySpec& spec);     // 0.0
IrisPayload defaultPayload(const IrisSpec& spec);            // the largest iris
IrisPayload darkPayload(const IrisSpec& spec);               // the smallest iris
// Looks at the fixture spec's colour wheel 0.
ColorPayload defaultPayload(const ColorSpec& spec, const FixtureSpec& fixtureSpec);
ColorPayload blackPayload(const ColorSpec& spec);
// The neutral slot's colour (white when it converts to none); a neutral slot
// outside the colours stops the program.
ColorWheelPayload defaultPayload(const ColorWheelSpec& spec);
GoboWheelPayload defaultPayload(const GoboWheelSpec& spec);
PrismWheelPayload defaultPayload(const PrismWheelSpec& spec);
ShutterPayload defaultPayload(const ShutterSpec& spec);
ShutterPayload darkPayload(const ShutterSpec& spec);
SpeedPayload defaultPayload(const SpeedSpec& spec);

void writeDefaultPayload(FPCNode& node, const OnOffSpec& spec);
void writeDarkPayload(FPCNode& node, const OnOffSpec& spec);
void writeDefaultPayload(FPCNode& node, const IntensitySpec& spec);
void writeDarkPayload(FPCNode& node, const IntensitySpec& spec);
void writeDefaultPayload(FPCNode& node, const IrisSpec& spec);
void writeDarkPayload(FPCNode& node, const IrisSpec& spec);
void writeDefaultPayload(FPCNode& node, const ColorSpec& spec, const FixtureSpec& fixtureSpec);
void writeBlackPayload(FPCNode& node, const ColorSpec& spec);
// The wheel payloads go to the spec's own wheel.
void writeDefaultPayload(FPCNode& node, const ColorWheelSpec& spec);
void writeDefaultPayload(FPCNode& node, const GoboWheelSpec& spec);
void writeDefaultPayload(FPCNode& node, const PrismWheelSpec& spec);
void writeDefaultPayload(FPCNode& node, const ShutterSpec& spec);
void writeDarkPayload(FPCNode& node, const ShutterSpec& spec);
void writeDefaultPayload(FPCNode& node, const SpeedSpec& spec);

// Pan and tilt (radians) clamped into the allowed ranges: raised to the
// lower bound, then lowered to the upper bound.
FixturePosition clampedPosition(const PanTiltSpec& spec, double panAngle, double tiltAngle);
double clampedTilt(const PanTiltSpec& spec, double tiltAngle);

// Calls visit(node) for each node the feature lives on: the segment nodes of
// `segments` (ascending) for intensity, colour, pan/tilt and shutter, the
// fixture-level node once for every other feature. A segment index above
// 65535 stops the program.
template <class Container, class Visit>
void visitFeatureNodes(Container& container, const platform::IndexSet& segments, const FeatureSpec& spec,
                       Visit&& visit);

// The segments of every beam group of the spec that spans one of the
// segments (a segment at or beyond the spec's segment count stops the
// program).
platform::IndexSet beamGroupSegmentIndexes(const platform::IndexSet& segments, const FeatureSpec& spec);

// ---- Implementation of the template

namespace default_payloads_detail {
bool storedPerSegment(const FeatureSpec& spec);
std::uint16_t checkedSegmentIndex(std::uint64_t segment);
}  // namespace default_payloads_detail

template <class Container, class Visit>
void visitFeatureNodes(Container& container, const platform::IndexSet& segments, const FeatureSpec& spec,
                       Visit&& visit) {
  if (!default_payloads_detail::storedPerSegment(spec)) {
    auto&& node = container.node(FPCNodeSelector::fixture);
    visit(node);
    return;
  }
  for (const platform::IndexRange& range : segments.ranges())
    for (std::uint64_t segment = range.location; segment < range.end(); ++segment) {
      auto&& node =
          container.node(FPCNodeSelector::segment(default_payloads_detail::checkedSegmentIndex(segment)));
      visit(node);
    }
}

}  // namespace tarnovel
