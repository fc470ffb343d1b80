#pragma once

// Where fixtures stand on the stage, as effect pixel orders need it: per
// fixture, the geometry of its first stage item. The stage items model
// publishes it; the effect runtime reads it on the mixing queue while the
// main thread moves items, so it is an immutable snapshot that the stage
// replaces whole after each change (never the live items).
//
//   ServiceSlot<EffectStageGeometry>::install(stageGeometry);     // stage items model, at start-up
//   auto snapshot = effectStageSnapshot(*document);                // any thread
//
// Without an installed service, or for a document without stage, every
// fixture stands at the origin.

#include "app/document/ServiceSlot.h"
#include "platform/core/Geometry.h"
#include "platform/core/UUID.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tarnovel {

class Document;

struct EffectStageItem {
  platform::Rect rect;
  // The stage location of each beam inside the item (rotated with it).
  std::vector<platform::Point> beamCenters;
  // The item's icon shape; 9 is the spline.
  std::int64_t shape = 0;
  // Spline items only.
  std::optional<std::size_t> splineKnotCount;
  bool splineIsClosed = false;

  platform::Point center() const { return {rect.midX(), rect.midY()}; }
  // The item's centre for an index past the beams.
  platform::Point centerOfBeam(std::size_t beamIndex) const {
    return beamIndex < beamCenters.size() ? beamCenters[beamIndex] : center();
  }
};

struct EffectStageSnapshot {
  // Every stage item of each fixture, first item first.
  std::unordered_map<platform::UUID, std::vector<EffectStageItem>> itemsByFixtureID;
};

class EffectStageGeometry {
 public:
  virtual ~EffectStageGeometry() = default;
  // The last published snapshot of the document's stage; none without stage.
  virtual std::shared_ptr<const EffectStageSnapshot> snapshot(const Document& document) const = 0;
};

inline std::shared_ptr<const EffectStageSnapshot> effectStageSnapshot(const Document& document) {
  auto geometry = ServiceSlot<EffectStageGeometry>::current();
  return geometry ? geometry->snapshot(document) : nullptr;
}

}  // namespace tarnovel
