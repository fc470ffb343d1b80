#include "app/effects/BuiltInMovementPathsStore.h"

#include <fmt/core.h>
#include "app/document/Document.h"
#include "app/document/ServiceSlot.h"
#include "app/document/UserMovementPathsStore.h"
#include "app/playback/PresetServices.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"

#include <initializer_list>
#include <numbers>
#include <utility>

namespace tarnovel {

namespace {

using Method = MovementPath::InterpolationMethod;

struct CatalogueEntry {
  std::int64_t number;
  Method method;
  // (pan, tilt) in whole degrees.
  std::initializer_list<std::pair<int, int>> degrees;
};

// clang-format off
const CatalogueEntry kCatalogue[] = {
    {10, Method::linear, {{0, 90}, {60, 30}, {-60, 30}}},
    {11, Method::catmullRomSpline, {{90, 30}, {0, 90}, {-90, 30}}},
    {20, Method::linear, {{45, 90}, {45, 45}, {-45, 45}, {-45, 90}}},
    {22, Method::catmullRomSpline, {{60, 45}, {60, 90}, {0, 90}, {-60, 90}, {-60, 45}}},
    {40, Method::linear, {{90, 45}, {90, -45}}},
    {42, Method::linear, {{0, 45}, {0, -45}}},
    {44, Method::linear, {{-45, 60}, {45, 60}}},
    {60, Method::catmullRomSpline, {{45, 120}, {-45, 120}, {45, 45}, {-45, 45}}},
    {65, Method::catmullRomSpline, {{60, 130}, {-60, 130}, {60, 80}, {-60, 80}, {60, 30}, {-60, 30}, {60, 55},
                                    {-60, 55}, {60, 105}, {-60, 105}}},
    {70, Method::catmullRomSpline, {{-45, 30}, {-30, 80}, {45, 30}, {30, 80}}},
    {80, Method::catmullRomSpline, {{45, 90}, {45, -90}, {-45, 90}, {-45, -90}}},
    {85, Method::catmullRomSpline, {{70, 110}, {70, 30}, {0, 110}, {-70, 30}, {-70, 110}, {0, 30}}},
    {86, Method::catmullRomSpline, {{80, 30}, {65, 110}, {50, 30}, {35, 110}, {20, 30}, {-20, 30}, {-35, 110},
                                    {-50, 30}, {-65, 110}, {-80, 30}, {0, 110}}},
    {300, Method::points, {{60, 90}, {70, 40}, {-30, 50}, {-70, 0}, {10, 40}, {-60, 80}, {0, 70}, {90, 10},
                           {-80, 90}, {60, 60}, {40, 60}, {-70, 30}, {-30, 90}, {90, 70}}},
};
// clang-format on

double radians(int degrees) {
  return degrees * std::numbers::pi / 180.0;
}

class CatalogueServices final : public BuiltInMovementPathNames, public BuiltInMovementPathCatalogue {
 public:
  std::vector<std::string> builtInMovementPathNames() const override {
    std::vector<std::string> names;
    for (const auto& path : BuiltInMovementPathsStore::shared().movementPaths()) names.push_back(path.name);
    return names;
  }
  std::string firstBuiltInPathIdentifier() const override {
    return BuiltInMovementPathsStore::shared().movementPaths().front().identifier.stringValue();
  }
};

}  // namespace

BuiltInMovementPathsStore& BuiltInMovementPathsStore::shared() {
  static BuiltInMovementPathsStore store;
  return store;
}

void BuiltInMovementPathsStore::buildOnce() {
  // The mixing queue and the main thread may both ask first.
  std::call_once(built_, [this] {
    for (const auto& entry : kCatalogue) {
      MovementPath path;
      path.identifier = MovementPath::Identifier::builtin(entry.number);
      path.name = platform::localizedString(fmt::format("BuiltInMovementPathName-{:03}", entry.number));
      path.interpolationMethod = entry.method;
      for (const auto& [pan, tilt] : entry.degrees)
        path.keyPositions.push_back({radians(pan), radians(tilt)});
      if (!movementPathsByIdentifier_.emplace(path.identifier, path).second)
        platform::fatal(
            fmt::format("The built-in movement path {} is listed twice", path.identifier.stringValue()));
      movementPaths_.push_back(std::move(path));
    }
  });
}

const std::vector<MovementPath>& BuiltInMovementPathsStore::movementPaths() {
  buildOnce();
  return movementPaths_;
}

std::optional<MovementPath> BuiltInMovementPathsStore::movementPath(
    const MovementPath::Identifier& identifier) {
  buildOnce();
  auto found = movementPathsByIdentifier_.find(identifier);
  if (found == movementPathsByIdentifier_.end()) return std::nullopt;
  return found->second;
}

std::optional<MovementPath> pathForIdentifier(const MovementPath::Identifier& identifier,
                                              const Document* document) {
  if (identifier.isBuiltin()) return BuiltInMovementPathsStore::shared().movementPath(identifier);
  if (!document || !document->movementPaths()) return std::nullopt;
  return document->movementPaths()->movementPathWithIdentifier(identifier);
}

void installBuiltInMovementPathServices() {
  auto services = std::make_shared<CatalogueServices>();
  ServiceSlot<BuiltInMovementPathNames>::install(services);
  ServiceSlot<BuiltInMovementPathCatalogue>::install(services);
}

}  // namespace tarnovel
