#pragma once

// Filling a new persistent container from an old node tree (a scratch node
// or a node of an old document's tree), shared by both tree kinds:
//
// - The features taken are the given ones that the fixture-level node
//   defines; with none, nothing happens.
// - Each is defined in the container (which must be mutable: the program
//   stops otherwise), adding its slot, registering and reporting as any
//   definition does.
// - The fixture level is copied from the node's own storage, then subnode j
//   into the container's segment j (the container grows to it): at each
//   level the taken features of that level only, so segment-level values that
//   an old fixture-level node carries are not taken and the subnodes' own
//   definitions are not consulted.
// - A node of the wrong level for its selector fails with
//   TarnovelError::badParameter, a storage failure with its PconError; the
//   first failure ends the fill, leaving what was written.

#include "FPStorage/PersistentFPContainer.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "FixtureSpecs/FPLevel.h"
#include "TarnovelBase/TarnovelError.h"
#include "platform/log/Assert.h"

#include <cstdint>
#include <expected>
#include <set>
#include <span>
#include <utility>

namespace tarnovel::node_tree_fill_detail {

template <class Node>
std::expected<void, PersistentFPContainer::FillError> copyLevel(const Node& node, FPCNodeSelector selector,
                                                                const std::set<Feature>& features,
                                                                PersistentFPContainer& container) {
  if (node.level() != selector.level()) return std::unexpected(TarnovelError::badParameter());
  for (const Feature& feature : features) {
    if (level(feature) != node.level()) continue;
    PconResult<void> copied =
        withPayloadType(feature, [&]<class P>(std::type_identity<P>) -> PconResult<void> {
          PconResult<P> payload = node.storage().template payload<P>(feature);
          if (!payload) return std::unexpected(std::move(payload.error()));
          return container.writePayload(*payload, feature, selector);
        });
    if (!copied) return std::unexpected(std::move(copied.error()));
  }
  return {};
}

template <class Node>
std::expected<void, PersistentFPContainer::FillError> fill(std::span<const Feature> features,
                                                           const Node& node,
                                                           PersistentFPContainer& container) {
  if (node.level() != FPLevel::fixture) platform::fatal("Only a fixture-level node fills a container.");
  std::set<Feature> taken;
  for (const Feature& feature : features)
    if (node.definedFeatures().contains(feature)) taken.insert(feature);
  if (taken.empty()) return {};
  for (const Feature& feature : taken) {
    if (!container.isMutable()) platform::fatal("An immutable container cannot be filled.");
    container.setDefined(true, feature);
  }
  if (auto copied = copyLevel(node, FPCNodeSelector::fixture, taken, container); !copied) return copied;
  const std::int64_t count = node.subcontainerCount();
  if (count > 0xFFFF) platform::fatal("A node tree has more subnodes than segment indexes can address.");
  for (std::int64_t index = 0; index < count; ++index) {
    const FPCNodeSelector selector = FPCNodeSelector::segment(static_cast<std::uint16_t>(index));
    container.node(selector);  // grows the container's segments up to this one
    if (auto copied = copyLevel(*node.subcontainer(index), selector, taken, container); !copied)
      return copied;
  }
  return {};
}

}  // namespace tarnovel::node_tree_fill_detail
