#include "HueOutput/values/HueCapabilities.h"
#include "HueOutput/values/HueColorPoint.h"
#include "HueOutput/values/HueColorTemperature.h"
#include "HueOutput/values/HueGamut.h"
#include "HueOutput/values/HueGamutType.h"
#include "HueOutput/values/HueReachability.h"
#include "TarnovelBase/ComponentColor.h"
#include "platform/coding/Coding.h"
#include "platform/coding/Serialization.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace tarnovel;
using platform::CodingErrorKind;

namespace {

using tarnovel::test::kInfinity;
using tarnovel::test::kNaN;

const HueGamut kGamutA = standardGamut(HueGamutType::gamutA);
const HueGamut kGamutB = standardGamut(HueGamutType::gamutB);
const HueGamut kGamutC = standardGamut(HueGamutType::gamutC);

// The chromaticity of sRGB white (and of every grey).
constexpr HueColorPoint kWhite{0.32272672086556803, 0.32902290955907926};

// The stored bytes read back, written out with keys in stored order and
// every number with its kind.
std::string treeText(const platform::CodingValue& node) {
  switch (node.kind()) {
    case platform::CodingValue::Kind::dictionary: {
      std::string text = "{";
      for (const auto& [key, value] : *node.dictionaryValue())
        text += (text.size() > 1 ? ", " : "") + key + ": " + treeText(value);
      return text + "}";
    }
    case platform::CodingValue::Kind::real: {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "real %.17g", *node.realValue());
      return buffer;
    }
    default:
      return std::string(platform::codingValueKindName(node.kind()));
  }
}

template <class T>
std::string storedForm(const T& value) {
  auto data = platform::encodeToPropertyList(value);
  if (!data) return "encoding failed: " + data.error().description();
  if (std::string(data->begin(), data->begin() + std::min<std::size_t>(8, data->size())) != "bplist00")
    return "not a binary property list";
  auto tree = platform::readPropertyList(*data);
  if (!tree) return "unreadable: " + tree.error().description();
  return treeText(*tree);
}

// Distance from p to the segment a-e by the textbook projection.
double distanceToSegment(HueColorPoint p, HueColorPoint a, HueColorPoint e) {
  double ex = e.x - a.x, ey = e.y - a.y;
  double length2 = ex * ex + ey * ey;
  double t = length2 > 0 ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * ex), p.y - (a.y + t * ey));
}

double distanceToTriangle(HueColorPoint p, const HueGamut& gamut) {
  return std::min({distanceToSegment(p, gamut.red, gamut.green),
                   distanceToSegment(p, gamut.green, gamut.blue),
                   distanceToSegment(p, gamut.blue, gamut.red)});
}

// The smallest distance from p to points sampled along the edges: never
// below the true distance, so no answer may be farther than this.
double sampledDistanceToTriangle(HueColorPoint p, const HueGamut& gamut) {
  double best = kInfinity;
  for (auto [a, e] : {std::pair{gamut.red, gamut.green}, {gamut.green, gamut.blue}, {gamut.blue, gamut.red}})
    for (int i = 0; i <= 20000; ++i) {
      double t = i / 20000.0;
      best = std::min(best, std::hypot(p.x - (a.x + t * (e.x - a.x)), p.y - (a.y + t * (e.y - a.y))));
    }
  return best;
}

}  // namespace

// ---- Serialised forms

TEST(HueColorPoint, SerialisedFormThroughBothBackEnds) {
  HueColorPoint point{0.704, 0.296};
  EXPECT_EQ(storedForm(point), "{x: real 0.70399999999999996, y: real 0.29599999999999999}");
  platform::JSONEncoder json;
  json.sortedKeys = false;
  auto text = json.encode(point);
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(text->begin(), text->end()), R"({"x":0.704,"y":0.296})");
  EXPECT_EQ(point.description(), "(0.70, 0.30)");
}

TEST(HueGamut, SerialisedFormThroughBothBackEnds) {
  EXPECT_EQ(storedForm(kGamutC),
            "{red: {x: real 0.6915, y: real 0.30380000000000001}, "
            "green: {x: real 0.17000000000000001, y: real 0.69999999999999996}, "
            "blue: {x: real 0.1532, y: real 0.047500000000000001}}");
  // Whole-number corners stay reals, as documents have always held them.
  EXPECT_EQ(storedForm(HueGamut::full),
            "{red: {x: real 1, y: real 0}, green: {x: real 0, y: real 1}, blue: {x: real 0, y: real 0}}");
  auto text = platform::encodeToJSON(kGamutA, platform::JSONWritingOptions{.sortedKeys = false});
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            R"({"red":{"x":0.704,"y":0.296},"green":{"x":0.2151,"y":0.7106},"blue":{"x":0.138,"y":0.08}})");
  EXPECT_EQ(kGamutA.description(), "[HueGamut r=(0.70, 0.30), g=(0.22, 0.71), b=(0.14, 0.08)]");
}

TEST(HueGamut, RoundTripsThroughBothBackEnds) {
  for (const HueGamut& gamut : {kGamutA, kGamutB, kGamutC, HueGamut::full}) {
    auto data = platform::encodeToPropertyList(gamut);
    ASSERT_TRUE(data);
    auto back = platform::decodeFromPropertyList<HueGamut>(*data);
    ASSERT_TRUE(back) << back.error().description();
    EXPECT_EQ(*back, gamut);
    auto text = platform::encodeToJSON(gamut);
    ASSERT_TRUE(text);
    auto fromJSON = platform::decodeFromJSON<HueGamut>(*text);
    ASSERT_TRUE(fromJSON) << fromJSON.error().description();
    EXPECT_EQ(*fromJSON, gamut);
  }
}

TEST(HueGamut, StoredGamutWithBrokenNumbersKeepsThemInPropertyListsAndIsRefusedByJSON) {
  HueGamut broken{{kNaN, 0.3}, {0.2, kInfinity}, {0.1, 0.05}};
  auto data = platform::encodeToPropertyList(broken);
  ASSERT_TRUE(data);
  auto back = platform::decodeFromPropertyList<HueGamut>(*data);
  ASSERT_TRUE(back);
  EXPECT_TRUE(std::isnan(back->red.x));
  EXPECT_EQ(back->green.y, kInfinity);
  auto text = platform::encodeToJSON(broken);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind, CodingErrorKind::invalidValue);
}

TEST(HueGamut, DecodingRequiresEveryKeyOfTheRightType) {
  struct Case {
    const char* json;
    CodingErrorKind kind;
  };
  const Case cases[] = {
      {R"({"red":{"x":1,"y":0},"green":{"x":0,"y":1}})", CodingErrorKind::keyNotFound},
      {R"({"red":{"x":1,"y":0},"green":{"x":0},"blue":{"x":0,"y":0}})", CodingErrorKind::keyNotFound},
      {R"({"red":{"x":"1","y":0},"green":{"x":0,"y":1},"blue":{"x":0,"y":0}})",
       CodingErrorKind::typeMismatch},
      {R"({"red":[1,0],"green":{"x":0,"y":1},"blue":{"x":0,"y":0}})", CodingErrorKind::typeMismatch},
      {R"({"red":{"x":1,"y":null},"green":{"x":0,"y":1},"blue":{"x":0,"y":0}})",
       CodingErrorKind::valueNotFound},
      {R"([1, 2, 3])", CodingErrorKind::typeMismatch},
  };
  for (const Case& c : cases) {
    auto decoded = platform::decodeFromJSON<HueGamut>(c.json);
    ASSERT_FALSE(decoded) << c.json;
    EXPECT_EQ(decoded.error().kind, c.kind) << c.json << ": " << decoded.error().description();
  }
  // The stored form without "blue", as a property list.
  platform::CodingDictionary partial;
  partial.set("red", *platform::encodeToValue(HueColorPoint{1, 0}));
  partial.set("green", *platform::encodeToValue(HueColorPoint{0, 1}));
  auto data = platform::writeBinaryPropertyList(platform::CodingValue(partial));
  ASSERT_TRUE(data);
  auto decoded = platform::decodeFromPropertyList<HueGamut>(*data);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().kind, CodingErrorKind::keyNotFound);
  // Whole numbers are numbers: an integer coordinate reads as a double.
  auto whole = platform::decodeFromJSON<HueGamut>(
      R"({"red":{"x":1,"y":0},"green":{"x":0,"y":1},"blue":{"x":0,"y":0}})");
  ASSERT_TRUE(whole);
  EXPECT_EQ(*whole, HueGamut::full);
}

// ---- Gamut types

TEST(HueGamutType, FromTextAndStandardTriangles) {
  EXPECT_EQ(initHueGamutTypeFromString("A"), HueGamutType::gamutA);
  EXPECT_EQ(initHueGamutTypeFromString("B"), HueGamutType::gamutB);
  EXPECT_EQ(initHueGamutTypeFromString("C"), HueGamutType::gamutC);
  for (const char* other : {"a", "c", "", "A ", "D", "other"})
    EXPECT_EQ(initHueGamutTypeFromString(other), HueGamutType::other) << other;

  EXPECT_EQ(kGamutA, (HueGamut{{0.704, 0.296}, {0.2151, 0.7106}, {0.138, 0.08}}));
  EXPECT_EQ(kGamutB, (HueGamut{{0.675, 0.322}, {0.409, 0.518}, {0.167, 0.04}}));
  EXPECT_EQ(kGamutC, (HueGamut{{0.6915, 0.3038}, {0.17, 0.7}, {0.1532, 0.0475}}));
  EXPECT_EQ(standardGamut(HueGamutType::other), HueGamut::full);
  EXPECT_EQ(HueGamut::full, (HueGamut{{1, 0}, {0, 1}, {0, 0}}));
  EXPECT_EQ(HueGamut{}, HueGamut::full);
}

// ---- Containment and closest point

TEST(HueGamut, ContainsCornersEdgesAndInsideButNothingElse) {
  for (const HueGamut& gamut : {kGamutA, kGamutB, kGamutC, HueGamut::full}) {
    for (HueColorPoint corner : {gamut.red, gamut.green, gamut.blue}) EXPECT_TRUE(gamut.contains(corner));
    EXPECT_TRUE(gamut.contains(kWhite));
    EXPECT_FALSE(gamut.contains({gamut.red.x + 0.01, gamut.red.y}));
    EXPECT_FALSE(gamut.contains({-0.01, 0.5}));
    EXPECT_FALSE(gamut.contains({kNaN, 0.3}));
    EXPECT_FALSE(gamut.contains({kInfinity, 0.3}));
    EXPECT_FALSE(gamut.contains({-kInfinity, -kInfinity}));
  }
  EXPECT_TRUE(HueGamut::full.contains({0.5, 0.5}));  // on the red-green edge
  EXPECT_TRUE(HueGamut::full.contains({0.25, 0}));   // on the blue-red edge
  // The same triangle with its corners listed the other way round.
  HueGamut mirrored{kGamutC.red, kGamutC.blue, kGamutC.green};
  EXPECT_TRUE(mirrored.contains(kWhite));
  EXPECT_FALSE(mirrored.contains({0.5, 0.5}));
}

TEST(HueGamut, ClosestPointIsTheNearestPointOfTheEdges) {
  const HueColorPoint outside[] = {{0.5, 0.5},  {0.8, 0.2},  {0, 0}, {0.3, 0.9},
                                   {-0.2, 0.3}, {0.1, 0.01}, {2, 2}};
  for (const HueGamut& gamut : {kGamutA, kGamutB, kGamutC}) {
    for (HueColorPoint point : outside) {
      HueColorPoint closest = gamut.closestPoint(point);
      EXPECT_LT(distanceToTriangle(closest, gamut), 1e-15) << point.description();
      double distance = std::hypot(point.x - closest.x, point.y - closest.y);
      EXPECT_LE(distance, sampledDistanceToTriangle(point, gamut) + 1e-15) << point.description();
    }
  }
  // Inside points go to an edge too; equal distances prefer blue->red over green->blue.
  EXPECT_EQ(HueGamut::full.closestPoint({0.2, 0.2}), (HueColorPoint{0.2, 0}));
  // Beyond a corner the corner itself, exactly.
  EXPECT_EQ(kGamutA.closestPoint({0, 0}), kGamutA.blue);
  EXPECT_EQ(kGamutC.closestPoint({0.9, 0.3}), kGamutC.red);
}

// ---- sRGB to xy

TEST(HueGamut, ColorPointFromRGB) {
  struct Case {
    const char* name;
    const HueGamut& gamut;
    double r, g, b;
    HueColorPoint expected;
  };
  // Expected values from an independent implementation of the same formulas.
  const Case cases[] = {
      // Primaries: sRGB red lies outside gamut A and is moved onto its edge;
      // green and blue lie beyond gamut A's corners; gamut C's corners
      // catch all three; the full triangle takes them as they are.
      {"red in A", kGamutA, 1, 0, 0, {0.7003975825934976, 0.299054944276408}},
      {"green in A", kGamutA, 0, 1, 0, kGamutA.green},
      {"blue in A", kGamutA, 0, 0, 1, kGamutA.blue},
      {"red in B", kGamutB, 1, 0, 0, kGamutB.red},
      {"red in C", kGamutC, 1, 0, 0, kGamutC.red},
      {"green in C", kGamutC, 0, 1, 0, kGamutC.green},
      {"blue in C", kGamutC, 0, 0, 1, kGamutC.blue},
      {"red in full", HueGamut::full, 1, 0, 0, {0.7006062331309042, 0.29930098684210532}},
      {"green in full", HueGamut::full, 0, 1, 0, {0.17241614314906031, 0.74679660852204366}},
      {"blue in full", HueGamut::full, 0, 0, 1, {0.13550301400290363, 0.039878670493547159}},
      // White and every grey: inside every gamut, unchanged.
      {"white in A", kGamutA, 1, 1, 1, kWhite},
      {"white in B", kGamutB, 1, 1, 1, kWhite},
      {"white in C", kGamutC, 1, 1, 1, kWhite},
      {"grey in C", kGamutC, 0.5, 0.5, 0.5, kWhite},
      // Secondaries: inside.
      {"yellow in C", kGamutC, 1, 1, 0, {0.43218955507136908, 0.50080632460349683}},
      {"cyan in B", kGamutB, 0, 1, 1, {0.28570327212264035, 0.27446348791166159}},
      {"magenta in A", kGamutA, 1, 0, 1, {0.37887207313212196, 0.17192291130130449}},
      // Black is (0, 0): the blue corner (blue->red wins the tie with
      // green->blue), and in the full triangle a corner of its own.
      {"black in A", kGamutA, 0, 0, 0, kGamutA.blue},
      {"black in B", kGamutB, 0, 0, 0, kGamutB.blue},
      {"black in C", kGamutC, 0, 0, 0, kGamutC.blue},
      {"black in full", HueGamut::full, 0, 0, 0, {0, 0}},
      // Components outside 0...1 are converted as they are: a negative red
      // has red's chromaticity, brighter than 1 too.
      {"-1, 0, 0 in C", kGamutC, -1, 0, 0, kGamutC.red},
      {"2, 0, 0 in A", kGamutA, 2, 0, 0, {0.7003975825934976, 0.299054944276408}},
      {"1, -1, 0 in full", HueGamut::full, 1, -1, 0, {0.7390926897872689, 0.26090731021273106}},
      // NaN components give a NaN coordinate, which counts as 0.
      {"NaN grey in C", kGamutC, kNaN, kNaN, kNaN, kGamutC.blue},
      {"NaN red in full", HueGamut::full, kNaN, 0, 0, {0, 0}},
      // An infinite component makes both coordinates NaN (infinity / infinity).
      {"infinite red in C", kGamutC, kInfinity, 0, 0, kGamutC.blue},
      {"infinite mix in C", kGamutC, kInfinity, -kInfinity, 0, kGamutC.blue},
  };
  for (const Case& c : cases) {
    HueColorPoint point = c.gamut.colorPointFromRGB(c.r, c.g, c.b);
    EXPECT_NEAR(point.x, c.expected.x, 1e-12) << c.name;
    EXPECT_NEAR(point.y, c.expected.y, 1e-12) << c.name;
    EXPECT_TRUE(c.gamut.contains(point) || distanceToTriangle(point, c.gamut) < 1e-12) << c.name;
    EXPECT_EQ(c.gamut.colorPointFromRGB(ZQVector3{c.r, c.g, c.b}), point) << c.name;
  }
  // Colour values of any model go through their RGB form.
  EXPECT_EQ(kGamutA.colorPointFromRGB(ComponentColor::rgb(1, 0, 1)), kGamutA.colorPointFromRGB(1, 0, 1));
  EXPECT_EQ(kGamutC.colorPointFromRGB(ComponentColor::hsb(0, 0, 1)), kWhite);
  EXPECT_EQ(kGamutC.colorPointFromRGB(ComponentColor::cmy(0, 1, 1)), kGamutC.red);
  // Corners come back exactly, not within rounding.
  EXPECT_EQ(kGamutC.colorPointFromRGB(0, 0, 0), kGamutC.blue);
  EXPECT_EQ(kGamutA.colorPointFromRGB(0, 1, 0), kGamutA.green);
}

// ---- xy to sRGB

TEST(HueGamut, RGBFromColorPoint) {
  struct Case {
    const char* name;
    const HueGamut& gamut;
    HueColorPoint point;
    ZQVector3 expected;
    double tolerance;
  };
  const Case cases[] = {
      // Gamut A's red is beyond sRGB: green comes out negative and stays so.
      {"red corner of A", kGamutA, kGamutA.red, {1, -0.09580374676584916, 0.005871194956336092}, 1e-12},
      {"white in C", kGamutC, kWhite, {1, 1, 1}, 2e-6},
      {"green corner of C", kGamutC, kGamutC.green, {0.0006563691841437512, 1, 0.2553422141562811}, 1e-12},
      {"blue corner of C", kGamutC, kGamutC.blue, {0.22317364146712104, -0.012985383505482905, 1}, 1e-12},
      // Outside: moved onto the edge first.
      {"outside C", kGamutC, {0.5, 0.5}, {1, 0.8675912764789223, 0.22444828319520965}, 1e-12},
      // y = 0 (the bottom edge of the full triangle): the colour of the limit y -> 0.
      {"black point of full", HueGamut::full, {0, 0}, {-3.2575316204215197, 0.20826903199734548, 1}, 1e-9},
      {"red corner of full", HueGamut::full, {1, 0}, {1, -5.515856593318669, 0.19384186955485636}, 1e-9},
      // A NaN point counts as (0, 0): gamut C's blue corner.
      {"NaN in C", kGamutC, {kNaN, kNaN}, {0.22317364146712104, -0.012985383505482905, 1}, 1e-12},
  };
  for (const Case& c : cases) {
    ZQVector3 rgb = c.gamut.rgbFromColorPoint(c.point);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(rgb[i], c.expected[i], c.tolerance) << c.name << " component " << i;
  }
  // Points whose colour sRGB can show come back from the way there and back.
  for (HueColorPoint point :
       {kWhite, HueColorPoint{0.4, 0.4}, HueColorPoint{0.3, 0.2}, HueColorPoint{0.25, 0.4}}) {
    HueColorPoint back = kGamutC.colorPointFromRGB(kGamutC.rgbFromColorPoint(point));
    EXPECT_NEAR(back.x, point.x, 1e-6) << point.description();
    EXPECT_NEAR(back.y, point.y, 1e-6) << point.description();
  }
}

// ---- Gamuts from outside

TEST(HueGamut, BrokenCornersStandForTheFullTriangle) {
  const HueGamut broken[] = {
      {{kNaN, 0.3}, kGamutC.green, kGamutC.blue},
      {kGamutC.red, {0, kInfinity}, kGamutC.blue},
      {kGamutC.red, kGamutC.green, {-kInfinity, kNaN}},
  };
  for (const HueGamut& gamut : broken) {
    SCOPED_TRACE(gamut.description());
    EXPECT_FALSE(gamut.isUsable());
    EXPECT_TRUE(gamut.contains({0.5, 0.5}));
    EXPECT_FALSE(gamut.contains({0.6, 0.6}));
    EXPECT_EQ(gamut.closestPoint({0.2, 0.2}), HueGamut::full.closestPoint({0.2, 0.2}));
    EXPECT_EQ(gamut.colorPointFromRGB(1, 1, 1), HueGamut::full.colorPointFromRGB(1, 1, 1));
    EXPECT_EQ(gamut.colorPointFromRGB(0, 0, 0), (HueColorPoint{0, 0}));
    EXPECT_EQ(gamut.rgbFromColorPoint(kWhite), HueGamut::full.rgbFromColorPoint(kWhite));
  }
  EXPECT_TRUE(kGamutA.isUsable());
}

TEST(HueGamut, DegenerateTrianglesContainNothingAndGiveTheirNearestPoint) {
  // All corners on one point: every colour becomes that point.
  HueGamut point{{0.3, 0.3}, {0.3, 0.3}, {0.3, 0.3}};
  EXPECT_FALSE(point.contains({0.3, 0.3}));
  EXPECT_EQ(point.closestPoint({0.9, kNaN}), (HueColorPoint{0.3, 0.3}));
  EXPECT_EQ(point.colorPointFromRGB(1, 0, 0), (HueColorPoint{0.3, 0.3}));
  EXPECT_EQ(point.colorPointFromRGB(0, 0, 0), (HueColorPoint{0.3, 0.3}));

  // Corners on one line: colours go onto the segment.
  HueGamut line{{0.1, 0.1}, {0.5, 0.5}, {0.3, 0.3}};
  EXPECT_FALSE(line.contains({0.3, 0.3}));
  HueColorPoint white = line.colorPointFromRGB(1, 1, 1);
  EXPECT_NEAR(white.x, 0.32587481521232364, 1e-12);
  EXPECT_NEAR(white.y, 0.32587481521232364, 1e-12);
  EXPECT_EQ(line.closestPoint({0, 0}), (HueColorPoint{0.1, 0.1}));

  // Two corners on one point: the zero-length edge must not win with a NaN candidate.
  HueGamut twoCorners{{0.7, 0.3}, {0.7, 0.3}, {0.15, 0.05}};
  HueColorPoint closest = twoCorners.closestPoint({0.4, 0.1});
  EXPECT_TRUE(closest.isFinite());
  EXPECT_LT(distanceToSegment(closest, twoCorners.blue, twoCorners.red), 1e-12);
  EXPECT_LE(std::hypot(closest.x - 0.4, closest.y - 0.1),
            sampledDistanceToTriangle({0.4, 0.1}, twoCorners) + 1e-15);

  for (const HueGamut& gamut : {point, line, twoCorners}) {
    SCOPED_TRACE(gamut.description());
    for (HueColorPoint p :
         {HueColorPoint{0.3, 0.3}, HueColorPoint{0.7, 0.3}, HueColorPoint{0, 0}, HueColorPoint{1, 0}}) {
      ZQVector3 rgb = gamut.rgbFromColorPoint(p);
      for (double component : rgb) EXPECT_TRUE(std::isfinite(component)) << p.description();
    }
  }
}

TEST(HueGamut, PointsAndCornersFarOutGiveFiniteResults) {
  // Infinite coordinates count as far out in their direction.
  EXPECT_EQ(kGamutC.closestPoint({kInfinity, 0.3}), kGamutC.red);
  EXPECT_EQ(kGamutC.closestPoint({-kInfinity, -kInfinity}), kGamutC.blue);
  EXPECT_EQ(kGamutC.closestPoint({0.2, kInfinity}), kGamutC.green);
  EXPECT_EQ(kGamutC.closestPoint({kNaN, kNaN}), kGamutC.blue);  // as (0, 0)

  // Corners near the largest doubles overflow on the way; the answers stay finite.
  constexpr double big = std::numeric_limits<double>::max();
  const HueGamut huge[] = {
      {{big, 0}, {-big, big}, {0, -big}},
      {{big, big}, {-big, -big}, {big, -big}},
      {{1e-320, 0}, {0, 1e-320}, {0, 0}},
  };
  for (const HueGamut& gamut : huge) {
    SCOPED_TRACE(gamut.description());
    for (HueColorPoint p :
         {HueColorPoint{0.3, 0.3}, HueColorPoint{kInfinity, -kInfinity}, HueColorPoint{big, big}}) {
      EXPECT_TRUE(gamut.closestPoint(p).isFinite()) << p.description();
      EXPECT_TRUE(gamut.colorPointFromRGB(p.x, p.y, 0.5).isFinite()) << p.description();
      for (double component : gamut.rgbFromColorPoint(p))
        EXPECT_TRUE(std::isfinite(component)) << p.description();
    }
  }
}

// ---- Colour temperature, capabilities, reachability

TEST(HueColorTemperature, ConvertsBothWaysAndRefusesZero) {
  ASSERT_TRUE(convertColorTemperature(153.0));
  EXPECT_NEAR(*convertColorTemperature(153.0), 6535.947712418301, 1e-9);
  EXPECT_EQ(convertColorTemperature(4000.0), 250.0);
  EXPECT_EQ(convertColorTemperature(250.0f), 4000.0f);
  EXPECT_EQ(convertColorTemperature(kInfinity), 0.0);
  EXPECT_EQ(convertColorTemperature(0.0), std::nullopt);
  EXPECT_EQ(convertColorTemperature(-0.0), std::nullopt);
  EXPECT_EQ(convertColorTemperature(0.0f), std::nullopt);
  static_assert(*convertColorTemperature(500.0) == 2000.0);
}

TEST(HueCapabilities, MembersAndSetAlgebra) {
  EXPECT_EQ(HueCapabilities::dimming.rawValue, 2);
  EXPECT_EQ(HueCapabilities::colorTemperature.rawValue, 4);
  EXPECT_EQ(HueCapabilities::color.rawValue, 8);
  EXPECT_EQ(HueCapabilities::dynamics.rawValue, 1024);
  EXPECT_EQ(HueCapabilities::gradient.rawValue, 2048);
  constexpr auto all = HueCapabilities::allCases();
  const std::vector<std::int64_t> order{all[0].rawValue, all[1].rawValue, all[2].rawValue, all[3].rawValue,
                                        all[4].rawValue};
  EXPECT_EQ(order, (std::vector<std::int64_t>{2, 8, 4, 1024, 2048}));

  HueCapabilities light{HueCapabilities::dimming, HueCapabilities::color};
  EXPECT_EQ(light.rawValue, 10);
  EXPECT_TRUE(light.contains(HueCapabilities::color));
  EXPECT_FALSE(light.contains(HueCapabilities::colorTemperature));
  EXPECT_FALSE(light.contains({HueCapabilities::color, HueCapabilities::gradient}));
  EXPECT_TRUE(light.insert(HueCapabilities::gradient));
  EXPECT_FALSE(light.insert(HueCapabilities::gradient));
  EXPECT_TRUE(light.remove(HueCapabilities::dimming));
  EXPECT_FALSE(light.remove(HueCapabilities::dimming));
  EXPECT_EQ(light, (HueCapabilities{HueCapabilities::color, HueCapabilities::gradient}));
  EXPECT_EQ((light & HueCapabilities::color), HueCapabilities::color);
  EXPECT_EQ((light ^ HueCapabilities::color), HueCapabilities::gradient);
  EXPECT_EQ(light.subtracting(HueCapabilities::color), HueCapabilities::gradient);
  EXPECT_TRUE(HueCapabilities::color.isSubset(light));
  EXPECT_TRUE(light.isDisjoint(HueCapabilities::dynamics));
  EXPECT_TRUE(HueCapabilities{}.isEmpty());
}

TEST(HueReachability, FromZigbeeStatus) {
  struct Case {
    const char* status;
    HueReachability expected;
  };
  const Case cases[] = {
      {"connected", HueReachability::reachable},
      {"disconnected", HueReachability::unreachable},
      {"connectivity_issue", HueReachability::unreachable},
      {"unidirectional_incoming", HueReachability::unknown},
      {"Connected", HueReachability::unknown},
      {"", HueReachability::unknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(initHueReachabilityFromZigbeeStatus(c.status), c.expected) << c.status;
  EXPECT_EQ(allCases<HueReachability>().size(), 3u);
  EXPECT_EQ(allCases<HueReachability>().front(), HueReachability::unknown);
}
