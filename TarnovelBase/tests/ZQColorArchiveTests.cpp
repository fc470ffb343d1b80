#include "TarnovelBase/ArchivedClasses.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQExtendedColor.h"

#include "platform/archive/ArchiveError.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

using namespace tarnovel;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;

namespace {

// Writes the keys a test chooses, under the class name the archiver is told:
// archives as older or damaged files have them.
class RawObject : public platform::Archivable {
 public:
  explicit RawObject(std::function<void(KeyedArchiver&)> write = {}) : write_(std::move(write)) {}
  void encodeWithCoder(KeyedArchiver& coder) const override { write_(coder); }
  bool initWithCoder(KeyedUnarchiver&) override { return false; }

 private:
  std::function<void(KeyedArchiver&)> write_;
};

// Reads an archived object's keys as they are stored.
class Probe : public platform::Archivable {
 public:
  static inline std::function<void(KeyedUnarchiver&)> read;
  void encodeWithCoder(KeyedArchiver&) const override {}
  bool initWithCoder(KeyedUnarchiver& coder) override {
    read(coder);
    return true;
  }
};

class ZQColorArchiveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registerTarnovelBaseArchivedClasses();
    static std::once_flag once;
    std::call_once(once, [] {
      platform::ClassRegistry::shared().registerClass<RawObject>("ZQColorArchiveTestRawObject");
      platform::ClassRegistry::shared().registerClass<Probe>("ZQColorArchiveTestProbe");
    });
  }

  template <class T = ZQColor>
  static std::shared_ptr<T> roundTrip(const std::shared_ptr<const platform::Archivable>& object) {
    auto data = KeyedArchiver::archivedData(object);
    EXPECT_TRUE(data.has_value()) << data.error().debugDescription();
    if (!data) return nullptr;
    return read<T>(*data);
  }

  template <class T = ZQColor>
  static std::shared_ptr<T> read(const platform::Data& data) {
    auto object = KeyedUnarchiver::unarchivedObjectOfClass<T>(data);
    EXPECT_TRUE(object.has_value()) << object.error().debugDescription();
    return object ? *object : nullptr;
  }

  // An archive whose root is a raw object named `className`.
  static platform::Data rawArchive(std::string className, std::function<void(KeyedArchiver&)> write) {
    KeyedArchiver archiver;
    archiver.setClassName<RawObject>(std::move(className));
    archiver.encodeObject(std::make_shared<RawObject>(std::move(write)), "root");
    auto data = archiver.finishEncoding();
    EXPECT_TRUE(data.has_value());
    return data.value_or(platform::Data{});
  }

  // Reads the root object's keys with `body` as if it were of `className`.
  static void probe(const std::shared_ptr<const platform::Archivable>& object, const std::string& className,
                    std::function<void(KeyedUnarchiver&)> body) {
    auto data = KeyedArchiver::archivedData(object);
    ASSERT_TRUE(data.has_value());
    auto unarchiver = KeyedUnarchiver::forReadingFrom(*data);
    ASSERT_TRUE(unarchiver.has_value());
    unarchiver->setClass<Probe>(className);
    Probe::read = std::move(body);
    auto probed = unarchiver->decodeTopLevelObjectOfClass<Probe>("root");
    ASSERT_TRUE(probed.has_value()) << probed.error().debugDescription();
    ASSERT_NE(*probed, nullptr);
  }
};

}  // namespace

TEST_F(ZQColorArchiveTest, EveryClassComesBackEqual) {
  auto gel = ZQColor::indexedColorWithManufacturer("Lee Filters", 106);
  ASSERT_NE(gel, nullptr);
  const std::shared_ptr<const ZQColor> colors[] = {
      ZQColor::colorWithRed(1, 128.0 / 255, 51.0 / 255),
      ZQColor::colorWithHue(0, 1, 17.0 / 255),
      ZQColor::colorWithCyan(1, 0, 200.0 / 255),
      ZQColor::correctionColorWithType(ZQCorrectionColor::kCTB, 5600.5),
      ZQColor::numericColorWithNumber(-3),
      ZQColor::splitColorWithColor1(gel, ZQColor::correctionColorWithType(0, 3200)),
      ZQColor::splitColorWithColor1(ZQColor::builtInColorWithName("Ultraviolet"),
                                    ZQColor::colorWithRed(0, 0, 1)),
  };
  for (const auto& color : colors) {
    SCOPED_TRACE(color->description());
    auto back = roundTrip(color);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->className(), color->className());
    EXPECT_TRUE(back->isEqual(*color));
  }
}

TEST_F(ZQColorArchiveTest, SharedColorsComeBackAsTheSharedInstances) {
  auto gel = ZQColor::indexedColorWithManufacturer("Roscolux", 80);
  ASSERT_NE(gel, nullptr);
  EXPECT_EQ(roundTrip(gel), gel);
  auto ultraviolet = ZQColor::builtInColorWithName("Ultraviolet");
  EXPECT_EQ(roundTrip(ultraviolet), ultraviolet);
  EXPECT_EQ(roundTrip(std::make_shared<ZQBuiltInColor>("Ultraviolet")), ultraviolet);
  for (const char* name : {"Random1", "Random2", "Random", "Sound-Controlled", "Rainbow CW", "Rainbow CCW"}) {
    auto special = ZQColor::specialColorWithName(name);
    EXPECT_EQ(roundTrip(special), special) << name;
  }
  // Older data kept ultraviolet among the special colours.
  EXPECT_EQ(roundTrip(std::make_shared<ZQSpecialColor>("Ultraviolet")), ultraviolet);
}

TEST_F(ZQColorArchiveTest, UnknownNamesAndGelsReadAsNone) {
  EXPECT_EQ(roundTrip(std::make_shared<ZQIndexedColor>("Lee Filters", 999999, ZQVector3{1, 0, 0}, "Nothing")),
            nullptr);
  EXPECT_EQ(roundTrip(std::make_shared<ZQIndexedColor>("Lee", 106, ZQVector3{1, 0, 0}, "Primary Red")),
            nullptr);
  EXPECT_EQ(roundTrip(std::make_shared<ZQSpecialColor>("Strobe")), nullptr);
  EXPECT_EQ(roundTrip(std::make_shared<ZQBuiltInColor>("Infrared")), nullptr);
  // A split whose half is gone is gone as well.
  auto unknownGel = std::make_shared<ZQIndexedColor>("GamColor", -5, ZQVector3{}, "Nothing");
  EXPECT_EQ(roundTrip(ZQColor::splitColorWithColor1(unknownGel, ZQColor::colorWithRed(1, 1, 1))), nullptr);
}

TEST_F(ZQColorArchiveTest, ComponentsTravelAsRoundedBytes) {
  auto color = ZQColor::colorWithRed(0.3, 1, 0);
  auto back = std::dynamic_pointer_cast<ZQRGBColor>(roundTrip(color));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->components(), (ZQVector3{76.0 / 255, 1, 0}));  // 76.5 rounds to the even 76
  EXPECT_FALSE(back->isEqual(*color));

  probe(ZQColor::colorWithHue(1, 0.5, 0.3), "ZQHSBColor", [](KeyedUnarchiver& coder) {
    EXPECT_EQ(coder.decodeData("Cmps"), (platform::Data{255, 128, 76}));
  });
}

TEST_F(ZQColorArchiveTest, KeyedFormsOfTheOtherClasses) {
  probe(ZQColor::indexedColorWithManufacturer("GamColor", 850), "ZQIndexedColor", [](KeyedUnarchiver& coder) {
    EXPECT_EQ(coder.decodeString("manufacturer"), "GamColor");
    EXPECT_EQ(coder.decodeInt64("index"), 850);
    EXPECT_FALSE(coder.containsValueForKey("Cmps"));
    EXPECT_FALSE(coder.containsValueForKey("name"));
  });
  probe(ZQColor::correctionColorWithType(1, 2700.5), "ZQCorrectionColor", [](KeyedUnarchiver& coder) {
    EXPECT_EQ(coder.decodeInt64("type"), 1);
    EXPECT_EQ(coder.decodeDouble("temperature"), 2700.5);
  });
  probe(ZQColor::numericColorWithNumber(12), "ZQNumericColor",
        [](KeyedUnarchiver& coder) { EXPECT_EQ(coder.decodeInt64("number"), 12); });
  probe(ZQColor::specialColorWithName("Rainbow CW"), "ZQSpecialColor",
        [](KeyedUnarchiver& coder) { EXPECT_EQ(coder.decodeString("name"), "Rainbow CW"); });
  probe(ZQColor::splitColorWithColor1(ZQColor::colorWithRed(1, 0, 0),
                                      ZQColor::builtInColorWithName("Ultraviolet")),
        "ZQSplitColor", [](KeyedUnarchiver& coder) {
          auto left = coder.decodeObjectOfClass<ZQRGBColor>("leftColor");
          auto right = coder.decodeObjectOfClass<ZQBuiltInColor>("rightColor");
          ASSERT_NE(left, nullptr);
          ASSERT_NE(right, nullptr);
          EXPECT_EQ(left->hexString(), "ff0000");
        });
}

TEST_F(ZQColorArchiveTest, DamagedAndOlderForms) {
  auto black = std::dynamic_pointer_cast<ZQRGBColor>(read(rawArchive("ZQRGBColor", [](KeyedArchiver&) {})));
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(black->components(), (ZQVector3{0, 0, 0}));

  auto shortBytes =
      std::dynamic_pointer_cast<ZQCMYColor>(read(rawArchive("ZQCMYColor", [](KeyedArchiver& coder) {
        const std::uint8_t bytes[] = {255, 51};
        coder.encodeData(bytes, "Cmps");
      })));
  ASSERT_NE(shortBytes, nullptr);
  EXPECT_EQ(shortBytes->components(), (ZQVector3{1, 0.2, 0}));

  auto longBytes =
      std::dynamic_pointer_cast<ZQHSBColor>(read(rawArchive("ZQHSBColor", [](KeyedArchiver& coder) {
        const std::uint8_t bytes[] = {0, 255, 255, 9, 9};
        coder.encodeData(bytes, "Cmps");
      })));
  ASSERT_NE(longBytes, nullptr);
  EXPECT_EQ(longBytes->components(), (ZQVector3{0, 1, 1}));

  EXPECT_EQ(read(rawArchive("ZQSplitColor",
                            [](KeyedArchiver& coder) {
                              coder.encodeObject(ZQColor::colorWithRed(1, 0, 0), "leftColor");
                            })),
            nullptr);
  EXPECT_EQ(read(rawArchive("ZQBuiltInColor", [](KeyedArchiver&) {})), nullptr);
  EXPECT_EQ(read(rawArchive("ZQSpecialColor", [](KeyedArchiver&) {})), nullptr);
  EXPECT_EQ(read(rawArchive("ZQIndexedColor", [](KeyedArchiver& coder) { coder.encodeInt64(106, "index"); })),
            nullptr);

  // The abstract classes have no archived form of their own.
  platform::LogCapture capture;
  EXPECT_EQ(read(rawArchive("ZQComponentColor", [](KeyedArchiver&) {})), nullptr);
  EXPECT_TRUE(capture.contains("ZQComponentColor::initWithCoder must be implemented by subclasses!"));
}

TEST_F(ZQColorArchiveTest, SplitHalvesMustBeSingleColors) {
  auto data = rawArchive("ZQSplitColor", [](KeyedArchiver& coder) {
    coder.encodeObject(ZQColor::specialColorWithName("Random"), "leftColor");
    coder.encodeObject(ZQColor::colorWithRed(1, 0, 0), "rightColor");
  });
  auto object = KeyedUnarchiver::unarchivedObjectOfClass<ZQColor>(data);
  ASSERT_FALSE(object.has_value());
  EXPECT_EQ(object.error().code, static_cast<std::int64_t>(platform::KeyedArchiveError::classNotAllowed));
}

TEST_F(ZQColorArchiveTest, ColorsAreAllowedWhereProfilesAllowThem) {
  // Profile settings allow dictionaries, numbers, strings, colours and gobos.
  platform::ArchiveValue::Dictionary settings{
      {std::string("Slot1"), platform::ArchiveValue(ZQColor::colorNamed("amber"))},
      {std::string("Slot2"), platform::ArchiveValue(ZQColor::specialColorWithName("Rainbow CCW"))},
      {std::string("Slot3"),
       platform::ArchiveValue(ZQColor::indexedColorWithManufacturer("Lee Filters", 106))},
  };
  KeyedArchiver archiver;
  archiver.encodeValue(platform::ArchiveValue(settings), "parameters");
  auto data = archiver.finishEncoding();
  ASSERT_TRUE(data.has_value());
  auto unarchiver = KeyedUnarchiver::forReadingFrom(*data);
  ASSERT_TRUE(unarchiver.has_value());
  auto value = unarchiver->read([](KeyedUnarchiver& coder) {
    return coder.decodeValue("parameters", {platform::ValueClass::dictionary, platform::ValueClass::number,
                                            platform::ValueClass::string, platform::classOf<ZQColor>()});
  });
  ASSERT_TRUE(value.has_value()) << value.error().debugDescription();
  ASSERT_NE(value->find("Slot1"), nullptr);
  auto amber = value->find("Slot1")->objectAs<ZQRGBColor>();
  ASSERT_NE(amber, nullptr);
  EXPECT_EQ(amber->hexString(),
            std::dynamic_pointer_cast<const ZQRGBColor>(ZQColor::colorNamed("amber"))->hexString());
  EXPECT_EQ(value->find("Slot2")->objectAs<ZQColor>(), ZQColor::specialColorWithName("Rainbow CCW"));
  EXPECT_EQ(value->find("Slot3")->objectAs<ZQColor>(),
            ZQColor::indexedColorWithManufacturer("Lee Filters", 106));
}
