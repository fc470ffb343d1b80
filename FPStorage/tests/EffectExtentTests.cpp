#include "FPStorage/EffectExtent.h"

#include "platform/coding/Coding.h"
#include "platform/coding/tests/support/CodingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

namespace tarnovel {

// Readable values in failure messages.
void PrintTo(const EffectExtent::BeamsExtent& beams, std::ostream* stream);
void PrintTo(const EffectExtent& extent, std::ostream* stream) {
  auto tree = platform::encodeToValue(extent);
  *stream << (tree ? tree->description() : "<unwritable extent>");
}
void PrintTo(const EffectExtent::BeamsExtent& beams, std::ostream* stream) {
  auto tree = platform::encodeToValue(beams);
  *stream << (tree ? tree->description() : "<unwritable beams>");
}

namespace effect_extent_tests {

using platform::CodingErrorKind;
using platform::CodingPathComponent;
using platform::CodingValue;
using platform::IndexSet;
using platform::UUID;
using Beams = EffectExtent::BeamsExtent;

const UUID kA = *UUID::fromString("0F8FAD5B-D9CB-469F-A165-70867728950E");
const UUID kB = *UUID::fromString("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
const UUID kC = *UUID::fromString("F47AC10B-58CC-4372-A567-0E02B2C3D479");

using tarnovel::test::json;

// An extent exactly as an archive gives it, entries that cover no beam
// included (the operations never make those).
EffectExtent decoded(std::string_view form) {
  auto extent = platform::decodeFromValue<EffectExtent>(json(form));
  EXPECT_TRUE(extent) << form << ": " << extent.error().description();
  return extent ? *extent : EffectExtent();
}

std::string describe(const Beams& beams) {
  switch (beams.kind()) {
    case Beams::Kind::none:
      return "none";
    case Beams::Kind::all:
      return "all";
    case Beams::Kind::specific: {
      std::string text = "specific{";
      for (auto index : beams.indexes().indexes()) text += std::to_string(index) + ",";
      return text + "}";
    }
  }
  return "?";
}

// ---- Setting and reading one fixture ----

TEST(EffectExtent, NewExtentCoversNothing) {
  EffectExtent extent;
  EXPECT_TRUE(extent.isEmpty());
  EXPECT_EQ(extent.fixtureCount(), 0u);
  EXPECT_FALSE(extent.includesFixture(kA));
  EXPECT_EQ(extent.beamsExtentForFixture(kA), Beams::none());
  EXPECT_TRUE(extent.fixtureIDs().empty());
  EXPECT_TRUE(extent.fixtureIDSet().empty());
}

TEST(EffectExtent, SettingBeamsKeepsOnlyFixturesCoveredByABeam) {
  struct Case {
    std::optional<Beams> before;  // the fixture's entry before, if any
    Beams set;
    bool included;  // the fixture has an entry afterwards
    Beams read;     // what beamsExtentForFixture gives afterwards
  };
  const Beams someBeams = Beams::specific(IndexSet{0, 2});
  const Case cases[] = {
      {std::nullopt, Beams::all(), true, Beams::all()},
      {std::nullopt, someBeams, true, someBeams},
      {std::nullopt, Beams::none(), false, Beams::none()},
      {std::nullopt, Beams::specific({}), false, Beams::none()},
      {Beams::all(), someBeams, true, someBeams},
      {someBeams, Beams::all(), true, Beams::all()},
      {someBeams, Beams::none(), false, Beams::none()},
      {Beams::all(), Beams::specific({}), false, Beams::none()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.before.value_or(Beams::none())) + " then " + describe(c.set));
    EffectExtent extent;
    extent.setBeamsForFixture(Beams::all(), kB);
    if (c.before) extent.setBeamsForFixture(*c.before, kA);
    const EffectExtent untouchedB = [&] {
      EffectExtent other;
      other.setBeamsForFixture(Beams::all(), kB);
      return other;
    }();

    extent.setBeamsForFixture(c.set, kA);
    EXPECT_EQ(extent.includesFixture(kA), c.included);
    EXPECT_EQ(extent.beamsExtentForFixture(kA), c.read);
    EXPECT_EQ(extent.fixtureCount(), c.included ? 2u : 1u);
    EXPECT_EQ(extent.beamsExtentForFixture(kB), Beams::all());
    if (!c.included) {
      EXPECT_EQ(extent, untouchedB);
    }
  }
}

TEST(EffectExtent, AllBeamsOfFixturesGivesOneEntryPerFixture) {
  const EffectExtent extent = EffectExtent::allBeamsOfFixtures({kA, kB, kA});
  EXPECT_EQ(extent.fixtureCount(), 2u);
  EXPECT_EQ(extent.beamsExtentForFixture(kA), Beams::all());
  EXPECT_EQ(extent.beamsExtentForFixture(kB), Beams::all());
  EXPECT_EQ(extent.fixtureIDSet(), (std::unordered_set<UUID>{kA, kB}));
  std::vector<UUID> ids = extent.fixtureIDs();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<UUID>{kA, kB}));

  const std::unordered_set<UUID> fromSet{kC, kA};
  EXPECT_EQ(EffectExtent::allBeamsOfFixtures(fromSet).fixtureIDSet(), fromSet);
}

TEST(EffectExtent, RemoveAllLeavesTheEmptyExtent) {
  EffectExtent extent = EffectExtent::allBeamsOfFixtures({kA, kB});
  extent.removeAll();
  EXPECT_TRUE(extent.isEmpty());
  EXPECT_EQ(extent, EffectExtent());
  EXPECT_EQ(std::hash<EffectExtent>{}(extent), std::hash<EffectExtent>{}(EffectExtent()));
}

TEST(EffectExtent, ModifyingOneFixtureWritesTheResultBack) {
  EffectExtent extent;
  extent.modifyBeamsForFixture(kA, [](Beams& beams) {
    EXPECT_EQ(beams, Beams::none());
    beams = Beams::specific(IndexSet{3});
  });
  EXPECT_EQ(extent.beamsExtentForFixture(kA), Beams::specific(IndexSet{3}));

  // Narrowing to no beam removes the entry, as setting does.
  const bool result = extent.modifyBeamsForFixture(kA, [](Beams& beams) {
    beams = Beams::specific(beams.indexes().subtracting(IndexSet{3}));
    return true;
  });
  EXPECT_TRUE(result);
  EXPECT_FALSE(extent.includesFixture(kA));

  // A modification abandoned by an exception is written back all the same.
  EXPECT_THROW(extent.modifyBeamsForFixture(kB,
                                            [](Beams& beams) {
                                              beams = Beams::all();
                                              throw std::runtime_error("abandoned");
                                            }),
               std::runtime_error);
  EXPECT_EQ(extent.beamsExtentForFixture(kB), Beams::all());
}

// ---- Value semantics ----

TEST(EffectExtent, CopiesShareTheirEntriesUntilOneChanges) {
  EffectExtent original = EffectExtent::allBeamsOfFixtures({kA, kB});
  EffectExtent copy = original;
  EXPECT_EQ(&copy.beamsByFixtureID(), &original.beamsByFixtureID());

  // Removing a fixture that is not there changes nothing and copies nothing.
  copy.setBeamsForFixture(Beams::none(), kC);
  EXPECT_EQ(&copy.beamsByFixtureID(), &original.beamsByFixtureID());

  copy.setBeamsForFixture(Beams::specific(IndexSet{1}), kA);
  copy.setBeamsForFixture(Beams::none(), kB);
  EXPECT_NE(&copy.beamsByFixtureID(), &original.beamsByFixtureID());
  EXPECT_EQ(original, EffectExtent::allBeamsOfFixtures({kA, kB}));
  EXPECT_EQ(copy.fixtureCount(), 1u);
  EXPECT_EQ(copy.beamsExtentForFixture(kA), Beams::specific(IndexSet{1}));

  // An extent that holds its entries alone changes them in place.
  const auto* before = &copy.beamsByFixtureID();
  copy.setBeamsForFixture(Beams::all(), kC);
  EXPECT_EQ(&copy.beamsByFixtureID(), before);
}

TEST(EffectExtent, CopiesOnOtherThreadsSeeTheirOwnValue) {
  const EffectExtent shared = EffectExtent::allBeamsOfFixtures({kA, kB});
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        EffectExtent mine = shared;
        mine.setBeamsForFixture(Beams::specific(IndexSet{static_cast<std::uint64_t>(t)}), kA);
        if (mine.beamsExtentForFixture(kA) != Beams::specific(IndexSet{static_cast<std::uint64_t>(t)}) ||
            mine.beamsExtentForFixture(kB) != Beams::all())
          ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
  EXPECT_EQ(shared, EffectExtent::allBeamsOfFixtures({kA, kB}));
}

TEST(EffectExtent, EqualityAndHashIgnoreTheOrderOfSetting) {
  EffectExtent first;
  first.setBeamsForFixture(Beams::all(), kA);
  first.setBeamsForFixture(Beams::specific(IndexSet{0, 1, 5}), kB);
  first.setBeamsForFixture(Beams::specific(IndexSet{9}), kC);

  EffectExtent second;
  second.setBeamsForFixture(Beams::specific(IndexSet{9}), kC);
  second.setBeamsForFixture(Beams::specific(IndexSet{5, 1, 0}), kB);
  second.setBeamsForFixture(Beams::specific(IndexSet{2}), kA);
  second.setBeamsForFixture(Beams::all(), kA);

  EXPECT_EQ(first, second);
  EXPECT_EQ(std::hash<EffectExtent>{}(first), std::hash<EffectExtent>{}(second));

  // Each difference counts: another case, other indexes, another fixture.
  EffectExtent other = first;
  other.setBeamsForFixture(Beams::specific(IndexSet{0}), kA);
  EXPECT_NE(other, first);
  other = first;
  other.setBeamsForFixture(Beams::specific(IndexSet{0, 1}), kB);
  EXPECT_NE(other, first);
  other = first;
  other.setBeamsForFixture(Beams::none(), kC);
  EXPECT_NE(other, first);

  EXPECT_NE(Beams::all(), Beams::specific(IndexSet{0}));
  EXPECT_NE(Beams::none(), Beams::specific({}));
  EXPECT_NE(std::hash<Beams>{}(Beams::none()), std::hash<Beams>{}(Beams::all()));
  EXPECT_EQ(std::hash<Beams>{}(Beams::specific(IndexSet{1, 2})),
            std::hash<Beams>{}(Beams::specific(IndexSet{2, 1})));
}

// ---- Intersection ----

TEST(EffectExtent, IntersectionCombinesTheBeamsOfCommonFixtures) {
  struct Case {
    std::string_view left;   // kA's entry in the left extent, as an archive form
    std::string_view right;  // the same for the right extent
    std::optional<Beams> result;
  };
  const Case cases[] = {
      {R"({"all": {}})", R"({"all": {}})", Beams::all()},
      {R"({"all": {}})", R"({"specific": {"_0": [[0, 1], [2, 1]]}})", Beams::specific(IndexSet{0, 2})},
      {R"({"specific": {"_0": [[0, 2]]}})", R"({"specific": {"_0": [[2, 2]]}})", std::nullopt},
      {R"({"specific": {"_0": [[0, 2]]}})", R"({"specific": {"_0": [[1, 2]]}})",
       Beams::specific(IndexSet{1})},
      // Entries that cover no beam come only from archives; the result drops them.
      {R"({"none": {}})", R"({"all": {}})", std::nullopt},
      {R"({"specific": {"_0": []}})", R"({"all": {}})", std::nullopt},
      {R"({"none": {}})", R"({"none": {}})", std::nullopt},
  };
  const std::string key = "\"" + kA.uuidString() + "\"";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " with " + std::string(c.right));
    // kB is only on the left, kC only on the right: neither is in the result.
    const EffectExtent left =
        decoded("{" + key + ": " + std::string(c.left) + R"(, ")" + kB.uuidString() + R"(": {"all": {}}})");
    const EffectExtent right =
        decoded("{" + key + ": " + std::string(c.right) + R"(, ")" + kC.uuidString() + R"(": {"all": {}}})");
    const EffectExtent leftBefore = left;
    const EffectExtent rightBefore = right;

    for (const EffectExtent& result : {left.intersection(right), right.intersection(left)}) {
      EXPECT_FALSE(result.includesFixture(kB));
      EXPECT_FALSE(result.includesFixture(kC));
      EXPECT_EQ(result.includesFixture(kA), c.result.has_value());
      EXPECT_EQ(result.fixtureCount(), c.result ? 1u : 0u);
      if (c.result) {
        EXPECT_EQ(result.beamsExtentForFixture(kA), *c.result) << describe(result.beamsExtentForFixture(kA));
      }
    }
    EXPECT_EQ(left, leftBefore);
    EXPECT_EQ(right, rightBefore);
  }
}

TEST(EffectExtent, IntersectionWithTheEmptyExtentIsEmpty) {
  const EffectExtent extent = EffectExtent::allBeamsOfFixtures({kA, kB});
  EXPECT_TRUE(extent.intersection(EffectExtent()).isEmpty());
  EXPECT_TRUE(EffectExtent().intersection(extent).isEmpty());
  EXPECT_EQ(extent.intersection(extent), extent);
}

TEST(EffectExtent, BeamsIntersectAGivenSet) {
  struct Case {
    Beams beams;
    IndexSet given;
    bool expected;
  };
  const Case cases[] = {
      {Beams::all(), {}, true},
      {Beams::all(), IndexSet{4}, true},
      {Beams::none(), {}, false},
      {Beams::none(), IndexSet{4}, false},
      {Beams::specific(IndexSet{1, 2}), {}, false},
      {Beams::specific({}), {}, false},
      {Beams::specific(IndexSet{1, 2}), IndexSet{2, 9}, true},
      {Beams::specific(IndexSet{1, 2}), IndexSet{3, 9}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.beams.intersects(c.given), c.expected)
        << describe(c.beams) << " with " << describe(Beams::specific(c.given));
}

// ---- Serialised form ----

// The exact form in the value tree and in a binary property list, and the
// extent read back from the property list.
void expectForm(const EffectExtent& extent, std::string_view form) {
  auto tree = platform::encodeToValue(extent);
  ASSERT_TRUE(tree) << tree.error().description();
  EXPECT_EQ(*tree, json(form)) << tree->description();
  auto data = platform::encodeToPropertyList(extent);
  ASSERT_TRUE(data) << data.error().description();
  ASSERT_GE(data->size(), 8u);
  EXPECT_EQ(std::string(data->begin(), data->begin() + 8), "bplist00");
  auto plist = platform::readPropertyList(*data);
  ASSERT_TRUE(plist) << plist.error().description();
  EXPECT_EQ(*plist, json(form));
  auto back = platform::decodeFromPropertyList<EffectExtent>(*data);
  ASSERT_TRUE(back) << back.error().description();
  EXPECT_EQ(*back, extent);
}

TEST(EffectExtentForm, IsTheDictionaryKeyedByUUIDText) {
  expectForm(EffectExtent(), "{}");

  EffectExtent extent;
  extent.setBeamsForFixture(Beams::specific(IndexSet{0, 1, 2, 7}), kB);
  extent.setBeamsForFixture(Beams::all(), kA);
  expectForm(extent, R"({
    "0F8FAD5B-D9CB-469F-A165-70867728950E": {"all": {}},
    "7C9E6679-7425-40DE-944B-E07FC1F90AE7": {"specific": {"_0": [[0, 3], [7, 1]]}}
  })");

  // Keys come in ascending UUID order, whatever the order of setting.
  auto tree = platform::encodeToValue(extent);
  ASSERT_TRUE(tree);
  const auto& entries = tree->dictionaryValue()->entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].first, kA.uuidString());
  EXPECT_EQ(entries[1].first, kB.uuidString());

  // Indexes far beyond any fixture's beams survive as they are.
  EffectExtent wide;
  wide.setBeamsForFixture(Beams::specific(IndexSet::fromRanges({{1ull << 40, 3}, {5, 1}})), kC);
  expectForm(
      wide,
      R"({"F47AC10B-58CC-4372-A567-0E02B2C3D479": {"specific": {"_0": [[5, 1], [1099511627776, 3]]}}})");
}

TEST(EffectExtentForm, BeamsAreTheCaseNameOverItsValues) {
  EXPECT_EQ(*platform::encodeToValue(Beams::none()), json(R"({"none": {}})"));
  EXPECT_EQ(*platform::encodeToValue(Beams::all()), json(R"({"all": {}})"));
  EXPECT_EQ(*platform::encodeToValue(Beams::specific(IndexSet{4})),
            json(R"({"specific": {"_0": [[4, 1]]}})"));
  EXPECT_EQ(*platform::encodeToValue(Beams::specific({})), json(R"({"specific": {"_0": []}})"));
}

TEST(EffectExtentForm, ReadingKeepsEntriesThatCoverNoBeam) {
  const EffectExtent extent = decoded(R"({
    "0F8FAD5B-D9CB-469F-A165-70867728950E": {"none": {}},
    "7C9E6679-7425-40DE-944B-E07FC1F90AE7": {"specific": {"_0": []}},
    "f47ac10b-58cc-4372-a567-0e02b2c3d479": {"all": {}, "other": 3}
  })");
  EXPECT_EQ(extent.fixtureCount(), 3u);
  EXPECT_TRUE(extent.includesFixture(kA));
  EXPECT_EQ(extent.beamsExtentForFixture(kA), Beams::none());
  EXPECT_TRUE(extent.includesFixture(kB));
  EXPECT_EQ(extent.beamsExtentForFixture(kB), Beams::specific({}));
  // Lower-case UUID texts read too; unrelated keys beside the case are ignored.
  EXPECT_EQ(extent.beamsExtentForFixture(kC), Beams::all());

  // Such an extent differs from one without those entries, and intersecting
  // drops them.
  EXPECT_NE(extent, EffectExtent::allBeamsOfFixtures({kC}));
  EXPECT_EQ(extent.intersection(EffectExtent::allBeamsOfFixtures({kA, kB, kC})),
            EffectExtent::allBeamsOfFixtures({kC}));

  // Written again, the entries stay.
  auto again = platform::decodeFromPropertyList<EffectExtent>(*platform::encodeToPropertyList(extent));
  ASSERT_TRUE(again) << again.error().description();
  EXPECT_EQ(*again, extent);
}

TEST(EffectExtentForm, DamagedFormsFailWithAnErrorWhereTheDamageIs) {
  const std::string a = kA.uuidString();
  const auto at = [](std::initializer_list<std::string_view> keys) {
    platform::CodingPath path;
    for (std::string_view key : keys) path.push_back(CodingPathComponent::forKey(key));
    return path;
  };
  struct Case {
    std::string form;
    CodingErrorKind kind;
    platform::CodingPath path;
    std::string_view description;  // the fixed text of the error, where there is one
  };
  const std::string keyCountError = "Invalid number of keys found, expected one.";
  const Case cases[] = {
      {"[]", CodingErrorKind::typeMismatch, {}, ""},
      {R"("extent")", CodingErrorKind::typeMismatch, {}, ""},
      {"null", CodingErrorKind::valueNotFound, {}, ""},
      {R"({"not-a-uuid": {"all": {}}})", CodingErrorKind::dataCorrupted, at({"not-a-uuid"}), ""},
      {R"({")" + a + R"(": null})", CodingErrorKind::valueNotFound, at({a}), ""},
      {R"({")" + a + R"(": "all"})", CodingErrorKind::typeMismatch, at({a}), ""},
      {R"({")" + a + R"(": {"all": {}, "none": {}}})", CodingErrorKind::typeMismatch, at({a}), keyCountError},
      {R"({")" + a + R"(": {}})", CodingErrorKind::typeMismatch, at({a}), keyCountError},
      {R"({")" + a + R"(": {"everything": {}}})", CodingErrorKind::typeMismatch, at({a}), keyCountError},
      {R"({")" + a + R"(": {"all": []}})", CodingErrorKind::typeMismatch, at({a, "all"}), ""},
      {R"({")" + a + R"(": {"none": 1}})", CodingErrorKind::typeMismatch, at({a, "none"}), ""},
      {R"({")" + a + R"(": {"specific": {}}})", CodingErrorKind::keyNotFound, at({a, "specific", "_0"}), ""},
      {R"({")" + a + R"(": {"specific": {"_0": "1-3"}}})", CodingErrorKind::typeMismatch,
       at({a, "specific", "_0"}), ""},
      {R"({")" + a + R"(": {"specific": {"_0": [[1]]}}})", CodingErrorKind::dataCorrupted, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    // Through the property-list back end, as the effect's archive holds it.
    auto data = platform::writeBinaryPropertyList(json(c.form));
    ASSERT_TRUE(data);
    auto read = platform::decodeFromPropertyList<EffectExtent>(*data);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, c.kind) << read.error().description();
    if (!c.path.empty()) {
      EXPECT_EQ(read.error().codingPath, c.path) << read.error().description();
    }
    if (!c.description.empty()) {
      EXPECT_EQ(read.error().debugDescription, c.description);
      EXPECT_NE(read.error().typeName.find("BeamsExtent"), std::string::npos) << read.error().typeName;
    }
  }
}

TEST(EffectExtentForm, BrokenBytesGiveAnErrorAndNoCrash) {
  EffectExtent extent;
  extent.setBeamsForFixture(Beams::all(), kA);
  extent.setBeamsForFixture(Beams::specific(IndexSet{0, 1, 2, 7, 40}), kB);
  auto data = platform::encodeToPropertyList(extent);
  ASSERT_TRUE(data);

  // Every truncation fails; every single-byte change either fails or reads
  // some extent, never crashes or hangs.
  for (std::size_t length = 0; length < data->size(); ++length) {
    auto read = platform::decodeFromPropertyList<EffectExtent>(std::span(data->data(), length));
    EXPECT_FALSE(read) << "length " << length;
  }
  std::size_t failures = 0;
  for (std::size_t position = 0; position < data->size(); ++position) {
    for (std::uint8_t flip : {0x01, 0x10, 0x80, 0xFF}) {
      platform::Data broken = *data;
      broken[position] ^= flip;
      if (!platform::decodeFromPropertyList<EffectExtent>(broken)) ++failures;
    }
  }
  EXPECT_GT(failures, 0u);

  auto garbage =
      platform::decodeFromPropertyList<EffectExtent>(platform::Data{'n', 'o', 't', ' ', 'a', 'n', 'y'});
  ASSERT_FALSE(garbage);
  EXPECT_EQ(garbage.error().kind, CodingErrorKind::dataCorrupted);
}

}  // namespace effect_extent_tests
}  // namespace tarnovel
