#include "FixtureSpecs/DMXFogSpec.h"
#include "FixtureSpecs/tests/support/DMXSpecTestSupport.h"

namespace tarnovel::test {
namespace dmx_fog_spec_tests {

TEST(DMXFogSpec, OneCoarseChannelAndNoFog) {
  SpecBench bench;
  bench.addSingle<ZQFogCapability>(0, {0, 255}, {{"minAmount", 0.0}, {"maxAmount", 4.0}});
  auto spec = bench.make<DMXFogSpec>(StandardFeature::fog);
  EXPECT_EQ(spec->amountRange(), (ClosedRange<double>{0, 1}));
  bench.fixtureNode().setFogPayload({0.5});
  EXPECT_EQ(bench.output(*spec), (Bytes{127}));

  spec->writeHighlightPayload(bench.fixtureNode(), *bench.fixtureSpec);
  EXPECT_EQ(bench.fixtureNode().fogPayload().fogAmount, 0);
  EXPECT_EQ(bench.output(*spec), (Bytes{0}));

  AnyFeaturePayload payload = FogPayload{1.5};
  ASSERT_TRUE(spec->constrainPayload(payload));
  EXPECT_EQ(std::get<FogPayload>(payload).fogAmount, 1);
}

}  // namespace dmx_fog_spec_tests
}  // namespace tarnovel::test
