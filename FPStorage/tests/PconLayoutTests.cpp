#include "FPStorage/PconFixtureLayout.h"
#include "FPStorage/PconNodeLayout.h"

#include "FixtureSpecs/tests/support/TestFixtureSpecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace tarnovel {
namespace pcon_layout_tests {

using test::FakeFixtureSpec;

SessionFeature session(StandardFeature feature) {
  return SessionFeature::standard(feature);
}

template <PconFeature F>
std::vector<std::pair<F, std::int64_t>> binsOf(const PconNodeLayout<F>& layout) {
  std::vector<std::pair<F, std::int64_t>> bins;
  for (const auto& bin : layout) bins.emplace_back(bin.feature, bin.offset);
  return bins;
}

// An 8-byte aligned block with `guard` extra bytes, all set to a marker.
struct Block {
  static constexpr std::byte marker{0xAB};
  explicit Block(std::int64_t bytes, std::int64_t guard = 16)
      : words(static_cast<std::size_t>((bytes + guard + 7) / 8)) {
    std::memset(words.data(), int(marker), words.size() * 8);
  }
  std::byte* data() { return reinterpret_cast<std::byte*>(words.data()); }
  std::vector<std::uint64_t> words;
};

// Every bin of the node at `node` holds its payload type's starting value.
template <PconFeature F>
void expectDefaults(const PconNodeLayout<F>& layout, const std::byte* node) {
  for (const auto& bin : layout)
    withPayloadType(pconPayloadType(bin.feature), [&]<class P>(std::type_identity<P>) {
      EXPECT_EQ(loadPayload<P>(node + bin.offset), P::zero) << pconDescription(bin.feature);
    });
}

// ---- Node layouts

TEST(PconNodeLayoutTest, SlotsAreRecordSizesRoundedUpToEight) {
  auto layout = PconNodeLayout<SessionFeature>::init(
      {SessionFeature::custom(0), session(StandardFeature::color), session(StandardFeature::intensity)});
  ASSERT_TRUE(layout);
  EXPECT_EQ(binsOf(*layout),
            (std::vector<std::pair<SessionFeature, std::int64_t>>{{session(StandardFeature::intensity), 0},
                                                                  {session(StandardFeature::color), 8},
                                                                  {SessionFeature::custom(0), 104}}));
  EXPECT_EQ(layout->totalBytes(), 120);

  auto onOff = PconNodeLayout<SessionFeature>::init({session(StandardFeature::onOff)});
  EXPECT_EQ(onOff->totalBytes(), 8);

  // One-byte records still take a slot of 8.
  auto small = PconNodeLayout<Feature>::init({Feature::lamp, Feature::onOff, Feature::focus});
  EXPECT_EQ(binsOf(*small), (std::vector<std::pair<Feature, std::int64_t>>{
                                {Feature::onOff, 0}, {Feature::focus, 8}, {Feature::lamp, 16}}));
  EXPECT_EQ(small->totalBytes(), 24);

  // Offsets follow the records' own sizes: 96 for a colour wheel, 88 for a gobo wheel.
  auto wheels = PconNodeLayout<SessionFeature>::init(
      {session(StandardFeature::goboWheel0), session(StandardFeature::speed),
       session(StandardFeature::colorWheel0), session(StandardFeature::goboWheel1)});
  EXPECT_EQ(binsOf(*wheels), (std::vector<std::pair<SessionFeature, std::int64_t>>{
                                 {session(StandardFeature::colorWheel0), 0},
                                 {session(StandardFeature::speed), 96},
                                 {session(StandardFeature::goboWheel0), 112},
                                 {session(StandardFeature::goboWheel1), 200}}));
  EXPECT_EQ(wheels->totalBytes(), 288);
}

TEST(PconNodeLayoutTest, OrderOfTheGivenFeaturesDoesNotMatter) {
  std::vector<Feature> features{Feature::custom("custom--b"), Feature::shutter,    Feature::onOff,
                                Feature::custom("custom--A"), Feature::goboWheel2, Feature::lamp};
  auto reference = PconNodeLayout<Feature>::init(features);
  ASSERT_TRUE(reference);
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::shuffle(features.begin(), features.end(), random);
    auto layout = PconNodeLayout<Feature>::init(features);
    ASSERT_TRUE(layout);
    EXPECT_EQ(*layout, *reference);
  }
  EXPECT_EQ(reference->bins().front().feature, Feature::onOff);
  EXPECT_EQ(reference->bins().front().offset, 0);
}

TEST(PconNodeLayoutTest, EmptyAndDuplicateLayouts) {
  auto empty = PconNodeLayout<SessionFeature>::init({});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->totalBytes(), 0);
  EXPECT_TRUE(empty->isEmpty());
  EXPECT_EQ(*empty, PconNodeLayout<SessionFeature>());
  auto missing = empty->findBinForSessionFeature(session(StandardFeature::onOff));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code(), PconError::Code::unexpectedFeature);
  EXPECT_EQ(*missing.error().sessionFeature(), session(StandardFeature::onOff));

  auto duplicate = PconNodeLayout<Feature>::init({Feature::zoom, Feature::focus, Feature::zoom});
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error().code(), PconError::Code::duplicateFeatures);
  auto duplicateCustom =
      PconNodeLayout<Feature>::init({Feature::custom("custom--x"), Feature::custom("custom--x")});
  ASSERT_FALSE(duplicateCustom);
  EXPECT_EQ(duplicateCustom.error().code(), PconError::Code::duplicateFeatures);
}

TEST(PconNodeLayoutTest, LookupsFindExactlyTheFeaturesOfTheLayout) {
  // Every standard feature and a few custom ones whose identifiers differ in
  // case and digits (where the Feature order folds and compares numbers).
  std::vector<Feature> universe = Feature::allStandardFeatures();
  for (const char* id : {"custom--a", "custom--B", "custom--c10", "custom--c9", "custom--C9", "custom--é"})
    universe.push_back(Feature::custom(id));
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    std::vector<Feature> chosen;
    for (const Feature& feature : universe)
      if (random() % 2) chosen.push_back(feature);
    auto layout = PconNodeLayout<Feature>::init(chosen);
    ASSERT_TRUE(layout);
    for (const Feature& feature : universe) {
      auto bin =
          std::find_if(layout->begin(), layout->end(), [&](const auto& b) { return b.feature == feature; });
      std::optional<std::int64_t> offset = layout->offsetOfFeature(feature);
      if (bin == layout->end()) {
        EXPECT_FALSE(offset) << feature;
        auto error = layout->findBinForFeature(feature);
        ASSERT_FALSE(error);
        EXPECT_EQ(*error.error().feature(), feature);
      } else {
        EXPECT_EQ(offset, bin->offset) << feature;
      }
    }
    // The same through the session kind (all 21 standard features and cfIndexes 0 ... 5).
    std::vector<SessionFeature> sessionChosen;
    for (std::uint8_t raw = 1; raw <= 21; ++raw)
      if (random() % 2) sessionChosen.push_back(SessionFeature(raw));
    for (std::size_t index = 0; index < 6; ++index)
      if (random() % 2) sessionChosen.push_back(SessionFeature::custom(index));
    auto sessionLayout = PconNodeLayout<SessionFeature>::init(sessionChosen);
    ASSERT_TRUE(sessionLayout);
    for (int raw = 0; raw < 256; ++raw) {
      SessionFeature feature(static_cast<std::uint8_t>(raw));
      const bool present =
          std::find(sessionChosen.begin(), sessionChosen.end(), feature) != sessionChosen.end();
      EXPECT_EQ(sessionLayout->containsFeature(feature), present) << raw;
    }
  }
}

TEST(PconNodeLayoutTest, DefaultPayloadsLeaveThePaddingAlone) {
  auto layout = PconNodeLayout<SessionFeature>::init(
      {session(StandardFeature::onOff), session(StandardFeature::colorWheel1),
       session(StandardFeature::goboWheel0), session(StandardFeature::lamp), SessionFeature::custom(3)});
  ASSERT_TRUE(layout);
  Block block(layout->totalBytes());
  layout->writeDefaultPayloads(block.data());
  expectDefaults(*layout, block.data());
  // OnOffPayload fills byte 0 of its slot; bytes 1 ... 7 are padding.
  for (int i = 1; i < 8; ++i) EXPECT_EQ(block.data()[i], Block::marker);
  for (std::int64_t i = layout->totalBytes(); i < layout->totalBytes() + 16; ++i)
    EXPECT_EQ(block.data()[i], Block::marker);
}

TEST(PconNodeLayoutTest, TextForms) {
  EXPECT_EQ(PconNodeLayout<SessionFeature>().description(), "[PconNodeLayout<SessionFeature>: empty]");
  EXPECT_EQ(PconNodeLayout<Feature>().description(), "[PconNodeLayout<Feature>: empty]");
  auto layout = PconNodeLayout<SessionFeature>::init(
      {session(StandardFeature::color), session(StandardFeature::intensity)});
  EXPECT_EQ(layout->description(),
            "[PconNodeLayout<SessionFeature>: [SessionFeature 2 (Intensity)], [SessionFeature 3 (Color)]]");
  auto features = PconNodeLayout<Feature>::init({Feature::custom("custom--x"), Feature::fog});
  EXPECT_EQ(features->description(), "[PconNodeLayout<Feature>: Fog, custom--x]");
}

TEST(PconNodeLayoutTest, ConversionsDropUnknownFeaturesAndSortAgain) {
  // cfIndex order (zeta, alpha) differs from identifier order (alpha, zeta).
  FakeFixtureSpec spec({StandardFeature::intensity}, {{"custom--zeta", 0}, {"custom--alpha", 1}},
                       BeamSegmentsMap());
  auto layout =
      PconNodeLayout<Feature>::init({Feature::custom("custom--zeta"), Feature::intensity,
                                     Feature::custom("custom--unknown"), Feature::custom("custom--alpha")});
  ASSERT_TRUE(layout);
  EXPECT_EQ(binsOf(*layout),
            (std::vector<std::pair<Feature, std::int64_t>>{{Feature::intensity, 0},
                                                           {Feature::custom("custom--alpha"), 8},
                                                           {Feature::custom("custom--unknown"), 24},
                                                           {Feature::custom("custom--zeta"), 40}}));

  PconNodeLayout<SessionFeature> forSession = convertedForSession(*layout, spec);
  EXPECT_EQ(binsOf(forSession),
            (std::vector<std::pair<SessionFeature, std::int64_t>>{{session(StandardFeature::intensity), 0},
                                                                  {SessionFeature::custom(0), 40},
                                                                  {SessionFeature::custom(1), 8}}));
  EXPECT_EQ(forSession.totalBytes(), 56);
  EXPECT_EQ(forSession.offsetOfFeature(SessionFeature::custom(1)), 8);

  PconNodeLayout<Feature> back = convertedFromSession(forSession, spec);
  EXPECT_EQ(binsOf(back),
            (std::vector<std::pair<Feature, std::int64_t>>{{Feature::intensity, 0},
                                                           {Feature::custom("custom--alpha"), 8},
                                                           {Feature::custom("custom--zeta"), 40}}));
  EXPECT_EQ(back.totalBytes(), 56);
  EXPECT_EQ(back.offsetOfFeature(Feature::custom("custom--zeta")), 40);
}

// ---- Fixture layouts

PconFixtureLayout<Feature> fortySixteen(std::int64_t segments) {
  // PanTiltPayload is 40 bytes, SpeedPayload 16.
  auto layout = PconFixtureLayout<Feature>::init(
      {{FPLevel::fixture, {Feature::panTilt}}, {FPLevel::segment, {Feature::speed}}}, segments);
  EXPECT_TRUE(layout);
  return *layout;
}

TEST(PconFixtureLayoutTest, NodesFollowEachOther) {
  PconFixtureLayout<Feature> layout = fortySixteen(3);
  EXPECT_EQ(layout.totalBytes(), 88);
  EXPECT_EQ(layout.nodeOffset(FPCNodeSelector::fixture), 0);
  EXPECT_EQ(layout.nodeOffset(FPCNodeSelector::segment(2)), 72);
  EXPECT_EQ(layout.payloadOffset(Feature::speed, FPCNodeSelector::segment(1)), 56);
  EXPECT_EQ(layout.payloadOffset(Feature::panTilt, FPCNodeSelector::fixture), 0);

  auto beyond = layout.nodeOffset(FPCNodeSelector::segment(3));
  ASSERT_FALSE(beyond);
  EXPECT_EQ(beyond.error().code(), PconError::Code::badSegmentIndex);
  // The segment is checked before the feature.
  EXPECT_EQ(layout.payloadOffset(Feature::panTilt, FPCNodeSelector::segment(3)).error().code(),
            PconError::Code::badSegmentIndex);
  auto wrongLevel = layout.payloadOffset(Feature::panTilt, FPCNodeSelector::segment(0));
  ASSERT_FALSE(wrongLevel);
  EXPECT_EQ(wrongLevel.error().code(), PconError::Code::unexpectedFeature);
  EXPECT_EQ(*wrongLevel.error().feature(), Feature::panTilt);
  EXPECT_EQ(layout.payloadOffset(Feature::speed, FPCNodeSelector::fixture).error().code(),
            PconError::Code::unexpectedFeature);
}

TEST(PconFixtureLayoutTest, WithoutSegmentsOnlyTheFixtureNodeExists) {
  PconFixtureLayout<Feature> layout = fortySixteen(0);
  EXPECT_EQ(layout.totalBytes(), 40);
  for (std::uint16_t segment : {0, 1, 65535})
    EXPECT_EQ(layout.nodeOffset(FPCNodeSelector::segment(segment)).error().code(),
              PconError::Code::badSegmentIndex);
  Block block(layout.totalBytes());
  layout.writeDefaultPayloads(block.data());
  expectDefaults(layout.fixtureFeaturesLayout(), block.data());
  for (std::int64_t i = 40; i < 56; ++i) EXPECT_EQ(block.data()[i], Block::marker);
}

TEST(PconFixtureLayoutTest, DefaultPayloadsInEveryNode) {
  auto layout = PconFixtureLayout<SessionFeature>::init(
      {{FPLevel::fixture,
        {session(StandardFeature::goboWheel1), session(StandardFeature::lamp), SessionFeature::custom(0)}},
       {FPLevel::segment, {session(StandardFeature::color), session(StandardFeature::shutter)}}},
      4);
  ASSERT_TRUE(layout);
  Block block(layout->totalBytes());
  layout->writeDefaultPayloads(block.data());
  expectDefaults(layout->fixtureFeaturesLayout(), block.data());
  for (std::uint16_t segment = 0; segment < 4; ++segment)
    expectDefaults(layout->segmentFeaturesLayout(),
                   block.data() + *layout->nodeOffset(FPCNodeSelector::segment(segment)));
  for (std::int64_t i = layout->totalBytes(); i < layout->totalBytes() + 16; ++i)
    EXPECT_EQ(block.data()[i], Block::marker);
}

TEST(PconFixtureLayoutTest, MissingLevelsAreEmptyAndErrorsPassThrough) {
  auto fixtureOnly = PconFixtureLayout<Feature>::init({{FPLevel::fixture, {Feature::focus}}}, 2);
  ASSERT_TRUE(fixtureOnly);
  EXPECT_TRUE(fixtureOnly->segmentFeaturesLayout().isEmpty());
  EXPECT_EQ(fixtureOnly->totalBytes(), 8);
  EXPECT_EQ(fixtureOnly->nodeOffset(FPCNodeSelector::segment(1)), 8);

  auto duplicate = PconFixtureLayout<Feature>::init(
      {{FPLevel::fixture, {Feature::focus}}, {FPLevel::segment, {Feature::color, Feature::color}}}, 1);
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error().code(), PconError::Code::duplicateFeatures);
}

TEST(PconFixtureLayoutTest, LaidOutFromTheFixtureSpec) {
  FakeFixtureSpec spec({StandardFeature::intensity, StandardFeature::color, StandardFeature::lamp},
                       {{"custom--mode", 0}},
                       BeamSegmentsMap(3, {BeamIndexSet{0}, BeamIndexSet{1}, BeamIndexSet{2}}));

  auto own = PconFixtureLayout<SessionFeature>::makeLayout(spec, false);
  EXPECT_EQ(own.numberOfSegments(), 3);
  EXPECT_EQ(own.fixtureFeaturesLayout().features(), std::vector<SessionFeature>{SessionFeature::custom(0)});
  EXPECT_EQ(
      own.segmentFeaturesLayout().features(),
      (std::vector<SessionFeature>{session(StandardFeature::intensity), session(StandardFeature::color)}));
  EXPECT_EQ(own.totalBytes(), 16 + 3 * 104);

  auto all = PconFixtureLayout<SessionFeature>::makeLayout(spec, true);
  EXPECT_EQ(
      all.segmentFeaturesLayout().features(),
      (std::vector<SessionFeature>{session(StandardFeature::intensity), session(StandardFeature::color),
                                   session(StandardFeature::panTilt), session(StandardFeature::shutter)}));
  std::vector<SessionFeature> fixtureFeatures = all.fixtureFeaturesLayout().features();
  EXPECT_EQ(fixtureFeatures.size(), 18u);
  EXPECT_EQ(fixtureFeatures.back(), SessionFeature::custom(0));
  EXPECT_TRUE(all.fixtureFeaturesLayout().containsFeature(session(StandardFeature::command)));
  EXPECT_TRUE(all.fixtureFeaturesLayout().containsFeature(session(StandardFeature::lamp)));
  EXPECT_FALSE(all.fixtureFeaturesLayout().containsFeature(session(StandardFeature::intensity)));

  // The same by Feature.
  auto byFeature = PconFixtureLayout<Feature>::makeLayout(spec, false);
  EXPECT_EQ(byFeature.fixtureFeaturesLayout().features(),
            std::vector<Feature>{Feature::custom("custom--mode")});
}

TEST(PconFixtureLayoutDeathTest, ProgrammingErrorsStopTheProgram) {
  EXPECT_DEATH(PconFixtureLayout<Feature>(PconNodeLayout<Feature>(), PconNodeLayout<Feature>(), -1),
               "Negative number of segments");
  auto segment = PconNodeLayout<Feature>::init({Feature::color});
  EXPECT_DEATH(PconFixtureLayout<Feature>(PconNodeLayout<Feature>(), *segment, std::int64_t{1} << 60),
               "Overflow");
  // Two custom specs with one identifier give one session feature twice.
  FakeFixtureSpec twice({}, {{"custom--same", 0}, {"custom--same", 1}}, BeamSegmentsMap());
  EXPECT_DEATH(PconFixtureLayout<SessionFeature>::makeLayout(twice, true),
               "Error while creating PconFixtureLayout: duplicateFeatures\\.");
}

}  // namespace pcon_layout_tests
}  // namespace tarnovel
