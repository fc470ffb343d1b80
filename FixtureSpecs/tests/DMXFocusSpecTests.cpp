#include "FixtureSpecs/DMXFocusSpec.h"
#include "FixtureSpecs/tests/support/DMXSpecTestSupport.h"

namespace tarnovel::test {
namespace dmx_focus_spec_tests {

TEST(DMXFocusSpec, RangeFromParametersIsOrderedAndClampedIntoUnit) {
  struct Case {
    double min, max;
    ClosedRange<double> range;
    double highlight;
  };
  for (const Case& c : {Case{0.8, 0.2, {0.2, 0.8}, 0.5}, Case{-1, 2, {0, 1}, 0.5},
                        Case{0.5, 0.5, {0, 1}, 0.5}, Case{0.2, 0.6, {0.2, 0.6}, 0.4}}) {
    SpecBench bench;
    bench.addSingle<ZQFocusCapability>(3, {0, 255}, {{"min", c.min}, {"max", c.max}});
    auto spec = bench.make<DMXFocusSpec>(StandardFeature::focus);
    EXPECT_EQ(spec->focusRange(), c.range) << c.min << " " << c.max;
    spec->writeHighlightPayload(bench.fixtureNode(), *bench.fixtureSpec);
    EXPECT_DOUBLE_EQ(bench.fixtureNode().focusPayload().focus, c.highlight);
    spec->writeDarkPayload(bench.fixtureNode(), *bench.fixtureSpec);
    EXPECT_DOUBLE_EQ(bench.fixtureNode().focusPayload().focus, c.highlight);
  }
}

TEST(DMXFocusSpec, CoarseAndFineBytes) {
  SpecBench bench;
  auto coarse = bench.addSingle<ZQFocusCapability>(4, {0, 255}, {{"min", 0.0}, {"max", 1.0}});
  auto fine = bench.add<ZQFocusFineCapability>(2);
  auto spec = bench.make<DMXFocusSpec>(StandardFeature::focus);
  EXPECT_EQ(SpecBench::channels(*spec), (std::vector<std::uint64_t>{4, 2}));
  EXPECT_TRUE(bench.used.contains(coarse) && bench.used.contains(fine));

  for (auto [value, bytes] : {std::pair{0.5, Bytes{127, 255}}, std::pair{0.0, Bytes{0, 0}},
                              std::pair{1.0, Bytes{255, 255}}, std::pair{7.0, Bytes{255, 255}}}) {
    bench.fixtureNode().setFocusPayload({value});
    EXPECT_EQ(bench.output(*spec), bytes) << value;
  }
  EXPECT_TRUE(bench.errors().empty());
}

TEST(DMXFocusSpec, NarrowDMXRangeStepsTheCoarseByteAndRefinesWithTheFine) {
  SpecBench bench;
  bench.addSingle<ZQFocusCapability>(0, {10, 20}, {{"min", 0.0}, {"max", 1.0}});
  bench.add<ZQFocusFineCapability>(1);
  auto spec = bench.make<DMXFocusSpec>(StandardFeature::focus);
  bench.fixtureNode().setFocusPayload({0.55});
  EXPECT_EQ(bench.output(*spec), (Bytes{15, 127}));
}

TEST(DMXFocusSpec, ReversedDMXRangeIsReportedAndSendsItsFirstValue) {
  SpecBench bench;
  auto focus = bench.addSingle<ZQFocusCapability>(0, {200, 100}, {{"min", 0.0}, {"max", 1.0}});
  auto spec = bench.make<DMXFocusSpec>(StandardFeature::focus);
  ASSERT_EQ(bench.errors().size(), 1u);
  EXPECT_EQ(bench.errors()[0], validationText("FED-ValidationError-InvalidRange", {focus->displayName()}));
  EXPECT_EQ(bench.errorCapabilities()[0], focus);
  for (double value : {0.0, 0.7, 1.0}) {
    bench.fixtureNode().setFocusPayload({value});
    EXPECT_EQ(bench.output(*spec), (Bytes{200}));
  }
}

TEST(DMXFocusSpec, WithoutCapabilityNoSpec) {
  SpecBench bench;
  bench.addSingle<ZQZoomCapability>(0, {0, 255});
  EXPECT_TRUE(isNotSupported([&] { bench.make<DMXFocusSpec>(StandardFeature::focus); }));
  EXPECT_TRUE(bench.errors().empty());
}

TEST(DMXFocusSpec, ZeroAndConstrainedPayloads) {
  SpecBench bench;
  bench.addSingle<ZQFocusCapability>(0, {0, 255}, {{"min", 0.2}, {"max", 0.8}});
  auto spec = bench.make<DMXFocusSpec>(StandardFeature::focus);
  bench.fixtureNode().setFocusPayload({0.6});
  spec->writeZeroPayload(bench.fixtureNode());
  EXPECT_EQ(bench.fixtureNode().focusPayload().focus, 0);

  for (auto [in, out] : {std::pair{0.1, 0.2}, std::pair{0.5, 0.5}, std::pair{0.9, 0.8}}) {
    AnyFeaturePayload payload = FocusPayload{in};
    ASSERT_TRUE(spec->constrainPayload(payload));
    EXPECT_DOUBLE_EQ(std::get<FocusPayload>(payload).focus, out);
  }
  AnyFeaturePayload wrongKind = ZoomPayload{3};
  EXPECT_FALSE(spec->constrainPayload(wrongKind));
}

}  // namespace dmx_focus_spec_tests
}  // namespace tarnovel::test
