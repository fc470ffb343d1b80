#include "profiles/tests/support/ProfilesTestSupport.h"

#include "TarnovelBase/ZQGobo.h"
#include "platform/archive/DecodingContext.h"
#include "platform/log/Log.h"

#include <cmath>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::ArchiveValue;
using platform::IndexSet;
using platform::KeyedArchiveError;

namespace {

using RawProfile = RawObject<30>;
using RawLayout = RawObject<31>;

class FixtureProfileTest : public ProfilesTest {
 protected:
  static void SetUpTestSuite() {
    ProfilesTest::SetUpTestSuite();
    platform::ClassRegistry::shared().registerClass<RawProfile>("TestRawProfile");
    platform::ClassRegistry::shared().registerClass<RawLayout>("TestRawLayout");
  }
};

// A profile read from an archive as a project reader would, with the given
// creator version in the decoding context.
std::expected<std::shared_ptr<ZQFixtureProfile>, platform::Error> decodeProfile(
    const platform::Data& data, std::optional<std::string> creatorVersion = std::nullopt) {
  platform::DecodingContextScope scope;
  if (creatorVersion) scope.set("ZQDocumentCreatorVersion", *creatorVersion);
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
  if (!unarchiver) return std::unexpected(unarchiver.error());
  prepareUnarchiverForCapabilities(*unarchiver);
  auto profile = unarchiver->decodeTopLevelObjectOfClass<ZQFixtureProfile>("root");
  unarchiver->finishDecoding();
  return profile;
}

std::shared_ptr<ZQFixtureProfile> roundTripProfile(const std::shared_ptr<const ZQFixtureProfile>& profile) {
  auto decoded = decodeProfile(archive(profile));
  EXPECT_TRUE(decoded.has_value()) << (decoded ? "" : decoded.error().debugDescription());
  return decoded ? *decoded : nullptr;
}

// A raw profile archive: the profile under "ZQFixtureProfile", a raw layout
// under the given layout class name.
platform::Data rawProfileArchive(const std::shared_ptr<RawProfile>& profile,
                                 std::string_view layoutClassName = "") {
  platform::KeyedArchiver archiver;
  archiver.setClassName<RawProfile>("ZQFixtureProfile");
  if (!layoutClassName.empty()) archiver.setClassName<RawLayout>(std::string(layoutClassName));
  archiver.encodeObject(profile, "root");
  auto data = archiver.finishEncoding();
  EXPECT_TRUE(data.has_value()) << (data ? "" : data.error().debugDescription());
  return data ? *data : platform::Data();
}

// A raw profile with one personality of one focus capability.
std::shared_ptr<RawProfile> rawProfile(std::int64_t type) {
  auto personality = ZQPersonality::personality();
  personality->setCapabilities({ZQFocusCapability::capabilityWithChannel(0, false)});
  auto profile = std::make_shared<RawProfile>();
  profile->set("type", type);
  profile->set("name", "Raw");
  profile->set("personalities", ArchiveValue::arrayOf(std::vector{personality}));
  return profile;
}

// An LED strip of exactly that many beams (no additional regions).
std::shared_ptr<ZQMutableFixtureProfile> profileWithBeams(std::int64_t beams) {
  auto profile = ZQMutableFixtureProfile::profile();
  profile->setType(ZQFixtureType::LEDStrip);
  profile->setBeamsConfiguration(std::make_shared<ZQBeamsConfiguration>(
      *ZQBeamLayout::stripBeamLayoutWithLength(beams, ZQBeamShape::round)));
  return profile;
}

}  // namespace

TEST_F(FixtureProfileTest, NewProfileHasOneModeAndOneBeam) {
  for (const auto& profile :
       {ZQFixtureProfile::profile(), std::shared_ptr<ZQFixtureProfile>(ZQMutableFixtureProfile::profile())}) {
    EXPECT_EQ(profile->numberOfPersonalities(), 1u);
    EXPECT_EQ(profile->personalityAtIndex(0)->isMutable(), profile->isMutable());
    EXPECT_EQ(profile->numberOfBeams(), 1);
    EXPECT_EQ(profile->name(), "");
    EXPECT_EQ(profile->manufacturer(), "");
    EXPECT_EQ(profile->beamSpread(), -1.0);
    EXPECT_EQ(profile->intensityMergeMode(), ZQMergeMode::standard);
    EXPECT_EQ(profile->colorMergeMode(), ZQMergeMode::standard);
    EXPECT_EQ(profile->type(), ZQFixtureType::unknown);
    EXPECT_FALSE(profile->revisionUUID());
  }
  EXPECT_NE(ZQFixtureProfile::profile()->UUID(), ZQFixtureProfile::profile()->UUID());
}

TEST_F(FixtureProfileTest, CopiesShareTheBeamsAndCopyThePersonalities) {
  auto frozen = ZQFixtureProfile::profile();
  frozen->setName("Spot");
  frozen->setIntensityMergeMode(ZQMergeMode::htp);
  frozen->setColorMergeMode(ZQMergeMode::htp);
  frozen->setRDMIdentity("Device", "Maker", 7, 9);
  EXPECT_EQ(ZQFixtureProfile::initWithFixtureProfile(frozen), frozen);

  auto editable = ZQMutableFixtureProfile::initWithFixtureProfile(frozen);
  EXPECT_EQ(editable->beamsConfiguration(), frozen->beamsConfiguration());
  EXPECT_EQ(editable->UUID(), frozen->UUID());
  EXPECT_EQ(editable->intensityMergeMode(), ZQMergeMode::htp);
  EXPECT_EQ(editable->colorMergeMode(), ZQMergeMode::htp);
  EXPECT_FALSE(editable->RDMDeviceName());
  EXPECT_EQ(editable->RDMDeviceID(), 0);
  auto mode = editable->mutablePersonalityAtIndex(0);
  ASSERT_TRUE(mode);
  EXPECT_EQ(mode->fixtureProfile(), editable);

  auto again = ZQFixtureProfile::initWithFixtureProfile(editable);
  EXPECT_FALSE(again->isMutable());
  EXPECT_FALSE(again->personalityAtIndex(0)->isMutable());
  EXPECT_EQ(describe(*again), describe(*frozen));
  EXPECT_EQ(ZQFixtureProfile::initWithFixtureProfile(nullptr), nullptr);
}

TEST_F(FixtureProfileTest, BeamSpreadIsStoredWithItsOwnMarkers) {
  struct Case {
    double spread;
    double stored;
    double readBack;
  };
  for (const Case& c : {Case{-1, 0, -1}, Case{0, 1000, 0}, Case{35, 35, 35}}) {
    auto profile = ZQFixtureProfile::profile();
    profile->setBeamSpread(c.spread);
    const auto data = archive(profile);
    auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
    ASSERT_TRUE(unarchiver.has_value());
    auto stored = unarchiver->read([](platform::KeyedUnarchiver& coder) {
      auto raw = coder.decodeObjectOfClass<ZQFixtureProfile>("root");
      return raw->beamSpread();
    });
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, c.readBack);
    EXPECT_EQ(roundTripProfile(profile)->beamSpread(), c.readBack);
  }
  // Values next to the marker of a zero spread read as zero.
  auto raw = rawProfile(1);
  raw->set("beamSpread", 999.95);
  auto decoded = decodeProfile(rawProfileArchive(raw));
  ASSERT_TRUE(decoded.has_value()) << decoded.error().debugDescription();
  EXPECT_EQ((*decoded)->beamSpread(), 0);
}

TEST_F(FixtureProfileTest, EveryEncodingIsANewRevision) {
  auto profile = ZQFixtureProfile::profile();
  auto first = roundTripProfile(profile);
  auto second = roundTripProfile(profile);
  ASSERT_TRUE(first->revisionUUID() && second->revisionUUID());
  EXPECT_NE(*first->revisionUUID(), *second->revisionUUID());
  EXPECT_FALSE(profile->revisionUUID());
  EXPECT_EQ(first->UUID(), profile->UUID());
}

TEST_F(FixtureProfileTest, PanAndTiltLimits) {
  struct Pan {
    double range;
    double max;
  };
  for (const Pan& c : {Pan{0, 270}, Pan{60, 45}, Pan{1000, 350}}) {
    auto profile = ZQFixtureProfile::profile();
    profile->setPanRange(c.range);
    EXPECT_EQ(profile->minPanAngle(), -c.max);
    EXPECT_EQ(profile->maxPanAngle(), c.max);
  }
  struct Tilt {
    double range;
    double center;
    double min;
    double max;
  };
  for (const Tilt& c : {Tilt{0, 0, -135, 135}, Tilt{100, 90, 0, 100}, Tilt{20, 0, -15, 15},
                        Tilt{270, 360, -135, 135}, Tilt{270, 540, -270, 0}}) {
    auto profile = ZQFixtureProfile::profile();
    profile->setTiltRange(c.range);
    profile->setTiltCenter(c.center);
    EXPECT_EQ(profile->minTiltAngle(), c.min) << c.range << " " << c.center;
    EXPECT_EQ(profile->maxTiltAngle(), c.max) << c.range << " " << c.center;
  }
}

TEST_F(FixtureProfileTest, GuessesTheFixtureTypeFromWhatItCanDo) {
  struct Case {
    const char* name;
    std::vector<const ZQCapabilityClass*> kinds;
    std::int64_t beams;
    ZQFixtureType expected;
  };
  const std::vector<Case> cases{
      {"fog before pan",
       {&ZQFogCapability::staticCapabilityClass(), &ZQPanCapability::staticCapabilityClass()},
       1,
       ZQFixtureType::fogMachine},
      {"pan", {&ZQPanCapability::staticCapabilityClass()}, 1, ZQFixtureType::movingHead},
      {"dimmer only", {&ZQIntensityCapability::staticCapabilityClass()}, 1, ZQFixtureType::PAR},
      {"RGB", {&ZQColorComponentCapability::staticCapabilityClass()}, 1, ZQFixtureType::unknown},
      {"RGB with 8 beams",
       {&ZQColorComponentCapability::staticCapabilityClass()},
       8,
       ZQFixtureType::LEDStrip},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto profile = profileWithBeams(c.beams);
    auto mode = profile->mutablePersonalityAtIndex(0);
    std::uint64_t channel = 0;
    for (const auto* kind : c.kinds) mode->addCapability(kind->capabilityWithChannel(channel++, true));
    EXPECT_EQ(profile->guessFixtureType(), c.expected);
  }
}

TEST_F(FixtureProfileTest, CapabilityBeamIndexesFollowTheBeams) {
  auto profile = profileWithBeams(12);
  auto mode = profile->mutablePersonalityAtIndex(0);
  auto dimmer = ZQIntensityCapability::capabilityWithChannel(0, true);
  dimmer->setBeamIndexes(IndexSet(platform::IndexRange{4, 8}));
  mode->addCapability(dimmer);

  profile->setBeamLayout(*ZQBeamLayout::stripBeamLayoutWithLength(8, ZQBeamShape::round));
  EXPECT_EQ(dimmer->beamIndexes(), IndexSet(platform::IndexRange{4, 4}));
  profile->setBeamLayout(*ZQBeamLayout::singleBeamLayoutWithBeamShape(ZQBeamShape::round));
  EXPECT_EQ(dimmer->beamIndexes(), std::nullopt);

  // Configurations no profile can have are refused.
  platform::LogCapture log;
  const auto before = profile->beamsConfiguration();
  profile->setBeamsConfiguration(std::make_shared<ZQBeamsConfiguration>(BeamsConfiguration(NoBeamLayout())));
  profile->setBeamsConfiguration(nullptr);
  EXPECT_EQ(profile->beamsConfiguration(), before);
  EXPECT_TRUE(log.contains("A beams configuration needs at least one beam"));
  EXPECT_TRUE(log.contains("No beams configuration was given"));
}

TEST_F(FixtureProfileTest, ChangingTheTypeFixesBeamsAndBeamType) {
  auto profile = profileWithBeams(8);
  int beamChanges = 0;
  auto observation = profile->observe("numberOfBeams", platform::ObservingOptions::none,
                                      [&](const platform::KeyValueChange&) { ++beamChanges; });
  const auto fixed = profile->beamsConfiguration()->fixBeamLayoutForFixtureType(ZQFixtureType::scanner);
  profile->setType(ZQFixtureType::scanner);
  EXPECT_EQ(profile->beamType(), ZQBeamType::beam);
  EXPECT_EQ(profile->beamsConfiguration()->wrappedConfiguration(), fixed->wrappedConfiguration());
  EXPECT_NE(fixed->wrappedConfiguration().beamLayout, AnyBeamLayout(StripBeamLayout(8, ZQBeamShape::round)));
  EXPECT_GE(beamChanges, 1);
}

TEST_F(FixtureProfileTest, PersonalityListsKeepTheirInvariants) {
  auto profile = ZQMutableFixtureProfile::profile();
  platform::LogCapture log;
  profile->removePersonalityAtIndex(0);
  EXPECT_TRUE(log.contains("Attempt to remove the last fixture personality!"));
  EXPECT_EQ(profile->numberOfPersonalities(), 1u);

  profile->insertPersonality(ZQMutablePersonality::personality(), 1);
  profile->insertPersonality(ZQMutablePersonality::personality(), 5);
  EXPECT_TRUE(log.contains("The personality index is past the end of the personalities"));
  EXPECT_EQ(profile->numberOfPersonalities(), 2u);
  profile->removePersonalityAtIndex(2);
  EXPECT_TRUE(log.contains("The personality index is past the last personality"));
  EXPECT_EQ(profile->numberOfPersonalities(), 2u);

  EXPECT_EQ(profile->personalityAtIndex(2), nullptr);
  EXPECT_TRUE(log.contains("Invalid personality index 2 (2)."));
  profile->setPersonalities({});
  EXPECT_EQ(profile->numberOfPersonalities(), 2u);
  profile->setPersonalities({ZQPersonality::personality(), ZQMutablePersonality::personality()});
  EXPECT_TRUE(
      log.contains("Personality's mutability does not match that of the containing fixture profile."));

  log.clear();
  profile->setFlexible(true);
  profile->insertPersonality(ZQMutablePersonality::personality(), 0);
  EXPECT_TRUE(log.contains("Flexible fixture profiles cannot have multiple modes."));

  // Removed personalities let go of the profile.
  auto kept = ZQMutablePersonality::personality();
  profile->setPersonalities({kept});
  auto removed = profile->mutablePersonalityAtIndex(0);
  EXPECT_EQ(removed, kept);
  profile->setPersonalities({ZQMutablePersonality::personality()});
  EXPECT_EQ(kept->fixtureProfile(), nullptr);
}

TEST_F(FixtureProfileTest, PersonalityNames) {
  auto profile = ZQMutableFixtureProfile::profile();
  profile->insertPersonality(ZQMutablePersonality::personality(), 1);
  auto second = profile->personalityAtIndex(1);
  EXPECT_EQ(profile->displayNameForPersonality(second), "Mode 2");
  second->setCustomName("Extended");
  EXPECT_EQ(profile->displayNameForPersonality(second), "Extended");
  EXPECT_EQ(profile->defaultNameForPersonality(second), "Mode 2");
  second->setCustomName("");
  EXPECT_EQ(profile->displayNameForPersonality(second), "Mode 2");
  EXPECT_EQ(ZQFixtureProfile::displayNameForPersonalityWithIndex(0, std::nullopt), "Mode 1");
}

TEST_F(FixtureProfileTest, EditsOfAProfileInADocumentAreUndoable) {
  auto document = std::make_shared<FakeDocument>();
  auto profile = ZQMutableFixtureProfile::profile();
  profile->setDocument(document);

  profile->setName("Wash 19");
  document->step();
  EXPECT_EQ(document->undo.undoActionName(), "Rename Fixture");
  profile->setBeamLayout(*ZQBeamLayout::stripBeamLayoutWithLength(4, ZQBeamShape::round));
  document->step();
  EXPECT_EQ(document->undo.undoActionName(), "Change Beams");
  profile->insertPersonality(ZQMutablePersonality::personality(), 1);
  document->step();

  document->undo.undo();
  EXPECT_EQ(profile->numberOfPersonalities(), 1u);
  document->undo.undo();
  EXPECT_EQ(profile->numberOfBeams(), 1);
  document->undo.undo();
  EXPECT_EQ(profile->name(), "");
  document->undo.redo();
  EXPECT_EQ(profile->name(), "Wash 19");

  // A cleared number field takes its "not set" value.
  profile->setBeamSpread(20);
  ASSERT_TRUE(profile->setValueForKey("beamSpread", platform::PropertyValue()).has_value());
  EXPECT_EQ(profile->beamSpread(), -1.0);
  profile->setTiltCenter(45);
  ASSERT_TRUE(profile->setValueForKey("tiltCenter", platform::PropertyValue()).has_value());
  EXPECT_EQ(profile->tiltCenter(), 0);
  EXPECT_FALSE(profile->setValueForKey("panTime", platform::PropertyValue()).has_value());

  // Without a document nothing is registered.
  auto loose = ZQMutableFixtureProfile::profile();
  loose->setName("Loose");
  EXPECT_EQ(loose->undoManager(), nullptr);
}

TEST_F(FixtureProfileTest, ArchivesEveryFieldAndReadsImmutable) {
  auto profile = profileWithBeams(6);
  profile->setName("Bar");
  profile->setManufacturer("Maker");
  profile->setSourceFilename("bar.ssl");
  profile->setBeamType(ZQBeamType::beam);
  profile->setBeamSpread(12.5);
  profile->setPanRange(540);
  profile->setPanTime(3);
  profile->setTiltRange(260);
  profile->setTiltCenter(10);
  profile->setTiltTime(2);
  profile->setComments("Notes");
  profile->setAdditionalInfo(ZQFixtureProfile::AdditionalInfo{{"weight", "4 kg"}, {"power", "90 W"}});
  profile->setIntensityMergeMode(ZQMergeMode::htp);
  profile->setEmbeddedGobos(
      {{"embedded.logo.png", ZQGobo::initWithIdentifier("embedded.logo.png", nullptr)}});
  auto configuration =
      std::make_shared<ZQBeamsConfiguration>(profile->beamsConfiguration()->wrappedConfiguration());
  BeamsConfiguration withRegion = configuration->wrappedConfiguration();
  withRegion.additionalBeamsRegions.push_back({"Strobe", 2});
  profile->setBeamsConfiguration(std::make_shared<ZQBeamsConfiguration>(withRegion));
  auto mode = profile->mutablePersonalityAtIndex(0);
  auto dimmer = ZQIntensityCapability::capabilityWithChannel(0, true);
  dimmer->setBeamIndexes(IndexSet{6, 7});
  mode->addCapability(dimmer);
  mode->setCustomName("Main");

  auto decoded = roundTripProfile(profile);
  ASSERT_TRUE(decoded);
  EXPECT_FALSE(decoded->isMutable());
  EXPECT_EQ(decoded->numberOfBeams(), 8);
  EXPECT_EQ(describe(*decoded), describe(*ZQFixtureProfile::initWithFixtureProfile(profile)));
  ASSERT_TRUE(decoded->embeddedGoboWithIdentifier("embedded.logo.png"));
  EXPECT_EQ(decoded->embeddedGoboWithIdentifier("embedded.other.png"), nullptr);
}

TEST_F(FixtureProfileTest, OldDataMigratesBeamShapesAndRetiredTypes) {
  // A strobe stored by 3.1 with a round single beam: strobes had flat beams.
  for (auto [type, flat] :
       {std::pair{ZQFixtureType::strobe, true}, std::pair{ZQFixtureType::blinder, false}}) {
    auto raw = rawProfile(std::int64_t(type));
    raw->set(
        "beamLayout",
        ArchiveValue(ZQBeamLayout::singleBeamLayoutWithBeamShape(ZQBeamShape::round)->objectForEncoding()));
    raw->set("beamShape", 0);
    auto decoded = decodeProfile(rawProfileArchive(raw), "3.1");
    ASSERT_TRUE(decoded.has_value()) << decoded.error().debugDescription();
    EXPECT_EQ((*decoded)->beamLayout()->beamShape() == ZQBeamShape::flat, flat) << int(type);
    // Data of the current version keeps what it says.
    auto current = decodeProfile(rawProfileArchive(raw), "5.9");
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ((*current)->beamLayout()->beamShape(), ZQBeamShape::round);
  }

  // The retired type 10 becomes an LED matrix with a grid, an LED strip with a strip.
  auto grid = rawProfile(10);
  grid->set(
      "beamLayout",
      ArchiveValue(ZQBeamLayout::gridBeamLayoutWithWidth(3, 2, ZQBeamShape::round)->objectForEncoding()));
  auto decoded = decodeProfile(rawProfileArchive(grid), "5.0");
  ASSERT_TRUE(decoded.has_value()) << decoded.error().debugDescription();
  EXPECT_EQ((*decoded)->type(), ZQFixtureType::LEDMatrix);
  auto strip = rawProfile(10);
  strip->set(
      "beamLayout",
      ArchiveValue(ZQBeamLayout::stripBeamLayoutWithLength(5, ZQBeamShape::round)->objectForEncoding()));
  decoded = decodeProfile(rawProfileArchive(strip), "5.0");
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ((*decoded)->type(), ZQFixtureType::LEDStrip);
}

TEST_F(FixtureProfileTest, LegacyBeamListsBecomeBeamsConfigurations) {
  std::vector<std::shared_ptr<ZQBeam>> beams;
  for (int i = 0; i < 6; ++i) {
    auto beam = ZQBeam::beamWithPosition({double(i), 0});
    beam->setIndex(std::uint64_t(i));
    beams.push_back(beam);
  }
  EXPECT_EQ(beams[0]->description(), "<ZQBeam: 0.000000, 0.000000 (#0)>");
  EXPECT_EQ(ZQBeam::beamWithPosition({1, 2})->index(), ZQBeam::kIndexNotSet);

  auto raw = rawProfile(std::int64_t(ZQFixtureType::LEDStrip));
  raw->set("beams", ArchiveValue::arrayOf(beams));
  auto decoded = decodeProfile(rawProfileArchive(raw), "2.0");
  ASSERT_TRUE(decoded.has_value()) << decoded.error().debugDescription();
  EXPECT_EQ((*decoded)->numberOfBeams(), 6);

  // A beam read without its number has index 0.
  auto unnumbered = std::make_shared<RawLayout>();
  unnumbered->set("position", platform::Point{1, 2});
  platform::KeyedArchiver archiver;
  archiver.setClassName<RawLayout>("ZQBeam");
  archiver.encodeObject(unnumbered, "root");
  auto data = archiver.finishEncoding();
  ASSERT_TRUE(data.has_value());
  auto beam = platform::KeyedUnarchiver::unarchivedObjectOfClass<ZQBeam>(*data);
  ASSERT_TRUE(beam.has_value() && *beam);
  EXPECT_EQ((*beam)->index(), 0u);
  EXPECT_EQ((*beam)->position(), (platform::Point{1, 2}));
}

TEST_F(FixtureProfileTest, DecodingDropsBeamIndexesBeyondTheBeams) {
  // A capability on beams 3 and 9 of a profile that has 6 beams.
  auto personality = ZQPersonality::personality();
  auto dimmer = ZQIntensityCapability::capabilityWithChannel(0, true);
  dimmer->setBeamIndexes(IndexSet{3, 9});
  personality->setCapabilities({ZQCapability::initWithCapability(dimmer, false)});
  auto raw = std::make_shared<RawProfile>();
  raw->set("type", std::int64_t(ZQFixtureType::LEDStrip));
  raw->set("beamLayout",
           ArchiveValue(ZQBeamLayout::stripBeamLayoutWithLength(6, ZQBeamShape::round)->objectForEncoding()));
  raw->set("personalities", ArchiveValue::arrayOf(std::vector{personality}));

  platform::LogCapture log;
  auto decoded = decodeProfile(rawProfileArchive(raw));
  ASSERT_TRUE(decoded.has_value()) << decoded.error().debugDescription();
  EXPECT_EQ((*decoded)->personalityAtIndex(0)->orderedCapabilities()[0]->beamIndexes(), IndexSet{3});
  EXPECT_TRUE(log.contains("Dropped capability beam indexes"));
}

// ---------------------------------------------------------------------------
// Flexible profiles

TEST_F(FixtureProfileTest, FlexibleProfilesExpandToAStripOrAGrid) {
  auto strip = profileWithBeams(1);
  strip->setFlexible(true);
  auto mode = strip->mutablePersonalityAtIndex(0);
  for (std::uint64_t channel = 0; channel < 3; ++channel)
    mode->addCapability(ZQColorComponentCapability::capabilityWithChannel(channel, true));
  mode->setFootprintFromCapabilities();
  auto frozen = ZQFixtureProfile::initWithFixtureProfile(strip);

  EXPECT_EQ(frozen->applyingFlexWidth(1, 1), frozen);
  auto expanded = frozen->applyingFlexWidth(10, 1);
  EXPECT_TRUE(expanded->isMutable());
  EXPECT_TRUE(expanded->isFlexible());
  EXPECT_EQ(expanded->numberOfBeams(), 10);
  EXPECT_EQ(expanded->numberOfPersonalities(), 1u);
  EXPECT_EQ(expanded->personalityAtIndex(0)->footprint(), 30u);
  EXPECT_EQ(frozen->numberOfBeams(), 1);

  // A matrix has at most 16 columns: the pixels beyond drive no beam.
  auto matrix = ZQMutableFixtureProfile::initWithFixtureProfile(frozen);
  matrix->setType(ZQFixtureType::LEDMatrix);
  auto wide = matrix->applyingFlexWidth(20, 3);
  EXPECT_EQ(wide->numberOfBeams(), 48);
  EXPECT_EQ(wide->personalityAtIndex(0)->footprint(), 180u);
  for (const auto& capability : wide->personalityAtIndex(0)->orderedCapabilities()) {
    ASSERT_TRUE(capability->beamIndexes());
    if (auto last = capability->beamIndexes()->last()) {
      EXPECT_LT(*last, 48u);
    }
  }
  EXPECT_TRUE(wide->personalityAtIndex(0)->capabilitiesForChannel(179)[0]->beamIndexes()->empty());

  // Other types get as many beams as pixels.
  auto par = ZQMutableFixtureProfile::initWithFixtureProfile(frozen);
  par->setType(ZQFixtureType::PAR);
  EXPECT_EQ(par->applyingFlexWidth(4, 1)->numberOfBeams(), 4);

  // The default layouts of flexible profiles.
  EXPECT_EQ(ZQBeamLayout::beamLayoutForFixtureType(ZQFixtureType::LEDMatrix, 20, 3, ZQBeamShape::round)
                ->numberOfBeams(),
            48);
  EXPECT_EQ(ZQBeamLayout::beamLayoutForFixtureType(ZQFixtureType::LEDStrip, 0, 1, ZQBeamShape::round)
                ->numberOfBeams(),
            1);
  EXPECT_EQ(ZQBeamLayout::beamLayoutForFixtureType(ZQFixtureType::LEDStrip, 300, 1, ZQBeamShape::round)
                ->numberOfBeams(),
            256);
  EXPECT_EQ(ZQBeamLayout::beamLayoutForFixtureType(ZQFixtureType::PAR, 4, 1, ZQBeamShape::round), nullptr);
}
