#include "platform/defaults/Defaults.h"

#include "platform/files/Files.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <thread>

using namespace tarnovel::platform;
namespace fs = std::filesystem;

namespace {

// A private TARNOVEL_HOME for each test; the settings file is the standard one inside it.
class DefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("tarnovel-defaults-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
    ::setenv("TARNOVEL_HOME", home_.c_str(), 1);
    file_ = Defaults::standardFilePath();
  }
  void TearDown() override {
    ::unsetenv("TARNOVEL_HOME");
    fs::remove_all(home_);
  }

  void writeBytes(const Data& bytes) {
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<fs::path> setAsideFiles() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(file_.parent_path()))
      if (entry.path().filename().string().starts_with("org.tarnovel.Tarnovel.plist.damaged-"))
        found.push_back(entry.path());
    return found;
  }

  fs::path home_;
  fs::path file_;
};

// A binary property list put together by hand, with two-byte offsets and
// references: each object is given as its raw bytes.
Data handMadePropertyList(const std::vector<Data>& objects, std::uint64_t top = 0) {
  Data out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
  std::vector<std::size_t> offsets;
  for (const Data& object : objects) {
    offsets.push_back(out.size());
    out.insert(out.end(), object.begin(), object.end());
  }
  const std::size_t table = out.size();
  for (std::size_t offset : offsets) {
    out.push_back(static_cast<std::uint8_t>(offset >> 8));
    out.push_back(static_cast<std::uint8_t>(offset));
  }
  Data trailer(32, 0);
  trailer[6] = 2;  // offset size
  trailer[7] = 2;  // reference size
  auto put = [&](std::size_t at, std::uint64_t value) {
    for (int i = 7; i >= 0; --i, value >>= 8)
      trailer[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
  };
  put(8, objects.size());
  put(16, top);
  put(24, table);
  out.insert(out.end(), trailer.begin(), trailer.end());
  return out;
}

// An array of one object reference.
Data arrayOf(std::uint16_t ref) {
  return Data{0xA1, static_cast<std::uint8_t>(ref >> 8), static_cast<std::uint8_t>(ref)};
}

}  // namespace

TEST_F(DefaultsTest, RegisteredDefaultsUnderStoredValuesAndAbsentKeys) {
  Defaults defaults(file_);
  defaults.registerDefaults({{"OSCInputPort", 21600},
                             {"E131Revision", "0.46"},
                             {"DefaultCueHoldDuration", -1.0},
                             {"ColorSaturationGestureMask", std::uint64_t{0xB0001}},
                             {"ScrollingChangesSliders", true}});
  EXPECT_EQ(defaults.integerForKey("OSCInputPort"), 21600);
  EXPECT_EQ(defaults.stringForKey("E131Revision"), "0.46");
  EXPECT_EQ(defaults.doubleForKey("DefaultCueHoldDuration"), -1.0);
  EXPECT_EQ(defaults.integerForKey("ColorSaturationGestureMask"), 720897);
  EXPECT_TRUE(defaults.boolForKey("ScrollingChangesSliders"));
  EXPECT_FALSE(defaults.storedObjectForKey("OSCInputPort"));

  // A stored value wins; removing it brings the default back; a later
  // registration replaces the earlier default.
  defaults.setInteger("OSCInputPort", 9000);
  EXPECT_EQ(defaults.integerForKey("OSCInputPort"), 9000);
  EXPECT_EQ(defaults.storedObjectForKey("OSCInputPort"), DefaultsValue(9000));
  defaults.removeObjectForKey("OSCInputPort");
  EXPECT_EQ(defaults.integerForKey("OSCInputPort"), 21600);
  defaults.registerDefaults({{"OSCInputPort", 8000}});
  EXPECT_EQ(defaults.integerForKey("OSCInputPort"), 8000);

  // Keys read without a registered default.
  EXPECT_FALSE(defaults.objectForKey("DualWindowMode"));
  EXPECT_FALSE(defaults.boolForKey("DualWindowMode"));
  EXPECT_EQ(defaults.integerForKey("ChangeModeForPanTilt"), 0);
  EXPECT_EQ(defaults.doubleForKey("SetupSplitPosition"), 0.0);
  EXPECT_FALSE(defaults.stringForKey("MIDISourceEndpointNameForClock"));
  EXPECT_FALSE(defaults.dataForKey("OpenDocumentURLBookmark"));
  EXPECT_FALSE(defaults.dateForKey("LastCheck"));
  EXPECT_FALSE(defaults.arrayForKey("RecentProjects"));
  EXPECT_FALSE(defaults.dictionaryForKey("Windows"));
  // A value of another kind reads like an absent one.
  EXPECT_FALSE(defaults.arrayForKey("E131Revision"));
  EXPECT_FALSE(defaults.dataForKey("E131Revision"));
}

TEST_F(DefaultsTest, TypedReadsConvertLeniently) {
  struct Case {
    DefaultsValue value;
    bool asBool;
    std::int64_t asInteger;
    double asDouble;
    std::optional<std::string> asString;
  };
  const Case cases[] = {
      {true, true, 1, 1.0, "1"},
      {false, false, 0, 0.0, "0"},
      {42, true, 42, 42.0, "42"},
      {-7, true, -7, -7.0, "-7"},
      {0.5, true, 0, 0.5, "0.5"},
      {-3.9, true, -3, -3.9, "-3.9"},
      {std::nan(""), true, 0, std::nan(""), "nan"},
      {1e300, true, std::numeric_limits<std::int64_t>::max(), 1e300, "1e+300"},
      {-1e300, true, std::numeric_limits<std::int64_t>::min(), -1e300, "-1e+300"},
      {"YES", true, 0, 0.0, "YES"},
      {"true", true, 0, 0.0, "true"},
      {"no", false, 0, 0.0, "no"},
      {" 12abc", true, 12, 12.0, " 12abc"},
      {"  -0042", true, -42, -42.0, "  -0042"},
      {"3.7", true, 3, 3.7, "3.7"},
      {"0.5", false, 0, 0.5, "0.5"},
      {"+2.5e3", true, 2, 2500.0, "+2.5e3"},
      {"99999999999999999999", true, std::numeric_limits<std::int64_t>::max(), 1e20, "99999999999999999999"},
      {"", false, 0, 0.0, ""},
      {Data{1, 2}, false, 0, 0.0, std::nullopt},
      {Date{5}, false, 0, 0.0, std::nullopt},
      {DefaultsArray{1}, false, 0, 0.0, std::nullopt},
  };
  Defaults defaults(file_);
  for (const Case& c : cases) {
    defaults.setObject("key", c.value);
    SCOPED_TRACE(defaults.stringForKey("key").value_or("(not a string)"));
    EXPECT_EQ(defaults.boolForKey("key"), c.asBool);
    EXPECT_EQ(defaults.integerForKey("key"), c.asInteger);
    if (std::isnan(c.asDouble))
      EXPECT_TRUE(std::isnan(defaults.doubleForKey("key")));
    else
      EXPECT_EQ(defaults.doubleForKey("key"), c.asDouble);
    EXPECT_EQ(defaults.stringForKey("key"), c.asString);
  }
}

TEST_F(DefaultsTest, StoredValuesOutliveTheInstanceAndRegisteredOnesDoNot) {
  const DefaultsDictionary window{{"frame", "{{0, 0}, {800, 600}}"}, {"screens", DefaultsArray{1, 2.5, "x"}}};
  {
    Defaults first(file_);
    first.registerDefaults({{"MasterIntensity", 1.0}});
    first.setBool("DualWindowMode", true);
    first.setInteger("Negative", -5);
    first.setInteger("Mask", static_cast<std::int64_t>(0xFFFF'FFFF'FFFF'FFF0ull));
    first.setDouble("Infinite", std::numeric_limits<double>::infinity());
    first.setString("Name", "Bühne – vorn");
    first.setObject("Bookmark", Data{0, 1, 2, 255});
    first.setObject("Checked", Date{12345.25});
    first.setObject("Before2001", Date{-99.75});
    first.setObject("RecentProjects", DefaultsArray{"a.tarnovel", DefaultsArray{}, window});
    first.setObject("Windows", window);
    first.setBool("Removed", true);
    first.removeObjectForKey("Removed");
  }  // written when the instance goes away, with no explicit synchronize

  auto bytes = readFile(file_);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 8), "bplist00");

  Defaults second(file_);
  EXPECT_FALSE(second.objectForKey("MasterIntensity"));
  EXPECT_FALSE(second.objectForKey("Removed"));
  EXPECT_TRUE(second.boolForKey("DualWindowMode"));
  EXPECT_EQ(second.integerForKey("Negative"), -5);
  EXPECT_EQ(static_cast<std::uint64_t>(second.integerForKey("Mask")), 0xFFFF'FFFF'FFFF'FFF0ull);
  EXPECT_EQ(second.doubleForKey("Infinite"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(second.stringForKey("Name"), "Bühne – vorn");
  EXPECT_EQ(second.dataForKey("Bookmark"), (Data{0, 1, 2, 255}));
  EXPECT_EQ(second.dateForKey("Checked"), Date{12345.25});
  EXPECT_EQ(second.dateForKey("Before2001"), Date{-99.75});
  EXPECT_EQ(second.arrayForKey("RecentProjects"), (DefaultsArray{"a.tarnovel", DefaultsArray{}, window}));
  EXPECT_EQ(second.dictionaryForKey("Windows"), window);

  second.removeObjectForKey("Windows");
  EXPECT_TRUE(second.synchronize());
  Defaults third(file_);
  EXPECT_FALSE(third.objectForKey("Windows"));
  EXPECT_TRUE(third.boolForKey("DualWindowMode"));
  EXPECT_TRUE(setAsideFiles().empty());
}

TEST_F(DefaultsTest, DamagedFilesAreSetAsideAndTheSettingsStartEmpty) {
  // A valid file to cut short.
  {
    Defaults valid(file_);
    valid.setString("Name", "a fairly long value so that the file has some body");
    valid.setObject("List", DefaultsArray{1, 2, 3});
  }
  const Data whole = *readFile(file_);

  std::vector<Data> deep;
  for (std::uint16_t i = 0; i < 300; ++i) deep.push_back(arrayOf(i + 1));
  deep.push_back(Data{0xA0});

  const std::vector<std::pair<std::string, Data>> cases = {
      {"not a property list", Data{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"empty", Data{}},
      {"truncated", Data(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2))},
      {"top level is an array", handMadePropertyList({Data{0xA0}})},
      {"nested 300 deep", handMadePropertyList(deep)},
      {"an array that contains itself", handMadePropertyList({arrayOf(0)})},
      {"a reference to no object", handMadePropertyList({arrayOf(7)})},
      {"a top object that does not exist", handMadePropertyList({Data{0xA0}}, 3)},
      {"a keyed-archive reference as a value",
       handMadePropertyList({Data{0xD1, 0, 1, 0, 2}, Data{0x51, 'a'}, Data{0x80, 1}})},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    fs::remove_all(file_.parent_path());
    fs::create_directories(file_.parent_path());
    writeBytes(bytes);
    LogCapture capture;
    {
      Defaults defaults(file_);
      EXPECT_FALSE(defaults.objectForKey("Name"));
      EXPECT_TRUE(capture.contains("*** ERROR: The user defaults file"));
      auto aside = setAsideFiles();
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(readFile(aside[0]), bytes);  // kept as it was
      EXPECT_FALSE(fs::exists(file_));
      // The next change writes a sound file in its place.
      defaults.setBool("Fresh", true);
      EXPECT_TRUE(defaults.synchronize());
    }
    Defaults again(file_);
    EXPECT_TRUE(again.boolForKey("Fresh"));
  }

  // Every shorter prefix of a valid file is refused without harm.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    fs::remove_all(file_.parent_path());
    fs::create_directories(file_.parent_path());
    writeBytes(Data(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    Defaults defaults(file_);
    EXPECT_FALSE(defaults.objectForKey("Name")) << cut;
    EXPECT_EQ(setAsideFiles().size(), 1u) << cut;
  }
}

TEST_F(DefaultsTest, StorageThatCannotBeUsedIsLoggedAndLosesNothing) {
  // A folder where the file should be: unreadable, so never written over.
  fs::create_directories(file_);
  {
    LogCapture capture;
    Defaults defaults(file_);
    EXPECT_TRUE(capture.contains("*** ERROR: Cannot read the user defaults"));
    defaults.setBool("x", true);
    EXPECT_TRUE(defaults.boolForKey("x"));
    EXPECT_FALSE(defaults.synchronize());
  }
  EXPECT_TRUE(fs::is_directory(file_));

  // A file in a folder that does not exist cannot be written.
  LogCapture capture;
  Defaults defaults(home_ / "missing" / "settings.plist");
  defaults.setBool("x", true);
  EXPECT_FALSE(defaults.synchronize());
  EXPECT_TRUE(capture.contains("*** ERROR: Cannot save the user defaults"));
}

TEST_F(DefaultsTest, ObserversHearChangesOfWhatReadsAnswer) {
  Defaults defaults(file_);
  defaults.registerDefaults({{"ShowXfadeSlider", false}});
  std::vector<std::string> heard;
  std::thread::id heardOn;
  auto observation = defaults.observe("ShowXfadeSlider", [&](std::string_view key) {
    heard.emplace_back(key);
    heardOn = std::this_thread::get_id();
  });
  auto other = defaults.observe("Other", [&](std::string_view) { heard.emplace_back("wrong key"); });

  defaults.setBool("ShowXfadeSlider", true);                // 1
  defaults.setBool("ShowXfadeSlider", true);                // same value: nothing
  defaults.registerDefaults({{"ShowXfadeSlider", true}});   // hidden by the stored value: nothing
  defaults.removeObjectForKey("ShowXfadeSlider");           // falls back to an equal default: nothing
  defaults.registerDefaults({{"ShowXfadeSlider", false}});  // 2
  std::thread([&] { defaults.setBool("ShowXfadeSlider", true); }).join();  // 3, on that thread
  EXPECT_NE(heardOn, std::this_thread::get_id());
  defaults.removeObjectForKey("ShowXfadeSlider");  // 4: back to false
  EXPECT_EQ(heard, (std::vector<std::string>(4, "ShowXfadeSlider")));

  observation.reset();
  defaults.setBool("ShowXfadeSlider", true);
  EXPECT_EQ(heard.size(), 4u);
  EXPECT_FALSE(observation);
}

TEST_F(DefaultsTest, ObservationsMayEndAndBeginInsideCallbacks) {
  Defaults defaults(file_);
  int selfEnding = 0, added = 0, staying = 0;
  DefaultsObservation later;
  DefaultsObservation once;
  once = defaults.observe("k", [&](std::string_view) {
    ++selfEnding;
    once.reset();  // ends itself while running
    later = defaults.observe("k", [&](std::string_view) { ++added; });
    defaults.setInteger("k2", selfEnding);  // a nested change from inside a callback
  });
  auto stay = defaults.observe("k", [&](std::string_view) { ++staying; });
  defaults.setInteger("k", 1);
  defaults.setInteger("k", 2);
  EXPECT_EQ(selfEnding, 1);
  EXPECT_EQ(added, 1);  // added during the first change, heard only the second
  EXPECT_EQ(staying, 2);
  EXPECT_EQ(defaults.integerForKey("k2"), 1);

  // An observation may outlive its settings object.
  DefaultsObservation orphan;
  {
    Defaults shortLived(home_ / "short.plist");
    orphan = shortLived.observe("k", [](std::string_view) {});
  }
  orphan.reset();
}

// The output side reads settings while the main thread writes them and
// observers come and go; run under ThreadSanitizer this shows the locking.
TEST_F(DefaultsTest, ConcurrentReadsWritesAndObservers) {
  Defaults defaults(file_);
  defaults.registerDefaults({{"MasterIntensity", 1.0}});
  std::atomic<int> calls{0};
  std::atomic<int> impossible{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int w = 0; w < 2; ++w)
    threads.emplace_back([&, w] {
      for (int i = 0; i < 2000; ++i) {
        defaults.setDouble("MasterIntensity", (i % 100) / 100.0 + w);
        if (i % 50 == 0) defaults.removeObjectForKey("MasterIntensity");
      }
    });
  threads.emplace_back([&] {
    while (!stop) {
      double value = defaults.doubleForKey("MasterIntensity");
      if (!(value >= 0 && value < 2)) ++impossible;
    }
  });
  threads.emplace_back([&] {
    while (!stop) {
      auto observation = defaults.observe("MasterIntensity", [&](std::string_view) { ++calls; });
      std::this_thread::yield();
    }
  });
  threads[0].join();
  threads[1].join();
  stop = true;
  threads[2].join();
  threads[3].join();
  EXPECT_EQ(impossible.load(), 0);  // no reader saw a value that was never written
  EXPECT_TRUE(defaults.synchronize());
  Defaults reread(file_);
  EXPECT_EQ(reread.storedObjectForKey("MasterIntensity"), defaults.storedObjectForKey("MasterIntensity"));
}

TEST_F(DefaultsTest, ApplicationDefaultsRegisterOnceAndASecondTimeIsFatal) {
  EXPECT_EQ(file_, home_ / "config" / "Tarnovel" / "org.tarnovel.Tarnovel.plist");
  Defaults defaults(file_);
  defaults.registerApplicationDefaults({{"EnableOSC", true}});
  EXPECT_TRUE(defaults.boolForKey("EnableOSC"));
  defaults.registerDefaults({{"ShowPositionHUDHelp", true}});  // components may register at any time
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(defaults.registerApplicationDefaults({{"EnableOSC", false}}),
               "_performOneTimeInitialization\\(\\) called more than once!");
}

// What the file format can hold is kept whole: texts with NUL characters,
// dates far from 2001, every 64-bit pattern. A text that is not UTF-8 is
// stored with U+FFFD in place of each bad byte, and a value nested deeper than
// a later run would read is refused at saving, keeping the file as it was.
TEST_F(DefaultsTest, ValuesAreStoredWholeAndWhatCannotBeReadBackIsNotWritten) {
  const std::string withNul("a\0b", 3);
  {
    LogCapture capture;  // before any change: the background write may come first
    Defaults first(file_);
    first.setString("Text", withNul);
    first.setObject(withNul, true);
    first.setObject("Early", Date{-1e12});
    first.setObject("Late", Date{4e12 + 0.25});
    first.setInteger("Bits", std::numeric_limits<std::int64_t>::min());
    first.setString("Latin1", "caf\xE9");
    EXPECT_TRUE(first.synchronize());
    EXPECT_TRUE(capture.contains("*** WARNING: The user defaults hold texts that are not UTF-8"));
  }
  {
    Defaults second(file_);
    EXPECT_EQ(second.stringForKey("Text"), withNul);
    EXPECT_TRUE(second.boolForKey(withNul));
    EXPECT_EQ(second.dateForKey("Early"), Date{-1e12});
    EXPECT_EQ(second.dateForKey("Late"), Date{4e12 + 0.25});
    EXPECT_EQ(second.integerForKey("Bits"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(second.stringForKey("Latin1"), "caf\xEF\xBF\xBD");

    DefaultsValue deep = DefaultsArray{};
    for (int i = 0; i < 300; ++i) deep = DefaultsArray{deep};
    LogCapture capture;
    second.setObject("Deep", deep);
    EXPECT_FALSE(second.synchronize());
    EXPECT_TRUE(capture.contains("*** ERROR: Cannot save the user defaults"));
    second.removeObjectForKey("Deep");
    EXPECT_TRUE(second.synchronize());
  }
  Defaults third(file_);
  EXPECT_EQ(third.stringForKey("Text"), withNul);
  EXPECT_FALSE(third.objectForKey("Deep"));
  EXPECT_TRUE(setAsideFiles().empty());
}
