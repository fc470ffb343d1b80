#include "TarnovelBase/Curve.h"
#include "TarnovelBase/FixturePosition.h"
#include "TarnovelBase/WrappedCurve.h"
#include "TarnovelBase/tests/support/ValueFormTesting.h"

#include "platform/archive/CodableValues.h"
#include "platform/archive/DecodingContext.h"
#include "platform/log/Log.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace tarnovel {
namespace {

using platform::CodingErrorKind;
using platform::Data;
using namespace tarnovel::test;
using Point = Curve::Point;
using Segment = Curve::SegmentType;

using tarnovel::test::kNaN;
constexpr Segment s = Segment::straight;
constexpr Segment c = Segment::curved;

TEST(Curve, TheValidatingInitialiserChecksInOrder) {
  struct Case {
    std::vector<Point> points;
    std::vector<Segment> segments;
    std::optional<std::string> message;  // none: valid
  };
  const std::vector<Case> cases{
      {{{0, 0}, {1, 1}}, {s}, std::nullopt},
      {{{0, -3}, {1, 7}}, {c}, std::nullopt},  // y is not limited
      {{{0, 0}, {0.5, 1}, {0.5, 0}, {1, 1}}, {s, s, c}, std::nullopt},
      {{{0, 0}}, {}, "Too few control points."},
      {{{0.5, 0}}, {s, s, s}, "Too few control points."},
      {{}, {}, "Too few control points."},
      {{{0, 0}, {0.5, 0}, {1, 0}}, {s, s, s}, "Wrong number of segments."},
      {{{0.0001, 0}, {1, 0}}, {s}, "First point must be at x=0."},
      {{{kNaN, 0}, {1, 0}}, {s}, "First point must be at x=0."},
      {{{0, 0}, {0.9999, 0}}, {s}, "Last point must be at x=1."},
      {{{0, 0}, {0.6, 0}, {0.4, 0}, {1, 0}}, {s, s, s}, "Point x-coordinates must be ascending."},
      {{{0, 0}, {kNaN, 0}, {1, 0}}, {s, s}, "Point x-coordinates must be ascending."},
      {{{0, 0}, {1, 0}, {0.5, 0}, {1, 0}}, {s, s, s}, "Point x-coordinates must be ascending."},
  };
  for (const auto& [points, segments, message] : cases) {
    auto curve = Curve::initValidating(points, segments);
    if (!message) {
      ASSERT_TRUE(curve) << curve.error().debugDescription();
      EXPECT_EQ(curve->controlPoints(), points);
      EXPECT_EQ(curve->segmentTypes(), segments);
      EXPECT_TRUE(curve->isValid());
    } else {
      ASSERT_FALSE(curve) << *message;
      EXPECT_EQ(curve.error(), CurveError::badInput(*message));
    }
  }
}

TEST(Curve, SegmentWidthsAreNoneForVerticalSteps) {
  auto curve = Curve::initValidating({{0, 0}, {0.5, 1}, {0.5, 0}, {1, 1}}, {s, s, c});
  ASSERT_TRUE(curve);
  EXPECT_EQ(curve->segmentWidth(0), 0.5);
  EXPECT_EQ(curve->segmentWidth(1), std::nullopt);
  EXPECT_EQ(curve->segmentWidth(2), 0.5);
  EXPECT_DEATH(curve->segmentWidth(3), "out of range");
}

TEST(Curve, TheFlatCurveAndEquality) {
  const Curve flat;
  EXPECT_EQ(flat, *Curve::initValidating({{0, 0.5}, {1, 0.5}}, {s}));
  EXPECT_NE(flat, *Curve::initValidating({{0, 0.5}, {1, 0.5}}, {c}));
  EXPECT_NE(flat, *Curve::initValidating({{0, 0.5}, {0.5, 0.5}, {1, 0.5}}, {s, s}));
  EXPECT_NE(flat, *Curve::initValidating({{0, 0.5}, {1, 0.50001}}, {s}));
}

TEST(Curve, ModifyTakesOnlyValidChanges) {
  Curve curve;
  ASSERT_TRUE(curve.modify([](std::vector<Point>& points, std::vector<Segment>& segments) {
    points.insert(points.begin() + 1, Point{0.5, 1});
    segments = {c, s};
  }));
  EXPECT_EQ(curve, *Curve::initValidating({{0, 0.5}, {0.5, 1}, {1, 0.5}}, {c, s}));
  const Curve before = curve;

  auto invalid = curve.modify([](std::vector<Point>& points, std::vector<Segment>&) { points.pop_back(); });
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error(), CurveError::badInput("Wrong number of segments."));
  EXPECT_EQ(curve, before);

  auto refused =
      curve.modify([](std::vector<Point>& points, std::vector<Segment>&) -> std::expected<void, CurveError> {
        points[1].y = 0;
        return std::unexpected(CurveError::badIndex());
      });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), CurveError::badIndex());
  EXPECT_EQ(curve, before);
}

TEST(Curve, TheSharedSineCurve) {
  const Curve& sine = Curve::sine();
  EXPECT_EQ(&sine, &Curve::sine());
  ASSERT_EQ(sine.controlPoints().size(), 9u);
  EXPECT_EQ(sine.segmentTypes(), std::vector<Segment>(8, c));
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(sine.controlPoints()[i].x, i * 0.125);
    EXPECT_NEAR(sine.controlPoints()[i].y, 0.5 + 0.5 * std::sin(2 * std::numbers::pi * i * 0.125), 1e-15);
  }
  EXPECT_DOUBLE_EQ(sine.controlPoints()[2].y, 1.0);
  EXPECT_TRUE(sine.isValid());
}

TEST(Curve, PointsMapIntoRectanglesAndBack) {
  const platform::Rect rect{{10, 20}, {200, 100}};
  const Point point{0.25, 0.5};
  EXPECT_EQ(point.location(rect), (platform::Point{60, 70}));
  EXPECT_EQ(Point::initLocation({60, 70}, rect), point);
  EXPECT_EQ(Point::initLocation({10, 120}, rect), (Point{0, 1}));

  EXPECT_EQ(Point::zero(), (Point{0, 0}));
  Point moved = point + Point{0.25, 0.25};
  EXPECT_EQ(moved, (Point{0.5, 0.75}));
  moved -= Point{0.5, 0.5};
  EXPECT_EQ(moved, (Point{0, 0.25}));
  EXPECT_EQ(moved - point, (Point{-0.25, -0.25}));
  EXPECT_EQ(std::hash<Point>{}({0.0, 0.5}), std::hash<Point>{}({-0.0, 0.5}));

  EXPECT_EQ((Point{0, 0.5}).description(), "(0.0, 0.5)");
  EXPECT_EQ((Point{1, 1e-05}).description(), "(1.0, 1e-05)");
  EXPECT_EQ(description(s), "s");
  EXPECT_EQ(description(c), "c");
}

TEST(CurveForm, CurvesArePointsAndSegmentCases) {
  expectForm(Curve(), R"({"controlPoints": [{"x": 0.0, "y": 0.5}, {"x": 1.0, "y": 0.5}],
                          "segmentTypes": [{"straight": {}}]})");
  expectForm(*Curve::initValidating({{0, 1}, {0.25, -2.5}, {1, 0}}, {c, s}),
             R"({"controlPoints": [{"x": 0.0, "y": 1.0}, {"x": 0.25, "y": -2.5}, {"x": 1.0, "y": 0.0}],
                 "segmentTypes": [{"curved": {}}, {"straight": {}}]})");
  expectForm(Point{0.5, 2}, R"({"x": 0.5, "y": 2.0})");
  auto sine = platform::decodeFromPropertyList<Curve>(*platform::encodeToPropertyList(Curve::sine()));
  ASSERT_TRUE(sine);
  EXPECT_EQ(*sine, Curve::sine());
}

TEST(CurveForm, StoredCurvesAreTakenAsTheyAreButSegmentCasesMustBeOne) {
  platform::LogCapture log;
  auto onePoint =
      platform::decodeFromJSON<Curve>(R"({"controlPoints": [{"x": 0, "y": 1}], "segmentTypes": []})");
  ASSERT_TRUE(onePoint) << onePoint.error().description();
  EXPECT_EQ(onePoint->controlPoints(), (std::vector<Point>{{0, 1}}));
  EXPECT_FALSE(onePoint->isValid());
  EXPECT_TRUE(log.contains("*** WARNING: Read a curve that is not valid (Too few control points.)"));

  for (std::string_view segment : {R"({"straight": {}, "curved": {}})", "{}", R"({"bent": {}})"}) {
    auto curve = platform::decodeFromJSON<Curve>(
        std::string(R"({"controlPoints": [{"x": 0, "y": 0}, {"x": 1, "y": 0}], "segmentTypes": [)") +
        std::string(segment) + "]}");
    ASSERT_FALSE(curve) << segment;
    EXPECT_EQ(curve.error().kind, CodingErrorKind::typeMismatch);
    EXPECT_EQ(curve.error().debugDescription, "Invalid number of keys found, expected one.");
  }
  EXPECT_EQ(platform::decodeFromJSON<Curve>(R"({"controlPoints": []})").error().kind,
            CodingErrorKind::keyNotFound);
  EXPECT_EQ(
      platform::decodeFromJSON<Curve>(R"({"controlPoints": [{"x": 0}], "segmentTypes": []})").error().kind,
      CodingErrorKind::keyNotFound);
}

class WrappedCurves : public ::testing::Test {
 protected:
  void SetUp() override { registerTestArchivedClasses(); }

  static Curve sample() { return *Curve::initValidating({{0, 0}, {0.3, 0.9}, {1, 0.2}}, {c, s}); }

  // The form written before 5.3: "curveData" holds a keyed archive with the
  // curve under "curve" as plain archive values.
  static Data legacyArchive(const Curve& curve) {
    platform::KeyedArchiver inner;
    EXPECT_TRUE(platform::encodeEncodable(inner, curve, "curve"));
    auto innerData = inner.finishEncoding();
    EXPECT_TRUE(innerData);
    return archiveOfFields("ZQWrappedCurve", {{"curveData", *innerData}});
  }

  template <class Read>
  static auto readBefore5_3(Read read) {
    platform::DecodingContextScope context;
    context.set("ZQDocumentCreatedBefore5_3", std::any(true));
    return read();
  }
};

TEST_F(WrappedCurves, ArchivedCurvesHoldTheirFormAsPropertyListData) {
  auto wrapped = std::make_shared<WrappedCurve>(sample());
  const Data data = archived(wrapped);
  auto back = unarchived<WrappedCurve>(data);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isEqual(wrapped.get()));
  EXPECT_TRUE(wrapped->isEqual(back.get()));

  auto stored = archivedValues(data, "ZQWrappedCurve", {"curveData"});
  const Data* curveData = stored["curveData"].dataValue();
  ASSERT_NE(curveData, nullptr);
  EXPECT_EQ(*platform::readPropertyList(*curveData), *platform::encodeToValue(sample()));

  EXPECT_TRUE(WrappedCurve().isEqual(std::make_shared<WrappedCurve>(Curve()).get()));
  EXPECT_FALSE(wrapped->isEqual(std::make_shared<WrappedCurve>().get()));
  EXPECT_FALSE(wrapped->isEqual(ZQFixturePosition::positionWithPanAngle(0, 0).get()));
  EXPECT_FALSE(wrapped->isEqual(nullptr));
}

TEST_F(WrappedCurves, MissingOrUnreadableCurveDataMakesNoObject) {
  EXPECT_EQ(unarchived<WrappedCurve>(archiveOfFields("ZQWrappedCurve", {})), nullptr);
  EXPECT_EQ(unarchived<WrappedCurve>(archiveOfFields("ZQWrappedCurve", {{"curveData", "text"}})), nullptr);

  platform::LogCapture log;
  EXPECT_EQ(unarchived<WrappedCurve>(archiveOfFields("ZQWrappedCurve", {{"curveData", Data{1, 2, 3}}})),
            nullptr);
  EXPECT_TRUE(log.contains("*** Caught error while decoding Curve: "));

  // A stored curve that breaks the invariants is still read, with a warning.
  log.clear();
  auto onePoint = platform::encodeToPropertyList(
      *platform::readJSON(R"({"controlPoints": [{"x": 0.5, "y": 1.0}], "segmentTypes": []})"));
  auto broken = unarchived<WrappedCurve>(archiveOfFields("ZQWrappedCurve", {{"curveData", *onePoint}}));
  ASSERT_TRUE(broken);
  EXPECT_FALSE(broken->curve().isValid());
  EXPECT_TRUE(log.contains("*** WARNING: Read a curve that is not valid"));
}

TEST_F(WrappedCurves, DataWrittenBefore5_3HoldsANestedArchive) {
  const Data legacy = legacyArchive(sample());
  auto read = readBefore5_3([&] { return unarchived<WrappedCurve>(legacy); });
  ASSERT_TRUE(read);
  EXPECT_EQ(read->curve(), sample());

  // Each form is read only where it belongs, and only the current form logs.
  platform::LogCapture log;
  EXPECT_EQ(
      readBefore5_3([&] { return unarchived<WrappedCurve>(archived(std::make_shared<WrappedCurve>())); }),
      nullptr);
  EXPECT_EQ(readBefore5_3([&] {
              return unarchived<WrappedCurve>(archiveOfFields("ZQWrappedCurve", {{"curveData", Data{1, 2}}}));
            }),
            nullptr);
  EXPECT_EQ(readBefore5_3([&] { return unarchived<WrappedCurve>(archiveOfFields("ZQWrappedCurve", {})); }),
            nullptr);
  EXPECT_TRUE(log.records().empty());
  EXPECT_EQ(unarchived<WrappedCurve>(legacy), nullptr);
  EXPECT_TRUE(log.contains("*** Caught error while decoding Curve: "));

  // A nested archive whose curve is not a curve.
  platform::KeyedArchiver inner;
  inner.encodeValue(platform::ArchiveValue::Dictionary{{"controlPoints", 3}}, "curve");
  const Data wrong = archiveOfFields("ZQWrappedCurve", {{"curveData", *inner.finishEncoding()}});
  EXPECT_EQ(readBefore5_3([&] { return unarchived<WrappedCurve>(wrong); }), nullptr);

  // The flag is a number whose truth value counts.
  platform::DecodingContextScope context;
  context.set("ZQDocumentCreatedBefore5_3", std::any(std::int64_t{0}));
  EXPECT_EQ(unarchived<WrappedCurve>(legacy), nullptr);
  EXPECT_NE(unarchived<WrappedCurve>(archived(std::make_shared<WrappedCurve>())), nullptr);
}

TEST_F(WrappedCurves, PasteboardDataIsTheKeyedArchiveOfTheObject) {
  const std::string type = "org.tarnovel.tarnovel.curve";
  EXPECT_EQ(WrappedCurve::pasteboardType(), type);
  EXPECT_EQ(&WrappedCurve::pasteboardType(), &WrappedCurve::pasteboardType());
  const WrappedCurve wrapped(sample());
  EXPECT_EQ(wrapped.writableTypesForPasteboard(), std::vector<std::string>{type});
  EXPECT_EQ(WrappedCurve::readableTypesForPasteboard(), std::vector<std::string>{type});
  EXPECT_EQ(WrappedCurve::readingOptionsForType(type), PasteboardReadingOptions::asKeyedArchive);
  EXPECT_EQ(WrappedCurve::readingOptionsForType("public.utf8-plain-text"), PasteboardReadingOptions::none);

  auto bytes = wrapped.pasteboardPropertyListForType(type);
  ASSERT_TRUE(bytes);
  auto back = WrappedCurve::readFromPasteboardData(*bytes, type);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isEqual(&wrapped));
  EXPECT_EQ(wrapped.pasteboardPropertyListForType("org.tarnovel.tarnovel.componentcolor"), std::nullopt);
  EXPECT_EQ(WrappedCurve::readFromPasteboardData(*bytes, "public.data"), nullptr);
  EXPECT_EQ(WrappedCurve::initWithPasteboardPropertyList(*bytes, type), nullptr);

  // Data from elsewhere: not an archive, or an archive of another class.
  EXPECT_EQ(WrappedCurve::readFromPasteboardData(Data{'b', 'p', 'l', 'i', 's', 't'}, type), nullptr);
  EXPECT_EQ(
      WrappedCurve::readFromPasteboardData(archived(ZQFixturePosition::positionWithPanAngle(1, 2)), type),
      nullptr);
}

}  // namespace
}  // namespace tarnovel
