#pragma once

// Fixture specs for the tests of the mixing containers and the live fixture
// states: the fake fixture spec of the fixture specs' tests with what those
// stores ask beyond the plain fakes, each optional: a colour spec with beam
// groups, a lamp spec, a command spec, the Hue flag and default payloads.
// Unlike the plain fake, each spec has a fixture ID of its own.
//
//   SessionTestSpecOptions options;
//   options.features = {StandardFeature::intensity};
//   options.color = FakeColorOptions{};
//   std::shared_ptr<const FakeFixtureSpec> spec = makeSessionTestSpec(options);

#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"
#include "platform/core/UUID.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel::test {

struct SessionTestSpecOptions {
  std::vector<StandardFeature> features;
  std::vector<std::pair<std::string, std::size_t>> customFeatures;
  // Segments of one beam each.
  std::int64_t numberOfSegments = 1;
  std::optional<platform::UUID> fixtureID = platform::UUID::random();
  std::optional<FakeColorOptions> color;
  std::optional<bool> temporaryLamp;      // a lamp spec, temporary or not
  std::optional<double> commandHoldTime;  // a command spec with this hold time
  bool isHue = false;
  DefaultPayloadWriters defaults;
  std::uint64_t sessionID = 1;
};

inline std::shared_ptr<const FakeFixtureSpec> makeSessionTestSpec(SessionTestSpecOptions options) {
  FakeFixtureSpecOptions fake;
  fake.features = std::move(options.features);
  fake.customFeatures = std::move(options.customFeatures);
  if (options.color) fake.specs.push_back(std::make_shared<FakeColorSpec>(*options.color));
  if (options.temporaryLamp) fake.specs.push_back(std::make_shared<FakeLampSpec>(*options.temporaryLamp));
  if (options.commandHoldTime)
    fake.specs.push_back(std::make_shared<FakeCommandSpec>(*options.commandHoldTime));
  std::vector<BeamIndexSet> segments;
  for (std::int64_t index = 0; index < options.numberOfSegments; ++index)
    segments.push_back(BeamIndexSet{static_cast<std::uint16_t>(index)});
  fake.segments = BeamSegmentsMap(options.numberOfSegments, std::move(segments));
  fake.fixtureID = options.fixtureID;
  fake.sessionID = options.sessionID;
  fake.isHue = options.isHue;
  fake.defaults = std::move(options.defaults);
  return std::make_shared<const FakeFixtureSpec>(std::move(fake));
}

}  // namespace tarnovel::test
