#include "app/effects/EffectTemplate.h"

#include "app/playback/tests/support/PresetTestSupport.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>

using namespace tarnovel;
using platform::ArchiveValue;
using test::RawRecord;

namespace {

class EffectTemplateTest : public ::testing::Test {
 protected:
  EffectTemplateTest() {
    registerEffectsArchivedClasses();
    platform::ClassRegistry::shared().registerClass<RawRecord>("TestRawRecord");
    EffectTemplate::setParametersMigration(nullptr);
  }
  ~EffectTemplateTest() override { EffectTemplate::setParametersMigration(nullptr); }

  static std::shared_ptr<EffectTemplate> roundTrip(const std::shared_ptr<EffectTemplate>& effectTemplate) {
    auto data = platform::KeyedArchiver::archivedData(effectTemplate);
    EXPECT_TRUE(data.has_value());
    auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<EffectTemplate>(*data);
    EXPECT_TRUE(read.has_value());
    return read.value_or(nullptr);
  }

  // A template archive with these keys in place of the written ones (a null
  // value leaves the key out).
  static std::shared_ptr<EffectTemplate> readRaw(
      std::vector<std::pair<std::string, RawRecord::Entry>> changes) {
    std::vector<std::pair<std::string, RawRecord::Entry>> entries{
        {"name", ArchiveValue("Chase")},
        {"effectClass", ArchiveValue("ZQPatternEffect")},
        {"feature", ArchiveValue("Intensity")},
        {"pixelOrderGranularity", ArchiveValue(std::int64_t{1})}};
    for (auto& [key, entry] : changes) {
      std::erase_if(entries, [&](const auto& present) { return present.first == key; });
      const auto* value = std::get_if<ArchiveValue>(&entry);
      if (!value || !value->isNull()) entries.emplace_back(key, std::move(entry));
    }
    auto data = test::archiveRecord(std::make_shared<RawRecord>(std::move(entries)), "ZQEffectTemplate");
    auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<EffectTemplate>(data);
    return read.value_or(nullptr);
  }
};

}  // namespace

TEST_F(EffectTemplateTest, ArchivesRoundTripFieldByFieldWithoutBlocksOrIcon) {
  auto original =
      EffectTemplate::make(EffectClass::movement, Feature::standard(StandardFeature::panTilt), "Sweep");
  original->setParameters(EffectParameters{{"movementPathIdentifier", ArchiveValue("builtin.044")},
                                           {"duration", ArchiveValue(2.5)}});
  original->setPixelOrder(PixelOrder::make(ZQPixelOrderType::topToBottom, 2, 4,
                                           ZQPixelOrderOptions::fromCenter, std::nullopt, 0));
  original->setPixelOrderGranularity(ZQPixelOrderGranularity::segment);
  original->preflightValidationBlock = [](const auto&) { return false; };
  original->configurationBlock = [](MutableEffect&, Preset&, Document&) {};
  original->setCustomIconImage(std::make_shared<QImage>(4, 4, QImage::Format_ARGB32));

  auto read = roundTrip(original);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->effectClass(), EffectClass::movement);
  EXPECT_EQ(read->feature(), Feature::standard(StandardFeature::panTilt));
  EXPECT_EQ(read->name(), "Sweep");
  EXPECT_EQ(read->parameters(), original->parameters());
  ASSERT_TRUE(read->pixelOrder());
  EXPECT_EQ(read->pixelOrder()->type(), ZQPixelOrderType::topToBottom);
  EXPECT_EQ(read->pixelOrder()->blockSize(), 2);
  EXPECT_EQ(read->pixelOrder()->repeatInterval(), 4);
  EXPECT_EQ(read->pixelOrder()->options(), ZQPixelOrderOptions::fromCenter);
  EXPECT_EQ(read->pixelOrderGranularity(), ZQPixelOrderGranularity::segment);
  EXPECT_FALSE(read->preflightValidationBlock);
  EXPECT_FALSE(read->configurationBlock);
  EXPECT_EQ(read->customIconImage(), nullptr);

  // Without parameters and pixel order, and on a custom feature.
  auto bare = roundTrip(EffectTemplate::make(EffectClass::fanning, Feature::custom("custom3"), "Fan"));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->effectClass(), EffectClass::fanning);
  EXPECT_EQ(bare->feature(), Feature::custom("custom3"));
  EXPECT_EQ(bare->parameters(), std::nullopt);
  EXPECT_EQ(bare->pixelOrder(), nullptr);
}

TEST_F(EffectTemplateTest, DamagedArchivesMakeNoTemplateOrFallBack) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, RawRecord::Entry>> changes;
    bool reads;
  };
  const Case cases[] = {
      {"as written", {}, true},
      {"no name", {{"name", ArchiveValue()}}, false},
      {"name not a text", {{"name", ArchiveValue(std::int64_t{3})}}, false},
      {"no effect class", {{"effectClass", ArchiveValue()}}, false},
      {"unknown effect class", {{"effectClass", ArchiveValue("ZQSparkleEffect")}}, false},
      {"no feature", {{"feature", ArchiveValue()}}, false},
      {"unparsable feature", {{"feature", ArchiveValue("Wobble")}}, false},
      {"parameters not a dictionary",
       {{"parameters", ArchiveValue(ArchiveValue::Array{ArchiveValue(1.0)})}},
       true},
      {"pixel order of another class", {{"pixelOrder", ArchiveValue("leftToRight")}}, true},
      {"negative granularity", {{"pixelOrderGranularity", ArchiveValue(std::int64_t{-4})}}, true},
  };
  for (const auto& entry : cases) {
    auto read = readRaw(entry.changes);
    EXPECT_EQ(read != nullptr, entry.reads) << entry.what;
  }
  auto fanning = readRaw({{"effectClass", ArchiveValue("ZQFanningEffect")}});
  ASSERT_TRUE(fanning);
  EXPECT_EQ(fanning->effectClass(), EffectClass::fanning);
  EXPECT_EQ(fanning->parameters(), std::nullopt);
  EXPECT_EQ(readRaw({{"pixelOrderGranularity", ArchiveValue(std::int64_t{-4})}})->pixelOrderGranularity(),
            ZQPixelOrderGranularity::fixture);
  EXPECT_EQ(readRaw({{"pixelOrder", ArchiveValue("leftToRight")}})->pixelOrder(), nullptr);
}

TEST_F(EffectTemplateTest, CurveAndPatternParametersAreBroughtUpToDate) {
  std::vector<std::string> migrated;
  EffectTemplate::setParametersMigration(
      [&](EffectClass effectClass, const Feature& feature, EffectParameters parameters) {
        migrated.push_back(std::string(className(effectClass)) + " " + feature.stringValue());
        parameters["migrated"] = ArchiveValue(true);
        return parameters;
      });
  auto pattern = readRaw({});
  ASSERT_TRUE(pattern && pattern->parameters());
  EXPECT_EQ(pattern->parameters()->count("migrated"), 1u);
  auto curve = readRaw({{"effectClass", ArchiveValue("ZQCurveEffect")}, {"feature", ArchiveValue("Zoom")}});
  ASSERT_TRUE(curve && curve->parameters());
  auto movement = readRaw({{"effectClass", ArchiveValue("ZQMovementEffect")}});
  ASSERT_TRUE(movement);
  EXPECT_EQ(movement->parameters(), std::nullopt);
  EXPECT_EQ(migrated, (std::vector<std::string>{"ZQPatternEffect Intensity", "ZQCurveEffect Zoom"}));

  // Without a migration a curve template still gets its (empty) dictionary.
  EffectTemplate::setParametersMigration(nullptr);
  auto plain = readRaw({{"effectClass", ArchiveValue("ZQCurveEffect")}});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->parameters(), EffectParameters{});
}

TEST_F(EffectTemplateTest, MadeFromAnEffectAndShowingItsIcon) {
  auto effect = MutableEffect::make(EffectClass::curve, Feature::standard(StandardFeature::zoom),
                                    {{"duration", ArchiveValue(4.0)}});
  effect->setPixelOrder(
      PixelOrder::make(ZQPixelOrderType::rightToLeft, 1, 0, ZQPixelOrderOptions::none, std::nullopt, 0));
  effect->setPixelOrderGranularity(ZQPixelOrderGranularity::segment);
  auto withoutOrder = EffectTemplate::initWithEffect(*effect, "Zoom Wave", false);
  EXPECT_EQ(withoutOrder->effectClass(), EffectClass::curve);
  EXPECT_EQ(withoutOrder->parameters(), *effect->parameters());
  EXPECT_EQ(withoutOrder->pixelOrder(), nullptr);
  EXPECT_EQ(withoutOrder->pixelOrderGranularity(), ZQPixelOrderGranularity::segment);
  EXPECT_EQ(EffectTemplate::initWithEffect(*effect, "With", true)->pixelOrder(), effect->pixelOrder());
  EXPECT_EQ(withoutOrder->iconImage().imageName,
            std::optional<std::string_view>("EffectChooser-WaveTemplate"));

  auto fan = EffectTemplate::make(EffectClass::fanning, Feature::standard(StandardFeature::panTilt), "Fan");
  EXPECT_EQ(fan->iconImage(), EffectTemplate::IconImage{});
  int told = 0;
  auto observation = fan->observe("iconImage", {}, [&](const auto&) { ++told; });
  auto image = std::make_shared<QImage>(2, 2, QImage::Format_ARGB32);
  fan->setCustomIconImage(image);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(fan->iconImage().customImage, image);
  EXPECT_EQ(fan->description(), "Fan");
}
