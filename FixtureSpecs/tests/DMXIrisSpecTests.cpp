#include "FixtureSpecs/DMXIrisSpec.h"
#include "FixtureSpecs/tests/support/DMXSpecTestSupport.h"

namespace tarnovel::test {
namespace dmx_iris_spec_tests {

TEST(DMXIrisSpec, SizeRangeIsNotClampedAndTheIrisOpensFully) {
  SpecBench bench;
  auto iris = bench.add<ZQIrisCapability>(2);
  iris->addSettingWithRange({0, 99}, {{"mode", 1}, {"minSize", 7.0}, {"maxSize", 9.0}});
  iris->addSettingWithRange({100, 200}, {{"mode", 0}, {"minSize", 0.0}, {"maxSize", 1.5}});
  auto spec = bench.make<DMXIrisSpec>(StandardFeature::iris);
  EXPECT_EQ(spec->sizeRange(), (ClosedRange<double>{0, 1.5}));

  DMXIrisSpec::writeDefaultPayload(bench.fixtureNode());
  EXPECT_EQ(bench.fixtureNode().irisPayload().irisSize, 1.0);
  spec->writeHighlightPayload(bench.fixtureNode(), *bench.fixtureSpec);
  EXPECT_EQ(bench.fixtureNode().irisPayload().irisSize, 1.5);
  // The mode-0 setting's range carries the value.
  EXPECT_EQ(bench.output(*spec), (Bytes{200}));
  bench.fixtureNode().setIrisPayload({0});
  EXPECT_EQ(bench.output(*spec), (Bytes{100}));
}

TEST(DMXIrisSpec, NoModeZeroSettingNoSpec) {
  SpecBench bench;
  auto iris = bench.add<ZQIrisCapability>(2);
  iris->addSettingWithRange({0, 255}, {{"mode", 1}});
  EXPECT_TRUE(isNotSupported([&] { bench.make<DMXIrisSpec>(StandardFeature::iris); }));
}

}  // namespace dmx_iris_spec_tests
}  // namespace tarnovel::test
