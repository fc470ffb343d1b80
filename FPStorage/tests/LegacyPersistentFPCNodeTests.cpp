#include "FPStorage/LegacyPersistentFPCNode.h"

#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"
#include "TarnovelBase/TarnovelError.h"
#include "TarnovelBase/tests/support/ValueFormTesting.h"
#include "platform/coding/Coding.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel {
namespace legacy_persistent_fpc_node_tests {

using platform::CodingValue;
using test::json;
using Node = LegacyPersistentFPCNode;

const Feature kCustom = Feature::custom("custom--haze--0");

// Decodes a record as the store reader does: a fixture-level node with the
// mutability in the user information.
struct DecodedTree {
  std::shared_ptr<Node> node;
  static DecodedTree decode(platform::Decoder& decoder) {
    const bool* isMutable = decoder.userInfoValue<bool>("isMutable");
    return {Node::decode(decoder, {.isMutable = isMutable && *isMutable, .level = FPLevel::fixture})};
  }
};

std::expected<std::shared_ptr<Node>, platform::CodingError> decodeTree(const CodingValue& record,
                                                                       bool isMutable) {
  auto decoded = platform::decodeFromValue<DecodedTree>(record, {{"isMutable", std::any(isMutable)}});
  if (!decoded) return std::unexpected(decoded.error());
  return decoded->node;
}

// A segment-level node holding intensity (and colour when asked for), built
// from its parts.
std::shared_ptr<Node> segmentNode(bool isMutable, double intensity,
                                  std::vector<Feature> features = {Feature::intensity}) {
  auto layout = PconNodeLayout<Feature>::init(std::span<const Feature>(features));
  Node::Storage storage(isMutable, PconSingleLevelStorageBuffer<Feature>::make(*layout, true),
                        isMutable ? AnyPconLock(OSAllocatedUnfairLock()) : AnyPconLock(PconNoLock()));
  if (isMutable) {
    EXPECT_TRUE(storage.setPayload(IntensityPayload{intensity}, Feature::intensity));
  }
  return Node::make(FPLevel::segment, std::move(storage), std::set<Feature>(features.begin(), features.end()),
                    {});
}

std::shared_ptr<Node> fixtureNode(bool isMutable, Node::Subnodes subnodes, std::vector<Feature> features) {
  auto layout = PconNodeLayout<Feature>::init(std::span<const Feature>(features));
  Node::Storage storage(isMutable, PconSingleLevelStorageBuffer<Feature>::make(*layout, true),
                        isMutable ? AnyPconLock(OSAllocatedUnfairLock()) : AnyPconLock(PconNoLock()));
  return Node::make(FPLevel::fixture, std::move(storage), std::set<Feature>(features.begin(), features.end()),
                    std::move(subnodes));
}

// ---- Nodes

TEST(LegacyPersistentFPCNodeTest, FixtureLevelWritesOfSegmentFeaturesReachEverySubnodeOnly) {
  const std::vector<Feature> segmentFeatures{Feature::intensity, Feature::color};
  auto node = fixtureNode(true,
                          {segmentNode(true, 0, segmentFeatures), segmentNode(true, 0, segmentFeatures),
                           segmentNode(true, 0, segmentFeatures)},
                          {Feature::color, Feature::focus});
  const ColorPayload red{.color = ComponentColor::rgb(1, 0, 0)};
  const ColorPayload green{.color = ComponentColor::rgb(0, 1, 0)};
  ASSERT_TRUE(node->storage().setPayload(green, Feature::color));

  node->setColorPayload(red);
  for (std::int64_t index = 0; index < 3; ++index) EXPECT_EQ(node->subcontainer(index)->colorPayload(), red);
  EXPECT_EQ(*node->storage().payload<ColorPayload>(Feature::color),
            green);  // the fixture level's own is kept
  node->subcontainer(0)->setColorPayload(green);
  EXPECT_EQ(node->colorPayload(), green);  // read from subnode 0

  node->setFocusPayload(FocusPayload{0.5});
  EXPECT_EQ(node->focusPayload().focus, 0.5);
  node->setZoomPayload(ZoomPayload{1});  // no slot: ignored
  EXPECT_EQ(node->zoomPayload(), ZoomPayload::zero);
}

TEST(LegacyPersistentFPCNodeTest, AReadOnlyNodeIsReadWithoutLockAndRefusesWrites) {
  auto node = fixtureNode(false, {segmentNode(false, 0)}, {Feature::focus});
  EXPECT_FALSE(node->isMutable());
  EXPECT_FALSE(node->storage().bufferLock().isMutable());
  EXPECT_EQ(node->focusPayload(), FocusPayload::zero);
  EXPECT_DEATH(node->setFocusPayload(FocusPayload{0.5}),
               "Error setting payload for feature Focus at Fixture level: immutable\\.");
  EXPECT_DEATH(node->setIntensityPayload(IntensityPayload{0.5}),
               "Error setting payload for feature Intensity at Segment level: immutable\\.");
}

TEST(LegacyPersistentFPCNodeTest, SubnodesGrowOnlyInMutableTrees) {
  auto mutableTree = fixtureNode(true, {segmentNode(true, 0.1), segmentNode(true, 0.2)}, {Feature::focus});
  Node& third = mutableTree->container(3);
  ASSERT_EQ(mutableTree->subcontainerCount(), 4);
  EXPECT_EQ(&third, mutableTree->subcontainer(3).get());
  for (std::int64_t index : {2, 3}) {
    const Node& copy = *mutableTree->subcontainer(index);
    EXPECT_NE(&copy, mutableTree->subcontainer(1).get());
    EXPECT_EQ(copy.intensityPayload().intensity, 0.2);
    EXPECT_TRUE(copy.isMutable());
    EXPECT_TRUE(copy.storage().bufferLock().isMutable());
  }
  // Copies share bytes until written, then part.
  mutableTree->subcontainer(2)->setIntensityPayload(IntensityPayload{0.7});
  EXPECT_EQ(mutableTree->subcontainer(1)->intensityPayload().intensity, 0.2);
  EXPECT_EQ(mutableTree->subcontainer(3)->intensityPayload().intensity, 0.2);

  auto readOnly = fixtureNode(false, {segmentNode(false, 0), segmentNode(false, 0)}, {Feature::focus});
  EXPECT_EQ(&readOnly->container(3), readOnly->subcontainer(1).get());
  EXPECT_EQ(readOnly->subcontainerCount(), 2);

  EXPECT_DEATH(segmentNode(true, 0)->container(0), "container\\(at:\\) invoked on a dummy instance\\.");
  EXPECT_DEATH(mutableTree->container(0xFFFF), "");
}

TEST(LegacyPersistentFPCNodeTest, CopiesTakeTheMutabilityAskedFor) {
  auto tree = fixtureNode(true, {segmentNode(true, 0.3)}, {Feature::focus});
  tree->setFocusPayload(FocusPayload{0.4});
  auto frozen = Node::copy(*tree, false);
  EXPECT_FALSE(frozen->isMutable());
  EXPECT_FALSE(frozen->subcontainer(0)->isMutable());
  EXPECT_EQ(frozen->focusPayload().focus, 0.4);
  EXPECT_EQ(frozen->intensityPayload().intensity, 0.3);
  EXPECT_EQ(frozen->definedFeatures(), tree->definedFeatures());
  tree->setFocusPayload(FocusPayload{0.9});
  EXPECT_EQ(frozen->focusPayload().focus, 0.4);
  auto thawed = Node::copy(*frozen, true);
  thawed->setIntensityPayload(IntensityPayload{1});
  EXPECT_EQ(thawed->intensityPayload().intensity, 1);
  EXPECT_EQ(frozen->intensityPayload().intensity, 0.3);
}

// ---- Records

// Pan/tilt and zoom at the fixture level, intensity in its one subnode.
CodingValue sampleRecord() {
  return json(R"({"level": 0, "isMutable": true,
                  "content": {"panAngle": 1.25, "zoomAngle": 0.5},
                  "subcontainers": [{"level": -10, "content": {"intensity": 0.75}}]})");
}

TEST(LegacyPersistentFPCNodeTest, ARecordDefinesWhatItsContentNames) {
  for (const bool isMutable : {false, true}) {
    SCOPED_TRACE(isMutable ? "mutable" : "read-only");
    auto node = decodeTree(sampleRecord(), isMutable);
    ASSERT_TRUE(node) << node.error().description();
    EXPECT_EQ((*node)->level(), FPLevel::fixture);
    EXPECT_EQ((*node)->isMutable(), isMutable);
    EXPECT_EQ((*node)->definedFeatures(),
              (std::set<Feature>{Feature::panTilt, Feature::zoom, Feature::intensity}));
    ASSERT_EQ((*node)->subcontainerCount(), 1);
    const Node& segment = *(*node)->subcontainer(0);
    EXPECT_EQ(segment.level(), FPLevel::segment);
    EXPECT_EQ(segment.isMutable(), isMutable);
    EXPECT_EQ(segment.definedFeatures(), std::set<Feature>{Feature::intensity});
    EXPECT_EQ(segment.intensityPayload().intensity, 0.75);
    EXPECT_EQ((*node)->intensityPayload().intensity, 0.75);
    // Pan/tilt's slot is at the fixture node, where its content put it.
    EXPECT_EQ((*node)->storage().payload<PanTiltPayload>(Feature::panTilt)->panAngle, 1.25);
    EXPECT_EQ((*node)->zoomPayload().zoomAngle, 0.5);

    const std::vector<Feature> featureSlots = (*node)->storage().features();
    if (isMutable) {
      EXPECT_EQ(featureSlots.size(), 21u);  // every standard feature, defaults where nothing was read
      EXPECT_EQ((*node)->focusPayload(), FocusPayload::zero);
      EXPECT_TRUE((*node)->storage().bufferLock().isMutable());
    } else {
      EXPECT_EQ(featureSlots, (std::vector<Feature>{Feature::panTilt, Feature::zoom}));
      EXPECT_FALSE((*node)->storage().bufferLock().isMutable());
    }
  }
}

TEST(LegacyPersistentFPCNodeTest, CustomValuesAndLevelsWithoutKeys) {
  auto record =
      json(R"({"content": {}, "subcontainers": [{"content": {}}, {"content": {"intensity": 0.5}}]})");
  const CustomValue custom{3, 0.25};
  record.dictionaryValue()->find("content")->dictionaryValue()->set(kCustom.customIdentifier(),
                                                                    *platform::encodeToValue(custom));
  auto node = decodeTree(record, true);
  ASSERT_TRUE(node) << node.error().description();
  test::FakeFixtureSpec spec{{StandardFeature::intensity}, {}, BeamSegmentsMap(1, {BeamIndexSet{0}})};
  EXPECT_EQ((*node)->customPayload(kCustom.customIdentifier(), spec), CustomPayload{custom});
  // The first subnode defines nothing: neither does the fixture for intensity.
  EXPECT_EQ((*node)->definedFeatures(), std::set<Feature>{kCustom});
  EXPECT_EQ((*node)->subcontainer(1)->intensityPayload().intensity, 0.5);
}

// Damaged records: each fails with a decoding error and builds nothing.
TEST(LegacyPersistentFPCNodeTest, DamagedRecordsFailToDecode) {
  struct Case {
    const char* name;
    std::string record;
    std::optional<std::string> tarnovelError;  // the custom error's text, else a decoder error
  };
  const std::vector<Case> cases{
      {"unknown property", R"({"content": {"tilt": 1}, "subcontainers": [{"content": {}}]})",
       "Invalid property: tilt"},
      {"unknown property in a subnode",
       R"({"content": {}, "subcontainers": [{"content": {"brightness": 1}}]})",
       "Invalid property: brightness"},
      {"no subcontainers", R"({"content": {}, "subcontainers": []})",
       "Number of subcontainers must not be zero."},
      {"subcontainers missing", R"({"content": {}})", std::nullopt},
      {"subcontainers not a list", R"({"content": {}, "subcontainers": {"a": 1}})", std::nullopt},
      {"content missing", R"({"subcontainers": [{"content": {}}]})", std::nullopt},
      {"content a list", R"({"content": [1], "subcontainers": [{"content": {}}]})", std::nullopt},
      {"text for a number", R"({"content": {"zoomAngle": "wide"}, "subcontainers": [{"content": {}}]})",
       std::nullopt},
      {"8-bit value out of range", R"({"content": {"on": 300}, "subcontainers": [{"content": {}}]})",
       std::nullopt},
      {"subnode not a record", R"({"content": {}, "subcontainers": [7]})", std::nullopt},
      {"bad colour", R"({"content": {}, "subcontainers": [{"content": {"color": "red"}}]})", std::nullopt},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    for (const bool isMutable : {false, true}) {
      auto node = decodeTree(json(testCase.record), isMutable);
      ASSERT_FALSE(node);
      if (testCase.tarnovelError) {
        const auto* error = std::any_cast<TarnovelError>(&node.error().customError);
        ASSERT_TRUE(error) << node.error().description();
        EXPECT_EQ(*error, TarnovelError::decodingError(*testCase.tarnovelError));
      } else {
        EXPECT_NE(node.error().kind, platform::CodingErrorKind::custom) << node.error().description();
      }
    }
  }
}

// Old records could name segment-level values in the fixture's content: they
// are kept in the node's storage, where nothing reads them.
TEST(LegacyPersistentFPCNodeTest, SegmentValuesInTheFixturesContentStayWhereTheyAre) {
  auto node = decodeTree(
      json(R"({"content": {"intensity": 0.2}, "subcontainers": [{"content": {"intensity": 0.6}}]})"), false);
  ASSERT_TRUE(node) << node.error().description();
  EXPECT_EQ((*node)->storage().payload<IntensityPayload>(Feature::intensity)->intensity, 0.2);
  EXPECT_EQ((*node)->intensityPayload().intensity, 0.6);
}

TEST(LegacyPersistentFPCNodeTest, TooManySubcontainersAreRefused) {
  CodingValue::Array subnodes;
  for (std::size_t index = 0; index <= Node::maxSubnodeCount; ++index)
    subnodes.push_back(json(R"({"content": {}})"));
  auto record = json(R"({"content": {}})");
  record.dictionaryValue()->set("subcontainers", CodingValue(std::move(subnodes)));
  auto node = decodeTree(record, false);
  ASSERT_FALSE(node);
  EXPECT_NE(std::any_cast<TarnovelError>(&node.error().customError), nullptr);
}

// ---- Into persistent containers

TEST(LegacyPersistentFPCNodeTest, ATreeBecomesAContainerFromItsSubnodes) {
  const auto record = json(R"({"content": {"intensity": 0.9, "zoomAngle": 0.4, "panAngle": 2},
                               "subcontainers": [{"content": {"intensity": 0.2, "panAngle": 1}},
                                                 {"content": {"intensity": 0.6, "panAngle": -1}}]})");
  for (const bool isMutable : {false, true}) {
    SCOPED_TRACE(isMutable ? "mutable" : "read-only");
    auto tree = decodeTree(record, isMutable);
    ASSERT_TRUE(tree) << tree.error().description();
    const std::vector<Feature> storable((*tree)->definedFeatures().begin(), (*tree)->definedFeatures().end());
    auto container = makePersistentFPContainer(**tree, storable, isMutable);
    ASSERT_TRUE(container);
    EXPECT_EQ((*container)->isMutable(), isMutable);
    EXPECT_EQ((*container)->definedFeatures(),
              (std::set<Feature>{Feature::intensity, Feature::zoom, Feature::panTilt}));
    ASSERT_EQ((*container)->numberOfSegments(), 2);
    // The subnodes' values; the fixture node's intensity and pan are not used.
    EXPECT_EQ((*container)->node(FPCNodeSelector::segment(0)).intensityPayload().intensity, 0.2);
    EXPECT_EQ((*container)->node(FPCNodeSelector::segment(1)).intensityPayload().intensity, 0.6);
    EXPECT_EQ((*container)->node(FPCNodeSelector::segment(1)).panTiltPayload().panAngle, -1);
    EXPECT_EQ((*container)->node(FPCNodeSelector::fixture).zoomPayload().zoomAngle, 0.4);
  }
}

TEST(LegacyPersistentFPCNodeTest, AFillTakesOnlyTheFeaturesAskedFor) {
  auto tree = decodeTree(json(R"({"content": {"panAngle": 1, "zoomAngle": 0.5},
                                  "subcontainers": [{"content": {}}, {"content": {}}]})"),
                         true);
  ASSERT_TRUE(tree);
  auto container = makePersistentFPContainer(**tree, std::vector<Feature>{Feature::zoom}, true);
  ASSERT_TRUE(container);
  EXPECT_EQ((*container)->definedFeatures(), std::set<Feature>{Feature::zoom});
  EXPECT_EQ((*container)->node(FPCNodeSelector::fixture).zoomPayload().zoomAngle, 0.5);
  EXPECT_EQ((*container)->numberOfSegments(), 2);
}

TEST(LegacyPersistentFPCNodeTest, AFillThatCannotReadAPayloadFailsAndBuildsNothing) {
  // Read-only: the second subnode has no intensity slot, though the fixture
  // defines intensity through its first.
  auto tree = decodeTree(json(R"({"content": {}, "subcontainers": [{"content": {"intensity": 1}},
                                                                   {"content": {"panAngle": 1}}]})"),
                         false);
  ASSERT_TRUE(tree);
  auto container = makePersistentFPContainer(**tree, std::vector<Feature>{Feature::intensity}, false);
  ASSERT_FALSE(container);
  const auto* error = std::get_if<PconError>(&container.error());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), PconError::Code::unexpectedFeature);
}

}  // namespace legacy_persistent_fpc_node_tests
}  // namespace tarnovel
