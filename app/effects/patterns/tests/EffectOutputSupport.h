#pragma once

// What the whole-output-path effect tests share: a published stage, the
// PARs standing left to right in their numbering, and a preset that plays
// one effect over full intensity in black. Included by several test files
// of one batch: everything is inline and in its own namespace.

#include "app/effects/runtime/EffectStageGeometry.h"
#include "app/engine/PresetOutputController.h"
#include "app/engine/tests/support/OutputTestSupport.h"

#include "FPStorage/PersistentFPStore.h"
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/document/PresetList.h"
#include "app/playback/Preset.h"

#include <memory>
#include <string>

namespace tarnovel::effect_output_test {

class PublishedStage final : public EffectStageGeometry {
 public:
  std::shared_ptr<const EffectStageSnapshot> snapshot(const Document&) const override { return published; }
  std::shared_ptr<EffectStageSnapshot> published = std::make_shared<EffectStageSnapshot>();
};

// PAR 1.n at x = n - 1; the extent covers all of them.
inline EffectExtent standInARow(test::OutputRig& rig, PublishedStage& stage) {
  EffectExtent extent;
  for (const auto& fixture : rig.document->fixtures()->allFixtures()) {
    const double x = static_cast<double>(fixture->shortName().back() - '1');
    EffectStageItem item;
    item.rect = platform::Rect{{x - 0.25, -0.25}, {0.5, 0.5}};
    stage.published->itemsByFixtureID[fixture->uuid()].push_back(item);
    extent.setBeamsForFixture(EffectExtent::BeamsExtent::all(), fixture->uuid());
  }
  return extent;
}

// A project preset of full intensity in black with the effect over the
// extent; its output controller (not yet active).
inline std::shared_ptr<PresetController> presetPlaying(test::OutputRig& rig,
                                                       std::shared_ptr<MutableEffect> effect,
                                                       const EffectExtent& extent, const std::string& name) {
  auto look = rig.makeLook(1.0, ComponentColor::black());
  look->store = PersistentFPStore::copy(look->store, true);
  look->store->addEffect(std::move(effect), extent);
  auto preset = Preset::make();
  preset->setName(name);
  rig.document->presetList()->rootPresetGroup()->insertChildNode(preset, 0);
  preset->setContentStore(*look, nullptr);
  rig.scheduler.runUntilIdle();
  return std::dynamic_pointer_cast<PresetController>(preset->controllerForOutput());
}

}  // namespace tarnovel::effect_output_test
