#pragma once

// The typed payload read and write of every kind of node, once for all node
// kinds and payload types:
//
//   payloadForFeature<P>(node, feature)          the read
//   setPayloadForFeature(node, payload, feature) the write
//
// and the mixins that turn them into the FPCNode accessors of a node kind.
//
// What both decide (callers of any node rely on it):
// - Segment-capable features (intensity, colour, pan/tilt, shutter: standard
//   features whose level is `segment`; for a SessionFeature, a byte 1 ... 21
//   naming one of them) at a fixture-level node: the read answers with segment
//   0's payload, the write goes to every segment (0 ... N - 1, N read once
//   before the first is written; each a separate write with its own lock and
//   change report) and nothing at the fixture level. Everything else, custom
//   features included, reads and writes the node's own slot.
// - A feature that the node's level does not hold (unexpectedFeature) reads as
//   its payload type's default (`zero`) and is not written; nothing is logged.
// - Any other storage error stops the program: "Error getting payload for
//   feature <f> at <Fixture|Segment> level: <error>." and "Error setting
//   payload for feature ... ." with the feature's text (a Feature's standard
//   name or custom identifier, a SessionFeature's debug text).
// - A write into a node whose container is immutable (a persistent container
//   with the no-op lock, which other threads read without locking) is refused:
//   a soft assertion is logged and nothing is written.
// - No lock is taken here; each stored read or write takes its node kind's
//   lock (none, the fixture state's, the persistent container's, or a
//   single-level storage's), so a spread write is N locked writes and a reader
//   may see some segments written and others not yet.
// - Nothing here allocates, except that a custom Feature (persistent and tree
//   nodes) is built from its identifier text.
//
// What a node kind supplies (the BaseFPCNode concept), whether by hand or
// through the mixins below:
//   using FeatureKey = Feature or SessionFeature;
//   FPLevel level() const noexcept;
//   template <FeaturePayload P> PconResult<P> readStoredPayload(const FeatureKey&) const;
//   template <FeaturePayload P> PconResult<void> writeStoredPayload(const P&, const FeatureKey&);
//   std::int64_t subcontainerCount() const;   // segment nodes of a fixture-level node
//   subcontainer(std::int64_t index) const;   // one of them: a node, a reference or a pointer to one
//   bool acceptsNodeWrites() const noexcept;  // optional; false refuses writes (see above)
//
// The mixins, for the node classes (all final):
//
//   // A node of a container that keeps every level in one storage: the class
//   // has selector() and container() (the container answers the centralized
//   // container requirements, CentralizedFPContainer.h, and node(selector));
//   // everything else comes from the mixin.
//   class IntermediateFPCNode final
//       : public CentralizedFPCNodeAccessors<IntermediateFPCNode, SessionFPCNode> { ... };
//
//   // A tree node with its own single-level storage: the class adds level(),
//   // storage() (const and non-const) and its subcontainers.
//   class TemporaryFPCNode final : public TreeFPCNodeAccessors<TemporaryFPCNode> { ... };
//
// The Interface argument fixes the key: nodes of SessionFPCNode (and
// FixtureStateNodeInterface) are keyed by SessionFeature and also get the
// custom payload by cfIndex; nodes of plain FPCNode are keyed by Feature.
// Custom payloads by identifier: Feature nodes use the custom Feature of the
// identifier and ignore the spec; session nodes ask the spec for the custom
// feature's cfIndex and read the default / write nothing when it has none. A
// cfIndex of 40 or more stops the program.

#include "FPStorage/CentralizedFPContainer.h"
#include "FPStorage/PconError.h"
#include "FPStorage/PconSingleLevelStorage.h"
#include "FPStorage/SessionFeature.h"
#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "FixtureSpecs/FPLevel.h"
#include "TarnovelBase/Feature.h"
#include "TarnovelBase/FeaturePayload.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tarnovel {

class FixtureSpec;

// ---- Segment-capable features

inline bool isSegmentCapable(const Feature& feature) {
  return supportsSegmentGranularity(feature);
}
// A byte with bit 7 clear naming a standard feature (1 ... 21) whose level is
// `segment`; custom bytes and bytes that name no feature are not.
constexpr bool isSegmentCapable(SessionFeature feature) {
  const std::optional<StandardFeature> standard = feature.standardFeature();
  return standard && supportsSegmentGranularity(*standard);
}

// The key of a standard feature in either kind.
template <class F>
constexpr F standardFeatureKey(StandardFeature feature) {
  if constexpr (std::same_as<F, SessionFeature>)
    return SessionFeature::standard(feature);
  else
    return Feature::standard(feature);
}

// The session key of the custom feature with this identifier in the fixture's
// spec, or none when the spec does not know it. A cfIndex of 40 or more
// stops the program.
std::optional<SessionFeature> customSessionFeature(std::string_view identifier,
                                                   const FixtureSpec& fixtureSpec);

// ---- What a node kind supplies

template <class N>
concept BaseFPCNode = requires(N& node, const N& constNode, const typename N::FeatureKey& feature,
                               const IntensityPayload& payload, std::int64_t index) {
  requires BaseFPCFeature<typename N::FeatureKey>;
  { constNode.level() } -> std::same_as<FPLevel>;
  {
    constNode.template readStoredPayload<IntensityPayload>(feature)
    } -> std::same_as<PconResult<IntensityPayload>>;
  { node.writeStoredPayload(payload, feature) } -> std::same_as<PconResult<void>>;
  { constNode.subcontainerCount() } -> std::convertible_to<std::int64_t>;
  constNode.subcontainer(index);
};

namespace base_fpc_node_detail {

[[noreturn]] void readFailed(const std::string& feature, FPLevel level, const PconError& error);
[[noreturn]] void writeFailed(const std::string& feature, FPLevel level, const PconError& error);
[[noreturn]] void noSegmentForFixtureRead(const std::string& feature);
void refusedImmutableWrite(const std::string& feature, FPLevel level);

// A subcontainer as a node: itself, or what a pointer to it points to.
template <class T>
decltype(auto) asNode(T& subcontainer) {
  if constexpr (std::derived_from<std::remove_cvref_t<T>, FPCNode>)
    return (subcontainer);
  else
    return (*subcontainer);
}

// The segment nodes a spread write visits: at most 65536 (indexes are 16 bits).
inline std::int64_t segmentNodeCount(std::int64_t count) {
  return count < 0 ? 0 : (count > 0x10000 ? 0x10000 : count);
}

}  // namespace base_fpc_node_detail

// ---- The read

// The feature's payload at the node. A fixture-level read of a
// segment-capable feature is segment 0's; a fixture-level node of a
// centralized container without segments stops the program there, a tree
// node without subnodes reads the default. An absent feature reads as P's
// default; other errors stop the program.
template <FeaturePayload P, BaseFPCNode N>
P payloadForFeature(const N& node, const typename N::FeatureKey& feature) noexcept {
  if (node.level() == FPLevel::fixture && isSegmentCapable(feature)) {
    if (node.subcontainerCount() <= 0) {
      if constexpr (CentralizedFPCNode<N>)
        base_fpc_node_detail::noSegmentForFixtureRead(pconDescription(feature));
      else
        return P::zero;
    }
    auto&& first = node.subcontainer(0);
    return payloadForFeature<P>(base_fpc_node_detail::asNode(first), feature);
  }
  PconResult<P> stored = node.template readStoredPayload<P>(feature);
  if (stored) return *stored;
  if (stored.error().code() == PconError::Code::unexpectedFeature) return P::zero;
  base_fpc_node_detail::readFailed(pconDescription(feature), node.level(), stored.error());
}

// ---- The write

// Writes the payload at the node; see the top of this file. Reports nothing
// to the caller.
template <FeaturePayload P, BaseFPCNode N>
void setPayloadForFeature(N& node, const P& payload, const typename N::FeatureKey& feature) noexcept {
  if constexpr (requires { node.acceptsNodeWrites(); }) {
    if (!node.acceptsNodeWrites()) {
      base_fpc_node_detail::refusedImmutableWrite(pconDescription(feature), node.level());
      return;
    }
  }
  if (node.level() == FPLevel::fixture && isSegmentCapable(feature)) {
    const std::int64_t count = base_fpc_node_detail::segmentNodeCount(node.subcontainerCount());
    for (std::int64_t index = 0; index < count; ++index) {
      auto&& segment = node.subcontainer(index);
      setPayloadForFeature(base_fpc_node_detail::asNode(segment), payload, feature);
    }
    return;
  }
  PconResult<void> written = node.writeStoredPayload(payload, feature);
  if (written || written.error().code() == PconError::Code::unexpectedFeature) return;
  base_fpc_node_detail::writeFailed(pconDescription(feature), node.level(), written.error());
}

// ---- Mixins

namespace base_fpc_node_detail {

template <class Node, class Interface>
class Accessors : public FPCNodeAccessors<Node, Interface> {
 public:
  using FeatureKey =
      std::conditional_t<std::derived_from<Interface, SessionFPCNode>, SessionFeature, Feature>;

  template <StandardFeature feature>
  StandardFeaturePayload<feature> readStandardPayload() const noexcept {
    return payloadForFeature<StandardFeaturePayload<feature>>(self(),
                                                              standardFeatureKey<FeatureKey>(feature));
  }
  template <StandardFeature feature>
  void writeStandardPayload(const StandardFeaturePayload<feature>& payload) noexcept {
    setPayloadForFeature(self(), payload, standardFeatureKey<FeatureKey>(feature));
  }

  CustomPayload customPayload(std::string_view identifier,
                              const FixtureSpec& fixtureSpec) const noexcept final {
    if constexpr (std::same_as<FeatureKey, SessionFeature>) {
      const std::optional<SessionFeature> key = customSessionFeature(identifier, fixtureSpec);
      return key ? payloadForFeature<CustomPayload>(self(), *key) : CustomPayload::zero;
    } else {
      return payloadForFeature<CustomPayload>(self(), Feature::custom(std::string(identifier)));
    }
  }
  void setCustomPayload(const CustomPayload& payload, std::string_view identifier,
                        const FixtureSpec& fixtureSpec) noexcept final {
    if constexpr (std::same_as<FeatureKey, SessionFeature>) {
      if (const std::optional<SessionFeature> key = customSessionFeature(identifier, fixtureSpec))
        setPayloadForFeature(self(), payload, *key);
    } else {
      setPayloadForFeature(self(), payload, Feature::custom(std::string(identifier)));
    }
  }

 protected:
  Accessors() = default;
  Accessors(const Accessors&) = default;
  Accessors& operator=(const Accessors&) = default;

  const Node& self() const noexcept { return static_cast<const Node&>(*this); }
  Node& self() noexcept { return static_cast<Node&>(*this); }
};

}  // namespace base_fpc_node_detail

// The FPCNode accessors of a node kind from payloadForFeature and
// setPayloadForFeature; Node supplies the BaseFPCNode requirements (or takes
// them from CentralizedFPCNodeAccessors / TreeFPCNodeAccessors).
template <class Node, std::derived_from<FPCNode> Interface = FPCNode,
          bool session = std::derived_from<Interface, SessionFPCNode>>
class BaseFPCNodeAccessors : public base_fpc_node_detail::Accessors<Node, Interface> {
 protected:
  BaseFPCNodeAccessors() = default;
  BaseFPCNodeAccessors(const BaseFPCNodeAccessors&) = default;
  BaseFPCNodeAccessors& operator=(const BaseFPCNodeAccessors&) = default;
};

// Session nodes also reach custom payloads by cfIndex (0 ... 39; a larger
// index stops the program before anything is touched).
template <class Node, std::derived_from<FPCNode> Interface>
class BaseFPCNodeAccessors<Node, Interface, true> : public base_fpc_node_detail::Accessors<Node, Interface> {
  using Base = base_fpc_node_detail::Accessors<Node, Interface>;

 public:
  CustomPayload payload(std::size_t cfIndex) const noexcept final {
    return payloadForFeature<CustomPayload>(Base::self(), SessionFeature::custom(cfIndex));
  }
  void setPayload(std::size_t cfIndex, const CustomPayload& payload) noexcept final {
    setPayloadForFeature(Base::self(), payload, SessionFeature::custom(cfIndex));
  }

 protected:
  BaseFPCNodeAccessors() = default;
  BaseFPCNodeAccessors(const BaseFPCNodeAccessors&) = default;
  BaseFPCNodeAccessors& operator=(const BaseFPCNodeAccessors&) = default;
};

// A node of a centralized container. Node has
//   FPCNodeSelector selector() const;
//   Container& container() const;    // held strongly, or owned by the container
// and the container has FeatureKey (this mixin's), numberOfSegments(),
// readPayload, writePayload and node(FPCNodeSelector). A container with an
// isMutable() that answers false refuses node writes.
template <class Node, std::derived_from<FPCNode> Interface = FPCNode>
class CentralizedFPCNodeAccessors : public BaseFPCNodeAccessors<Node, Interface> {
  using Base = BaseFPCNodeAccessors<Node, Interface>;

 public:
  using typename Base::FeatureKey;

  FPLevel level() const noexcept final { return Base::self().selector().level(); }

  template <FeaturePayload P>
  PconResult<P> readStoredPayload(const FeatureKey& feature) const {
    return Base::self().container().template readPayload<P>(feature, Base::self().selector());
  }
  template <FeaturePayload P>
  PconResult<void> writeStoredPayload(const P& payload, const FeatureKey& feature) const {
    return Base::self().container().writePayload(payload, feature, Base::self().selector());
  }
  std::int64_t subcontainerCount() const { return Base::self().container().numberOfSegments(); }
  decltype(auto) subcontainer(std::int64_t index) const {
    return Base::self().container().node(FPCNodeSelector::segment(static_cast<std::uint16_t>(index)));
  }
  bool acceptsNodeWrites() const noexcept {
    if constexpr (requires { Base::self().container().isMutable(); })
      return Base::self().container().isMutable();
    else
      return true;
  }

 protected:
  CentralizedFPCNodeAccessors() = default;
  CentralizedFPCNodeAccessors(const CentralizedFPCNodeAccessors&) = default;
  CentralizedFPCNodeAccessors& operator=(const CentralizedFPCNodeAccessors&) = default;
};

// A tree node keyed by Feature with its own single-level storage. Node has
//   FPLevel level() const noexcept override;
//   const PconSingleLevelStorage<Feature>& storage() const;
//   PconSingleLevelStorage<Feature>& storage();
//   std::int64_t subcontainerCount() const;   // its existing segment nodes
//   subcontainer(std::int64_t index) const;   // one of them, e.g. a std::shared_ptr<Node>
// Writes go through the storage's own mutability: a write into a read-only
// storage stops the program (`immutable`).
template <class Node>
class TreeFPCNodeAccessors : public BaseFPCNodeAccessors<Node, FPCNode> {
  using Base = BaseFPCNodeAccessors<Node, FPCNode>;

 public:
  using typename Base::FeatureKey;

  template <FeaturePayload P>
  PconResult<P> readStoredPayload(const FeatureKey& feature) const {
    return Base::self().storage().template payload<P>(feature);
  }
  template <FeaturePayload P>
  PconResult<void> writeStoredPayload(const P& payload, const FeatureKey& feature) {
    return Base::self().storage().setPayload(payload, feature);
  }

 protected:
  TreeFPCNodeAccessors() = default;
  TreeFPCNodeAccessors(const TreeFPCNodeAccessors&) = default;
  TreeFPCNodeAccessors& operator=(const TreeFPCNodeAccessors&) = default;
};

}  // namespace tarnovel
