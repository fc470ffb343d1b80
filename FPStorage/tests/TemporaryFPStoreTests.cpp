#include "FPStorage/TemporaryFPStore.h"

#include "FPStorage/ArchivedClasses.h"
#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"
#include "TarnovelBase/ZQGobo.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace tarnovel {
namespace temporary_fp_store_tests {

using platform::Data;

const Feature kCustom = Feature::custom("custom--haze--0");

// Intensity and colour per segment; focus, on/off, pan/tilt... at the
// fixture level where the node's level holds them.
std::shared_ptr<TemporaryFPCNode> fixtureNode(std::initializer_list<Feature> features = {
                                                  Feature::intensity, Feature::color, Feature::focus,
                                                  kCustom}) {
  return TemporaryFPCNode::make(FPLevel::fixture, features);
}

class TemporaryFPStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerFPStorageArchivedClasses(); }
  test::FakeFixtureSpec spec{{StandardFeature::intensity}, {}, BeamSegmentsMap(1, {BeamIndexSet{0}})};
};

// ---- Nodes

TEST_F(TemporaryFPStoreTest, NodesHoldTheStorableFeaturesOfTheirOwnLevel) {
  auto node = fixtureNode({Feature::intensity, Feature::focus, kCustom});
  EXPECT_EQ(node->level(), FPLevel::fixture);
  EXPECT_EQ(node->storage().features(), (std::vector<Feature>{Feature::focus, kCustom}));
  ASSERT_EQ(node->subcontainerCount(), 1);
  const TemporaryFPCNode& segment = *node->subcontainer(0);
  EXPECT_EQ(segment.level(), FPLevel::segment);
  EXPECT_EQ(segment.storage().features(), (std::vector<Feature>{Feature::intensity}));
  EXPECT_TRUE(node->isEmpty());
  EXPECT_TRUE(segment.existingSubnodes().empty());
  // Scratch storages: writable, unlocked, silent.
  EXPECT_TRUE(node->storage().isMutable());
  EXPECT_FALSE(node->storage().bufferLock().isMutable());
  EXPECT_FALSE(node->storage().onChange());
}

TEST_F(TemporaryFPStoreTest, FixtureLevelAccessOfSegmentFeaturesGoesThroughTheSubnodes) {
  auto node = fixtureNode();
  node->subcontainerAt(1);
  node->setIntensityPayload(IntensityPayload{0.4});
  EXPECT_EQ(node->subcontainer(0)->intensityPayload().intensity, 0.4);
  EXPECT_EQ(node->subcontainer(1)->intensityPayload().intensity, 0.4);
  EXPECT_FALSE(
      node->storage().payload<IntensityPayload>(Feature::intensity));  // no slot at the fixture level
  node->subcontainer(0)->setIntensityPayload(IntensityPayload{0.9});
  EXPECT_EQ(node->intensityPayload().intensity, 0.9);  // read from subnode 0

  node->setFocusPayload(FocusPayload{0.25});
  EXPECT_EQ(node->focusPayload().focus, 0.25);
  // Features without a slot read as their default and are not written.
  node->setZoomPayload(ZoomPayload{1.0});
  EXPECT_EQ(node->zoomPayload(), ZoomPayload::zero);
  node->subcontainer(0)->setFocusPayload(FocusPayload{0.5});
  EXPECT_EQ(node->subcontainer(0)->focusPayload(), FocusPayload::zero);
}

TEST_F(TemporaryFPStoreTest, CustomPayloadsByIdentifier) {
  auto node = fixtureNode();
  const CustomPayload written{CustomValue{2, 0.75}};
  node->setCustomPayload(written, kCustom.customIdentifier(), spec);
  EXPECT_EQ(node->customPayload(kCustom.customIdentifier(), spec), written);
  node->setCustomPayload(written, "custom--other", spec);
  EXPECT_EQ(node->customPayload("custom--other", spec), CustomPayload::zero);
}

TEST_F(TemporaryFPStoreTest, SubnodesGrowAsCopiesOfTheLastOne) {
  auto node = fixtureNode();
  TemporaryFPCNode& first = node->subcontainerAt(0);
  first.setDefined(true, Feature::intensity);
  first.setIntensityPayload(IntensityPayload{0.3});

  TemporaryFPCNode& fourth = node->subcontainerAt(3);
  ASSERT_EQ(node->subcontainerCount(), 4);
  EXPECT_EQ(&fourth, node->subcontainer(3).get());
  for (std::int64_t index = 1; index < 4; ++index) {
    const TemporaryFPCNode& copy = *node->subcontainer(index);
    EXPECT_NE(&copy, &first);
    EXPECT_EQ(copy.intensityPayload().intensity, 0.3);
    EXPECT_EQ(copy.definedFeatures(), std::set<Feature>{Feature::intensity});
    // The copy shares the bytes until one side is written.
    EXPECT_TRUE(copy.storage().buffer().sharesBytesWith(first.storage().buffer()));
  }
  node->subcontainer(2)->setIntensityPayload(IntensityPayload{0.8});
  EXPECT_EQ(node->subcontainer(1)->intensityPayload().intensity, 0.3);
  EXPECT_EQ(node->subcontainer(3)->intensityPayload().intensity, 0.3);
  EXPECT_EQ(&node->subcontainerAt(1), node->subcontainer(1).get());  // no growth below the count
  EXPECT_EQ(node->subcontainerCount(), 4);
}

TEST_F(TemporaryFPStoreTest, AnUnchangedWriteStillUnsharesTheBuffer) {
  auto node = fixtureNode();
  node->subcontainerAt(1);
  TemporaryFPCNode& copy = *node->subcontainer(1);
  ASSERT_TRUE(copy.storage().buffer().sharesBytesWith(node->subcontainer(0)->storage().buffer()));
  copy.setIntensityPayload(IntensityPayload::zero);
  EXPECT_FALSE(copy.storage().buffer().sharesBytesWith(node->subcontainer(0)->storage().buffer()));
  EXPECT_EQ(copy.intensityPayload(), IntensityPayload::zero);
}

TEST_F(TemporaryFPStoreTest, ReplacingTheSubnodesTakesTheNodesGiven) {
  auto node = fixtureNode();
  auto a = TemporaryFPCNode::make(FPLevel::segment, {Feature::intensity});
  auto b = TemporaryFPCNode::make(FPLevel::segment, {Feature::intensity});
  node->setExistingSubnodes({a, b});
  EXPECT_EQ(node->existingSubnodes(), (TemporaryFPCNode::Subnodes{a, b}));
}

// ---- Definitions

TEST_F(TemporaryFPStoreTest, DefiningAddsSlotsOnlyAtTheFeaturesLevel) {
  auto node = fixtureNode({Feature::intensity, Feature::focus});
  node->setFocusPayload(FocusPayload{0.6});

  node->setDefined(true, Feature::intensity);  // lives in the subnodes
  EXPECT_TRUE(node->featureIsDefined(Feature::intensity));
  EXPECT_EQ(node->storage().features(), (std::vector<Feature>{Feature::focus}));

  node->setDefined(true, Feature::zoom);
  EXPECT_EQ(node->storage().features(), (std::vector<Feature>{Feature::focus, Feature::zoom}));
  EXPECT_EQ(node->zoomPayload(), ZoomPayload::zero);
  EXPECT_EQ(node->focusPayload().focus, 0.6);
  EXPECT_TRUE(node->storage().isMutable());
  EXPECT_FALSE(node->storage().bufferLock().isMutable());

  node->setZoomPayload(ZoomPayload{0.2});
  node->setDefined(false, Feature::zoom);
  EXPECT_FALSE(node->featureIsDefined(Feature::zoom));
  EXPECT_EQ(node->zoomPayload().zoomAngle, 0.2);  // the slot stays
  node->setDefined(true, kCustom);
  EXPECT_EQ(node->definedFeatures(), (std::set<Feature>{Feature::intensity, kCustom}));
  EXPECT_FALSE(node->isEmpty());
}

TEST_F(TemporaryFPStoreTest, ProgrammingErrorsStopTheProgram) {
  auto segment = TemporaryFPCNode::make(FPLevel::segment, {Feature::intensity});
  EXPECT_DEATH(segment->subcontainerAt(0), "container\\(at:\\) invoked on a dummy instance\\.");
  EXPECT_DEATH(segment->setExistingSubnodes({}), "existingSubnodes invoked on a dummy instance\\.");
  EXPECT_DEATH(segment->setDefined(true, Feature::focus), "");
  EXPECT_DEATH(segment->setDefined(true, kCustom), "");
  auto fixture = fixtureNode();
  EXPECT_DEATH(fixture->subcontainerAt(0xFFFF), "");
  EXPECT_DEATH(fixture->setExistingSubnodes({}), "");
  EXPECT_DEATH(fixture->encodeProperties(kCustom, *std::make_unique<platform::KeyedArchiver>()),
               "Property is not a standard property\\.");
  EXPECT_DEATH(TemporaryFPCNode::make(FPLevel::fixture, {Feature::focus, Feature::focus}),
               "Error while creating PconNodeLayout for Fixture level: duplicateFeatures\\.");
}

// ---- Property coding

// Reads an archive's root keys into the node's feature.
PconResult<void> decodeInto(TemporaryFPCNode& node, const Feature& feature, const Data& archive) {
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(archive);
  EXPECT_TRUE(unarchiver);
  auto result = unarchiver->read(
      [&](platform::KeyedUnarchiver& coder) { return node.decodeProperties(feature, coder); });
  EXPECT_TRUE(result) << result.error().debugDescription();
  return result ? *result : PconResult<void>{};
}

Data archiveOf(const std::function<void(platform::KeyedArchiver&)>& write) {
  platform::KeyedArchiver archiver;
  write(archiver);
  auto data = archiver.finishEncoding();
  EXPECT_TRUE(data);
  return data ? *data : Data{};
}

TEST_F(TemporaryFPStoreTest, PropertiesRoundTripUnderTheirTexts) {
  auto node = fixtureNode({Feature::panTilt, Feature::goboWheel(1), Feature::onOff});
  TemporaryFPCNode& segment = node->subcontainerAt(0);
  const PanTiltPayload panTilt{.panAngle = 1.5,
                               .tiltAngle = std::numeric_limits<double>::quiet_NaN(),
                               .infinitePanMode = 2,
                               .infiniteTiltMode = 0,
                               .infinitePanSpeed = 0.5,
                               .infiniteTiltSpeed = -1};
  segment.setPanTiltPayload(panTilt);
  const GoboWheelPayload gobo{
      .gobo = Gobo{Gobo::open.type, 3}, .goboRotationMode = 1, .goboRotationSpeed = 0.25};
  node->setGoboWheel1Payload(gobo);

  const Data archive = archiveOf([&](platform::KeyedArchiver& archiver) {
    ASSERT_TRUE(segment.encodeProperties(Feature::panTilt, archiver));
    ASSERT_TRUE(node->encodeProperties(Feature::goboWheel(1), archiver));
  });
  auto reader = platform::KeyedUnarchiver::forReadingFrom(archive);
  ASSERT_TRUE(reader);
  for (const char* key : {"panAngle", "tiltAngle", "infinitePanMode", "infiniteTiltMode", "infinitePanSpeed",
                          "infiniteTiltSpeed", "gobo1", "goboRotationMode1"})
    EXPECT_TRUE(reader->containsValueForKey(key)) << key;

  auto copy = fixtureNode({Feature::panTilt, Feature::goboWheel(1)});
  ASSERT_TRUE(decodeInto(copy->subcontainerAt(0), Feature::panTilt, archive));
  ASSERT_TRUE(decodeInto(*copy, Feature::goboWheel(1), archive));
  const PanTiltPayload read = copy->panTiltPayload();
  EXPECT_EQ(read.panAngle, 1.5);
  EXPECT_TRUE(std::isnan(read.tiltAngle));
  EXPECT_EQ(read.infinitePanMode, 2);
  EXPECT_EQ(read.infiniteTiltSpeed, -1);
  EXPECT_EQ(copy->goboWheel1Payload(), gobo);
}

TEST_F(TemporaryFPStoreTest, MissingOrUnfitPropertiesReadAsTheirDefaults) {
  auto node = fixtureNode({Feature::panTilt, Feature::onOff});
  TemporaryFPCNode& segment = node->subcontainerAt(0);
  segment.setPanTiltPayload(PanTiltPayload{.panAngle = 9, .tiltAngle = 9, .infinitePanMode = 1});
  node->setOnOffPayload(OnOffPayload{1});

  // An older version wrote no "tiltAngle" and an 8-bit mode that does not fit.
  const Data archive = archiveOf([](platform::KeyedArchiver& archiver) {
    archiver.encodeDouble(0.5, "panAngle");
    archiver.encodeInt64(300, "infinitePanMode");
    archiver.encodeInt64(-129, "on");
  });
  platform::LogCapture log;
  ASSERT_TRUE(decodeInto(segment, Feature::panTilt, archive));
  ASSERT_TRUE(decodeInto(*node, Feature::onOff, archive));
  EXPECT_EQ(segment.panTiltPayload(), (PanTiltPayload{.panAngle = 0.5}));
  EXPECT_EQ(node->onOffPayload(), OnOffPayload::zero);
  EXPECT_TRUE(log.contains("*** WARNING: The value 300 stored under \"infinitePanMode\" does not fit"));
  EXPECT_TRUE(log.contains("*** WARNING: The value -129 stored under \"on\" does not fit"));
}

// Damaged store data: each gives an error (the node's storage error or the
// unarchiver's decoding error), never a crash, and leaves what was read.
TEST_F(TemporaryFPStoreTest, DamagedPropertiesGiveErrors) {
  struct Case {
    const char* name;
    Feature feature;
    std::function<void(platform::KeyedArchiver&)> write;
    bool storageError;  // else the unarchiver's
  };
  const std::vector<Case> cases{
      {"feature without a slot here", Feature::zoom, [](auto& a) { a.encodeDouble(1, "zoomAngle"); }, true},
      {"text for a number", Feature::focus, [](auto& a) { a.encodeString("far", "focus"); }, false},
      {"data for a number", Feature::focus,
       [](auto& a) {
         a.encodeData(Data{1, 2}, "focus");
       },
       false},
      {"object for an 8-bit mode", Feature::goboWheel(0),
       [](auto& a) { a.encodeObject(ZQGobo::openGobo(), "goboRotationMode0"); }, false},
      {"infinity for an 8-bit mode", Feature::goboWheel(0),
       [](auto& a) { a.encodeDouble(std::numeric_limits<double>::infinity(), "goboShakeMode0"); }, false},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    auto node = fixtureNode({Feature::focus, Feature::goboWheel(0), Feature::colorWheel(0)});
    node->setFocusPayload(FocusPayload{0.5});
    auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(archiveOf(testCase.write));
    ASSERT_TRUE(unarchiver);
    auto result = unarchiver->read(
        [&](platform::KeyedUnarchiver& coder) { return node->decodeProperties(testCase.feature, coder); });
    if (testCase.storageError) {
      ASSERT_TRUE(result);
      ASSERT_FALSE(*result);
      EXPECT_EQ(result->error().code(), PconError::Code::unexpectedFeature);
    } else {
      EXPECT_FALSE(result);
    }
    EXPECT_EQ(node->focusPayload().focus, 0.5);
  }
  // A feature without a slot cannot be written either.
  auto node = fixtureNode({Feature::focus});
  platform::KeyedArchiver archiver;
  auto written = node->encodeProperties(Feature::zoom, archiver);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code(), PconError::Code::unexpectedFeature);
}

// ---- The store

TEST_F(TemporaryFPStoreTest, AStoreIsEmptyWhenNoNodeDefinesAFeature) {
  const platform::UUID a = platform::UUID::random();
  const platform::UUID b = platform::UUID::random();
  auto nodeA = fixtureNode();
  auto nodeB = fixtureNode();
  TemporaryFPStore store({{a, nodeA}, {b, nodeB}},
                         {Effect::make(EffectClass::pattern, Feature::intensity, {})});
  EXPECT_TRUE(store.isEmpty());
  EXPECT_EQ(store.effects().size(), 1u);
  nodeB->subcontainerAt(0).setDefined(true, Feature::intensity);  // a subnode's definitions do not count
  EXPECT_TRUE(store.isEmpty());
  nodeB->setDefined(true, Feature::focus);
  EXPECT_FALSE(store.isEmpty());
  EXPECT_EQ(store.container(b), nodeB);
  EXPECT_EQ(store.container(platform::UUID::random()), nullptr);
  EXPECT_EQ(store.allContainers().size(), 2u);
  EXPECT_TRUE(TemporaryFPStore({}, {}).isEmpty());
}

// ---- Into persistent containers

TEST_F(TemporaryFPStoreTest, FillingAContainerTakesTheDefinedFeaturesLevelByLevel) {
  auto node = fixtureNode({Feature::intensity, Feature::focus, Feature::zoom, kCustom});
  node->setDefined(true, Feature::intensity);
  node->setDefined(true, Feature::focus);
  node->setDefined(true, kCustom);
  node->setFocusPayload(FocusPayload{0.3});
  node->setZoomPayload(ZoomPayload{0.9});  // stored, but not defined
  node->setCustomPayload(CustomPayload{CustomValue{1, 0.5}}, kCustom.customIdentifier(), spec);
  for (std::int64_t index = 0; index < 3; ++index)
    node->subcontainerAt(index).setIntensityPayload(IntensityPayload{0.1 * static_cast<double>(index + 1)});

  const std::vector<Feature> storable{Feature::intensity, Feature::focus, Feature::zoom, kCustom};
  for (const bool isMutable : {true, false}) {
    SCOPED_TRACE(isMutable ? "mutable" : "immutable");
    auto container = makePersistentFPContainer(*node, storable, isMutable);
    ASSERT_TRUE(container);
    EXPECT_EQ((*container)->isMutable(), isMutable);
    EXPECT_EQ((*container)->definedFeatures(),
              (std::set<Feature>{Feature::intensity, Feature::focus, kCustom}));
    ASSERT_EQ((*container)->numberOfSegments(), 3);
    for (std::uint16_t index = 0; index < 3; ++index)
      EXPECT_DOUBLE_EQ((*container)->node(FPCNodeSelector::segment(index)).intensityPayload().intensity,
                       0.1 * (index + 1));
    auto fixture = (*container)->node(FPCNodeSelector::fixture);
    EXPECT_EQ(fixture.focusPayload().focus, 0.3);
    EXPECT_EQ(fixture.zoomPayload(), ZoomPayload::zero);
    EXPECT_EQ(fixture.customPayload(kCustom.customIdentifier(), spec), (CustomPayload{CustomValue{1, 0.5}}));
  }

  // Only the features asked for are taken.
  auto onlyFocus = makePersistentFPContainer(*node, std::vector<Feature>{Feature::focus}, true);
  ASSERT_TRUE(onlyFocus);
  EXPECT_EQ((*onlyFocus)->definedFeatures(), std::set<Feature>{Feature::focus});
  EXPECT_EQ((*onlyFocus)->numberOfSegments(), 3);
  // A node that defines none of them fills nothing: one segment, nothing defined.
  auto none = makePersistentFPContainer(*fixtureNode(), storable, true);
  ASSERT_TRUE(none);
  EXPECT_TRUE((*none)->isEmpty());
  EXPECT_EQ((*none)->numberOfSegments(), 1);
}

TEST_F(TemporaryFPStoreTest, AFillThatCannotReadAPayloadFailsAndBuildsNothing) {
  auto node = fixtureNode({Feature::intensity});
  node->setDefined(true, Feature::intensity);
  // A subnode laid out without intensity (as a damaged old archive can make).
  node->setExistingSubnodes(
      {node->subcontainer(0), TemporaryFPCNode::make(FPLevel::segment, {Feature::color})});
  auto container = makePersistentFPContainer(*node, std::vector<Feature>{Feature::intensity}, true);
  ASSERT_FALSE(container);
  const auto* error = std::get_if<PconError>(&container.error());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), PconError::Code::unexpectedFeature);
}

}  // namespace temporary_fp_store_tests
}  // namespace tarnovel
