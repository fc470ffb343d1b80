#pragma once

// Containers that keep the payloads of all levels of a fixture in one
// storage (the persistent containers, the live fixture states and the
// mixing-session containers), and their nodes.
//
// A centralized container is an FPContainer that also has
//   using FeatureKey = Feature or SessionFeature;
//   using Node = ...;                                   // its node type
//   std::int64_t numberOfSegments() const;              // segment levels of its current storage
//   template <FeaturePayload P>
//   PconResult<P> readPayload(const FeatureKey&, FPCNodeSelector) const;
//   template <FeaturePayload P>
//   PconResult<void> writePayload(const P&, const FeatureKey&, FPCNodeSelector);
// taking whatever lock it keeps around each read and write.
//
// A centralized node is its container and its selector:
//   Container& container() const;   FPCNodeSelector selector() const;
// and reads and writes by handing the payload type, the feature and its own
// selector to the container (readCentralizedPayload, writeCentralizedPayload
// below); errors pass through unchanged.

#include "FPStorage/PconError.h"
#include "FPStorage/SessionFeature.h"
#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "TarnovelBase/FeaturePayload.h"

#include <concepts>
#include <cstdint>
#include <type_traits>

namespace tarnovel {

template <class C>
concept CentralizedFPContainer = std::derived_from<C, FPContainer> &&
    requires(C& container, const C& constContainer, const typename C::FeatureKey& feature,
             FPCNodeSelector selector, const IntensityPayload& payload) {
  typename C::Node;
  requires BaseFPCFeature<typename C::FeatureKey>;
  { constContainer.numberOfSegments() } -> std::convertible_to<std::int64_t>;
  {
    constContainer.template readPayload<IntensityPayload>(feature, selector)
    } -> std::same_as<PconResult<IntensityPayload>>;
  { container.writePayload(payload, feature, selector) } -> std::same_as<PconResult<void>>;
};

template <class N>
concept CentralizedFPCNode = std::derived_from<N, FPCNode> && requires(const N& node) {
  { node.selector() } -> std::same_as<FPCNodeSelector>;
  requires CentralizedFPContainer<std::remove_cvref_t<decltype(node.container())>>;
};

template <FeaturePayload P, CentralizedFPCNode N, class F>
PconResult<P> readCentralizedPayload(const N& node, const F& feature) {
  return node.container().template readPayload<P>(feature, node.selector());
}

template <FeaturePayload P, CentralizedFPCNode N, class F>
PconResult<void> writeCentralizedPayload(const N& node, const P& payload, const F& feature) {
  return node.container().writePayload(payload, feature, node.selector());
}

}  // namespace tarnovel
