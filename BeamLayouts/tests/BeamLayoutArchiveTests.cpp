#include "BeamLayouts/ArchivedClasses.h"
#include "BeamLayouts/BeamLayoutCalculators.h"
#include "BeamLayouts/ZQBeamLayout.h"
#include "BeamLayouts/ZQBeamsConfiguration.h"
#include "BeamLayouts/tests/support/BeamLayoutTestSupport.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::ArchiveValue;
using platform::Data;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using Type = ZQFixtureType;

namespace {

// Writes whatever a test asks for; archived under a layout class's name it
// stands for stored data of any shape, damaged or not.
class TestForgedLayout : public platform::Archivable {
 public:
  std::function<void(KeyedArchiver&)> write;
  void encodeWithCoder(KeyedArchiver& coder) const override { write(coder); }
  bool initWithCoder(platform::KeyedUnarchiver&) override { return true; }
};

// Reads what a layout archive object stored, by key.
class TestLayoutProbe : public platform::Archivable {
 public:
  std::map<std::string, ArchiveValue> stored;
  void encodeWithCoder(KeyedArchiver&) const override {}
  bool initWithCoder(KeyedUnarchiver& coder) override {
    for (const char* key : {"beamShape", "numberOfCoronaBeams", "beamLocations", "beamsByRing", "rowHeights",
                            "rowSegments", "length", "numberOfBeams"})
      if (coder.containsValueForKey(key))
        stored[key] = coder.decodeValue(key, platform::AllowedClasses::anyClass());
    return true;
  }
};

// A profile's part that holds beams, as the profile model stores them.
class TestBeamsHolder : public platform::Archivable {
 public:
  std::shared_ptr<ZQBeamsConfiguration> configuration;
  bool decodedALayout = false;

  // Stands in for the layout object when set (stored data of any shape).
  std::shared_ptr<const platform::Archivable> forgedLayout;

  void encodeWithCoder(KeyedArchiver& coder) const override {
    if (forgedLayout) {
      coder.encodeObject(forgedLayout, "beamLayout");
      return;
    }
    coder.encodeObject(configuration->beamLayout()->objectForEncoding(), "beamLayout");
    if (auto data = configuration->encodedAdditionalBeams()) coder.encodeData(*data, "additionalBeamsData");
  }
  bool initWithCoder(KeyedUnarchiver& coder) override {
    auto object = coder.decodeObject("beamLayout", {ZQBeamLayout::decodedObjectsCommonSuperclass()});
    auto layout = ZQBeamLayout::initWithDecodedObject(object);
    decodedALayout = layout != nullptr;
    if (!layout)
      layout = ZQBeamLayout::singleBeamLayoutWithBeamShape(kRound);  // the legacy path would go here
    configuration = std::make_shared<ZQBeamsConfiguration>(*layout);
    configuration->decodeAdditionalBeamsFromData(coder.decodeData("additionalBeamsData"));
    return true;
  }
};

class BeamLayoutArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    registerBeamLayoutsArchivedClasses();
    auto& registry = platform::ClassRegistry::shared();
    registry.registerClass<TestForgedLayout>("TestForgedLayout");
    registry.registerClass<TestLayoutProbe>("TestLayoutProbe");
    registry.registerClass<TestBeamsHolder>("TestBeamsHolder");
  }

  static Data archive(const std::shared_ptr<const platform::Archivable>& root) {
    auto data = KeyedArchiver::archivedData(root);
    EXPECT_TRUE(data) << data.error().debugDescription();
    return data ? *data : Data{};
  }

  // The layout read back from an archive object written by the layout's own class.
  static std::shared_ptr<ZQBeamLayout> roundTrip(const ZQBeamLayout& layout) {
    auto decoded = KeyedUnarchiver::unarchivedObjectOfClass<ZQBeamLayoutCommonSuperclassForDecodedObjects>(
        archive(layout.objectForEncoding()));
    EXPECT_TRUE(decoded) << decoded.error().debugDescription();
    return decoded ? ZQBeamLayout::initWithDecodedObject(*decoded) : nullptr;
  }

  // The stored keys of a layout's archive object.
  static std::map<std::string, ArchiveValue> storedKeys(const AnyBeamLayout& layout) {
    auto object = ZQBeamLayout(layout).objectForEncoding();
    auto unarchiver = KeyedUnarchiver::forReadingFrom(archive(object));
    EXPECT_TRUE(unarchiver);
    if (!unarchiver) return {};
    unarchiver->setClass<TestLayoutProbe>(std::string(archivedClassName(layout)));
    auto probe = unarchiver->decodeTopLevelObjectOfClass<TestLayoutProbe>("root");
    EXPECT_TRUE(probe && *probe) << "stored under another class name than " << archivedClassName(layout);
    return probe && *probe ? (*probe)->stored : std::map<std::string, ArchiveValue>{};
  }

  static std::string archivedClassName(const AnyBeamLayout& layout) {
    std::string_view name = typeName(layout);
    return "ZQ" + std::string(name);
  }

  // A stored object of the given class holding what `write` writes, read
  // back as a layout (none when the object does not decode).
  static std::shared_ptr<ZQBeamLayout> decodeForged(const std::string& className,
                                                    std::function<void(KeyedArchiver&)> write) {
    auto forged = std::make_shared<TestForgedLayout>();
    forged->write = std::move(write);
    KeyedArchiver archiver;
    archiver.setClassName<TestForgedLayout>(className);
    archiver.encodeObject(forged, "root");
    auto data = archiver.finishEncoding();
    EXPECT_TRUE(data) << data.error().debugDescription();
    if (!data) return nullptr;
    auto decoded =
        KeyedUnarchiver::unarchivedObjectOfClass<ZQBeamLayoutCommonSuperclassForDecodedObjects>(*data);
    EXPECT_TRUE(decoded) << "a damaged layout object reads as none, it does not fail the read";
    return decoded ? ZQBeamLayout::initWithDecodedObject(*decoded) : nullptr;
  }
};

std::vector<AnyBeamLayout> oneOfEachKind() {
  return {
      SingleBeamLayout(kFlat),
      StripBeamLayout(12, kFlat),
      GridBeamLayout(cells({{0, 0}, {2, 0}, {1, 3}, {-4, 5}}), kFlat),
      RowsBeamLayout({{2, 8}, {1, 3}, {2, 0}}, kFlat),
      rings({1, 8, 16, 0}, kFlat),
      hexagons({0, 6, 12, 42}),
      CoronaBeamLayout(10, kFlat),
      ArrayBeamLayout(5),
      NoBeamLayout(),
      UndefinedBeamLayout(7),
  };
}

ArchiveValue integers(std::vector<std::int64_t> values) {
  return ArchiveValue::arrayOf(values);
}
ArchiveValue points(std::vector<platform::Point> values) {
  return ArchiveValue::arrayOf(values);
}

}  // namespace

TEST_F(BeamLayoutArchive, RoundTripOfEveryKind) {
  for (const AnyBeamLayout& layout : oneOfEachKind()) {
    SCOPED_TRACE(typeName(layout));
    auto back = roundTrip(ZQBeamLayout(layout));
    ASSERT_TRUE(back);
    EXPECT_EQ(EquatableBeamLayout(back->wrappedBeamLayout()), EquatableBeamLayout(layout));
  }
}

TEST_F(BeamLayoutArchive, StoredKeysAndClassNames) {
  using Stored = std::map<std::string, ArchiveValue>;
  EXPECT_EQ(storedKeys(SingleBeamLayout(kFlat)), (Stored{{"beamShape", 1}}));
  EXPECT_EQ(storedKeys(CoronaBeamLayout(10)), (Stored{{"numberOfCoronaBeams", 10}, {"beamShape", 0}}));
  EXPECT_EQ(storedKeys(GridBeamLayout(GridBeamLayout::fullGridLocations(3, 2))),
            (Stored{{"beamLocations", points({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}})},
                    {"beamShape", 0}}));
  EXPECT_EQ(storedKeys(hexagons({1, 6, 12, 0}, kFlat)),
            (Stored{{"beamsByRing", integers({1, 6, 12, 0})}, {"beamShape", 1}}));
  EXPECT_EQ(storedKeys(rings({0, 8, 0, 3})),
            (Stored{{"beamsByRing", integers({0, 8, 0, 3})}, {"beamShape", 0}}));
  EXPECT_EQ(storedKeys(RowsBeamLayout({{2, 8}, {1, 3}}, kFlat)),
            (Stored{{"rowHeights", integers({2, 1})}, {"rowSegments", integers({8, 3})}, {"beamShape", 1}}));
  EXPECT_EQ(storedKeys(StripBeamLayout(12)), (Stored{{"length", 12}, {"beamShape", 0}}));
  EXPECT_EQ(storedKeys(ArrayBeamLayout(5)), (Stored{{"length", 5}}));
  EXPECT_EQ(storedKeys(NoBeamLayout()), Stored{});
  EXPECT_EQ(storedKeys(UndefinedBeamLayout(7)), (Stored{{"numberOfBeams", 7}}));
}

// Stored objects as old or damaged files hold them: each decodes to the
// expected layout, or to none, and never stops the program.
TEST_F(BeamLayoutArchive, DecodingStoredObjects) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    const char* className;
    std::function<void(KeyedArchiver&)> write;
    std::optional<AnyBeamLayout> expected;  // none: the object does not decode
  };
  auto shape = [](KeyedArchiver& coder, std::int64_t value) { coder.encodeInt64(value, "beamShape"); };
  const std::vector<Case> cases{
      {"grid points round half away from zero", "ZQGridBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeValue(points({{0.5, 0}, {-0.5, 0}, {0.49, 2}}), "beamLocations");
         shape(c, 1);
       },
       GridBeamLayout(cells({{-1, 0}, {1, 0}, {0, 2}}), kFlat)},
      {"grid points that meet become one", "ZQGridBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeValue(points({{1.2, 1}, {0.8, 1.4}}), "beamLocations");
       },
       GridBeamLayout(cells({{1, 1}}))},
      {"grid without points", "ZQGridBeamLayout",
       [&](KeyedArchiver& c) { c.encodeValue(points({}), "beamLocations"); },
       GridBeamLayout(cells({{0, 0}}))},
      {"grid without its list", "ZQGridBeamLayout", [&](KeyedArchiver& c) { shape(c, 0); }, std::nullopt},
      {"grid list of texts", "ZQGridBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeValue(ArchiveValue::arrayOf(std::vector<std::string>{"{0, 0}"}), "beamLocations");
       },
       std::nullopt},
      {"grid point that is not a number", "ZQGridBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeValue(points({{0, 0}, {nan, 1}}), "beamLocations");
       },
       std::nullopt},
      {"grid point far away", "ZQGridBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeValue(points({{0, 0}, {1e12, 1}}), "beamLocations");
       },
       std::nullopt},
      {"corona above 24", "ZQCoronaBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeInt64(30, "numberOfCoronaBeams");
         shape(c, 1);
       },
       CoronaBeamLayout(24, kFlat)},
      {"corona below 0", "ZQCoronaBeamLayout",
       [&](KeyedArchiver& c) { c.encodeInt64(-3, "numberOfCoronaBeams"); }, CoronaBeamLayout(0)},
      {"rings as stored", "ZQRingsBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeValue(integers({0, 8, 16, 0}), "beamsByRing");
       },
       rings({0, 8, 16, 0})},
      {"rings without beams", "ZQRingsBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeValue(integers({0, 0, 0, 0}), "beamsByRing");
       },
       rings({0, 0, 0, 1})},
      {"one ring count", "ZQRingsBeamLayout",
       [&](KeyedArchiver& c) { c.encodeValue(integers({50}), "beamsByRing"); }, rings({40, 0, 0, 0})},
      {"no ring counts", "ZQRingsBeamLayout",
       [&](KeyedArchiver& c) { c.encodeValue(integers({}), "beamsByRing"); }, rings({1, 0, 0, 0})},
      {"negative ring counts", "ZQRingsBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeValue(integers({-5, 12, -1}), "beamsByRing");
       },
       rings({0, 12, 0, 0})},
      {"five ring counts", "ZQRingsBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeValue(integers({1, 6, 0, 0, 0}), "beamsByRing");
       },
       std::nullopt},
      {"rings without their list", "ZQRingsBeamLayout", [&](KeyedArchiver& c) { shape(c, 1); }, std::nullopt},
      {"hexagons rounded to sides", "ZQHexagonsBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeValue(integers({1, 8, 13, 0}), "beamsByRing");
       },
       hexagons({1, 6, 12, 0})},
      {"hexagons with huge counts", "ZQHexagonsBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeValue(integers({std::numeric_limits<std::int64_t>::max(), 3, 1000, 0}), "beamsByRing");
         shape(c, 1);
       },
       hexagons({42, 6, 42, 0}, kFlat)},
      {"rows paired", "ZQRowsBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeValue(integers({2, 1}), "rowHeights");
         c.encodeValue(integers({8, 3}), "rowSegments");
         shape(c, 1);
       },
       RowsBeamLayout({{2, 8}, {1, 3}}, kFlat)},
      {"rows of unequal lists", "ZQRowsBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeValue(integers({2, 3}), "rowHeights");
         c.encodeValue(integers({4}), "rowSegments");
       },
       std::nullopt},
      {"rows of empty lists", "ZQRowsBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeValue(integers({}), "rowHeights");
         c.encodeValue(integers({}), "rowSegments");
       },
       RowsBeamLayout({{4, 4}})},
      {"rows without segments", "ZQRowsBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeValue(integers({2, 2}), "rowHeights");
         c.encodeValue(integers({0, 0}), "rowSegments");
       },
       std::nullopt},
      {"row of negative height", "ZQRowsBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeValue(integers({-2}), "rowHeights");
         c.encodeValue(integers({4}), "rowSegments");
       },
       std::nullopt},
      {"rows beyond 65535 beams", "ZQRowsBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeValue(integers({1, 1}), "rowHeights");
         c.encodeValue(integers({40000, 40000}), "rowSegments");
       },
       std::nullopt},
      {"rows without heights", "ZQRowsBeamLayout",
       [&](KeyedArchiver& c) { c.encodeValue(integers({4}), "rowSegments"); }, std::nullopt},
      {"strip of 0", "ZQStripBeamLayout", [&](KeyedArchiver& c) { c.encodeInt64(0, "length"); },
       StripBeamLayout(1)},
      {"strip of -7", "ZQStripBeamLayout",
       [&](KeyedArchiver& c) {
         c.encodeInt64(-7, "length");
         shape(c, 1);
       },
       StripBeamLayout(1, kFlat)},
      {"strip without a length", "ZQStripBeamLayout", [&](KeyedArchiver&) {}, StripBeamLayout(1)},
      {"strip with a text for its length", "ZQStripBeamLayout",
       [&](KeyedArchiver& c) { c.encodeString("12", "length"); }, StripBeamLayout(1)},
      {"strip beyond 65535", "ZQStripBeamLayout", [&](KeyedArchiver& c) { c.encodeInt64(65536, "length"); },
       std::nullopt},
      {"array of 1", "ZQArrayBeamLayout", [&](KeyedArchiver& c) { c.encodeInt64(1, "length"); },
       ArrayBeamLayout(1)},
      {"array beyond 65535", "ZQArrayBeamLayout",
       [&](KeyedArchiver& c) { c.encodeInt64(std::numeric_limits<std::int64_t>::max(), "length"); },
       std::nullopt},
      {"undefined of 0", "ZQUndefinedBeamLayout",
       [&](KeyedArchiver& c) { c.encodeInt64(0, "numberOfBeams"); }, UndefinedBeamLayout(1)},
      {"undefined beyond 65535", "ZQUndefinedBeamLayout",
       [&](KeyedArchiver& c) { c.encodeInt64(1 << 20, "numberOfBeams"); }, std::nullopt},
      {"single of an unknown shape", "ZQSingleBeamLayout", [&](KeyedArchiver& c) { shape(c, 7); },
       SingleBeamLayout(ZQBeamShape(7))},
      {"no beams with stray keys", "ZQNoBeamLayout", [&](KeyedArchiver& c) { c.encodeInt64(3, "length"); },
       NoBeamLayout()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::LogCapture capture;
    auto layout = decodeForged(c.className, c.write);
    if (!c.expected) {
      EXPECT_EQ(layout, nullptr) << "decoded " << (layout ? typeName(layout->wrappedBeamLayout()) : "");
      EXPECT_TRUE(capture.contains(std::string("*** ERROR: Cannot decode ") + c.className));
      continue;
    }
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(EquatableBeamLayout(layout->wrappedBeamLayout()), EquatableBeamLayout(*c.expected));
    // Whatever was decoded can be drawn and counted.
    AnyBeamLayoutCalculator calculator(layout->wrappedBeamLayout());
    for (BeamIndex beam = 0; beam < layout->numberOfBeams(); ++beam)
      EXPECT_TRUE(calculator.beamIndexAtPoint(calculator.locationOfBeam(beam))) << "beam " << beam;
    EXPECT_LE(layout->numberOfBeams(), kMaxNumberOfBeams);
  }
}

TEST_F(BeamLayoutArchive, ObjectsOfOtherClassesAreNoLayouts) {
  EXPECT_EQ(ZQBeamLayout::initWithDecodedObject(std::make_shared<TestLayoutProbe>()), nullptr);
  EXPECT_EQ(ZQBeamLayout::initWithDecodedObject(nullptr), nullptr);

  // Secure decoding: only the layout classes pass the common superclass.
  auto direct = KeyedUnarchiver::forReadingFrom(archive(std::make_shared<TestLayoutProbe>()));
  ASSERT_TRUE(direct);
  auto read = direct->read([](KeyedUnarchiver& coder) {
    return coder.decodeObject("root", {ZQBeamLayout::decodedObjectsCommonSuperclass()});
  });
  EXPECT_FALSE(read) << "a probe is no layout archive object";
  auto layout =
      KeyedUnarchiver::forReadingFrom(archive(ZQBeamLayout(StripBeamLayout(3)).objectForEncoding()));
  ASSERT_TRUE(layout);
  auto accepted = layout->read([](KeyedUnarchiver& coder) {
    return coder.decodeObject("root", {ZQBeamLayout::decodedObjectsCommonSuperclass()});
  });
  ASSERT_TRUE(accepted);
  EXPECT_NE(ZQBeamLayout::initWithDecodedObject(*accepted), nullptr);
}

TEST_F(BeamLayoutArchive, TruncatedArchivesAreErrors) {
  Data data =
      archive(ZQBeamLayout(GridBeamLayout(GridBeamLayout::fullGridLocations(4, 4))).objectForEncoding());
  for (std::size_t length : {std::size_t(0), std::size_t(8), data.size() / 2, data.size() - 1}) {
    Data cut(data.begin(), data.begin() + std::ptrdiff_t(length));
    auto decoded =
        KeyedUnarchiver::unarchivedObjectOfClass<ZQBeamLayoutCommonSuperclassForDecodedObjects>(cut);
    EXPECT_FALSE(decoded && *decoded) << length;
  }
}

TEST_F(BeamLayoutArchive, FactoriesAndLimits) {
  EXPECT_EQ(ZQBeamLayout::singleBeamLayoutWithBeamShape(kFlat)->wrappedBeamLayout(),
            AnyBeamLayout(SingleBeamLayout(kFlat)));
  EXPECT_EQ(ZQBeamLayout::stripBeamLayoutWithLength(300, kRound)->wrappedBeamLayout(),
            AnyBeamLayout(StripBeamLayout(300)));
  EXPECT_EQ(ZQBeamLayout::gridBeamLayoutWithWidth(3, 2, kFlat)->wrappedBeamLayout(),
            AnyBeamLayout(GridBeamLayout(GridBeamLayout::fullGridLocations(3, 2), kFlat)));
  EXPECT_EQ(ZQBeamLayout::arrayBeamLayoutWithLength(4)->numberOfBeams(), 4);
  // Caller errors are reported and answered with the smallest valid layout.
  EXPECT_EQ(
      expectReported([] { return ZQBeamLayout::stripBeamLayoutWithLength(0, kRound); })->numberOfBeams(), 1);
  EXPECT_EQ(
      expectReported([] { return ZQBeamLayout::gridBeamLayoutWithWidth(0, 5, kRound); })->numberOfBeams(), 5);
  EXPECT_EQ(expectReported([] { return ZQBeamLayout::arrayBeamLayoutWithLength(1); })->numberOfBeams(), 2);

  struct Limits {
    std::int64_t type, gridColumns, gridRows, stripMin, stripMax, undefinedMin, undefinedMax;
  };
  const Limits table[] = {
      {1, 4, 4, 1, 0, 1, 256},   {2, 4, 4, 1, 0, 1, 256},    {3, 4, 4, 1, 0, 1, 256},
      {4, 4, 4, 1, 0, 1, 256},   {7, 6, 6, 1, 0, 1, 256},    {8, 16, 10, 1, 0, 1, 256},
      {9, 16, 10, 1, 0, 1, 256}, {11, 0, 0, 1, 256, 1, 256}, {12, 16, 16, 1, 0, 1, 256},
      {15, 0, 0, 1, 64, 1, 256}, {41, 0, 0, 1, 0, 2, 8},     {42, 0, 0, 1, 0, 2, 8},
      {70, 0, 0, 1, 0, 1, 1},    {0, 0, 0, 1, 0, 1, 256},    {5, 0, 0, 1, 0, 1, 256},
      {6, 0, 0, 1, 0, 1, 256},   {10, 0, 0, 1, 0, 1, 256},   {-3, 0, 0, 1, 0, 1, 256},
  };
  for (const Limits& row : table) {
    SCOPED_TRACE(row.type);
    auto type = static_cast<Type>(row.type);
    EXPECT_EQ(ZQBeamLayout::gridLayoutMaxColumnsForFixtureType(type), row.gridColumns);
    EXPECT_EQ(ZQBeamLayout::gridLayoutMaxRowsForFixtureType(type), row.gridRows);
    EXPECT_EQ(ZQBeamLayout::stripLayoutMinLengthForFixtureType(type), row.stripMin);
    EXPECT_EQ(ZQBeamLayout::stripLayoutMaxLengthForFixtureType(type), row.stripMax);
    EXPECT_EQ(ZQBeamLayout::undefinedLayoutMinNumberOfBeamsForFixtureType(type), row.undefinedMin);
    EXPECT_EQ(ZQBeamLayout::undefinedLayoutMaxNumberOfBeamsForFixtureType(type), row.undefinedMax);
  }

  EXPECT_EQ(ZQBeamLayout::beamLayoutForFixtureType(Type::LEDMatrix, 20, 3, kFlat)->wrappedBeamLayout(),
            AnyBeamLayout(GridBeamLayout(GridBeamLayout::fullGridLocations(16, 3), kFlat)));
  EXPECT_EQ(ZQBeamLayout::beamLayoutForFixtureType(Type::LEDStrip, 0, 1, kRound)->wrappedBeamLayout(),
            AnyBeamLayout(StripBeamLayout(1)));
  EXPECT_EQ(ZQBeamLayout::beamLayoutForFixtureType(Type::LEDStrip, 300, 1, kRound)->wrappedBeamLayout(),
            AnyBeamLayout(StripBeamLayout(256)));
  EXPECT_EQ(ZQBeamLayout::beamLayoutForFixtureType(Type::PAR, 4, 4, kRound), nullptr);
}

TEST_F(BeamLayoutArchive, QueriesAndBeamShapeMigration) {
  auto grid = std::make_shared<ZQBeamLayout>(GridBeamLayout(GridBeamLayout::fullGridLocations(2, 2)));
  EXPECT_EQ(grid->numberOfBeams(), 4);
  EXPECT_EQ(grid->beamShape(), kRound);
  EXPECT_FALSE(grid->isSingleBeamOrStrip());
  EXPECT_TRUE(grid->supportsFlatBeamShapeForFixtureType(Type::strobe));
  EXPECT_FALSE(grid->supportsFlatBeamShapeForFixtureType(Type::PAR));
  EXPECT_TRUE(ZQBeamLayout(StripBeamLayout(3)).isSingleBeamOrStrip());
  EXPECT_TRUE(ZQBeamLayout(rings({1, 6, 0, 0})).supportsFlatBeamShapeForFixtureType(Type::PAR));

  EXPECT_EQ(grid->migrateToBeamShape(kRound, Type::strobe), grid);

  platform::LogCapture capture;
  auto strip = std::make_shared<ZQBeamLayout>(StripBeamLayout(8));
  auto flatStrip = strip->migrateToBeamShape(kFlat, Type::LEDBar);
  EXPECT_NE(flatStrip, strip);
  EXPECT_EQ(flatStrip->wrappedBeamLayout(), AnyBeamLayout(StripBeamLayout(8, kFlat)));
  EXPECT_EQ(strip->beamShape(), kRound) << "the receiver stays as it is";
  EXPECT_TRUE(capture.contains("Migration: Adding beamShape to StripBeamLayout."));

  auto ringLayout = std::make_shared<ZQBeamLayout>(rings({1, 6, 0, 0}));
  EXPECT_EQ(ringLayout->migrateToBeamShape(kFlat, Type::PAR), ringLayout);
  EXPECT_TRUE(capture.contains("*** ERROR: Cannot add beamShape to unknown beam layout RingsBeamLayout."));
  EXPECT_EQ(ringLayout->beamShape(), kRound);

  // An object not held by a shared pointer answers a copy of itself.
  ZQBeamLayout onStack{SingleBeamLayout(kRound)};
  EXPECT_EQ(onStack.migrateToBeamShape(kRound, Type::PAR)->wrappedBeamLayout(),
            AnyBeamLayout(SingleBeamLayout()));
}

TEST_F(BeamLayoutArchive, BeamsConfigurationObjects) {
  auto configuration = ZQBeamsConfiguration::initialBeamsConfigurationForFixtureType(Type::laser, 3);
  EXPECT_EQ(configuration->numberOfBeams(), 1);
  EXPECT_EQ(configuration->numberOfMainBeams(), 0);

  auto first = configuration->beamLayout();
  auto second = configuration->beamLayout();
  EXPECT_NE(first, second);
  first->setWrappedBeamLayout(StripBeamLayout(5));
  EXPECT_EQ(configuration->beamLayout()->wrappedBeamLayout(), AnyBeamLayout(NoBeamLayout()));
  configuration->setBeamLayout(*first);
  EXPECT_EQ(configuration->numberOfBeams(), 6) << "the regions stay";
  first->setWrappedBeamLayout(StripBeamLayout(9));
  EXPECT_EQ(configuration->numberOfMainBeams(), 5) << "the layout was copied";
  EXPECT_EQ(second->wrappedBeamLayout(), AnyBeamLayout(NoBeamLayout()));

  ZQBeamsConfiguration fromLayout(*ZQBeamLayout::stripBeamLayoutWithLength(300, kFlat));
  EXPECT_TRUE(fromLayout.wrappedConfiguration().additionalBeamsRegions.empty());
  auto fixed = fromLayout.fixBeamLayoutForFixtureType(Type::LEDStrip);
  EXPECT_EQ(fixed->wrappedConfiguration(), BeamsConfiguration(StripBeamLayout(256)));
  EXPECT_EQ(fromLayout.numberOfBeams(), 300) << "the receiver stays as it is";

  ZQBeamsConfiguration undefined(BeamsConfiguration(UndefinedBeamLayout(4)));
  auto migrated = undefined.migrateForFixtureType(Type::movingHeadArray);
  EXPECT_EQ(migrated->wrappedConfiguration(), BeamsConfiguration(ArrayBeamLayout(4)));
  EXPECT_EQ(undefined.wrappedConfiguration(), BeamsConfiguration(UndefinedBeamLayout(4)));

  auto legacy = ZQBeamsConfiguration::beamsConfigurationFromPoints({{0, 0}, {1, 0}}, Type::LEDBar);
  EXPECT_EQ(legacy->wrappedConfiguration(), BeamsConfiguration(StripBeamLayout(2)));
}

TEST_F(BeamLayoutArchive, AdditionalBeamsData) {
  ZQBeamsConfiguration configuration(BeamsConfiguration(
      GridBeamLayout(GridBeamLayout::fullGridLocations(4, 4)), {{"Strobe", 4}, {"Flower", 1}}));
  auto data = configuration.encodedAdditionalBeams();
  ASSERT_TRUE(data);
  ASSERT_GE(data->size(), 8u);
  EXPECT_EQ(std::string(data->begin(), data->begin() + 8), "bplist00");
  auto tree = platform::readPropertyList(*data);
  ASSERT_TRUE(tree);
  EXPECT_EQ(*tree,
            *platform::readJSON(
                R"([{"name": "Strobe", "numberOfBeams": 4}, {"name": "Flower", "numberOfBeams": 1}])"));

  ZQBeamsConfiguration reader(*ZQBeamLayout::gridBeamLayoutWithWidth(4, 4, kRound));
  reader.decodeAdditionalBeamsFromData(data);
  EXPECT_EQ(reader.wrappedConfiguration(), configuration.wrappedConfiguration());

  // No data changes nothing; bad data is logged and changes nothing.
  reader.decodeAdditionalBeamsFromData(std::nullopt);
  EXPECT_EQ(reader.numberOfBeams(), 21);
  auto encode = [](const std::vector<BeamsConfiguration::AdditionalBeamsRegion>& regions) {
    return *platform::encodeToPropertyList(regions);
  };
  const std::vector<std::pair<const char*, Data>> damaged{
      {"empty", Data{}},
      {"not a property list", Data{'n', 'o', 'p', 'e'}},
      {"a dictionary", *platform::writeBinaryPropertyList(*platform::readJSON(R"({"name": "x"})"))},
      {"a negative count",
       *platform::writeBinaryPropertyList(*platform::readJSON(R"([{"name": "x", "numberOfBeams": -1}])"))},
      {"more beams than indexes", encode({{"A", 40000}, {"B", 30000}})},
  };
  for (const auto& [what, bad] : damaged) {
    SCOPED_TRACE(what);
    platform::LogCapture capture;
    reader.decodeAdditionalBeamsFromData(bad);
    EXPECT_TRUE(capture.contains("*** Caught error while decoding additional beams: "));
    EXPECT_EQ(reader.numberOfBeams(), 21);
  }
}

// Beams as a profile stores them: the layout object and the regions data,
// read back with the common superclass as the allowed class.
TEST_F(BeamLayoutArchive, BeamsInAHolderObject) {
  auto holder = std::make_shared<TestBeamsHolder>();
  holder->configuration = std::make_shared<ZQBeamsConfiguration>(
      BeamsConfiguration(CoronaBeamLayout(12, kFlat), {{"Effect Ring", 24}}));
  auto decoded = KeyedUnarchiver::unarchivedObjectOfClass<TestBeamsHolder>(archive(holder));
  ASSERT_TRUE(decoded && *decoded);
  EXPECT_TRUE((*decoded)->decodedALayout);
  EXPECT_EQ((*decoded)->configuration->wrappedConfiguration(), holder->configuration->wrappedConfiguration());

  // A damaged layout object leaves the holder readable, without a layout.
  auto forged = std::make_shared<TestForgedLayout>();
  forged->write = [](KeyedArchiver& coder) {
    coder.encodeValue(integers({2, 3}), "rowHeights");
    coder.encodeValue(integers({4}), "rowSegments");
  };
  auto damaged = std::make_shared<TestBeamsHolder>();
  damaged->forgedLayout = forged;
  KeyedArchiver archiver;
  archiver.setClassName<TestForgedLayout>("ZQRowsBeamLayout");
  archiver.encodeObject(damaged, "root");
  auto data = archiver.finishEncoding();
  ASSERT_TRUE(data);
  auto read = KeyedUnarchiver::unarchivedObjectOfClass<TestBeamsHolder>(*data);
  ASSERT_TRUE(read) << read.error().debugDescription();
  ASSERT_TRUE(*read);
  EXPECT_FALSE((*read)->decodedALayout);
  EXPECT_EQ((*read)->configuration->numberOfBeams(), 1);
}
