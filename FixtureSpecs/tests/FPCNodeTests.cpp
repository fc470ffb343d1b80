#include "FixtureSpecs/FPCNode+More.h"
#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnovel {
namespace fpc_node_tests {

using test::FakeFixtureSpec;
using test::InMemoryFixtureState;
using test::InMemoryNode;

// Three segments, two custom features (the second one with custom index 39).
FakeFixtureSpec makeSpec() {
  return FakeFixtureSpec({StandardFeature::intensity, StandardFeature::colorWheel1, StandardFeature::focus},
                         {{"custom--a", 0}, {"custom--b", 39}},
                         BeamSegmentsMap(3, {BeamIndexSet{0}, BeamIndexSet{1}, BeamIndexSet{2}}));
}

TEST(FPCNode, EachTypedAccessorReachesItsOwnFeature) {
  // Through the interface, as the feature specs use a node.
  struct Row {
    StandardFeature feature;
    std::function<void(FPCNode&)> write;
    std::function<bool(const FPCNode&)> readsBack;
  };
  const std::vector<Row> rows = {
      {StandardFeature::onOff, [](FPCNode& n) { n.setOnOffPayload({.on = 1}); },
       [](const FPCNode& n) { return n.onOffPayload().on == 1; }},
      {StandardFeature::intensity, [](FPCNode& n) { n.setIntensityPayload({.intensity = 0.5}); },
       [](const FPCNode& n) { return n.intensityPayload().intensity == 0.5; }},
      {StandardFeature::color, [](FPCNode& n) { n.setColorPayload({.amber = 0.25}); },
       [](const FPCNode& n) { return n.colorPayload().amber == 0.25; }},
      {StandardFeature::colorWheel0, [](FPCNode& n) { n.setColorWheel0Payload({.rainbowSpeed = 1}); },
       [](const FPCNode& n) { return n.colorWheel0Payload().rainbowSpeed == 1; }},
      {StandardFeature::colorWheel1, [](FPCNode& n) { n.setColorWheel1Payload({.rainbowSpeed = 2}); },
       [](const FPCNode& n) { return n.colorWheel1Payload().rainbowSpeed == 2; }},
      {StandardFeature::colorWheel2, [](FPCNode& n) { n.setColorWheel2Payload({.rainbowSpeed = 3}); },
       [](const FPCNode& n) { return n.colorWheel2Payload().rainbowSpeed == 3; }},
      {StandardFeature::panTilt, [](FPCNode& n) { n.setPanTiltPayload({.tiltAngle = 1.5}); },
       [](const FPCNode& n) { return n.panTiltPayload().tiltAngle == 1.5; }},
      {StandardFeature::speed, [](FPCNode& n) { n.setSpeedPayload({.speedMode = 1}); },
       [](const FPCNode& n) { return n.speedPayload().speedMode == 1; }},
      {StandardFeature::goboWheel0, [](FPCNode& n) { n.setGoboWheel0Payload({.goboAngle = 1}); },
       [](const FPCNode& n) { return n.goboWheel0Payload().goboAngle == 1; }},
      {StandardFeature::goboWheel1, [](FPCNode& n) { n.setGoboWheel1Payload({.goboAngle = 2}); },
       [](const FPCNode& n) { return n.goboWheel1Payload().goboAngle == 2; }},
      {StandardFeature::goboWheel2, [](FPCNode& n) { n.setGoboWheel2Payload({.goboAngle = 3}); },
       [](const FPCNode& n) { return n.goboWheel2Payload().goboAngle == 3; }},
      {StandardFeature::shutter, [](FPCNode& n) { n.setShutterPayload({.shutterState = 2}); },
       [](const FPCNode& n) { return n.shutterPayload().shutterState == 2; }},
      {StandardFeature::prismWheel0, [](FPCNode& n) { n.setPrismWheel0Payload({.prismType = 4}); },
       [](const FPCNode& n) { return n.prismWheel0Payload().prismType == 4; }},
      {StandardFeature::prismWheel1, [](FPCNode& n) { n.setPrismWheel1Payload({.prismType = 5}); },
       [](const FPCNode& n) { return n.prismWheel1Payload().prismType == 5; }},
      {StandardFeature::focus, [](FPCNode& n) { n.setFocusPayload({.focus = 0.1}); },
       [](const FPCNode& n) { return n.focusPayload().focus == 0.1; }},
      {StandardFeature::zoom, [](FPCNode& n) { n.setZoomPayload({.zoomAngle = 0.2}); },
       [](const FPCNode& n) { return n.zoomPayload().zoomAngle == 0.2; }},
      {StandardFeature::iris, [](FPCNode& n) { n.setIrisPayload({.irisSize = 0.3}); },
       [](const FPCNode& n) { return n.irisPayload().irisSize == 0.3; }},
      {StandardFeature::frost, [](FPCNode& n) { n.setFrostPayload({.frostAmount = 0.4}); },
       [](const FPCNode& n) { return n.frostPayload().frostAmount == 0.4; }},
      {StandardFeature::fog, [](FPCNode& n) { n.setFogPayload({.fogAmount = 0.6}); },
       [](const FPCNode& n) { return n.fogPayload().fogAmount == 0.6; }},
      {StandardFeature::lamp, [](FPCNode& n) { n.setLampPayload({.lampState = 1}); },
       [](const FPCNode& n) { return n.lampPayload().lampState == 1; }},
      {StandardFeature::command, [](FPCNode& n) { n.setCommandPayload({.commandIndex = 7}); },
       [](const FPCNode& n) { return n.commandPayload().commandIndex == 7; }},
  };
  ASSERT_EQ(rows.size(), allCases<StandardFeature>().size());

  FakeFixtureSpec spec = makeSpec();
  for (const Row& row : rows) {
    SCOPED_TRACE(stringValue(row.feature));
    InMemoryFixtureState state(spec);
    FPCNode& node = state.node(FPCNodeSelector::fixture);
    row.write(node);
    EXPECT_TRUE(row.readsBack(node));
    EXPECT_EQ(state.storedFeatures(FPCNodeSelector::fixture), FeatureMask{1} << rawValue(row.feature));
  }
}

TEST(FPCNode, FeaturesWithoutAPayloadReadAsTheirDefaults) {
  FakeFixtureSpec spec = makeSpec();
  InMemoryFixtureState state(spec);
  InMemoryNode& node = state.node(FPCNodeSelector::segment(2));

  EXPECT_EQ(node.colorWheel1Payload(), (ColorWheelPayload{.color = Color::white(), .rainbowSpeed = 0}));
  EXPECT_EQ(node.goboWheel2Payload(), GoboWheelPayload::zero);
  EXPECT_EQ(node.goboWheel2Payload().gobo, Gobo::open);
  EXPECT_EQ(node.lampPayload().lampState, 0);
  EXPECT_EQ(node.payload(39), CustomPayload::zero);
  EXPECT_EQ(node.level(), FPLevel::segment);
  EXPECT_EQ(state.node(FPCNodeSelector::fixture).level(), FPLevel::fixture);
}

TEST(FPCNode, ModifyWritesTheChangedPayloadBackEvenWhenTheChangeThrows) {
  FakeFixtureSpec spec = makeSpec();
  InMemoryFixtureState state(spec);
  InMemoryNode& node = state.node(FPCNodeSelector::segment(1));
  node.setIntensityPayload({.intensity = 0.2});

  node.modifyIntensityPayload([](IntensityPayload& payload) { payload.intensity += 0.1; });
  EXPECT_DOUBLE_EQ(node.intensityPayload().intensity, 0.3);

  EXPECT_THROW(node.modifyPanTiltPayload([](PanTiltPayload& payload) {
    payload.panAngle = 1;
    throw std::runtime_error("interrupted");
  }),
               std::runtime_error);
  EXPECT_EQ(node.panTiltPayload().panAngle, 1);

  // Other levels are other nodes.
  EXPECT_EQ(state.node(FPCNodeSelector::segment(0)).intensityPayload().intensity, 0);
}

TEST(FPCNode, CustomPayloadsByCustomIndexAndByIdentifier) {
  FakeFixtureSpec spec = makeSpec();
  InMemoryFixtureState state(spec);
  InMemoryNode& node = state.node(FPCNodeSelector::fixture);

  node.setPayload(39, {.value = {.optionIndex = 2, .optionValue = 0.5}});
  node.modifyPayload(39, [](CustomPayload& payload) { payload.value.optionIndex += 1; });
  EXPECT_EQ(node.customPayload("custom--b", spec),
            (CustomPayload{.value = {.optionIndex = 3, .optionValue = 0.5}}));

  node.setCustomPayload({.value = {.optionIndex = 1}}, "custom--a", spec);
  EXPECT_EQ(node.payload(0).value.optionIndex, 1);
  EXPECT_EQ(state.takeFeaturesNeedingUpdate(), (FeatureMask{1} << 24) | (FeatureMask{1} << 63));

  // An identifier the spec does not know reads as the default and writes nothing.
  node.setCustomPayload({.value = {.optionIndex = 5}}, "custom--unknown", spec);
  EXPECT_EQ(node.customPayload("custom--unknown", spec), CustomPayload::zero);
  EXPECT_EQ(state.featuresNeedingUpdate(), 0u);
}

TEST(FPCNodeDeathTest, CustomIndexAbove39Traps) {
  FakeFixtureSpec spec = makeSpec();
  InMemoryFixtureState state(spec);
  EXPECT_DEATH(state.node(FPCNodeSelector::fixture).payload(40), "Custom feature index 40");
}

TEST(FPCNode, ContainerDefinesFeaturesThroughTheFixtureSpec) {
  FakeFixtureSpec spec = makeSpec();
  InMemoryFixtureState state(spec);
  EXPECT_TRUE(state.isEmpty());

  state.setDefined(true, Feature::focus, spec);
  state.setDefined(true, Feature::custom("custom--b"), spec);
  state.setDefined(true, Feature::zoom, spec);  // not a feature of this fixture
  EXPECT_EQ(state.definedFeatures(), (FeatureMask{1} << 15) | (FeatureMask{1} << 63));
  EXPECT_TRUE(state.featureIsDefined(Feature::custom("custom--b"), spec));
  EXPECT_FALSE(state.featureIsDefined(Feature::zoom, spec));

  state.modifyDefinedFeatures([](FeatureMask& features) { removeBit(features, 15); });
  EXPECT_FALSE(state.featureIsDefined(Feature::focus, spec));
  state.clear();
  EXPECT_TRUE(state.isEmpty());
}

// ---- FPCNode+More

TEST(FPCNodeMore, NumberedWheelAccessorsReachTheWheelOfTheirNumber) {
  FakeFixtureSpec spec = makeSpec();
  InMemoryFixtureState state(spec);
  InMemoryNode& node = state.node(FPCNodeSelector::fixture);
  FPCNode& anyNode = node;

  for (int wheel = 0; wheel < 3; ++wheel) {
    setColorWheelPayload(node, {.color = Color::white(), .rainbowSpeed = 10.0 + wheel}, wheel);
    setGoboWheelPayload(anyNode, {.goboAngle = 20.0 + wheel}, wheel);
  }
  for (int wheel = 0; wheel < 2; ++wheel) setPrismWheelPayload(node, {.prismAngle = 30.0 + wheel}, wheel);

  struct Row {
    const char* accessor;
    double named;
    double numbered;
    double expected;
  };
  const std::vector<Row> rows = {
      {"colorWheel0", node.colorWheel0Payload().rainbowSpeed, colorWheelPayload(node, 0).rainbowSpeed, 10},
      {"colorWheel1", node.colorWheel1Payload().rainbowSpeed, colorWheelPayload(anyNode, 1).rainbowSpeed, 11},
      {"colorWheel2", node.colorWheel2Payload().rainbowSpeed, colorWheelPayload(node, 2).rainbowSpeed, 12},
      {"goboWheel0", node.goboWheel0Payload().goboAngle, goboWheelPayload(node, 0).goboAngle, 20},
      {"goboWheel1", node.goboWheel1Payload().goboAngle, goboWheelPayload(node, 1).goboAngle, 21},
      {"goboWheel2", node.goboWheel2Payload().goboAngle, goboWheelPayload(anyNode, 2).goboAngle, 22},
      {"prismWheel0", node.prismWheel0Payload().prismAngle, prismWheelPayload(node, 0).prismAngle, 30},
      {"prismWheel1", node.prismWheel1Payload().prismAngle, prismWheelPayload(anyNode, 1).prismAngle, 31},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.accessor);
    EXPECT_EQ(row.named, row.expected);
    EXPECT_EQ(row.numbered, row.expected);
  }
}

TEST(FPCNodeMoreDeathTest, WheelNumbersOutsideTheirRangeStopTheProgram) {
  FakeFixtureSpec spec = makeSpec();
  InMemoryFixtureState state(spec);
  InMemoryNode& node = state.node(FPCNodeSelector::fixture);

  EXPECT_DEATH(goboWheelPayload(node, 3), "Bad wheel index 3!");
  EXPECT_DEATH(colorWheelPayload(node, -1), "Bad wheel index -1!");
  EXPECT_DEATH(prismWheelPayload(node, 2), "Bad wheel index 2!");
  EXPECT_DEATH(setPrismWheelPayload(node, {}, 2), "Bad wheel index 2!");
  EXPECT_DEATH(setColorWheelPayload(node, {}, 3), "Bad wheel index 3!");
  EXPECT_DEATH(setGoboWheelPayload(node, {}, 7), "Bad wheel index 7!");
}

TEST(FPCNodeMore, EachLevelListsItsStandardFeaturesInOrder) {
  using enum StandardFeature;
  std::span<const StandardFeature> segmentLevel = standardFeatures(FPLevel::segment);
  std::span<const StandardFeature> fixtureLevel = standardFeatures(FPLevel::fixture);

  EXPECT_EQ(std::vector(segmentLevel.begin(), segmentLevel.end()),
            (std::vector{intensity, color, panTilt, shutter}));
  EXPECT_EQ(
      std::vector(fixtureLevel.begin(), fixtureLevel.end()),
      (std::vector{onOff, colorWheel0, colorWheel1, colorWheel2, speed, goboWheel0, goboWheel1, goboWheel2,
                   prismWheel0, prismWheel1, focus, zoom, iris, frost, fog, lamp, command}));
}

}  // namespace fpc_node_tests
}  // namespace tarnovel
