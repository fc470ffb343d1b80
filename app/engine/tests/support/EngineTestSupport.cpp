#include "app/engine/tests/support/EngineTestSupport.h"

#include "FixtureSpecs/FixtureSpec.h"

#include <gtest/gtest.h>

namespace tarnovel::test {

std::shared_ptr<const ZQFixtureProfile> builtInEngineProfile(std::string_view fileName) {
  registerProfilesArchivedClasses();
  auto read = ZQReadBuiltInFixtureProfile(fileName);
  EXPECT_TRUE(read.has_value()) << fileName;
  return std::shared_ptr<const ZQFixtureProfile>(read.value_or(nullptr));
}

std::shared_ptr<PayloadMixerSource> PayloadMixerSource::make(Priority priority,
                                                             const MixingSession& session) {
  return std::shared_ptr<PayloadMixerSource>(new PayloadMixerSource(priority, session));
}

PayloadMixerSource::PayloadMixerSource(Priority priority, const MixingSession& session)
    : MixerSource(priority), store_(session.allFixtureSpecs(), session.sessionID()) {
  prepareForSession(session);
}

void PayloadMixerSource::setIntensity(std::int64_t fixtureIndex, double intensity, bool relative) {
  edit(fixtureIndex, 2, [&](IntermediateFPContainer& target) {
    for (std::int64_t segment = 0; segment < target.numberOfSegments(); ++segment)
      target.node(FPCNodeSelector::segment(static_cast<std::uint16_t>(segment)))
          .setIntensityPayload(IntensityPayload{intensity});
  });
  if (relative) insertBit(relativeFeatures, 2);
}

void PayloadMixerSource::setColor(std::int64_t fixtureIndex, ComponentColor color) {
  edit(fixtureIndex, 3, [&](IntermediateFPContainer& target) {
    for (std::int64_t segment = 0; segment < target.numberOfSegments(); ++segment) {
      auto node = target.node(FPCNodeSelector::segment(static_cast<std::uint16_t>(segment)));
      ColorPayload payload = node.colorPayload();
      payload.color = color;
      node.setColorPayload(payload);
    }
  });
}

void PayloadMixerSource::setPanTilt(std::int64_t fixtureIndex, double pan, double tilt) {
  edit(fixtureIndex, 7, [&](IntermediateFPContainer& target) {
    for (std::int64_t segment = 0; segment < target.numberOfSegments(); ++segment)
      target.node(FPCNodeSelector::segment(static_cast<std::uint16_t>(segment)))
          .setPanTiltPayload(PanTiltPayload{pan, tilt});
  });
}

MixerInput PayloadMixerSource::mixerInput(const FixtureSpec& spec, const MixerContext& context) {
  MixerInput input = MixerSource::mixerInput(spec, context);
  auto& target = container(spec.index());
  input.container = &target;
  input.definedFeatures = target.definedFeatures();
  input.dirtyFeatures = dirtyFeaturesTracker().dirtyFeatures(spec.index()) & spec.supportedFeaturesMask();
  input.relativeFeatures = relativeFeatures & input.definedFeatures;
  return input;
}

void switchOn(MixerSource& source, double time, double duration) {
  MixerSourceStateChangeParameters parameters;
  parameters.fadeParameters.duration = duration;
  source.setActive(true, parameters, time);
}

void switchOff(MixerSource& source, double time, double duration) {
  MixerSourceStateChangeParameters parameters;
  parameters.fadeParameters.duration = duration;
  parameters.fadeParameters.curves = FadeCurves::defaultFadeOut();
  source.setActive(false, parameters, time);
}

double mixedIntensity(CompositeMixerSource& composite, std::int64_t fixtureIndex, std::uint16_t segment) {
  return composite.outputStore()
      ->output(fixtureIndex)
      .container->node(FPCNodeSelector::segment(segment))
      .intensityPayload()
      .intensity;
}

ComponentColor mixedColor(CompositeMixerSource& composite, std::int64_t fixtureIndex, std::uint16_t segment) {
  return composite.outputStore()
      ->output(fixtureIndex)
      .container->node(FPCNodeSelector::segment(segment))
      .colorPayload()
      .color;
}

}  // namespace tarnovel::test
