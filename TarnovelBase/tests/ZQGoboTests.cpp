#include "TarnovelBase/ArchivedClasses.h"
#include "TarnovelBase/Gobo.h"
#include "TarnovelBase/GoboImage.h"
#include "TarnovelBase/GoboMapping.h"
#include "TarnovelBase/ZQGobo.h"
#include "TarnovelBase/ZQGoboArchive.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/dispatch/Queue.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>
#include <thread>
#include <vector>

namespace tarnovel {
namespace {

namespace fs = std::filesystem;

// Pixels of a mask whose coverage is above one half.
int coveredPixels(const QImage& mask) {
  int count = 0;
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) count += qAlpha(mask.pixel(x, y)) > 127;
  return count;
}

class ZQGoboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTarnovelBaseArchivedClasses();
    folder_ = fs::temp_directory_path() / ("tarnovel-zqgobo-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ::setenv("TARNOVEL_HOME", (folder_ / "home").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TARNOVEL_HOME");
    fs::remove_all(folder_);
  }

  // A user gobo picture as the picker stores it: a white ring on black.
  static fs::path writeUserGobo(const std::string& identifier) {
    EXPECT_TRUE(ZQGobo::ensureUserGoboDirectoryExists());
    fs::path file = *ZQGobo::goboImageURLForIdentifier(identifier);
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::black);
    {
      QPainter painter(&picture);
      painter.setPen(QPen(Qt::white, 6));
      painter.drawEllipse(QPointF(20, 20), 12, 12);
    }
    EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
    return file;
  }

  fs::path folder_;
};

// ---- Identity

TEST_F(ZQGoboTest, GobosAreUniquePerIdentifierAndWheelWhileAlive) {
  ZQGoboPtr ring = ZQGobo::initWithIdentifier("builtin.Ring", nullptr);
  EXPECT_EQ(ZQGobo::initWithIdentifier("builtin.Ring", 0, nullptr), ring);
  ZQGoboPtr ringOnWheel1 = ZQGobo::initWithIdentifier("builtin.Ring", 1, nullptr);
  EXPECT_NE(ringOnWheel1, ring);
  EXPECT_EQ(ring->goboWithWheelIndex(0), ring);
  EXPECT_EQ(ring->goboWithWheelIndex(1), ringOnWheel1);
  EXPECT_EQ(ring->copy(), ring);
  EXPECT_EQ(ring->description(), "builtin.Ring");

  // A live gobo keeps its own picture; the one offered is ignored.
  GoboImagePtr red = GoboImage::withBitmap(QImage(4, 4, QImage::Format_RGB32));
  GoboImagePtr blue = GoboImage::withBitmap(QImage(8, 8, QImage::Format_RGB32));
  ZQGoboPtr embedded = ZQGobo::initWithIdentifier("embedded.a.png", 2, red);
  EXPECT_EQ(ZQGobo::initWithIdentifier("embedded.a.png", 2, blue)->image(), red);
  // Another wheel carries the picture over.
  EXPECT_EQ(embedded->goboWithWheelIndex(0)->image(), red);

  // Once freed, the same pair makes a new gobo with the new picture.
  std::weak_ptr<ZQGobo> gone = embedded;
  embedded.reset();
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(ZQGobo::initWithIdentifier("embedded.a.png", 2, blue)->image(), blue);
}

TEST_F(ZQGoboTest, ManyThreadsGetOneGobo) {
  std::vector<std::thread> threads;
  std::vector<ZQGoboPtr> found(8);
  std::atomic<int> start = 0;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      ++start;
      while (start.load() < 8) {
      }
      for (int i = 0; i < 200; ++i) {
        // Gobos are made and freed all the time around the one that is kept.
        ZQGobo::initWithIdentifier("numeric." + std::to_string(i), t % 3, nullptr);
        if (i == 100) found[t] = ZQGobo::initWithIdentifier("builtin.Star", 1, nullptr);
      }
    });
  for (auto& thread : threads) thread.join();
  for (const ZQGoboPtr& gobo : found) EXPECT_EQ(gobo, found[0]);
}

TEST_F(ZQGoboTest, SharedGobos) {
  struct Case {
    const ZQGoboPtr& gobo;
    std::string_view identifier;
  };
  for (const Case& c :
       {Case{ZQGobo::openGobo(), "builtin.open"}, Case{ZQGobo::unknownGobo(), "special.unknown"},
        Case{ZQGobo::random1Gobo(), "special.random1"}, Case{ZQGobo::random2Gobo(), "special.random2"},
        Case{ZQGobo::random3Gobo(), "special.random"},
        Case{ZQGobo::soundControlledGobo(), "special.soundcontrol"},
        Case{ZQGobo::clockwiseGoboCycleGobo(), "special.gobowheelrot"},
        Case{ZQGobo::counterclockwiseGoboCycleGobo(), "special.gobowheelrotccw"}}) {
    SCOPED_TRACE(c.identifier);
    ASSERT_TRUE(c.gobo);
    EXPECT_EQ(c.gobo->identifier(), c.identifier);
    EXPECT_EQ(c.gobo->wheelIndex(), 0);
    EXPECT_EQ(ZQGobo::initWithIdentifier(c.identifier, nullptr), c.gobo);
    EXPECT_EQ(c.gobo->isOpen(), c.identifier == "builtin.open");
    EXPECT_EQ(c.gobo->isGoboCycle(), c.identifier.starts_with("special.gobowheelrot"));
    EXPECT_EQ(c.gobo->shouldDistinguishByWheel(),
              c.identifier != "builtin.open" && c.identifier != "special.unknown");
  }
}

// ---- Identifiers

TEST_F(ZQGoboTest, CategoriesNumbersAndMadeIdentifiers) {
  struct Case {
    std::string_view identifier;
    ZQGoboCategory category;
  };
  for (const Case& c :
       {Case{"builtin.open", ZQGoboCategory::builtIn}, Case{"user.x", ZQGoboCategory::user},
        Case{"embedded.a.png", ZQGoboCategory::embedded}, Case{"numeric.", ZQGoboCategory::numeric},
        Case{"special.random", ZQGoboCategory::special}, Case{"gobo.open", ZQGoboCategory::unrecognised},
        Case{"", ZQGoboCategory::unrecognised}, Case{"builtin", ZQGoboCategory::unrecognised}}) {
    EXPECT_EQ(ZQGobo::goboCategoryForIdentifier(c.identifier), c.category) << c.identifier;
  }

  struct Number {
    std::string_view identifier;
    std::int64_t number;
  };
  for (const Number& c :
       {Number{"numeric.7", 7}, Number{"numeric.7x", 0}, Number{"numeric.", 0}, Number{"numeric.-1", -1},
        Number{"numeric.+4", 4}, Number{"numeric. 4", 0}, Number{"Numeric.7", 0}, Number{"builtin.7", 0}}) {
    EXPECT_EQ(ZQGobo::numberForNumericIdentifier(c.identifier), c.number) << c.identifier;
  }

  EXPECT_EQ(ZQGobo::numericGoboIdentifierWithNumber(-12), "numeric.-12");
  EXPECT_EQ(ZQGobo::embeddedGoboIdentifierWithFilename("Gobo 3.png"), "embedded.Gobo 3.png");
  std::string user = ZQGobo::uniqueUserGoboIdentifier();
  ASSERT_TRUE(user.starts_with("user."));
  EXPECT_EQ(platform::UUID::fromString(user.substr(5))->uuidString(), user.substr(5));
  EXPECT_NE(ZQGobo::uniqueUserGoboIdentifier(), user);

  ZQGoboPtr numeric = ZQGobo::numericGoboWithIdentifier("numeric.5");
  ASSERT_TRUE(numeric);
  EXPECT_EQ(numeric->wheelIndex(), 0);
  platform::LogCapture capture;
  EXPECT_FALSE(ZQGobo::numericGoboWithIdentifier("builtin.5"));
  EXPECT_TRUE(capture.contains("does not begin with \"numeric.\""));
}

TEST_F(ZQGoboTest, OnlyUserIdentifiersWithAUUIDNameAFileInTheUserFolder) {
  const fs::path folder = ZQGobo::userGoboDirectoryURL();
  EXPECT_EQ(folder, folder_ / "home" / "data" / "Tarnovel" / "Gobos");
  const std::string user = "user.0F8FAD5B-D9CB-469F-A165-70867728950E";
  EXPECT_EQ(ZQGobo::goboImageURLForIdentifier(user), folder / (user + ".png"));
  for (std::string_view identifier :
       {"embedded.a.png", "builtin.Ring", "numeric.3", "special.random", "user.", "user.../../secret",
        "user./etc/passwd", "user.0F8FAD5B", "foo"}) {
    EXPECT_FALSE(ZQGobo::goboImageURLForIdentifier(identifier)) << identifier;
  }
}

TEST_F(ZQGoboTest, UserGoboFolderIsMadeOnDemandAndFailureIsLogged) {
  EXPECT_FALSE(fs::exists(ZQGobo::userGoboDirectoryURL()));
  EXPECT_TRUE(ZQGobo::ensureUserGoboDirectoryExists());
  EXPECT_TRUE(fs::is_directory(ZQGobo::userGoboDirectoryURL()));
  EXPECT_TRUE(ZQGobo::ensureUserGoboDirectoryExists());

  fs::remove_all(ZQGobo::userGoboDirectoryURL());
  platform::writeFileAtomically(ZQGobo::userGoboDirectoryURL(), std::string_view("a file in the way"))
      .value();
  platform::LogCapture capture;
  EXPECT_FALSE(ZQGobo::ensureUserGoboDirectoryExists());
  EXPECT_TRUE(capture.contains("ERROR: Could not create user gobos directory: "));
}

TEST_F(ZQGoboTest, LocationsOfTheBuiltInGobos) {
  EXPECT_EQ(ZQGobo::goboArchiveURL().filename(), "Gobos.data");
  EXPECT_TRUE(fs::is_regular_file(ZQGobo::goboArchiveURL()));
  EXPECT_TRUE(fs::is_directory(ZQGobo::builtInGoboDirectoryURL()));
  EXPECT_EQ(ZQGobo::filenameForBuiltInGoboIdentifier("builtin.Dots 2"), "Dots 2.gif");
  EXPECT_EQ(ZQGobo::imageLoadingQueue()->label(), "org.tarnovel.Tarnovel.ZQGoboImageLoading");
  EXPECT_TRUE(ZQGobo::imageLoadingQueue()->isSerial());
  EXPECT_EQ(ZQGobo::imageLoadingQueue()->qos(), platform::QoS::background);
}

TEST(ZQGoboDeathTest, BuiltInFileNamesOnlyOfBuiltInIdentifiers) {
  EXPECT_DEATH(ZQGobo::filenameForBuiltInGoboIdentifier("user.x"), "Not a built-in gobo identifier: user.x");
}

// ---- Images and masks

TEST_F(ZQGoboTest, ImagesComeFromTheIdentifiersSource) {
  // Built-in: the archive's image of "<name>.gif".
  GoboImagePtr ring = ZQGobo::findImageForIdentifier("builtin.Ring");
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->bitmap(), ZQGobo::sharedArchive().goboImageWithFilename("Ring.gif"));
  EXPECT_FALSE(ZQGobo::findImageForIdentifier("builtin.No Such Gobo"));

  // Special: the drawn symbol, a template image.
  GoboImagePtr random = ZQGobo::findImageForIdentifier("special.random");
  ASSERT_TRUE(random);
  EXPECT_TRUE(random->isTemplate());
  EXPECT_FALSE(random->bitmap().isNull());
  EXPECT_FALSE(ZQGobo::findImageForIdentifier("special.nothing"));

  // User: the file in the user's folder, when there is one.
  const std::string user = ZQGobo::uniqueUserGoboIdentifier();
  EXPECT_FALSE(ZQGobo::findImageForIdentifier(user));
  writeUserGobo(user);
  GoboImagePtr picture = ZQGobo::findImageForIdentifier(user);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), (platform::Size{40, 40}));

  // Embedded and unrecognised gobos have only what they were given.
  EXPECT_FALSE(ZQGobo::findImageForIdentifier("embedded.a.png"));
  EXPECT_FALSE(ZQGobo::findImageForIdentifier("foo"));
}

TEST_F(ZQGoboTest, UnreadableUserImagesGiveNoneWithALoggedError) {
  const std::string user = ZQGobo::uniqueUserGoboIdentifier();
  ASSERT_TRUE(ZQGobo::ensureUserGoboDirectoryExists());
  platform::writeFileAtomically(*ZQGobo::goboImageURLForIdentifier(user),
                                std::string_view("\x89PNG\r\n not really"))
      .value();
  platform::LogCapture capture;
  ZQGoboPtr gobo = ZQGobo::initWithIdentifier(user, nullptr);
  EXPECT_FALSE(gobo->image());
  EXPECT_TRUE(capture.contains("*** ERROR: Cannot read the image "));
  // The lookup is not retried; without an image there is no mask, and no mask error.
  capture.clear();
  EXPECT_FALSE(gobo->image());
  EXPECT_FALSE(gobo->maskImage());
  EXPECT_TRUE(capture.records().empty());
}

TEST_F(ZQGoboTest, ImageIsLookedUpOnceAndKept) {
  const std::string user = ZQGobo::uniqueUserGoboIdentifier();
  ZQGoboPtr gobo = ZQGobo::initWithIdentifier(user, nullptr);
  EXPECT_FALSE(gobo->image());
  writeUserGobo(user);
  EXPECT_FALSE(gobo->image());  // a failed lookup stays failed for this object
  gobo.reset();
  gobo = ZQGobo::initWithIdentifier(user, nullptr);
  GoboImagePtr image = gobo->image();
  ASSERT_TRUE(image);
  EXPECT_EQ(gobo->image(), image);
}

TEST_F(ZQGoboTest, MasksPaintTheLightPartsOfAPicture) {
  // Left half white, right half black; the mask covers the left half.
  QImage picture(10, 4, QImage::Format_Grayscale8);
  picture.fill(0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) picture.setPixel(x, y, qRgb(255, 255, 255));
  ZQGoboPtr gobo = ZQGobo::initWithIdentifier("embedded.halves.png", GoboImage::withBitmap(picture));
  EXPECT_FALSE(gobo->maskImageIfLoaded());
  GoboImagePtr mask = gobo->maskImage();
  ASSERT_TRUE(mask);
  EXPECT_TRUE(mask->isTemplate());
  QImage bits = mask->bitmap();
  EXPECT_EQ(bits.format(), QImage::Format_Alpha8);
  EXPECT_EQ(bits.size(), picture.size());
  EXPECT_EQ(qAlpha(bits.pixel(0, 0)), 255);
  EXPECT_EQ(qAlpha(bits.pixel(9, 3)), 0);
  EXPECT_EQ(coveredPixels(bits), 20);
  EXPECT_EQ(gobo->maskImageIfLoaded(), mask);
  EXPECT_EQ(gobo->maskImage(), mask);

  // Deep pictures come down to 8 bits by brightness too (a 16-bit grey picture
  // without alpha is not a solid disk).
  QImage deep = picture.convertToFormat(QImage::Format_Grayscale16);
  GoboImagePtr deepMask = ZQGobo::maskImageFromImage(GoboImage::withBitmap(deep));
  ASSERT_TRUE(deepMask);
  EXPECT_EQ(coveredPixels(deepMask->bitmap()), 20);

  // A template picture carries its pattern in its coverage.
  QImage symbol(10, 4, QImage::Format_ARGB32_Premultiplied);
  symbol.fill(Qt::transparent);
  symbol.setPixel(1, 1, qRgba(0, 0, 0, 255));
  GoboImagePtr symbolMask = ZQGobo::maskImageFromImage(GoboImage::withBitmap(symbol, true));
  EXPECT_EQ(coveredPixels(symbolMask->bitmap()), 1);

  EXPECT_FALSE(ZQGobo::maskImageFromImage(nullptr));
}

TEST_F(ZQGoboTest, SpecialGobosAreTheirOwnMasks) {
  ZQGoboPtr random = ZQGobo::random1Gobo();
  GoboImagePtr image = random->image();
  ASSERT_TRUE(image);
  EXPECT_EQ(random->maskImage(), image);
  EXPECT_GT(coveredPixels(image->bitmap()), 1000);
}

TEST_F(ZQGoboTest, AMaskThatCannotBeMadeIsLoggedAndTriedAgain) {
  // A picture whose file turns out to be unreadable when it is first drawn.
  const fs::path file = folder_ / "broken.png";
  platform::writeFileAtomically(file, std::string_view("not an image")).value();
  GoboImagePtr lazy = GoboImage::referencingFile(file);
  ZQGoboPtr gobo = ZQGobo::initWithIdentifier("embedded.broken.png", lazy);
  platform::LogCapture capture;
  EXPECT_FALSE(gobo->maskImage());
  EXPECT_TRUE(
      capture.contains("ERROR: Unable to create mask for gobo embedded.broken.png with image: <GoboImage"));
  capture.clear();
  EXPECT_FALSE(gobo->maskImage());
  EXPECT_TRUE(capture.contains("ERROR: Unable to create mask for gobo embedded.broken.png"));
}

TEST_F(ZQGoboTest, RequestedMasksArriveAtOnceOrLaterOnTheImageQueue) {
  // Made already: the handler runs before the call returns, on this thread.
  ZQGoboPtr ring = ZQGobo::initWithIdentifier("builtin.Ring", nullptr);
  GoboImagePtr mask = ring->maskImage();
  ASSERT_TRUE(mask);
  bool called = false;
  ring->requestMaskImage([&](GoboImagePtr result) {
    called = true;
    EXPECT_EQ(result, mask);
  });
  EXPECT_TRUE(called);

  // Not made: later, on the image-loading queue.
  struct Delivery {
    GoboImagePtr mask;
    bool onQueue = false;
  };
  for (ZQGoboPtr gobo : {ZQGobo::initWithIdentifier("builtin.Star", 2, nullptr),
                         ZQGobo::initWithIdentifier("embedded.nothing.png", nullptr)}) {
    SCOPED_TRACE(gobo->identifier());
    std::promise<Delivery> delivered;
    gobo->requestMaskImage([&](GoboImagePtr result) {
      delivered.set_value({result, ZQGobo::imageLoadingQueue()->isCurrent()});
    });
    Delivery delivery = delivered.get_future().get();
    EXPECT_TRUE(delivery.onQueue);
    if (gobo->identifier() == "builtin.Star") {
      ASSERT_TRUE(delivery.mask);
      EXPECT_EQ(delivery.mask, gobo->maskImageIfLoaded());
    } else {
      EXPECT_FALSE(delivery.mask);  // no picture, so no mask
    }
  }
}

TEST_F(ZQGoboTest, MasksOfOneGoboFromManyThreadsAreOne) {
  ZQGoboPtr gobo = ZQGobo::initWithIdentifier("builtin.Rays", 1, nullptr);
  std::vector<std::thread> threads;
  std::vector<GoboImagePtr> masks(6);
  for (int t = 0; t < 6; ++t) threads.emplace_back([&, t] { masks[t] = gobo->maskImage(); });
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(masks[0]);
  for (const GoboImagePtr& mask : masks) EXPECT_EQ(mask, masks[0]);
}

// ---- Display names

TEST_F(ZQGoboTest, DisplayNamesByKind) {
  struct Case {
    std::string_view identifier;
    std::optional<std::string> name;
  };
  for (const Case& c : {
           Case{"builtin.open", "Open"},
           Case{"builtin.Ring", "Ring"},
           Case{"builtin.Dots 2", "Two Dots"},
           Case{"builtin.No Such Gobo", ""},  // no entry and no legacy identifier
           Case{"special.random", "Random 3"},
           Case{"special.gobowheelrotccw", "Gobo Cycle Counterclockwise"},
           Case{"special.unknown", "Unknown Gobo"},
           Case{"numeric.12", "Gobo 12"},
           Case{"numeric.-3", "Gobo -3"},
           Case{"user.0F8FAD5B-D9CB-469F-A165-70867728950E", std::nullopt},
           Case{"embedded.a.png", std::nullopt},
           Case{"foo", std::nullopt},
       }) {
    EXPECT_EQ(ZQGobo::initWithIdentifier(c.identifier, nullptr)->displayName(), c.name) << c.identifier;
  }
}

TEST_F(ZQGoboTest, EveryBuiltInAndSpecialGoboHasAName) {
  for (const std::string& name : ZQGobo::sharedArchive().imageFilenames()) {
    ZQGoboPtr gobo = ZQGobo::initWithIdentifier("builtin." + name.substr(0, name.size() - 4), nullptr);
    EXPECT_FALSE(gobo->displayName().value().empty()) << name;
  }
  for (const ZQGoboPtr& gobo : {ZQGobo::unknownGobo(), ZQGobo::random1Gobo(), ZQGobo::random2Gobo(),
                                ZQGobo::random3Gobo(), ZQGobo::soundControlledGobo(),
                                ZQGobo::clockwiseGoboCycleGobo(), ZQGobo::counterclockwiseGoboCycleGobo()}) {
    std::string name = gobo->displayName().value();
    EXPECT_FALSE(name.starts_with("GoboName-")) << gobo->identifier();
    EXPECT_TRUE(gobo->image()) << gobo->identifier();
  }
}

// ---- Numeric gobo images

// Text needs the graphical application; the library never makes one.
class NumericGoboImage : public ZQGoboTest {
 protected:
  static void SetUpTestSuite() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "TarnovelBaseTests";
    static char* argv[] = {name, nullptr};
    application_ = new QGuiApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete application_;
    application_ = nullptr;
  }
  static QGuiApplication* application_;
};
QGuiApplication* NumericGoboImage::application_ = nullptr;

TEST_F(NumericGoboImage, IsTheNumberDrawnWhenFirstNeeded) {
  GoboImagePtr image = ZQGobo::makeNumericGoboImage(42);
  EXPECT_TRUE(image->isTemplate());
  EXPECT_EQ(image->size(), (platform::Size{100, 100}));
  QImage bits = image->bitmap();
  ASSERT_EQ(bits.size(), QSize(100, 100));
  // Text in the middle band, nothing at the top or bottom.
  int inBand = 0, outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) (y >= 21 && y < 75 ? inBand : outside) += qAlpha(bits.pixel(x, y)) > 127;
  EXPECT_GT(inBand, 200);
  EXPECT_EQ(outside, 0);

  // Its mask is made on the background queue like any other.
  ZQGoboPtr gobo = ZQGobo::initWithIdentifier("numeric.42", 1, nullptr);
  std::promise<GoboImagePtr> delivered;
  gobo->requestMaskImage([&](GoboImagePtr mask) { delivered.set_value(mask); });
  GoboImagePtr mask = delivered.get_future().get();
  ASSERT_TRUE(mask);
  EXPECT_EQ(coveredPixels(mask->bitmap()), inBand);
}

TEST_F(ZQGoboTest, NumericImagesWithoutAGraphicalApplicationStayBlank) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  platform::LogCapture capture;
  QImage bits = ZQGobo::makeNumericGoboImage(7)->bitmap();
  EXPECT_EQ(bits.size(), QSize(100, 100));
  EXPECT_EQ(coveredPixels(bits), 0);
  EXPECT_TRUE(capture.contains("numeric gobo image of 7 is drawn without its number"));
}

// ---- Archived form

// Reads what a ZQGobo stored, field by field.
class StoredGobo : public platform::Archivable {
 public:
  void encodeWithCoder(platform::KeyedArchiver& coder) const override {
    coder.encodeString(identifier, "identifier");
    coder.encodeInt64(wheelIndex, "wheelIndex");
  }
  bool initWithCoder(platform::KeyedUnarchiver& coder) override {
    identifier = coder.decodeString("identifier").value_or("<none>");
    wheelIndex = coder.decodeInt64("wheelIndex");
    return true;
  }
  std::string identifier;
  std::int64_t wheelIndex = 0;
};

void registerStoredGobo() {
  platform::ClassRegistry::shared().registerClass<StoredGobo>("TarnovelTestsStoredGobo");
}

platform::Data archive(const std::shared_ptr<const platform::Archivable>& root) {
  auto data = platform::KeyedArchiver::archivedData(root);
  EXPECT_TRUE(data) << data.error().debugDescription();
  return data ? *data : platform::Data{};
}

// Written by the stand-in under the class name "ZQGobo".
platform::Data archiveAsGobo(std::string identifier, std::int64_t wheelIndex) {
  registerStoredGobo();
  auto stored = std::make_shared<StoredGobo>();
  stored->identifier = std::move(identifier);
  stored->wheelIndex = wheelIndex;
  platform::KeyedArchiver archiver;
  archiver.setClassName<StoredGobo>("ZQGobo");
  archiver.encodeObject(stored, "root");
  return archiver.finishEncoding().value();
}

TEST_F(ZQGoboTest, ArchivedFormIsTheLegacyIdentifierAndTheWheel) {
  ZQGoboPtr ring = ZQGobo::initWithIdentifier("builtin.Ring", 2, nullptr);
  platform::Data data = archive(ring);

  registerStoredGobo();
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
  ASSERT_TRUE(unarchiver);
  unarchiver->setClass<StoredGobo>("ZQGobo");
  auto stored = unarchiver->decodeTopLevelObjectOfClass<StoredGobo>("root");
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ((*stored)->identifier, GoboMapping::legacyIdentifierForIdentifier("builtin.Ring"));
  EXPECT_EQ((*stored)->wheelIndex, 2);

  // Reading gives the live gobo back.
  auto back = platform::KeyedUnarchiver::unarchivedObjectOfClass<ZQGobo>(data);
  ASSERT_TRUE(back) << back.error().debugDescription();
  EXPECT_EQ(*back, ring);
}

TEST_F(ZQGoboTest, ReadingMakesTheGoboWhenNoneIsAlive) {
  platform::Data data = archiveAsGobo("user.0F8FAD5B-D9CB-469F-A165-70867728950E", 1);
  auto gobo = platform::KeyedUnarchiver::unarchivedObjectOfClass<ZQGobo>(data);
  ASSERT_TRUE(gobo && *gobo);
  EXPECT_EQ((*gobo)->identifier(), "user.0F8FAD5B-D9CB-469F-A165-70867728950E");
  EXPECT_EQ((*gobo)->wheelIndex(), 1);
  EXPECT_EQ(ZQGobo::initWithIdentifier("user.0F8FAD5B-D9CB-469F-A165-70867728950E", 1, nullptr), *gobo);

  // One gobo referred to twice in an archive reads as one object.
  struct Pair : platform::Archivable {
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
      coder.encodeObject(a, "a");
      coder.encodeObject(b, "b");
    }
    bool initWithCoder(platform::KeyedUnarchiver& coder) override {
      a = coder.decodeObjectOfClass<ZQGobo>("a");
      b = coder.decodeObjectOfClass<ZQGobo>("b");
      return true;
    }
    ZQGoboPtr a, b;
  };
  platform::ClassRegistry::shared().registerClass<Pair>("TarnovelTestsGoboPair");
  auto pair = std::make_shared<Pair>();
  pair->a = pair->b = ZQGobo::initWithIdentifier("numeric.77", 0, nullptr);
  platform::Data pairData = archive(pair);
  pair.reset();
  auto read = platform::KeyedUnarchiver::unarchivedObjectOfClass<Pair>(pairData);
  ASSERT_TRUE(read && *read);
  ASSERT_TRUE((*read)->a);
  EXPECT_EQ((*read)->a, (*read)->b);
  EXPECT_EQ((*read)->a->identifier(), "numeric.77");
}

TEST_F(ZQGoboTest, AStoredGoboWithoutAnIdentifierReadsAsNone) {
  registerStoredGobo();
  struct NoIdentifier : StoredGobo {
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
      coder.encodeInt64(3, "wheelIndex");
    }
  };
  platform::ClassRegistry::shared().registerClass<NoIdentifier, StoredGobo>("TarnovelTestsNoIdentifier");
  platform::KeyedArchiver archiver;
  archiver.setClassName<NoIdentifier>("ZQGobo");
  archiver.encodeObject(std::make_shared<NoIdentifier>(), "root");
  platform::Data data = archiver.finishEncoding().value();
  auto gobo = platform::KeyedUnarchiver::unarchivedObjectOfClass<ZQGobo>(data);
  ASSERT_TRUE(gobo) << gobo.error().debugDescription();
  EXPECT_FALSE(*gobo);

  // Another class under the key is refused by secure decoding.
  auto wrong =
      platform::KeyedUnarchiver::unarchivedObjectOfClass<ZQGobo>(archive(std::make_shared<StoredGobo>()));
  EXPECT_FALSE(wrong);
}

// ---- Stored forms through the gobo mapping

// The mapping table is read once per process, so this runs in a process of its
// own whose resources rename the built-in gobo "Old Ring" to "Ring".
TEST(GoboLegacyMapping, StoredFormsCarryTheLegacyIdentifierAndReadItBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path folder = fs::temp_directory_path() / ("tarnovel-gobolegacy-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "resources" / "en.lproj");
  platform::writeFileAtomically(folder / "resources" / "Built-in Gobo Mapping.strings",
                                std::string_view("\"builtin.Old Ring\" = \"builtin.Ring\";\n"))
      .value();
  platform::writeFileAtomically(folder / "resources" / "en.lproj" / "Gobos.strings",
                                std::string_view("\"builtin.Old Ring\" = \"Ring of Old\";\n"))
      .value();

  EXPECT_EXIT(
      {
        ::setenv("TARNOVEL_RESOURCES", (folder / "resources").c_str(), 1);
        ::setenv("TARNOVEL_HOME", (folder / "home").c_str(), 1);
        registerTarnovelBaseArchivedClasses();
        registerStoredGobo();

        // The value's keyed form.
        Gobo ring = *Gobo::initFromIdentifier("builtin.Ring", 1);
        auto tree = platform::encodeToValue(ring);
        EXPECT_EQ(*tree->dictionaryValue()->find("identifier"), platform::CodingValue("builtin.Old Ring"));
        EXPECT_EQ(platform::decodeFromValue<Gobo>(*tree), ring);
        // A current identifier that is no legacy key reads as itself.
        EXPECT_EQ(platform::decodeFromJSON<Gobo>(R"({"identifier": "builtin.Ring", "wheelIndex": 1})"), ring);

        // The runtime gobo's archived form.
        ZQGoboPtr live = ring.makeZQGobo();
        platform::Data data = platform::KeyedArchiver::archivedData(live).value();
        auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
        unarchiver->setClass<StoredGobo>("ZQGobo");
        EXPECT_EQ((*unarchiver->decodeTopLevelObjectOfClass<StoredGobo>("root"))->identifier,
                  "builtin.Old Ring");
        EXPECT_EQ(*platform::KeyedUnarchiver::unarchivedObjectOfClass<ZQGobo>(data), live);
        EXPECT_EQ(
            *platform::KeyedUnarchiver::unarchivedObjectOfClass<ZQGobo>(archiveAsGobo("builtin.Old Ring", 1)),
            live);

        // Display names are keyed by the legacy identifier.
        EXPECT_EQ(live->displayName(), "Ring of Old");
        EXPECT_EQ(ZQGobo::initWithIdentifier("builtin.Star", nullptr)->displayName(), "");
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tarnovel
