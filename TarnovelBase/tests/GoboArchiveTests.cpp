#include "TarnovelBase/GoboMapping.h"
#include "TarnovelBase/ZQGoboArchive.h"

#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <thread>

using namespace tarnovel;
using platform::Data;
namespace fs = std::filesystem;

namespace {

Data bytesOf(std::string_view text) {
  return Data(text.begin(), text.end());
}

void putUInt64(Data& bytes, std::size_t at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t getUInt64(const Data& bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

// An archive laid out by hand from (name bytes, blob bytes) pairs, blobs
// already including whatever magic the test wants. Independent of the writer,
// so that the reader is checked against the layout itself.
Data handMadeArchive(const std::vector<std::pair<Data, Data>>& records) {
  std::uint64_t indexEnd = 8;
  for (const auto& [name, blob] : records) indexEnd += 32 + name.size();
  Data index(8), blobs;
  putUInt64(index, 0, indexEnd);
  for (const auto& [name, blob] : records) {
    Data magic = bytesOf(kGoboArchiveMagic);
    index.insert(index.end(), magic.begin(), magic.end());
    Data field(8);
    putUInt64(field, 0, name.size());
    index.insert(index.end(), field.begin(), field.end());
    Data scrambledName = scrambleData(name);
    index.insert(index.end(), scrambledName.begin(), scrambledName.end());
    putUInt64(field, 0, indexEnd + blobs.size());
    index.insert(index.end(), field.begin(), field.end());
    putUInt64(field, 0, blob.size());
    index.insert(index.end(), field.begin(), field.end());
    blobs.insert(blobs.end(), blob.begin(), blob.end());
  }
  index.insert(index.end(), blobs.begin(), blobs.end());
  return index;
}

// A blob as the writer makes it: the magic, then the scrambled file bytes.
Data blobOf(const Data& fileBytes) {
  Data blob = bytesOf(kGoboArchiveMagic);
  Data scrambled = scrambleData(fileBytes);
  blob.insert(blob.end(), scrambled.begin(), scrambled.end());
  return blob;
}

class GoboArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tarnovel-goboarchive-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "images");
    ::setenv("TARNOVEL_HOME", (folder_ / "home").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TARNOVEL_HOME");
    fs::remove_all(folder_);
  }

  // A small real image file in the images folder; its bytes.
  Data makeImage(const std::string& name, QColor colour, int size = 6) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    fs::path path = folder_ / "images" / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
    return platform::readFile(path).value();
  }

  fs::path write(const Data& bytes, const std::string& name = "Gobos.data") {
    fs::path path = folder_ / name;
    EXPECT_TRUE(platform::writeFileAtomically(path, bytes).has_value());
    return path;
  }

  std::shared_ptr<ZQGoboArchive> open(const fs::path& path) {
    return ZQGoboArchive::initWithArchiveURL(path);
  }

  fs::path folder_;
};

}  // namespace

// Scrambling

TEST(GoboScramble, CombinesEveryByteWithTheKeysFirstEightBytes) {
  const Data& key = goboArchiveScrambleKey();
  ASSERT_EQ(key.size(), 512u);

  Data input;
  for (int i = 0; i < 13; ++i) input.push_back(static_cast<std::uint8_t>(0x30 + i));
  Data scrambled = scrambleData(input);
  ASSERT_EQ(scrambled.size(), 13u);
  for (std::size_t k = 0; k < 13; ++k) EXPECT_EQ(scrambled[k], input[k] ^ key[k % 8]) << "byte " << k;
  EXPECT_EQ(scrambleData(scrambled), input);
  EXPECT_TRUE(scrambleData(Data{}).empty());

  // Later key bytes never take part.
  Data longKey = {1, 2, 3, 4, 5, 6, 7, 8, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7};
  Data zeros(11, 0);
  EXPECT_EQ(scrambleData(zeros, longKey), (Data{1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3}));
}

TEST(GoboScrambleDeathTest, KeyLengthMustBeAMultipleOfTheChunkLength) {
  Data key(12, 0x55);
  Data input = {1, 2, 3};
  EXPECT_DEATH(scrambleData(input, key), "Key length must be a multple of chunk length!");
}

// Layout and the writer

TEST_F(GoboArchiveTest, OneHundredByteImageMakesTheDocumentedLayout) {
  Data image(100);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
  ASSERT_TRUE(platform::writeFileAtomically(folder_ / "images" / "a.gif", image).has_value());

  auto archive = open(folder_ / "Gobos.data");
  ASSERT_TRUE(archive->encodeImagesWithFilenames({"a.gif"}, folder_ / "images"));
  Data file = platform::readFile(archive->archiveURL()).value();

  ASSERT_EQ(file.size(), 153u);
  EXPECT_EQ(getUInt64(file, 0), 45u);  // 8 + 32 + 5
  EXPECT_EQ(Data(file.begin() + 8, file.begin() + 16), bytesOf(kGoboArchiveMagic));
  EXPECT_EQ(getUInt64(file, 16), 5u);  // name length
  EXPECT_EQ(scrambleData(Data(file.begin() + 24, file.begin() + 29)), bytesOf("a.gif"));
  EXPECT_EQ(getUInt64(file, 29), 45u);   // blob offset
  EXPECT_EQ(getUInt64(file, 37), 108u);  // blob length
  EXPECT_EQ(Data(file.begin() + 45, file.begin() + 53), bytesOf(kGoboArchiveMagic));
  EXPECT_EQ(scrambleData(Data(file.begin() + 53, file.end())), image);

  // The writer lays it out exactly as the format says.
  EXPECT_EQ(file, handMadeArchive({{bytesOf("a.gif"), blobOf(image)}}));

  auto reader = open(archive->archiveURL());
  EXPECT_EQ(reader->imageFilenames(), std::vector<std::string>{"a.gif"});
  EXPECT_EQ(reader->readArchiveIndex().value().at("a.gif"), (GoboArchiveRange{45, 108}));
  EXPECT_EQ(reader->extractImageDataWithOffset(45, 108), image);
  // Not an image, so it does not decode.
  EXPECT_TRUE(reader->goboImageWithFilename("a.gif").isNull());
}

TEST_F(GoboArchiveTest, ArchiveWithoutImagesIsItsIndexEndAlone) {
  auto archive = open(folder_ / "Gobos.data");
  ASSERT_TRUE(archive->encodeImagesWithFilenames({}, folder_ / "images"));
  Data file = platform::readFile(archive->archiveURL()).value();
  EXPECT_EQ(file, (Data{8, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(open(archive->archiveURL())->imageFilenames().empty());
  EXPECT_TRUE(open(archive->archiveURL())->readArchiveIndex().has_value());
}

TEST_F(GoboArchiveTest, WritesAFolderOfImagesAndReadsThemBack) {
  makeImage("Red.png", Qt::red);
  makeImage("b.GIF.png", Qt::green);
  makeImage("Blue.png", Qt::blue);
  platform::writeFileAtomically(folder_ / "images" / "notes.txt", std::string_view("not an image"));
  platform::writeFileAtomically(folder_ / "images" / ".hidden.png", std::string_view("hidden"));
  fs::create_directories(folder_ / "images" / "sub");
  makeImage("sub/Deep.png", Qt::white);
  // GIF in any letter case counts; its bytes are not checked when writing.
  platform::writeFileAtomically(folder_ / "images" / "Upper.GIF", std::string_view("GIF89a"));

  EXPECT_EQ(ZQGoboArchive::findImageFilenamesInDirectory(folder_ / "images"),
            (std::vector<std::string>{"Blue.png", "Red.png", "Upper.GIF", "b.GIF.png"}));
  EXPECT_TRUE(ZQGoboArchive::findImageFilenamesInDirectory(folder_ / "missing").empty());

  auto archive = open(folder_ / "Gobos.data");
  ASSERT_TRUE(archive->encodeGobosInDirectory(folder_ / "images"));

  auto reader = open(archive->archiveURL());
  EXPECT_EQ(reader->imageFilenames(),
            (std::vector<std::string>{"Blue.png", "Red.png", "Upper.GIF", "b.GIF.png"}));
  QImage red = reader->goboImageWithFilename("Red.png");
  ASSERT_FALSE(red.isNull());
  EXPECT_EQ(red.size(), QSize(6, 6));
  EXPECT_EQ(red.pixelColor(2, 3), QColor(Qt::red));
  EXPECT_EQ(reader->goboImageWithFilename("Blue.png").pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_TRUE(reader->goboImageWithFilename("Upper.GIF").isNull());  // bytes that do not decode
  EXPECT_TRUE(reader->goboImageWithFilename("Red.gif").isNull());    // names match exactly
  EXPECT_TRUE(reader->goboImageWithFilename("Deep.png").isNull());   // sub-folders are not archived
}

TEST_F(GoboArchiveTest, FailedWriteLeavesTheEarlierArchiveAlone) {
  makeImage("One.png", Qt::red);
  auto archive = open(folder_ / "Gobos.data");
  ASSERT_TRUE(archive->encodeGobosInDirectory(folder_ / "images"));
  Data before = platform::readFile(archive->archiveURL()).value();

  EXPECT_FALSE(archive->encodeImagesWithFilenames({"One.png", "Missing.png"}, folder_ / "images"));
  EXPECT_EQ(platform::readFile(archive->archiveURL()).value(), before);

  auto nowhere = open(folder_ / "no such folder" / "Gobos.data");
  EXPECT_FALSE(nowhere->encodeGobosInDirectory(folder_ / "images"));
}

TEST_F(GoboArchiveTest, EmptyLocationsAreReportedAndMakeNothing) {
  platform::LogCapture capture;
  EXPECT_EQ(ZQGoboArchive::initWithArchiveURL(fs::path()), nullptr);
  EXPECT_TRUE(capture.contains("No archive location was given"));
  EXPECT_TRUE(ZQGoboArchive::findImageFilenamesInDirectory(fs::path()).empty());
  EXPECT_TRUE(capture.contains("No folder was given"));
}

// Damaged and hostile archives

TEST_F(GoboArchiveTest, DamagedIndexIsRefusedAsAWhole) {
  Data red = makeImage("red.png", Qt::red);
  Data blue = makeImage("blue.png", Qt::blue);
  const Data good = handMadeArchive({{bytesOf("red.png"), blobOf(red)}, {bytesOf("blue.png"), blobOf(blue)}});
  const std::uint64_t indexEnd = getUInt64(good, 0);
  const std::size_t secondRecord = 8 + 32 + 7;
  const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
  ASSERT_EQ(indexEnd, 8u + 32 + 7 + 32 + 8);

  using enum GoboArchiveIndexFailure;
  struct Case {
    const char* what;
    std::function<void(Data&)> damage;
    GoboArchiveIndexFailure expected;
  };
  const std::vector<Case> cases = {
      {"empty file", [](Data& d) { d.clear(); }, truncated},
      {"five bytes", [](Data& d) { d.resize(5); }, truncated},
      {"cut inside the index", [](Data& d) { d.resize(30); }, indexPastFileEnd},
      {"index end one past the file", [&](Data& d) { putUInt64(d, 0, d.size() + 1); }, indexPastFileEnd},
      {"index end at the largest number", [&](Data& d) { putUInt64(d, 0, huge); }, indexPastFileEnd},
      {"index end inside the second record", [&](Data& d) { putUInt64(d, 0, indexEnd - 3); },
       recordPastIndexEnd},
      {"index end inside a magic", [&](Data& d) { putUInt64(d, 0, secondRecord + 4); }, recordPastIndexEnd},
      {"name length at the largest number", [&](Data& d) { putUInt64(d, 16, huge); }, nameTooLong},
      {"name length beyond any file name", [&](Data& d) { putUInt64(d, 16, 1u << 20); }, nameTooLong},
      {"name length past the index end", [&](Data& d) { putUInt64(d, 16, 900); }, recordPastIndexEnd},
      {"name length one too long", [&](Data& d) { putUInt64(d, secondRecord + 8, 9); }, recordPastIndexEnd},
      {"name length one too short", [&](Data& d) { putUInt64(d, 16, 6); }, badMagic},
      {"second record's magic", [&](Data& d) { d[secondRecord + 3] ^= 0x20; }, badMagic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Data damaged = good;
    c.damage(damaged);
    auto archive = open(write(damaged));
    auto index = archive->readArchiveIndex();
    ASSERT_FALSE(index.has_value());
    EXPECT_EQ(index.error(), c.expected) << describe(index.error());
    EXPECT_TRUE(archive->imageFilenames().empty());
    EXPECT_TRUE(archive->goboImageWithFilename("red.png").isNull());
    EXPECT_TRUE(archive->goboImageWithFilename("blue.png").isNull());
  }

  // Any byte of a record's magic, in either record, refuses the whole index.
  for (std::size_t record : {std::size_t{8}, secondRecord}) {
    for (std::size_t i = 0; i < 8; ++i) {
      Data damaged = good;
      damaged[record + i] = '?';
      auto archive = open(write(damaged));
      EXPECT_EQ(archive->readArchiveIndex().error(), badMagic) << "record at " << record << ", byte " << i;
      EXPECT_TRUE(archive->imageFilenames().empty());
    }
  }

  EXPECT_EQ(open(folder_ / "missing.data")->readArchiveIndex().error(), cannotOpen);
  EXPECT_EQ(open(folder_ / "images")->readArchiveIndex().error(), cannotOpen);  // a folder
  EXPECT_TRUE(open(folder_ / "images")->imageFilenames().empty());

  // The undamaged archive reads, so every refusal above is the damage's doing.
  auto archive = open(write(good));
  EXPECT_EQ(archive->imageFilenames(), (std::vector<std::string>{"blue.png", "red.png"}));
  EXPECT_FALSE(archive->goboImageWithFilename("red.png").isNull());
}

TEST_F(GoboArchiveTest, DamagedRecordSpoilsOnlyItsOwnImage) {
  Data red = makeImage("red.png", Qt::red);
  Data blue = makeImage("blue.png", Qt::blue);
  Data shortBlob = bytesOf("obogOB");
  Data notAnImage = blobOf(bytesOf("these bytes are no picture"));
  Data archiveBytes = handMadeArchive({
      {bytesOf("red.png"), blobOf(red)},
      {bytesOf("blue.png"), blobOf(blue)},
      {bytesOf("short.png"), shortBlob},
      {bytesOf("text.png"), notAnImage},
      {Data{'b', 0xFF, 0xFE, '.', 'p', 'n', 'g'}, blobOf(red)},  // not UTF-8
      {bytesOf("same.png"), blobOf(red)},
      {bytesOf("same.png"), blobOf(blue)},          // replaces the first
      {bytesOf("\xEF\xBF\xBD.png"), blobOf(blue)},  // a real U+FFFD is text
      {bytesOf("wide.png"), blobOf(blue)},
      {bytesOf("far.png"), blobOf(blue)},
  });
  // Point the last two records' ranges at places the file cannot supply.
  const std::size_t farRecord = getUInt64(archiveBytes, 0) - (32 + 7);
  const std::size_t wideRecord = farRecord - (32 + 8);
  putUInt64(archiveBytes, wideRecord + 16 + 8 + 8, archiveBytes.size());  // length: the whole file
  putUInt64(archiveBytes, farRecord + 16 + 7, std::numeric_limits<std::uint64_t>::max() - 4);  // offset
  auto archive = open(write(archiveBytes));

  EXPECT_EQ(archive->imageFilenames(),
            (std::vector<std::string>{"blue.png", "far.png", "red.png", "same.png", "short.png", "text.png",
                                      "wide.png", "\xEF\xBF\xBD.png"}));
  EXPECT_EQ(archive->goboImageWithFilename("red.png").pixelColor(1, 1), QColor(Qt::red));
  EXPECT_EQ(archive->goboImageWithFilename("same.png").pixelColor(1, 1), QColor(Qt::blue));
  EXPECT_EQ(archive->goboImageWithFilename("\xEF\xBF\xBD.png").pixelColor(1, 1), QColor(Qt::blue));
  for (const char* name : {"short.png", "text.png", "wide.png", "far.png", "missing.png"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(archive->goboImageWithFilename(name).isNull());
  }

  const std::uint64_t size = archiveBytes.size();
  const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
  EXPECT_FALSE(archive->extractImageDataWithOffset(huge - 4, 16).has_value());  // offset + length overflows
  EXPECT_FALSE(archive->extractImageDataWithOffset(0, huge).has_value());
  EXPECT_FALSE(archive->extractImageDataWithOffset(size - 4, 8).has_value());
  EXPECT_FALSE(archive->extractImageDataWithOffset(size, 0).has_value());
  EXPECT_FALSE(archive->extractImageDataWithOffset(8, 7).has_value());  // shorter than the magic
  EXPECT_EQ(archive->extractImageDataWithOffset(8, 8), Data{});         // a magic and nothing else
}

// Lifecycle and caching

TEST_F(GoboArchiveTest, BlobWithoutMagicIsNotCachedAndIsReadAgain) {
  Data red = makeImage("red.png", Qt::red);
  Data good = handMadeArchive({{bytesOf("red.png"), blobOf(red)}});
  const std::size_t blobStart = getUInt64(good, 0);
  Data damaged = good;
  damaged[blobStart] = 'X';
  auto archive = open(write(damaged));

  EXPECT_EQ(archive->imageFilenames(), std::vector<std::string>{"red.png"});
  EXPECT_TRUE(archive->goboImageWithFilename("red.png").isNull());
  // Same layout, so the index read before still fits; the failure was not kept.
  write(good);
  QImage image = archive->goboImageWithFilename("red.png");
  ASSERT_FALSE(image.isNull());

  // Once decoded, the image is served from memory for the life of the reader.
  fs::remove(archive->archiveURL());
  EXPECT_TRUE(archive->readImageWithFilename("red.png").isNull());
  QImage cached = archive->goboImageWithFilename("red.png");
  EXPECT_EQ(cached.cacheKey(), image.cacheKey());
}

TEST_F(GoboArchiveTest, IndexIsReadOnceWhateverTheOutcome) {
  Data red = makeImage("red.png", Qt::red);
  fs::path path = folder_ / "Gobos.data";
  auto late = open(path);
  EXPECT_TRUE(late->imageFilenames().empty());  // no file yet
  write(handMadeArchive({{bytesOf("red.png"), blobOf(red)}}));
  EXPECT_TRUE(late->imageFilenames().empty());  // a failed index is not read again
  EXPECT_TRUE(late->goboImageWithFilename("red.png").isNull());

  auto early = open(path);
  EXPECT_EQ(early->imageFilenames(), std::vector<std::string>{"red.png"});
  write(handMadeArchive({{bytesOf("other.png"), blobOf(red)}}));
  EXPECT_EQ(early->imageFilenames(), std::vector<std::string>{"red.png"});
}

TEST_F(GoboArchiveTest, ManyThreadsShareOneReader) {
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) {
    names.push_back("g" + std::to_string(i) + ".png");
    makeImage(names.back(), QColor(40 * i, 255 - 40 * i, 7), 8 + i);
  }
  auto writer = open(folder_ / "Gobos.data");
  ASSERT_TRUE(writer->encodeGobosInDirectory(folder_ / "images"));
  auto archive = open(writer->archiveURL());

  std::atomic<int> failures{0};
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        for (int round = 0; round < 20; ++round) {
          if (archive->imageFilenames() != names) ++failures;
          const std::string& name = names[(t + round) % names.size()];
          QImage image =
              (round % 3 == 0) ? archive->readImageWithFilename(name) : archive->goboImageWithFilename(name);
          int i = name[1] - '0';
          if (image.isNull() || image.width() != 8 + i ||
              image.pixelColor(0, 0) != QColor(40 * i, 255 - 40 * i, 7))
            ++failures;
        }
      });
    }
  }
  EXPECT_EQ(failures.load(), 0);
}

// The archive the build makes

TEST(BuiltInGoboArchive, ListsEveryBuiltInGoboWithItsImageAndName) {
  fs::path path = platform::findResource("Gobos.data");
  ASSERT_TRUE(fs::is_regular_file(path)) << path;
  auto archive = ZQGoboArchive::initWithArchiveURL(path);
  ASSERT_TRUE(archive->readArchiveIndex().has_value());
  std::vector<std::string> names = archive->imageFilenames();

  // The archive holds exactly the drawn images ...
  std::set<std::string> drawn;
  const fs::path drawnFolder = platform::generatedResourcesDirectory() / "Gobos";
  for (const auto& entry : fs::directory_iterator(drawnFolder)) {
    if (entry.path().extension() == ".gif") drawn.insert(entry.path().filename().string());
  }
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), drawn);
  EXPECT_GE(names.size(), 12u);

  // ... and exactly the gobos that have display names.
  Data table = platform::readFile(platform::resourcesDirectory() / "en.lproj" / "Gobos.strings").value();
  platform::StringsFile displayNames =
      platform::parseStringsFile(std::string_view(reinterpret_cast<const char*>(table.data()), table.size()));
  ASSERT_FALSE(displayNames.damage);
  std::set<std::string> keys;
  for (const auto& [key, text] : displayNames.entries) keys.insert(key);

  std::set<std::string> legacyIdentifiers;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Runtime lookups ask for "<name>.gif"; identifiers hold names of up to 31 ASCII bytes.
    ASSERT_TRUE(name.ends_with(".gif"));
    std::string goboName = name.substr(0, name.size() - 4);
    EXPECT_LE(goboName.size(), 31u);
    EXPECT_TRUE(
        std::all_of(goboName.begin(), goboName.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7F; }));
    std::string legacy = GoboMapping::legacyIdentifierForIdentifier("builtin." + goboName);
    legacyIdentifiers.insert(legacy);
    EXPECT_TRUE(platform::localizedStringIfPresent(legacy, "Gobos").has_value());

    // A light pattern on black, the same picture as the drawn file.
    QImage image = archive->goboImageWithFilename(name);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(256, 256));
    EXPECT_EQ(qGray(image.pixel(0, 0)), 0);
    bool hasLight = false;
    for (int y = 0; y < image.height() && !hasLight; ++y)
      for (int x = 0; x < image.width() && !hasLight; ++x) hasLight = qGray(image.pixel(x, y)) == 255;
    EXPECT_TRUE(hasLight);
    QImage drawnImage(QString::fromStdString((drawnFolder / name).string()));
    EXPECT_EQ(image, drawnImage);
  }
  EXPECT_EQ(legacyIdentifiers, keys);
}
