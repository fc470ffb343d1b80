#include "app/engine/tests/support/OutputTestSupport.h"

#include "FPStorage/PersistentFPContainer.h"
#include "FPStorage/PersistentFPStore.h"
#include "app/document/Document.h"
#include "app/document/DocumentStores.h"
#include "app/document/FixturesStore.h"
#include "app/document/PatchingDescriptors.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tarnovel::test {

void CapturingDMXSink::sendDMXFrame(const std::uint8_t* bytes, std::uint32_t length,
                                    std::int64_t universeIndex) {
  std::lock_guard guard(mutex_);
  auto& universe = universes_[universeIndex];
  std::copy_n(bytes, std::min<std::size_t>(length, universe.last.size()), universe.last.begin());
  ++universe.count;
  if (OutputSession::isResetting()) ++framesDuringReset_;
}

std::optional<DMXFrame> CapturingDMXSink::lastFrame(std::int64_t universeIndex) const {
  std::lock_guard guard(mutex_);
  auto it = universes_.find(universeIndex);
  if (it == universes_.end() || it->second.count == 0) return std::nullopt;
  return it->second.last;
}

std::size_t CapturingDMXSink::frameCount(std::int64_t universeIndex) const {
  std::lock_guard guard(mutex_);
  auto it = universes_.find(universeIndex);
  return it == universes_.end() ? 0 : it->second.count;
}

std::size_t CapturingDMXSink::framesDuringReset() const {
  std::lock_guard guard(mutex_);
  return framesDuringReset_;
}

void CapturingDMXSink::clear() {
  std::lock_guard guard(mutex_);
  for (auto& [index, universe] : universes_) universe = {};
}

OutputRig::OutputRig() {
  environment.clock->time = engine->wallNow();
  document = Document::makeNewProject();
}

OutputRig::OutputRig(std::shared_ptr<DMXFrameSink> engineSink)
    : engine(OutputEngine::make(scheduler, std::move(engineSink))) {
  environment.clock->time = engine->wallNow();
  document = Document::makeNewProject();
}

OutputRig::~OutputRig() {
  if (OutputSession::isOutputFrozen()) OutputSession::unfreezeOutput();
  OutputSession::tearDown();
  scheduler.runUntilIdle();
}

void OutputRig::patch(const std::vector<RigUniverse>& universes, std::uint64_t firstAddress) {
  auto patch = patchFor(universes, firstAddress);
  FixtureAncestryTable ancestry;
  ASSERT_TRUE(applyPatch(*document, patch, ancestry));
}

void OutputRig::applyPatchWithinReset(const std::vector<RigUniverse>& universes, std::uint64_t firstAddress) {
  auto patch = patchFor(universes, firstAddress);
  FixtureAncestryTable ancestry;
  ASSERT_TRUE(document->applyPatching(patch, ancestry));
}

std::vector<UniversePatchingDescriptor> OutputRig::patchFor(const std::vector<RigUniverse>& universes,
                                                            std::uint64_t firstAddress) const {
  std::vector<UniversePatchingDescriptor> patch;
  auto current = document->universePatchingDescriptors(true);
  for (std::size_t u = 0; u < universes.size(); ++u) {
    DMXUniversePatchingDescriptor descriptor;
    if (u == 0 && !current.empty() && std::holds_alternative<DMXUniversePatchingDescriptor>(current[0]))
      descriptor = std::get<DMXUniversePatchingDescriptor>(current[0]);
    descriptor.universeIndex = universes[u].index;
    descriptor.refreshRate = universes[u].refreshRate;
    // Keep the fixtures already there (same identity), move or add the rest.
    auto& fixtures = descriptor.dmxFixturePatchingDescriptors;
    fixtures.resize(std::min(fixtures.size(), universes[u].pars));
    while (fixtures.size() < universes[u].pars)
      fixtures.push_back(newDMXFixture(
          BuiltInFixtureProfiles::kRGBPAR,
          "PAR " + std::to_string(u + 1) + "." + std::to_string(fixtures.size() + 1), 0, kDimmerRGBMode));
    for (std::size_t f = 0; f < fixtures.size(); ++f) fixtures[f].address = firstAddress + f * kPARFootprint;
    patch.push_back(descriptor);
  }
  return patch;
}

std::shared_ptr<DocumentOutputController> OutputRig::root(OutputDesignation designation) const {
  return documentOutputController(*document, designation);
}

std::shared_ptr<FakeStepPreset> OutputRig::makeLook(double intensity, ComponentColor color) const {
  auto preset = FakeStepPreset::make("look", 0, 0);
  PersistentFPStore::FixtureIDs ids;
  for (const auto& fixture : document->fixtures()->allFixtures()) ids.insert(fixture->uuid());
  preset->store->matchFixtures(ids);
  for (const auto& id : ids) {
    auto container = preset->store->container(id);
    container->setDefined(true, Feature::intensity);
    container->setDefined(true, Feature::color);
    auto node = container->node(FPCNodeSelector::segment(0));
    node.setIntensityPayload(IntensityPayload{intensity});
    ColorPayload payload = node.colorPayload();
    payload.color = color;
    node.setColorPayload(payload);
  }
  // A stored look, not one being edited.
  preset->store = PersistentFPStore::copy(preset->store, false);
  return preset;
}

std::shared_ptr<PresetMixerSource> OutputRig::playLook(double intensity, ComponentColor color,
                                                       OutputDesignation designation,
                                                       MixerSourcePriority priority, double fade) {
  auto preset = makeLook(intensity, color);
  looks.push_back(preset);
  auto source = std::make_shared<PresetMixerSource>(preset, priority);
  auto parent = root(designation)->documentMixerSource();
  double time = now();
  engine->mixingQueue()->async([source, parent, time, fade] {
    if (auto session = OutputSession::current()) source->prepareForSession(*session);
    parent->addSubsource(source);
    MixerSourceStateChangeParameters parameters;
    parameters.fadeParameters.duration = fade;
    source->setActive(true, parameters, time);
  });
  scheduler.runUntilIdle();
  return source;
}

void OutputRig::raiseSystemMaster() {
  root(OutputDesignation::output)->setSystemMasterIntensity(1, now());
  if (root(OutputDesignation::preview) != root(OutputDesignation::output))
    root(OutputDesignation::preview)->setSystemMasterIntensity(1, now());
}

void OutputRig::advanceBy(double seconds) {
  scheduler.advanceBy(platform::nanosFromSeconds(seconds));
}

PARBytes parBytes(const DMXFrame& frame, std::uint64_t address) {
  return {frame[address], frame[address + 1], frame[address + 2], frame[address + 3]};
}

void PrintTo(const PARBytes& bytes, std::ostream* os) {
  *os << "{dimmer " << int(bytes.dimmer) << ", rgb " << int(bytes.red) << " " << int(bytes.green) << " "
      << int(bytes.blue) << "}";
}

}  // namespace tarnovel::test
