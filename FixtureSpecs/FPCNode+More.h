#pragma once

// Node accessors that pick a wheel by its number, and the standard features
// that each level of a payload container holds.
//
//   ColorWheelPayload wheel = colorWheelPayload(node, 1);   // node.colorWheel1Payload()
//   setGoboWheelPayload(node, payload, 2);                  // node.setGoboWheel2Payload(payload)
//
// They take the node by its own type, so that a final node class binds the
// accessor statically; an FPCNode& works too. Colour and gobo wheels are
// numbered 0 ... 2, prism wheels 0 and 1; any other number is a programming
// error and stops the program with "Bad wheel index <n>!".

#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPLevel.h"
#include "TarnovelBase/EnumerationSupport.h"
#include "TarnovelBase/Feature.h"
#include "TarnovelBase/FeaturePayload.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <span>

namespace tarnovel {

namespace fpc_node_more_detail {
[[noreturn]] void badWheelIndex(int wheel);
}  // namespace fpc_node_more_detail

template <std::derived_from<FPCNode> Node>
ColorWheelPayload colorWheelPayload(const Node& node, int wheel) {
  switch (wheel) {
    case 0:
      return node.colorWheel0Payload();
    case 1:
      return node.colorWheel1Payload();
    case 2:
      return node.colorWheel2Payload();
  }
  fpc_node_more_detail::badWheelIndex(wheel);
}

template <std::derived_from<FPCNode> Node>
GoboWheelPayload goboWheelPayload(const Node& node, int wheel) {
  switch (wheel) {
    case 0:
      return node.goboWheel0Payload();
    case 1:
      return node.goboWheel1Payload();
    case 2:
      return node.goboWheel2Payload();
  }
  fpc_node_more_detail::badWheelIndex(wheel);
}

template <std::derived_from<FPCNode> Node>
PrismWheelPayload prismWheelPayload(const Node& node, int wheel) {
  switch (wheel) {
    case 0:
      return node.prismWheel0Payload();
    case 1:
      return node.prismWheel1Payload();
  }
  fpc_node_more_detail::badWheelIndex(wheel);
}

template <std::derived_from<FPCNode> Node>
void setColorWheelPayload(Node& node, const ColorWheelPayload& payload, int wheel) {
  switch (wheel) {
    case 0:
      return node.setColorWheel0Payload(payload);
    case 1:
      return node.setColorWheel1Payload(payload);
    case 2:
      return node.setColorWheel2Payload(payload);
  }
  fpc_node_more_detail::badWheelIndex(wheel);
}

template <std::derived_from<FPCNode> Node>
void setGoboWheelPayload(Node& node, const GoboWheelPayload& payload, int wheel) {
  switch (wheel) {
    case 0:
      return node.setGoboWheel0Payload(payload);
    case 1:
      return node.setGoboWheel1Payload(payload);
    case 2:
      return node.setGoboWheel2Payload(payload);
  }
  fpc_node_more_detail::badWheelIndex(wheel);
}

template <std::derived_from<FPCNode> Node>
void setPrismWheelPayload(Node& node, const PrismWheelPayload& payload, int wheel) {
  switch (wheel) {
    case 0:
      return node.setPrismWheel0Payload(payload);
    case 1:
      return node.setPrismWheel1Payload(payload);
  }
  fpc_node_more_detail::badWheelIndex(wheel);
}

namespace fpc_node_more_detail {
template <FPLevel wanted, std::size_t count>
constexpr std::array<StandardFeature, count> standardFeaturesOfLevel() {
  std::array<StandardFeature, count> features{};
  std::size_t next = 0;
  for (StandardFeature feature : allCases<StandardFeature>())
    if (level(feature) == wanted) features[next++] = feature;
  return features;
}
inline constexpr auto segmentLevelFeatures = standardFeaturesOfLevel<FPLevel::segment, 4>();
inline constexpr auto fixtureLevelFeatures = standardFeaturesOfLevel<FPLevel::fixture, 17>();
}  // namespace fpc_node_more_detail

// The standard features stored at a level, in StandardFeature order: at the
// segment level intensity, colour, pan/tilt and shutter; at the fixture level
// the other 17. Reading old payload stores uses them to place each feature.
constexpr std::span<const StandardFeature> standardFeatures(FPLevel level) {
  if (level == FPLevel::segment) return fpc_node_more_detail::segmentLevelFeatures;
  return fpc_node_more_detail::fixtureLevelFeatures;
}

}  // namespace tarnovel
