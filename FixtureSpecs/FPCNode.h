#pragma once

// Feature payloads are read and written through the nodes of a fixture's
// payload container: one node for the fixture level and one for each beam
// segment. Presets and the document (containers keyed by Feature), the mixing
// session and the live fixture states of an output session (containers keyed
// by one-byte session features) all hand out nodes with the same interface,
// so the feature specs, the aggregators and the effects read and write any of
// them alike.
//
// What every node does (callers rely on it):
// - A getter returns the payload itself: where the node does not hold the
//   feature it gives the payload type's default (its `zero`), never nothing.
// - A setter of a feature that the node's level does not hold does nothing.
//   A write of an unchanged payload has no side effect.
// - At the fixture level, intensity, colour, pan/tilt and shutter (the
//   features that can differ per segment) read as segment 0's payload, and a
//   write goes to every segment instead.
// - Custom features are named by their identifier together with the fixture's
//   spec, which resolves the identifier where the container keys custom
//   features by custom index (cfIndex); an identifier that the spec does not
//   know reads as the default and is not written.
// - Any other storage failure stops the program with a message naming the
//   feature, the level and the failure. Nothing throws (the accessors are
//   noexcept), and the nodes of the output path (mixing sessions, live
//   fixture states) never allocate.
//
// Providing a node (the payload container engine does, once per kind):
// - A small final class that derives from FPCNodeAccessors<Node, Interface>,
//   where Interface is FPCNode, SessionFPCNode (containers keyed by session
//   features) or FixtureStateNodeInterface (the live fixture state's nodes),
//   and has two member templates (public, or with FPCNodeAccessors a friend):
//     template <StandardFeature feature>
//     StandardFeaturePayload<feature> readStandardPayload() const noexcept;
//     template <StandardFeature feature>
//     void writeStandardPayload(const StandardFeaturePayload<feature>& payload) noexcept;
//   FPCNodeAccessors implements the 42 typed getters and setters from them,
//   each bound at compile time to its feature and payload type. The node
//   itself overrides level(), customPayload() and setCustomPayload(), and a
//   session node payload(cfIndex) and setPayload(cfIndex, payload), which stop
//   the program for a custom index above 39 before touching anything.
//
// Providing a container:
// - A class that derives from FPContainer (SessionFPContainer when keyed by
//   session features), names its node type `Node`, and looks a node up with
//   `node(FPCNodeSelector)` (need not be virtual), which returns a Node by
//   value or by reference; FPContainerOf and SessionFPContainerOf check that
//   shape.
// - The live fixture state derives from FixtureStateInterface, whose node
//   lookup is virtual because the feature specs read the state without
//   knowing its class. It returns a reference to a node that lives as long as
//   the state (the state keeps one node per level: its segment count never
//   changes), and stops the program for a segment index at or beyond its
//   fixture spec's number of segments.
//
// Using them: code that knows the container class takes the container and
// its Node as template parameters; node classes are final, so their accessor
// calls bind statically. Code that does not (the feature specs) takes an
// FPCNode& or a FixtureStateInterface& and makes one virtual call per payload
// read or write.

#include "FixtureSpecs/FPCNodeSelector.h"
#include "FixtureSpecs/FPLevel.h"
#include "TarnovelBase/Feature.h"
#include "TarnovelBase/FeaturePayload.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tarnovel {

class FixtureSpec;

namespace fpc_node_detail {
// Reads a payload, lets `change` edit it in place and writes it back, also
// when `change` leaves by an exception.
template <class Payload, class Set, class Change>
void readModifyWrite(Payload payload, Set&& set, Change&& change) {
  struct WriteBack {
    Set& set;
    Payload& payload;
    ~WriteBack() { set(payload); }
  } writeBack{set, payload};
  std::invoke(std::forward<Change>(change), payload);
}
}  // namespace fpc_node_detail

// ---- Nodes

class FPCNode {
 public:
  virtual ~FPCNode() = default;

  virtual FPLevel level() const noexcept = 0;

  // One getter and one setter per standard feature, in StandardFeature order;
  // `modify...` reads, lets the caller change the payload in place and writes
  // it back (also when the caller leaves by an exception).
  virtual OnOffPayload onOffPayload() const noexcept = 0;
  virtual void setOnOffPayload(const OnOffPayload& payload) noexcept = 0;
  virtual IntensityPayload intensityPayload() const noexcept = 0;
  virtual void setIntensityPayload(const IntensityPayload& payload) noexcept = 0;
  virtual ColorPayload colorPayload() const noexcept = 0;
  virtual void setColorPayload(const ColorPayload& payload) noexcept = 0;
  virtual ColorWheelPayload colorWheel0Payload() const noexcept = 0;
  virtual void setColorWheel0Payload(const ColorWheelPayload& payload) noexcept = 0;
  virtual ColorWheelPayload colorWheel1Payload() const noexcept = 0;
  virtual void setColorWheel1Payload(const ColorWheelPayload& payload) noexcept = 0;
  virtual ColorWheelPayload colorWheel2Payload() const noexcept = 0;
  virtual void setColorWheel2Payload(const ColorWheelPayload& payload) noexcept = 0;
  virtual PanTiltPayload panTiltPayload() const noexcept = 0;
  virtual void setPanTiltPayload(const PanTiltPayload& payload) noexcept = 0;
  virtual SpeedPayload speedPayload() const noexcept = 0;
  virtual void setSpeedPayload(const SpeedPayload& payload) noexcept = 0;
  virtual GoboWheelPayload goboWheel0Payload() const noexcept = 0;
  virtual void setGoboWheel0Payload(const GoboWheelPayload& payload) noexcept = 0;
  virtual GoboWheelPayload goboWheel1Payload() const noexcept = 0;
  virtual void setGoboWheel1Payload(const GoboWheelPayload& payload) noexcept = 0;
  virtual GoboWheelPayload goboWheel2Payload() const noexcept = 0;
  virtual void setGoboWheel2Payload(const GoboWheelPayload& payload) noexcept = 0;
  virtual ShutterPayload shutterPayload() const noexcept = 0;
  virtual void setShutterPayload(const ShutterPayload& payload) noexcept = 0;
  virtual PrismWheelPayload prismWheel0Payload() const noexcept = 0;
  virtual void setPrismWheel0Payload(const PrismWheelPayload& payload) noexcept = 0;
  virtual PrismWheelPayload prismWheel1Payload() const noexcept = 0;
  virtual void setPrismWheel1Payload(const PrismWheelPayload& payload) noexcept = 0;
  virtual FocusPayload focusPayload() const noexcept = 0;
  virtual void setFocusPayload(const FocusPayload& payload) noexcept = 0;
  virtual ZoomPayload zoomPayload() const noexcept = 0;
  virtual void setZoomPayload(const ZoomPayload& payload) noexcept = 0;
  virtual IrisPayload irisPayload() const noexcept = 0;
  virtual void setIrisPayload(const IrisPayload& payload) noexcept = 0;
  virtual FrostPayload frostPayload() const noexcept = 0;
  virtual void setFrostPayload(const FrostPayload& payload) noexcept = 0;
  virtual FogPayload fogPayload() const noexcept = 0;
  virtual void setFogPayload(const FogPayload& payload) noexcept = 0;
  virtual LampPayload lampPayload() const noexcept = 0;
  virtual void setLampPayload(const LampPayload& payload) noexcept = 0;
  virtual CommandPayload commandPayload() const noexcept = 0;
  virtual void setCommandPayload(const CommandPayload& payload) noexcept = 0;

  // The payload of the custom feature with this identifier; see above for
  // the part the fixture spec plays.
  virtual CustomPayload customPayload(std::string_view identifier,
                                      const FixtureSpec& fixtureSpec) const noexcept = 0;
  virtual void setCustomPayload(const CustomPayload& payload, std::string_view identifier,
                                const FixtureSpec& fixtureSpec) noexcept = 0;

  template <class Change>
  void modifyOnOffPayload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        onOffPayload(), [this](const OnOffPayload& p) { setOnOffPayload(p); }, std::forward<Change>(change));
  }
  template <class Change>
  void modifyIntensityPayload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        intensityPayload(), [this](const IntensityPayload& p) { setIntensityPayload(p); },
        std::forward<Change>(change));
  }
  template <class Change>
  void modifyColorPayload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        colorPayload(), [this](const ColorPayload& p) { setColorPayload(p); }, std::forward<Change>(change));
  }
  template <class Change>
  void modifyColorWheel0Payload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        colorWheel0Payload(), [this](const ColorWheelPayload& p) { setColorWheel0Payload(p); },
        std::forward<Change>(change));
  }
  template <class Change>
  void modifyColorWheel1Payload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        colorWheel1Payload(), [this](const ColorWheelPayload& p) { setColorWheel1Payload(p); },
        std::forward<Change>(change));
  }
  template <class Change>
  void modifyColorWheel2Payload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        colorWheel2Payload(), [this](const ColorWheelPayload& p) { setColorWheel2Payload(p); },
        std::forward<Change>(change));
  }
  template <class Change>
  void modifyPanTiltPayload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        panTiltPayload(), [this](const PanTiltPayload& p) { setPanTiltPayload(p); },
        std::forward<Change>(change));
  }
  template <class Change>
  void modifySpeedPayload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        speedPayload(), [this](const SpeedPayload& p) { setSpeedPayload(p); }, std::forward<Change>(change));
  }
  template <class Change>
  void modifyGoboWheel0Payload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        goboWheel0Payload(), [this](const GoboWheelPayload& p) { setGoboWheel0Payload(p); },
        std::forward<Change>(change));
  }
  template <class Change>
  void modifyGoboWheel1Payload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        goboWheel1Payload(), [this](const GoboWheelPayload& p) { setGoboWheel1Payload(p); },
        std::forward<Change>(change));
  }
  template <class Change>
  void modifyGoboWheel2Payload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        goboWheel2Payload(), [this](const GoboWheelPayload& p) { setGoboWheel2Payload(p); },
        std::forward<Change>(change));
  }
  template <class Change>
  void modifyShutterPayload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        shutterPayload(), [this](const ShutterPayload& p) { setShutterPayload(p); },
        std::forward<Change>(change));
  }
  template <class Change>
  void modifyPrismWheel0Payload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        prismWheel0Payload(), [this](const PrismWheelPayload& p) { setPrismWheel0Payload(p); },
        std::forward<Change>(change));
  }
  template <class Change>
  void modifyPrismWheel1Payload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        prismWheel1Payload(), [this](const PrismWheelPayload& p) { setPrismWheel1Payload(p); },
        std::forward<Change>(change));
  }
  template <class Change>
  void modifyFocusPayload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        focusPayload(), [this](const FocusPayload& p) { setFocusPayload(p); }, std::forward<Change>(change));
  }
  template <class Change>
  void modifyZoomPayload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        zoomPayload(), [this](const ZoomPayload& p) { setZoomPayload(p); }, std::forward<Change>(change));
  }
  template <class Change>
  void modifyIrisPayload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        irisPayload(), [this](const IrisPayload& p) { setIrisPayload(p); }, std::forward<Change>(change));
  }
  template <class Change>
  void modifyFrostPayload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        frostPayload(), [this](const FrostPayload& p) { setFrostPayload(p); }, std::forward<Change>(change));
  }
  template <class Change>
  void modifyFogPayload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        fogPayload(), [this](const FogPayload& p) { setFogPayload(p); }, std::forward<Change>(change));
  }
  template <class Change>
  void modifyLampPayload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        lampPayload(), [this](const LampPayload& p) { setLampPayload(p); }, std::forward<Change>(change));
  }
  template <class Change>
  void modifyCommandPayload(Change&& change) {
    fpc_node_detail::readModifyWrite(
        commandPayload(), [this](const CommandPayload& p) { setCommandPayload(p); },
        std::forward<Change>(change));
  }

 protected:
  FPCNode() = default;
  FPCNode(const FPCNode&) = default;
  FPCNode& operator=(const FPCNode&) = default;
};

// A node of a container keyed by session features: custom payloads are also
// reached by custom index, without the fixture spec.
class SessionFPCNode : public FPCNode {
 public:
  // The payload of the custom feature with custom index `cfIndex`, which
  // must be 0 ... 39 (anything larger stops the program).
  virtual CustomPayload payload(std::size_t cfIndex) const noexcept = 0;
  virtual void setPayload(std::size_t cfIndex, const CustomPayload& payload) noexcept = 0;

  template <class Change>
  void modifyPayload(std::size_t cfIndex, Change&& change) {
    fpc_node_detail::readModifyWrite(
        payload(cfIndex), [this, cfIndex](const CustomPayload& p) { setPayload(cfIndex, p); },
        std::forward<Change>(change));
  }

 protected:
  SessionFPCNode() = default;
  SessionFPCNode(const SessionFPCNode&) = default;
  SessionFPCNode& operator=(const SessionFPCNode&) = default;
};

// The nodes of a live fixture state; they add nothing to a session node.
class FixtureStateNodeInterface : public SessionFPCNode {
 protected:
  FixtureStateNodeInterface() = default;
  FixtureStateNodeInterface(const FixtureStateNodeInterface&) = default;
  FixtureStateNodeInterface& operator=(const FixtureStateNodeInterface&) = default;
};

// Implements the typed accessors of FPCNode for Node (see the top of this
// file); Interface is FPCNode or one of its refinements.
template <class Node, std::derived_from<FPCNode> Interface = FPCNode>
class FPCNodeAccessors : public Interface {
 public:
  OnOffPayload onOffPayload() const noexcept final { return read<StandardFeature::onOff>(); }
  void setOnOffPayload(const OnOffPayload& p) noexcept final { write<StandardFeature::onOff>(p); }
  IntensityPayload intensityPayload() const noexcept final { return read<StandardFeature::intensity>(); }
  void setIntensityPayload(const IntensityPayload& p) noexcept final { write<StandardFeature::intensity>(p); }
  ColorPayload colorPayload() const noexcept final { return read<StandardFeature::color>(); }
  void setColorPayload(const ColorPayload& p) noexcept final { write<StandardFeature::color>(p); }
  ColorWheelPayload colorWheel0Payload() const noexcept final { return read<StandardFeature::colorWheel0>(); }
  void setColorWheel0Payload(const ColorWheelPayload& p) noexcept final {
    write<StandardFeature::colorWheel0>(p);
  }
  ColorWheelPayload colorWheel1Payload() const noexcept final { return read<StandardFeature::colorWheel1>(); }
  void setColorWheel1Payload(const ColorWheelPayload& p) noexcept final {
    write<StandardFeature::colorWheel1>(p);
  }
  ColorWheelPayload colorWheel2Payload() const noexcept final { return read<StandardFeature::colorWheel2>(); }
  void setColorWheel2Payload(const ColorWheelPayload& p) noexcept final {
    write<StandardFeature::colorWheel2>(p);
  }
  PanTiltPayload panTiltPayload() const noexcept final { return read<StandardFeature::panTilt>(); }
  void setPanTiltPayload(const PanTiltPayload& p) noexcept final { write<StandardFeature::panTilt>(p); }
  SpeedPayload speedPayload() const noexcept final { return read<StandardFeature::speed>(); }
  void setSpeedPayload(const SpeedPayload& p) noexcept final { write<StandardFeature::speed>(p); }
  GoboWheelPayload goboWheel0Payload() const noexcept final { return read<StandardFeature::goboWheel0>(); }
  void setGoboWheel0Payload(const GoboWheelPayload& p) noexcept final {
    write<StandardFeature::goboWheel0>(p);
  }
  GoboWheelPayload goboWheel1Payload() const noexcept final { return read<StandardFeature::goboWheel1>(); }
  void setGoboWheel1Payload(const GoboWheelPayload& p) noexcept final {
    write<StandardFeature::goboWheel1>(p);
  }
  GoboWheelPayload goboWheel2Payload() const noexcept final { return read<StandardFeature::goboWheel2>(); }
  void setGoboWheel2Payload(const GoboWheelPayload& p) noexcept final {
    write<StandardFeature::goboWheel2>(p);
  }
  ShutterPayload shutterPayload() const noexcept final { return read<StandardFeature::shutter>(); }
  void setShutterPayload(const ShutterPayload& p) noexcept final { write<StandardFeature::shutter>(p); }
  PrismWheelPayload prismWheel0Payload() const noexcept final { return read<StandardFeature::prismWheel0>(); }
  void setPrismWheel0Payload(const PrismWheelPayload& p) noexcept final {
    write<StandardFeature::prismWheel0>(p);
  }
  PrismWheelPayload prismWheel1Payload() const noexcept final { return read<StandardFeature::prismWheel1>(); }
  void setPrismWheel1Payload(const PrismWheelPayload& p) noexcept final {
    write<StandardFeature::prismWheel1>(p);
  }
  FocusPayload focusPayload() const noexcept final { return read<StandardFeature::focus>(); }
  void setFocusPayload(const FocusPayload& p) noexcept final { write<StandardFeature::focus>(p); }
  ZoomPayload zoomPayload() const noexcept final { return read<StandardFeature::zoom>(); }
  void setZoomPayload(const ZoomPayload& p) noexcept final { write<StandardFeature::zoom>(p); }
  IrisPayload irisPayload() const noexcept final { return read<StandardFeature::iris>(); }
  void setIrisPayload(const IrisPayload& p) noexcept final { write<StandardFeature::iris>(p); }
  FrostPayload frostPayload() const noexcept final { return read<StandardFeature::frost>(); }
  void setFrostPayload(const FrostPayload& p) noexcept final { write<StandardFeature::frost>(p); }
  FogPayload fogPayload() const noexcept final { return read<StandardFeature::fog>(); }
  void setFogPayload(const FogPayload& p) noexcept final { write<StandardFeature::fog>(p); }
  LampPayload lampPayload() const noexcept final { return read<StandardFeature::lamp>(); }
  void setLampPayload(const LampPayload& p) noexcept final { write<StandardFeature::lamp>(p); }
  CommandPayload commandPayload() const noexcept final { return read<StandardFeature::command>(); }
  void setCommandPayload(const CommandPayload& p) noexcept final { write<StandardFeature::command>(p); }

 protected:
  FPCNodeAccessors() = default;
  FPCNodeAccessors(const FPCNodeAccessors&) = default;
  FPCNodeAccessors& operator=(const FPCNodeAccessors&) = default;

 private:
  template <StandardFeature feature>
  StandardFeaturePayload<feature> read() const noexcept {
    return static_cast<const Node&>(*this).template readStandardPayload<feature>();
  }
  template <StandardFeature feature>
  void write(const StandardFeaturePayload<feature>& payload) noexcept {
    static_cast<Node&>(*this).template writeStandardPayload<feature>(payload);
  }
};

// ---- Containers

// The payload container of one fixture. Features are defined or not; a
// defined feature has a payload at every node of its level.
class FPContainer {
 public:
  virtual ~FPContainer() = default;

  // The fixture spec resolves custom features where the container keys them
  // by custom index; containers keyed by Feature ignore it.
  virtual bool featureIsDefined(const Feature& feature, const FixtureSpec& fixtureSpec) const = 0;
  virtual void setDefined(bool defined, const Feature& feature, const FixtureSpec& fixtureSpec) = 0;
  // No feature is defined.
  virtual bool isEmpty() const = 0;
  // Undefines every feature.
  virtual void clear() = 0;

 protected:
  FPContainer() = default;
  FPContainer(const FPContainer&) = default;
  FPContainer& operator=(const FPContainer&) = default;
};

// A container keyed by session features: its defined features are a
// feature mask (standard feature bits 1 ... 21, custom bits 24 + cfIndex).
class SessionFPContainer : public FPContainer {
 public:
  virtual FeatureMask definedFeatures() const = 0;
  virtual void setDefinedFeatures(FeatureMask features) = 0;

  template <class Change>
  void modifyDefinedFeatures(Change&& change) {
    fpc_node_detail::readModifyWrite(
        definedFeatures(), [this](FeatureMask features) { setDefinedFeatures(features); },
        std::forward<Change>(change));
  }

 protected:
  SessionFPContainer() = default;
  SessionFPContainer(const SessionFPContainer&) = default;
  SessionFPContainer& operator=(const SessionFPContainer&) = default;
};

// A fixture's live output state as the fixture specs read and write it.
class FixtureStateInterface : public SessionFPContainer {
 public:
  // The node of a level; it lives as long as the state. A segment index at or
  // beyond the fixture spec's number of segments stops the program.
  virtual FixtureStateNodeInterface& node(FPCNodeSelector selector) = 0;

  // The features whose output needs an update, by feature bit; `take...`
  // also clears them, atomically with the read.
  virtual FeatureMask featuresNeedingUpdate() const = 0;
  virtual FeatureMask takeFeaturesNeedingUpdate() = 0;
  // Seconds; finite.
  virtual double fixtureFadeDuration() const = 0;
  // Whether a lamp or command value is being held for output right now.
  virtual bool lampIsActive() const = 0;
  virtual bool commandIsActive() const = 0;

 protected:
  FixtureStateInterface() = default;
  FixtureStateInterface(const FixtureStateInterface&) = default;
  FixtureStateInterface& operator=(const FixtureStateInterface&) = default;
};

// The shape of a container class that generic code takes as a template
// parameter: its `Node` type and the node lookup by selector.
template <class Container>
concept FPContainerOf = std::derived_from<Container, FPContainer> &&
    requires(Container& container, FPCNodeSelector selector) {
  typename Container::Node;
  requires std::derived_from<typename Container::Node, FPCNode>;
  requires std::same_as < std::remove_cvref_t<decltype(container.node(selector))>,
  typename Container::Node > ;
};

template <class Container>
concept SessionFPContainerOf = FPContainerOf<Container> && std::derived_from<Container, SessionFPContainer> &&
    std::derived_from<typename Container::Node, SessionFPCNode>;

}  // namespace tarnovel
