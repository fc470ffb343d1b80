#include "FixtureSpecs/DMXZoomSpec.h"
#include "FixtureSpecs/tests/support/DMXSpecTestSupport.h"

namespace tarnovel::test {
namespace dmx_zoom_spec_tests {

TEST(DMXZoomSpec, AnglesAsTheProfileGivesThem) {
  struct Case {
    Params parameters;
    ClosedRange<double> range;
  };
  for (const Case& c : {Case{{}, {10, 50}}, Case{{{"minAngle", 32.0}, {"maxAngle", 12.0}}, {12, 32}},
                        Case{{{"minAngle", 5.0}, {"maxAngle", 60.0}}, {5, 60}}}) {
    SpecBench bench;
    bench.addSingle<ZQZoomCapability>(0, {0, 255}, c.parameters);
    auto spec = bench.make<DMXZoomSpec>(StandardFeature::zoom);
    EXPECT_EQ(spec->angleRange(), c.range);
    spec->writeHighlightPayload(bench.fixtureNode(), *bench.fixtureSpec);
    EXPECT_EQ(bench.fixtureNode().zoomPayload().zoomAngle, c.range.upperBound);
  }
}

TEST(DMXZoomSpec, PayloadsAndOutput) {
  SpecBench bench;
  bench.addSingle<ZQZoomCapability>(0, {0, 255},
                                    {{"minAngle", 10.0}, {"maxAngle", 50.0}, {"transformation", 1}});
  bench.add<ZQZoomFineCapability>(1);
  auto spec = bench.make<DMXZoomSpec>(StandardFeature::zoom);

  bench.fixtureNode().setZoomPayload({30});
  DMXZoomSpec::writeDefaultPayload(bench.fixtureNode());
  EXPECT_EQ(bench.fixtureNode().zoomPayload().zoomAngle, 0);
  // Below the range: the widest DMX value of a decreasing channel.
  EXPECT_EQ(bench.output(*spec), (Bytes{255, 255}));
  bench.fixtureNode().setZoomPayload({50});
  EXPECT_EQ(bench.output(*spec), (Bytes{0, 0}));

  AnyFeaturePayload payload = ZoomPayload{2};
  ASSERT_TRUE(spec->constrainPayload(payload));
  EXPECT_EQ(std::get<ZoomPayload>(payload).zoomAngle, 10);
  spec->writeZeroPayload(bench.fixtureNode());
  EXPECT_EQ(bench.fixtureNode().zoomPayload().zoomAngle, 0);
}

}  // namespace dmx_zoom_spec_tests
}  // namespace tarnovel::test
