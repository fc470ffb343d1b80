#include "TarnovelBase/ColorGels.h"
#include "TarnovelBase/NamedColors.h"
#include "TarnovelBase/ZQColor.h"

#include "platform/files/Files.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

using namespace tarnovel;
namespace fs = std::filesystem;

namespace {

std::vector<std::int64_t> numbersOf(const ColorGelTable& table, std::string_view manufacturer) {
  std::vector<std::int64_t> numbers;
  auto list = table.lists.find(manufacturer);
  if (list == table.lists.end()) return numbers;
  for (const auto& gel : list->second) numbers.push_back(gel->index());
  return numbers;
}

std::size_t parseErrors(const platform::LogCapture& capture) {
  std::size_t count = 0;
  for (const auto& record : capture.records())
    if (record.message.find("Could not parse Color Gels.tsv!") != std::string::npos) ++count;
  return count;
}

}  // namespace

// ---- Reading the gel file

TEST(ColorGelTable, RowsByMakerAndNumberListedInAscendingNumber) {
  platform::LogCapture capture;
  ColorGelTable table = parseColorGelTable(
      "Roscolux\t80\tPrimary Blue\t0%\t20%\t85%\n"
      "Lee Filters\t106\tPrimary Red\t90%\t0%\t5%\n"
      "Roscolux\t2\tBastard Amber\t100%\t80%\t65%\n"
      "Roscolux\t-1\tTest Minus\t150%\t-20%\t+50%\n"
      "Roscolux\t+7\tPale Yellow\t100%\t100%\t75%\n");
  EXPECT_EQ(parseErrors(capture), 0u);
  EXPECT_EQ(numbersOf(table, "Roscolux"), (std::vector<std::int64_t>{-1, 2, 7, 80}));
  EXPECT_EQ(numbersOf(table, "Lee Filters"), std::vector<std::int64_t>{106});

  const auto& red = table.byManufacturer.at("Lee Filters").at(106);
  EXPECT_EQ(red->manufacturer(), "Lee Filters");
  EXPECT_EQ(red->name(), "Primary Red");
  EXPECT_EQ(red->components(), (ZQVector3{0.9, 0, 0.05}));
  // Percentages beyond 0...100 are clamped by the colour.
  EXPECT_EQ(table.byManufacturer.at("Roscolux").at(-1)->components(), (ZQVector3{1, 0, 0.5}));
}

TEST(ColorGelTable, DamagedRowsAreSkippedAndLogged) {
  platform::LogCapture capture;
  ColorGelTable table = parseColorGelTable(
      "Lee Filters\t1\tOne\t1%\t2%\t3%\n"
      "Lee Filters\t 2\tSpace After A Tab\t1%\t2%\t3%\n"
      "Lee Filters\t3\tCarriage Return\t1%\t2%\t3%\r\n"
      "Lee Filters\t4\tNo Percent\t1\t2%\t3%\n"
      "Lee Filters\t5\t\t1%\t2%\t3%\n"
      "\t6\tNo Maker\t1%\t2%\t3%\n"
      "Lee Filters\t7\tSeven Fields\t1%\t2%\t3%\textra\n"
      "Lee Filters\t8\tFive Fields\t1%\t2%\n"
      "Lee Filters\t99999999999999999999\tToo Big\t1%\t2%\t3%\n"
      "Lee Filters\tx9\tNot A Number\t1%\t2%\t3%\n"
      "\n"
      "Lee Filters\t10\tTen\t1%\t2%\t3%\n"
      "Lee Filters\t11\tNo Line Feed\t1%\t2%\t3%");
  EXPECT_EQ(numbersOf(table, "Lee Filters"), (std::vector<std::int64_t>{1, 10}));
  EXPECT_EQ(parseErrors(capture), 11u);
  EXPECT_TRUE(capture.contains("ERROR: Could not parse Color Gels.tsv! Line 2 is damaged and skipped."));
  EXPECT_TRUE(capture.contains("Line 13 lacks its line feed"));
}

TEST(ColorGelTable, LaterRowsReplaceEarlierOnes) {
  ColorGelTable table = parseColorGelTable(
      "GamColor\t850\tOld Name\t0%\t0%\t100%\n"
      "GamColor\t850\tPrimary Blue\t0%\t25%\t85%\n");
  ASSERT_EQ(table.lists.at("GamColor").size(), 1u);
  EXPECT_EQ(table.lists.at("GamColor")[0]->name(), "Primary Blue");
  EXPECT_EQ(table.byManufacturer.at("GamColor").at(850), table.lists.at("GamColor")[0]);
}

TEST(ColorGelTable, EmptyFileGivesEmptyTablesQuietly) {
  platform::LogCapture capture;
  ColorGelTable table = parseColorGelTable("");
  EXPECT_TRUE(table.byManufacturer.empty());
  EXPECT_TRUE(table.lists.empty());
  EXPECT_TRUE(capture.records().empty());
}

TEST(ColorGelTable, UnreadableFilesGiveNoTable) {
  const fs::path folder = fs::temp_directory_path() / ("tarnovel-colorgels-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  platform::LogCapture capture;
  EXPECT_FALSE(loadColorGelTable(folder / "missing.tsv").has_value());
  EXPECT_TRUE(capture.contains("ERROR: Could not read Color Gels.tsv!"));

  capture.clear();
  ASSERT_TRUE(platform::writeFileAtomically(folder / "latin1.tsv", "Lee Filters\t1\tCaf\xe9\t1%\t2%\t3%\n")
                  .has_value());
  EXPECT_FALSE(loadColorGelTable(folder / "latin1.tsv").has_value());
  EXPECT_TRUE(capture.contains("ERROR: Could not read Color Gels.tsv!"));

  ASSERT_TRUE(platform::writeFileAtomically(folder / "good.tsv", "Lee Filters\t1\tCaf\xc3\xa9\t1%\t2%\t3%\n")
                  .has_value());
  auto good = loadColorGelTable(folder / "good.tsv");
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(good->byManufacturer.at("Lee Filters").at(1)->name(), "Caf\xc3\xa9");
  fs::remove_all(folder);
}

// ---- The shipped gel table

TEST(ColorGels, TheShippedTableReadsCleanlyWithThreeMakers) {
  platform::LogCapture capture;
  auto table = loadColorGelTable(platform::findResource(std::string(kColorGelsResourceName)));
  ASSERT_TRUE(table.has_value());
  EXPECT_TRUE(capture.records().empty());
  for (auto manufacturer : {kGelManufacturerLee, kGelManufacturerGam, kGelManufacturerRosco}) {
    EXPECT_GE(numbersOf(*table, manufacturer).size(), 30u) << manufacturer;
  }
  EXPECT_EQ(table->byManufacturer.size(), 3u);
}

TEST(ColorGels, Lookups) {
  auto red = ZQColor::indexedColorWithManufacturer("Lee Filters", 106);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->name(), "Primary Red");
  EXPECT_EQ(red, ZQColor::indexedColorWithManufacturer("Lee Filters", 106));
  EXPECT_EQ(ZQColor::indexedColorWithManufacturer("Lee Filters", 999999), nullptr);
  EXPECT_EQ(ZQColor::indexedColorWithManufacturer("Lee", 106), nullptr);

  const auto* rosco = ZQColor::indexedColorsForManufacturer("Roscolux");
  ASSERT_NE(rosco, nullptr);
  EXPECT_TRUE(std::is_sorted(rosco->begin(), rosco->end(),
                             [](const auto& a, const auto& b) { return a->compare(*b) < 0; }));
  EXPECT_EQ(ZQColor::indexedColorsForManufacturer("Rosco"), nullptr);

  EXPECT_EQ(ZQColor::shortNameForManufacturer("Lee Filters"), "Lee");
  EXPECT_EQ(ZQColor::shortNameForManufacturer("GamColor"), "Gam");
  EXPECT_EQ(ZQColor::shortNameForManufacturer("Roscolux"), "Rosco");
  EXPECT_EQ(ZQColor::shortNameForManufacturer("Apollo"), std::nullopt);
  EXPECT_EQ(ZQColor::localizedNameForManufacturer("Lee Filters"), "Lee Filters");
  EXPECT_EQ(ZQColor::localizedNameForManufacturer("Roscolux"), "Rosco");
  EXPECT_EQ(ZQColor::localizedNameForManufacturer("Apollo"), std::nullopt);
}

// ---- Named colours

TEST(NamedColors, TheTable) {
  const auto& table = ZQColor::namedColorsTable();
  EXPECT_EQ(table.size(), 30u);
  for (const auto& [key, color] : table) {
    SCOPED_TRACE(key);
    ASSERT_NE(color, nullptr);
    if (key == "lime") {
      EXPECT_EQ(color->className(), "ZQHSBColor");
    } else if (dynamic_cast<const ZQComponentColor*>(color.get())) {
      EXPECT_EQ(color->className(), "ZQRGBColor");
    }
  }
  auto expectRGB = [](std::string_view name, ZQVector3 rgb) {
    auto color = std::dynamic_pointer_cast<const ZQRGBColor>(ZQColor::colorNamed(name));
    ASSERT_NE(color, nullptr) << name;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(color->components()[i], rgb[i], 1e-12) << name;
  };
  expectRGB("white", {1, 1, 1});
  expectRGB("black", {0, 0, 0});
  expectRGB("red", {1, 0, 0});
  expectRGB("light-red", {1, 0.5, 0.5});
  expectRGB("yellow", {1, 1, 0});
  expectRGB("light-blue", ZQHSBToRGB(ZQVector3{220.0 / 360, 0.5, 1}));
  expectRGB("amber", ZQHSBToRGB(ZQVector3{0.111, 0.859, 0.984}));

  auto lime = std::dynamic_pointer_cast<const ZQHSBColor>(ZQColor::colorNamed("lime"));
  ASSERT_NE(lime, nullptr);
  EXPECT_EQ(lime->components(), (ZQVector3{0.21666666666666667, 0.8, 1}));
  EXPECT_TRUE(ZQColor::colorNamed("violet")->isEqual(*ZQColor::colorNamed("purple")));

  auto cto = std::dynamic_pointer_cast<const ZQCorrectionColor>(ZQColor::colorNamed("cto"));
  ASSERT_NE(cto, nullptr);
  EXPECT_EQ(cto->type(), 0);
  EXPECT_EQ(cto->temperature(), 0);
  EXPECT_EQ(std::dynamic_pointer_cast<const ZQCorrectionColor>(ZQColor::colorNamed("ctb"))->type(), 1);
  EXPECT_EQ(ZQColor::colorNamed("random"), ZQColor::specialColorWithName("Random"));
  EXPECT_EQ(ZQColor::colorNamed("soundcontrol"), ZQColor::specialColorWithName("Sound-Controlled"));
  EXPECT_EQ(ZQColor::colorNamed("rainbow-cw"), ZQColor::specialColorWithName("Rainbow CW"));
  EXPECT_EQ(ZQColor::colorNamed("rainbow-ccw"), ZQColor::specialColorWithName("Rainbow CCW"));
  EXPECT_EQ(ZQColor::colorNamed("ultraviolet"), ZQColor::builtInColorWithName("Ultraviolet"));
}

TEST(NamedColors, LookupIgnoresCaseAndUnknownNamesGiveNone) {
  EXPECT_EQ(ZQColor::colorNamed("Light-Blue"), ZQColor::colorNamed("light-blue"));
  EXPECT_EQ(ZQColor::colorNamed("LIGHT-BLUE"), ZQColor::colorNamed("light-blue"));
  platform::LogCapture capture;
  for (const char* unknown : {"light-white", "light-black", "grey", "", "light-"}) {
    EXPECT_EQ(ZQColor::colorNamed(unknown), nullptr) << unknown;
  }
  EXPECT_TRUE(capture.contains("Invalid color name \"light-white\"."));
}

TEST(NamedColors, DisplayNames) {
  const std::pair<const char*, const char*> keys[] = {
      {"light-violet", "ColorName-Lavender"},
      {"rainbow-ccw", "ColorName-RainbowCCW"},
      {"rainbow-cw", "ColorName-RainbowCW"},
      {"soundcontrol", "ColorName-SoundControlled"},
      {"cto", "ColorName-CTO"},
      {"ctb", "ColorName-CTB"},
      {"light-red", "ColorName-LightRed"},
      {"white", "ColorName-White"},
      {"light-turquoise", "ColorName-LightTurquoise"},
  };
  for (const auto& [key, localizationKey] : keys) EXPECT_EQ(namedColorLocalizationKey(key), localizationKey);

  // Every named colour has a text of ours.
  for (const auto& [key, color] : ZQColor::namedColorsTable()) {
    auto text = ZQColor::localizedColorName(key);
    ASSERT_TRUE(text.has_value()) << key;
    EXPECT_FALSE(text->empty()) << key;
  }
  EXPECT_EQ(ZQColor::localizedColorName("light-violet"), "Lavender");
  platform::LogCapture capture;
  EXPECT_EQ(ZQColor::localizedColorName("grey"), std::nullopt);
  EXPECT_TRUE(capture.contains("Invalid color name \"grey\"."));
}
