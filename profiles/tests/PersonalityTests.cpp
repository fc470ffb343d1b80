#include "profiles/tests/support/ProfilesTestSupport.h"

#include "platform/archive/DecodingContext.h"
#include "platform/log/Log.h"

using namespace tarnovel;
using namespace tarnovel::test;
using platform::ArchiveValue;
using platform::IndexSet;
using platform::KeyedArchiveError;

namespace {

using RawPersonality = RawObject<20>;

class PersonalityTest : public ProfilesTest {
 protected:
  static void SetUpTestSuite() {
    ProfilesTest::SetUpTestSuite();
    platform::ClassRegistry::shared().registerClass<RawPersonality>("TestRawPersonality");
  }

  // A mutable profile in a document, so that its personalities have undo.
  void SetUp() override {
    document = std::make_shared<FakeDocument>();
    profile = ZQMutableFixtureProfile::profile();
    profile->setDocument(document);
    mode = profile->mutablePersonalityAtIndex(0);
  }

  template <class Kind>
  std::shared_ptr<Kind> add(std::uint64_t channel) {
    auto capability = Kind::capabilityWithChannel(channel, true);
    mode->addCapability(capability);
    return capability;
  }

  std::shared_ptr<FakeDocument> document;
  std::shared_ptr<ZQMutableFixtureProfile> profile;
  std::shared_ptr<ZQMutablePersonality> mode;
};

std::vector<const ZQCapability*> pointers(const ZQPersonality::Capabilities& list) {
  std::vector<const ZQCapability*> result;
  for (const auto& capability : list) result.push_back(capability.get());
  return result;
}

// An immutable personality archived and read back as the profile readers read it.
std::expected<std::shared_ptr<ZQPersonality>, platform::Error> decodePersonality(const platform::Data& data) {
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
  if (!unarchiver) return std::unexpected(unarchiver.error());
  prepareUnarchiverForCapabilities(*unarchiver);
  auto personality = unarchiver->decodeTopLevelObjectOfClass<ZQPersonality>("root");
  unarchiver->finishDecoding();
  return personality;
}

platform::Data rawPersonalityArchive(const std::shared_ptr<RawPersonality>& personality) {
  platform::KeyedArchiver archiver;
  archiver.setClassName<RawPersonality>("ZQPersonality");
  archiver.encodeObject(personality, "root");
  auto data = archiver.finishEncoding();
  EXPECT_TRUE(data.has_value());
  return data ? *data : platform::Data();
}

}  // namespace

TEST_F(PersonalityTest, NewPersonalityHasOneChannelAndNothingOnIt) {
  auto fresh = ZQMutablePersonality::personality();
  EXPECT_EQ(fresh->footprint(), 1u);
  EXPECT_TRUE(fresh->orderedCapabilities().empty());
  EXPECT_FALSE(fresh->customName());
  EXPECT_TRUE(fresh->validateFootprint());
  fresh->setFootprint(0);
  EXPECT_TRUE(fresh->validateFootprint());
  fresh->setFootprint(7);
  fresh->setFootprintFromCapabilities();
  EXPECT_EQ(fresh->footprint(), 0u);
  // Without a profile a personality stands for one beam.
  EXPECT_EQ(fresh->numberOfBeams(), 1u);
}

TEST_F(PersonalityTest, LookupsByChannelKindAndBeamComeInCanonicalOrder) {
  profile->setType(ZQFixtureType::LEDBar);
  profile->setBeamLayout(*ZQBeamLayout::stripBeamLayoutWithLength(4, ZQBeamShape::round));
  auto custom = add<ZQCustomCapability>(5);
  auto modeChannel = add<ZQModeCapability>(4);
  auto dimmerAll = add<ZQIntensityCapability>(0);
  auto dimmerHigh = add<ZQIntensityCapability>(1);
  dimmerHigh->setBeamIndexes(IndexSet{2, 3, 4, 5});
  auto strobe = add<ZQShutterStrobeCapability>(1);
  strobe->addSettingWithRange({0, 9});
  dimmerHigh->setting()->setRange({10, 255});

  EXPECT_EQ(pointers(mode->orderedCapabilities()),
            (std::vector<const ZQCapability*>{dimmerAll.get(), strobe.get(), dimmerHigh.get(),
                                              modeChannel.get(), custom.get()}));
  EXPECT_EQ(pointers(mode->capabilitiesForChannel(1)),
            (std::vector<const ZQCapability*>{strobe.get(), dimmerHigh.get()}));
  EXPECT_TRUE(mode->capabilitiesForChannel(3).empty());
  // The custom kind includes mode capabilities.
  EXPECT_EQ(pointers(mode->capabilitiesOfClass(ZQCustomCapability::staticCapabilityClass())),
            (std::vector<const ZQCapability*>{modeChannel.get(), custom.get()}));
  EXPECT_EQ(mode->capabilitiesOfClass(ZQIntensityCapability::staticCapabilityClass(), 0).size(), 1u);
  EXPECT_EQ(mode->capabilityOfClass(ZQIntensityCapability::staticCapabilityClass(), 3), dimmerAll);
  EXPECT_EQ(mode->capabilityOfKind<ZQShutterStrobeCapability>(), strobe);
  EXPECT_EQ(mode->capabilityOfClass(ZQPanCapability::staticCapabilityClass()), nullptr);

  // Effective beams: none stands for all; indexes at or above the count drop.
  const auto& intensity = ZQIntensityCapability::staticCapabilityClass();
  EXPECT_EQ(mode->capabilityOfClass(intensity, IndexSet{0, 1, 2, 3}, 4), dimmerAll);
  EXPECT_EQ(mode->capabilityOfClass(intensity, IndexSet{2, 3}, 4), dimmerHigh);
  EXPECT_EQ(mode->capabilityOfClass(intensity, IndexSet{2, 3, 4, 5}, 4), nullptr);

  // Removing the last capability of a channel leaves it empty.
  mode->removeCapability(custom);
  EXPECT_TRUE(mode->capabilitiesForChannel(5).empty());
}

TEST_F(PersonalityTest, DisplayNamesNumberCapabilitiesOfKindsThatRepeat) {
  auto wheel1 = add<ZQColorWheelCapability>(3);
  const std::string plain = *mode->displayNameForCapability(wheel1);
  EXPECT_EQ(plain, wheel1->displayName());
  auto wheel2 = add<ZQColorWheelCapability>(5);
  EXPECT_EQ(*mode->displayNameForCapability(wheel1), plain + " 1");
  EXPECT_EQ(*mode->displayNameForCapability(wheel2), plain + " 2");

  // A capability on no channel is not counted.
  wheel2->setChannel(ZQPersonality::kNoChannel);
  EXPECT_EQ(*mode->displayNameForCapability(wheel1), plain);

  // Beam selection and custom kinds are never numbered.
  auto dimmer1 = add<ZQIntensityCapability>(0);
  add<ZQIntensityCapability>(1);
  EXPECT_EQ(*mode->displayNameForCapability(dimmer1), dimmer1->displayName());
  auto fan = add<ZQCustomCapability>(7);
  fan->setCustomName("Fan");
  add<ZQCustomCapability>(8)->setCustomName("Macro");
  EXPECT_EQ(*mode->displayNameForCapability(fan), "Fan");
  EXPECT_FALSE(mode->displayNameForCapability(nullptr));
}

TEST_F(PersonalityTest, MovingACapabilityToAnotherChannelKeepsTheLookupsCurrent) {
  auto first = add<ZQFocusCapability>(2);
  auto second = add<ZQZoomCapability>(3);
  document->step();
  int capabilitiesChanges = 0;
  auto observation = mode->observe("capabilities", platform::ObservingOptions::none,
                                   [&](const platform::KeyValueChange&) { ++capabilitiesChanges; });
  first->setChannel(4);
  EXPECT_EQ(capabilitiesChanges, 1);
  EXPECT_TRUE(mode->capabilitiesForChannel(2).empty());
  EXPECT_EQ(pointers(mode->capabilitiesForChannel(4)), (std::vector<const ZQCapability*>{first.get()}));
  EXPECT_EQ(pointers(mode->orderedCapabilities()),
            (std::vector<const ZQCapability*>{second.get(), first.get()}));

  // Undo moves it back, and the table follows.
  document->step();
  document->undo.undo();
  EXPECT_EQ(first->channel(), 2u);
  EXPECT_EQ(pointers(mode->capabilitiesForChannel(2)), (std::vector<const ZQCapability*>{first.get()}));
  EXPECT_TRUE(mode->capabilitiesForChannel(4).empty());
}

TEST_F(PersonalityTest, EditsOfCapabilitiesAndOfLaterSettingsAreUndoable) {
  auto wheel = add<ZQColorWheelCapability>(1);
  document->step();
  // A setting added after the capability joined is observed for undo too.
  auto setting = wheel->addSettingWithRange({0, 9});
  document->step();
  setting->setRange({0, 19});
  document->step();
  document->undo.undo();
  EXPECT_EQ(setting->range(), (DMXRange{0, 9}));
  document->undo.undo();
  EXPECT_EQ(wheel->numberOfSettings(), 0u);
  document->undo.undo();
  EXPECT_TRUE(mode->orderedCapabilities().empty());
  document->undo.redo();
  EXPECT_EQ(mode->orderedCapabilities().size(), 1u);
  EXPECT_EQ(wheel->personality().get(), static_cast<ZQCapabilityOwner*>(mode.get()));

  // The personality's own custom name, and its footprint.
  mode->setCustomName("Basic");
  document->step();
  mode->setFootprint(12);
  document->step();
  document->undo.undo();
  EXPECT_EQ(mode->footprint(), 1u);
  document->undo.undo();
  EXPECT_FALSE(mode->customName());

  // An unchanged footprint registers nothing.
  const auto count = document->undo.undoCount();
  mode->setFootprint(1);
  document->step();
  EXPECT_EQ(document->undo.undoCount(), count);
}

TEST_F(PersonalityTest, RemovingTheModeCapabilityClearsConditionsButNotWhileUndoing) {
  auto modeChannel = add<ZQModeCapability>(0);
  auto zoom = add<ZQZoomCapability>(1);
  auto frost = add<ZQFrostCapability>(1);
  zoom->setCondition(ZQMutableCapabilityCondition::condition(0, IndexSet{0}));
  frost->setCondition(ZQMutableCapabilityCondition::condition(0, IndexSet{1}));
  document->step();

  mode->removeCapability(modeChannel);
  document->step();
  EXPECT_EQ(zoom->condition(), nullptr);
  EXPECT_EQ(frost->condition(), nullptr);

  // Undo restores the mode channel and the conditions in one step.
  document->undo.undo();
  ASSERT_NE(zoom->condition(), nullptr);
  EXPECT_EQ(zoom->condition()->modeChannel(), 0u);
  EXPECT_EQ(mode->orderedCapabilities().size(), 3u);

  // Undoing the addition of a mode channel removes it and keeps the conditions.
  auto second = add<ZQModeCapability>(5);
  document->step();
  document->undo.undo();
  EXPECT_EQ(mode->capabilitiesForChannel(5).size(), 0u);
  EXPECT_NE(zoom->condition(), nullptr);
}

TEST_F(PersonalityTest, BatchesSendOneNotificationAndSurviveTooManyEnds) {
  int will = 0, did = 0;
  auto observation =
      mode->observe("capabilities", platform::ObservingOptions::prior,
                    [&](const platform::KeyValueChange& change) { ++(change.isPrior ? will : did); });
  mode->beginCapabilityChanges();
  add<ZQFocusCapability>(0);
  add<ZQZoomCapability>(1);
  add<ZQIrisCapability>(2);
  mode->endCapabilityChanges();
  EXPECT_EQ(will, 1);
  EXPECT_EQ(did, 1);

  platform::LogCapture log;
  mode->endCapabilityChanges();
  EXPECT_TRUE(log.contains("endCapabilityChanges was called more often than beginCapabilityChanges"));
  mode->beginCapabilityChanges();
  add<ZQFogCapability>(3);
  mode->endCapabilityChanges();
  EXPECT_EQ(will, 2);
  EXPECT_EQ(did, 2);
}

TEST_F(PersonalityTest, CapabilitiesOfTheWrongMutabilityAreReported) {
  platform::LogCapture log;
  mode->addCapability(ZQFocusCapability::capabilityWithChannel(0, false));
  EXPECT_TRUE(log.contains("Capability's mutability does not match that of the containing personality."));
  log.clear();
  auto frozen = ZQPersonality::personality();
  frozen->setCapabilities({ZQFocusCapability::capabilityWithChannel(0, true)});
  EXPECT_TRUE(log.contains("Capability's mutability does not match that of the containing personality."));
  log.clear();
  mode->addCapability(nullptr);
  EXPECT_TRUE(log.contains("No capability was given"));
}

TEST_F(PersonalityTest, CopiesAreDeepExceptImmutableIntoImmutable) {
  auto wheel = add<ZQColorWheelCapability>(2);
  wheel->addSettingWithRange({0, 9});
  mode->setCustomName("Extended");
  mode->setFootprintFromCapabilities();

  auto frozen = ZQPersonality::initWithPersonality(mode);
  EXPECT_FALSE(frozen->isMutable());
  std::string expected = describe(*mode);
  expected.replace(expected.find("mutable true"), 12, "mutable false");
  EXPECT_EQ(describe(*frozen), expected);
  EXPECT_NE(frozen->orderedCapabilities()[0], wheel);
  EXPECT_FALSE(frozen->orderedCapabilities()[0]->isMutable());
  EXPECT_EQ(ZQPersonality::initWithPersonality(frozen), frozen);

  auto editable = ZQMutablePersonality::initWithPersonality(frozen);
  EXPECT_TRUE(editable->orderedCapabilities()[0]->isMutable());
  EXPECT_EQ(editable->orderedCapabilities()[0]->personality().get(),
            static_cast<ZQCapabilityOwner*>(editable.get()));
  EXPECT_EQ(ZQPersonality::initWithPersonality(nullptr), nullptr);
}

TEST_F(PersonalityTest, ArchivesUnderOneNameAndReadsImmutable) {
  add<ZQPanCapability>(0);
  auto wheel = add<ZQColorWheelCapability>(1);
  wheel->addSettingWithRange({0, 127});
  mode->setCustomName("Main");
  mode->setFootprint(3);

  auto decoded = decodePersonality(archive(mode));
  ASSERT_TRUE(decoded.has_value()) << decoded.error().debugDescription();
  EXPECT_FALSE((*decoded)->isMutable());
  EXPECT_EQ(describe(**decoded), describe(*ZQPersonality::initWithPersonality(mode)));
}

TEST_F(PersonalityTest, DecodingMovesOldGoboShakesToShakeCapabilities) {
  auto rotation = ZQGoboRotationCapability::capabilityWithChannel(6, true);
  rotation->setGoboWheelIndex(1);
  rotation->addSettingWithRange({0, 9}, {{"mode", 0}});
  rotation->addSettingWithRange({10, 99}, {{"mode", 1}, {"minSpeed", 0.5}, {"maxSpeed", 4.0}});
  rotation->addSettingWithRange({100, 255}, {{"mode", 5}, {"direction", 0}});
  auto old = ZQPersonality::personality();
  old->setFootprint(7);
  old->setCapabilities({ZQCapability::initWithCapability(rotation, false)});

  auto decoded = decodePersonality(archive(old));
  ASSERT_TRUE(decoded.has_value()) << decoded.error().debugDescription();
  const auto onChannel = (*decoded)->capabilitiesForChannel(6);
  ASSERT_EQ(onChannel.size(), 2u);
  auto migratedRotation = (*decoded)->capabilityOfKind<ZQGoboRotationCapability>();
  auto shake = (*decoded)->capabilityOfKind<ZQGoboShakeCapability>();
  ASSERT_TRUE(migratedRotation && shake);
  EXPECT_EQ(migratedRotation->numberOfSettings(), 2u);
  EXPECT_EQ(migratedRotation->settingAtIndex(1)->range(), (DMXRange{100, 255}));
  EXPECT_FALSE(shake->isMutable());
  EXPECT_EQ(shake->goboWheelIndex(), 1);
  EXPECT_EQ(shake->setting()->range(), (DMXRange{10, 99}));
  EXPECT_EQ(shake->setting()->doubleForParameter("minSpeed"), 0.5);
  EXPECT_EQ(shake->setting()->doubleForParameter("maxSpeed"), 4.0);
  EXPECT_FALSE(shake->setting()->objectForParameter("transformation"));
}

TEST_F(PersonalityTest, DecodingRefusesChannelsAndFootprintsNoFixtureHas) {
  struct Case {
    const char* name;
    std::int64_t footprint;
    std::int64_t channel;
  };
  for (const Case& c : {Case{"channel at the footprint", 4, 4}, Case{"negative footprint", -1, 0},
                        Case{"footprint beyond a universe", 513, 0}}) {
    SCOPED_TRACE(c.name);
    auto raw = std::make_shared<RawPersonality>();
    raw->set("footprint", c.footprint);
    auto capability = ZQFocusCapability::capabilityWithChannel(std::uint64_t(c.channel), false);
    raw->set("capabilities", ArchiveValue::set({ArchiveValue(capability)}));
    auto decoded = decodePersonality(rawPersonalityArchive(raw));
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(archiveErrorCode(decoded.error()), std::int64_t(KeyedArchiveError::corruptArchive));
  }

  // Capabilities must come as a set of capabilities.
  auto raw = std::make_shared<RawPersonality>();
  raw->set("footprint", 2);
  raw->set("capabilities",
           ArchiveValue::arrayOf(std::vector{ZQFocusCapability::capabilityWithChannel(0, false)}));
  auto decoded = decodePersonality(rawPersonalityArchive(raw));
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(archiveErrorCode(decoded.error()), std::int64_t(KeyedArchiveError::classNotAllowed));

  // A missing footprint reads as 0, which a personality without capabilities may have.
  auto empty = std::make_shared<RawPersonality>();
  auto read = decodePersonality(rawPersonalityArchive(empty));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ((*read)->footprint(), 0u);
}

// ---------------------------------------------------------------------------
// Flexible personalities

namespace {

std::shared_ptr<ZQMutablePersonality> rgbPixel(std::uint64_t firstChannel = 0) {
  auto pixel = ZQMutablePersonality::personality();
  const char* names[] = {"Red", "Green", "Blue"};
  for (std::uint64_t i = 0; i < 3; ++i) {
    auto component = ZQColorComponentCapability::capabilityWithChannel(firstChannel + i, true);
    std::static_pointer_cast<ZQMutableSetting>(component->setting())
        ->setObjectForParameter("componentName", names[i]);
    pixel->addCapability(component);
  }
  pixel->setFootprintFromCapabilities();
  return pixel;
}

}  // namespace

TEST_F(PersonalityTest, FlexibleChannelsRepeatForEveryPixel) {
  auto pixel = rgbPixel();
  EXPECT_EQ(pixel->numberOfFlexChannels(), 3u);
  EXPECT_EQ(pixel->footprintForFlexWidth(10, 1), 30u);
  auto expanded = pixel->applyingFlexWidth(10, 1);
  EXPECT_EQ(expanded->footprint(), 30u);
  EXPECT_TRUE(expanded->validateFootprint());
  const auto pixel4 = expanded->capabilitiesForChannel(12);
  ASSERT_EQ(pixel4.size(), 1u);
  EXPECT_EQ(pixel4[0]->beamIndexes(), IndexSet{4});
  EXPECT_EQ(expanded->capabilitiesForChannel(14)[0]->setting()->stringForParameter("componentName"), "Blue");
  EXPECT_EQ(expanded->capabilitiesForChannel(0)[0]->beamIndexes(), IndexSet{0});
  // The source is untouched.
  EXPECT_EQ(pixel->orderedCapabilities()[0]->beamIndexes(), std::nullopt);

  // One pixel: the personality itself.
  EXPECT_EQ(pixel->footprintForFlexWidth(1, 1), 3u);
  EXPECT_EQ(pixel->applyingFlexWidth(1, 1).get(), pixel.get());
}

TEST_F(PersonalityTest, ChannelsThatAreNotFlexibleExistOnce) {
  auto personality = rgbPixel(1);
  auto focus = ZQFocusCapability::capabilityWithChannel(0, true);
  personality->addCapability(focus);
  // A second capability on the red channel lands with it for every pixel.
  auto strobe = ZQShutterStrobeCapability::capabilityWithChannel(1, true);
  strobe->addSettingWithRange({250, 255}, {{"mode", 2}});
  personality->addCapability(strobe);
  personality->setFootprintFromCapabilities();

  EXPECT_EQ(personality->numberOfFlexChannels(), 3u);
  EXPECT_EQ(personality->footprintForFlexWidth(4, 1), 13u);
  auto expanded = personality->applyingFlexWidth(4, 1);
  EXPECT_EQ(expanded->footprint(), 13u);
  EXPECT_EQ(expanded->capabilitiesOfKind<ZQFocusCapability>().size(), 1u);
  const auto pixel1 = expanded->capabilitiesForChannel(4);
  ASSERT_EQ(pixel1.size(), 2u);
  for (const auto& capability : pixel1) EXPECT_EQ(capability->beamIndexes(), IndexSet{1});
  EXPECT_EQ(expanded->capabilitiesForChannel(6)[0]->setting()->stringForParameter("componentName"), "Blue");
}

TEST_F(PersonalityTest, FlexibleFootprintsStopAtOneUniverse) {
  auto pixel = rgbPixel();
  auto white = ZQColorComponentCapability::capabilityWithChannel(3, true);
  pixel->addCapability(white);
  pixel->setFootprintFromCapabilities();

  EXPECT_EQ(pixel->footprintForFlexWidth(200, 1), 512u);
  auto expanded = pixel->applyingFlexWidth(200, 1);
  EXPECT_EQ(expanded->footprint(), 512u);
  EXPECT_TRUE(expanded->validateFootprint());
  EXPECT_EQ(expanded->capabilitiesForChannel(511)[0]->beamIndexes(), IndexSet{127});
  EXPECT_EQ(expanded->orderedCapabilities().size(), 512u);
  // Sizes far beyond a universe do not overflow.
  EXPECT_EQ(pixel->footprintForFlexWidth(std::uint64_t(1) << 40, std::uint64_t(1) << 40), 512u);

  platform::LogCapture log;
  EXPECT_EQ(pixel->footprintForFlexWidth(0, 1), 4u);
  EXPECT_TRUE(log.contains("A flexible width is at least 1"));
}
