#pragma once

// A project for the effect runtime's tests: a real document patched with
// built-in profiles, the fixtures' specs built as the output session builds
// them, and a published stage snapshot in which each test places the
// fixtures. Included by several test files of one batch: everything here is
// inline and lives in its own namespace.

#include "app/document/DMXFixture.h"
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/document/PatchingDescriptors.h"
#include "app/document/tests/support/DocumentTestSupport.h"
#include "app/effects/runtime/EffectParameterDefaults.h"
#include "app/effects/runtime/EffectStageGeometry.h"
#include "app/effects/runtime/PixelOrdering.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tarnovel::effect_test {

class PublishedStage final : public EffectStageGeometry {
 public:
  std::shared_ptr<const EffectStageSnapshot> snapshot(const Document&) const override { return published; }
  std::shared_ptr<EffectStageSnapshot> published = std::make_shared<EffectStageSnapshot>();
};

struct EffectProject {
  test::DocumentTestEnvironment environment;
  std::shared_ptr<Document> document = Document::makeNewProject();
  test::SpecBuilder specs;
  std::shared_ptr<PublishedStage> stage = std::make_shared<PublishedStage>();
  ScopedService<EffectStageGeometry> stageSlot{stage};

  EffectProject() { installEffectParameterServices(); }

  // The fixtures on universe 1, then their specs.
  void patch(std::vector<DMXFixturePatchingDescriptor> fixtures) {
    auto descriptors = document->universePatchingDescriptors(true);
    auto& first = std::get<DMXUniversePatchingDescriptor>(descriptors[0]);
    first.dmxFixturePatchingDescriptors = std::move(fixtures);
    FixtureAncestryTable ancestry;
    ASSERT_TRUE(test::applyPatch(*document, descriptors, ancestry));
    specs.build(*document);
  }

  std::shared_ptr<Fixture> fixture(const std::string& name) const {
    for (const auto& fixture : document->fixtures()->allFixtures())
      if (fixture->shortName() == name) return fixture;
    ADD_FAILURE() << "no fixture " << name;
    return nullptr;
  }

  EffectStageItem& place(const std::string& name, platform::Point center,
                         std::vector<platform::Point> beams = {}) {
    EffectStageItem item;
    item.rect = platform::Rect{{center.x - 0.25, center.y - 0.25}, {0.5, 0.5}};
    item.beamCenters = std::move(beams);
    auto& items = stage->published->itemsByFixtureID[fixture(name)->uuid()];
    items.push_back(item);
    return items.back();
  }

  EffectExtent allOf(const std::vector<std::string>& names) const {
    EffectExtent extent;
    for (const auto& name : names)
      extent.setBeamsForFixture(EffectExtent::BeamsExtent::all(), fixture(name)->uuid());
    return extent;
  }
};

// The positions as readable names: "Bar 1" for a whole fixture, "Bar 1.3"
// for its beam group 3; each position's names sorted.
inline std::map<double, std::set<std::string>> named(const OrderedEffectPixels& pixels) {
  std::map<double, std::set<std::string>> result;
  for (const auto& [position, group] : pixels) {
    auto& names = result[position];
    for (const auto& pixel : group)
      names.insert(pixel.fixture->shortName() +
                   (pixel.beamGroup ? "." + std::to_string(pixel.beamGroup->index()) : std::string()));
  }
  return result;
}

}  // namespace tarnovel::effect_test
