#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQExtendedColor.h"

#include "platform/coding/Serialization.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using platform::CodingDictionary;
using platform::CodingValue;

namespace {

const std::string kColorType = "org.tarnovel.tarnovel.zqcolor";
const std::string kExtendedType = "org.tarnovel.tarnovel.zqextendedcolor";
const std::string kPlatformType(kPlatformColorPasteboardType);

std::shared_ptr<const ZQColor> pasteColor(const CodingValue& propertyList) {
  return ZQColor::initWithPasteboardPropertyList(propertyList, kColorType);
}

// Through the bytes that go onto the pasteboard.
std::shared_ptr<const ZQColor> copyAndPaste(const ZQColor& color, const std::string& type = kColorType) {
  auto data = color.pasteboardDataForType(type);
  EXPECT_TRUE(data.has_value()) << color.description();
  if (!data) return nullptr;
  return ZQColor::initWithPasteboardData(*data, type);
}

}  // namespace

TEST(ZQColorPasteboard, TypesAndReadingOptions) {
  EXPECT_EQ(ZQColor::pasteboardType(), kColorType);
  EXPECT_EQ(ZQExtendedColor::pasteboardType(), kExtendedType);

  EXPECT_EQ(ZQColor::colorWithCyan(0, 1, 0)->writableTypesForPasteboard(),
            (std::vector<std::string>{kColorType, kPlatformType}));
  EXPECT_EQ(ZQColor::correctionColorWithType(0, 3200)->writableTypesForPasteboard(),
            std::vector<std::string>{kColorType});
  EXPECT_EQ(ZQColor::specialColorWithName("Random")->writableTypesForPasteboard(),
            std::vector<std::string>{kColorType});
  EXPECT_EQ(ZQColor::readableTypesForPasteboard(), (std::vector<std::string>{kColorType, kPlatformType}));
  EXPECT_EQ(ZQColor::readingOptionsForType(kColorType), PasteboardReadingOption::asPropertyList);
  EXPECT_EQ(ZQColor::readingOptionsForType(kPlatformType), PasteboardReadingOption::asData);
  EXPECT_EQ(ZQColor::readingOptionsForType("public.text"), PasteboardReadingOption::asData);

  EXPECT_EQ(ZQExtendedColor::readableTypesForPasteboard(),
            (std::vector<std::string>{kExtendedType, kColorType, kPlatformType}));
  EXPECT_EQ(ZQExtendedColor::readingOptionsForType(kExtendedType), PasteboardReadingOption::asPropertyList);
  EXPECT_EQ(ZQExtendedColor::readingOptionsForType(kColorType), PasteboardReadingOption::asPropertyList);
  EXPECT_EQ(ZQExtendedColor::readingOptionsForType(kPlatformType), PasteboardReadingOption::asData);
  EXPECT_EQ(ZQExtendedColor::readingOptionsForType("public.text"), PasteboardReadingOption::asData);
}

TEST(ZQColorPasteboard, PropertyListsOfEveryClass) {
  auto gel = ZQColor::indexedColorWithManufacturer("Lee Filters", 106);
  ASSERT_NE(gel, nullptr);
  struct Case {
    std::shared_ptr<const ZQColor> color;
    CodingDictionary expected;
  };
  const Case cases[] = {
      {gel, {{"ClassName", "ZQIndexedColor"}, {"Manufacturer", "Lee Filters"}, {"Index", 106}}},
      {ZQColor::colorWithRed(1, 0.5, 0), {{"ClassName", "ZQRGBColor"}, {"HexString", "ff8000"}}},
      {ZQColor::colorWithHue(1, 0.5, 0), {{"ClassName", "ZQHSBColor"}, {"HexString", "ff8000"}}},
      {ZQColor::colorWithCyan(0, 0, 1), {{"ClassName", "ZQCMYColor"}, {"HexString", "0000ff"}}},
      {ZQColor::correctionColorWithType(1, 3200),
       {{"ClassName", "ZQCorrectionColor"}, {"Type", 1}, {"Temperature", 3200.0}}},
      {ZQColor::builtInColorWithName("Ultraviolet"),
       {{"ClassName", "ZQBuiltInColor"}, {"Name", "Ultraviolet"}}},
      {ZQColor::numericColorWithNumber(-4), {{"ClassName", "ZQNumericColor"}, {"Number", -4}}},
      {ZQColor::specialColorWithName("Rainbow CW"),
       {{"ClassName", "ZQSpecialColor"}, {"Name", "Rainbow CW"}}},
      {ZQColor::splitColorWithColor1(gel, ZQColor::colorWithRed(0, 0, 1)),
       {{"ClassName", "ZQSplitColor"},
        {"Color1",
         CodingDictionary{{"ClassName", "ZQIndexedColor"}, {"Manufacturer", "Lee Filters"}, {"Index", 106}}},
        {"Color2", CodingDictionary{{"ClassName", "ZQRGBColor"}, {"HexString", "0000ff"}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.color->description());
    auto propertyList = c.color->pasteboardPropertyListForType(kColorType);
    ASSERT_TRUE(propertyList.has_value());
    EXPECT_EQ(*propertyList, CodingValue(c.expected)) << propertyList->description();
  }
  EXPECT_FALSE(
      ZQColor::correctionColorWithType(0, 0)->pasteboardPropertyListForType(kPlatformType).has_value());
  EXPECT_FALSE(ZQColor::colorWithRed(1, 0, 0)->pasteboardPropertyListForType("public.text").has_value());
  // A split with a missing half has no form.
  auto halfSplit = ZQColor::splitColorWithColor1(ZQColor::colorWithRed(1, 0, 0), nullptr);
  EXPECT_FALSE(halfSplit->pasteboardPropertyListForType(kColorType).has_value());
}

TEST(ZQColorPasteboard, CopyAndPasteEveryClass) {
  auto gel = ZQColor::indexedColorWithManufacturer("GamColor", 850);
  ASSERT_NE(gel, nullptr);
  EXPECT_EQ(copyAndPaste(*gel), gel);  // the shared gel colour

  const std::shared_ptr<const ZQColor> colors[] = {
      ZQColor::colorWithRed(1, 128.0 / 255, 0),
      ZQColor::colorWithHue(0.2, 1, 1),
      ZQColor::colorWithCyan(0, 0.2, 1),
      ZQColor::correctionColorWithType(0, 3200.5),
      ZQColor::builtInColorWithName("Ultraviolet"),
      ZQColor::numericColorWithNumber(12),
      ZQColor::specialColorWithName("Sound-Controlled"),
      ZQColor::splitColorWithColor1(ZQColor::colorWithRed(1, 0, 0), ZQColor::colorWithRed(1, 1, 51.0 / 255)),
      ZQColor::splitColorWithColor1(gel, ZQColor::correctionColorWithType(1, 0)),
  };
  for (const auto& color : colors) {
    SCOPED_TRACE(color->description());
    auto pasted = copyAndPaste(*color);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->className(), color->className());
    EXPECT_TRUE(pasted->isEqual(*color));
  }
  // Built-in and special colours come back as fresh objects, equal to the shared ones.
  auto ultraviolet = copyAndPaste(*ZQColor::builtInColorWithName("Ultraviolet"));
  EXPECT_NE(ultraviolet, ZQColor::builtInColorWithName("Ultraviolet"));

  // Components travel as hexadecimal bytes.
  auto rounded = copyAndPaste(
      *ZQColor::splitColorWithColor1(ZQColor::colorWithRed(0.3, 0, 0), ZQColor::colorWithRed(1, 1, 1)));
  auto split = std::dynamic_pointer_cast<const ZQSplitColor>(rounded);
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<const ZQRGBColor>(split->color1())->components(),
            (ZQVector3{76.0 / 255, 0, 0}));
}

TEST(ZQColorPasteboard, DictionariesThatGiveNothing) {
  const CodingDictionary nothing[] = {
      {{"ClassName", "ZQIndexedColor"}, {"Manufacturer", "Lee Filters"}, {"Index", 999999}},  // no such gel
      {{"ClassName", "ZQIndexedColor"}, {"Index", 106}},
      {{"ClassName", "ZQComponentColor"}, {"HexString", "ff0000"}},
      {{"ClassName", "ZQColor"}},
      {{"ClassName", "NSColor"}},
      {{"HexString", "ff0000"}},
      {{"ClassName", 5}},
      {{"ClassName", "ZQRGBColor"}},
      {{"ClassName", "ZQRGBColor"}, {"HexString", "#ff0000"}},
      {{"ClassName", "ZQSpecialColor"}},
      {{"ClassName", "ZQSplitColor"},
       {"Color1", CodingDictionary{{"ClassName", "ZQRGBColor"}, {"HexString", "ff0000"}}}},
      {{"ClassName", "ZQSplitColor"},
       {"Color1", CodingDictionary{{"ClassName", "ZQSpecialColor"}, {"Name", "Random"}}},
       {"Color2", CodingDictionary{{"ClassName", "ZQRGBColor"}, {"HexString", "ff0000"}}}},
      {{"ClassName", "ZQSplitColor"},
       {"Color1",
        CodingDictionary{{"ClassName", "ZQSplitColor"},
                         {"Color1", CodingDictionary{{"ClassName", "ZQRGBColor"}, {"HexString", "ff0000"}}},
                         {"Color2", CodingDictionary{{"ClassName", "ZQRGBColor"}, {"HexString", "ff0000"}}}}},
       {"Color2", CodingDictionary{{"ClassName", "ZQRGBColor"}, {"HexString", "ff0000"}}}},
  };
  for (const auto& dictionary : nothing) {
    SCOPED_TRACE(CodingValue(dictionary).description());
    EXPECT_EQ(pasteColor(CodingValue(dictionary)), nullptr);
  }
  EXPECT_EQ(pasteColor(CodingValue("ZQRGBColor")), nullptr);
  EXPECT_EQ(ZQColor::initWithPasteboardPropertyList(CodingValue("ff0000"), "public.text"), nullptr);

  platform::LogCapture capture;
  const std::uint8_t garbage[] = {'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 's', 't'};
  EXPECT_EQ(ZQColor::initWithPasteboardData(garbage, kColorType), nullptr);
  EXPECT_TRUE(capture.contains("not a property list"));
}

TEST(ZQColorPasteboard, LenientNumbersAndNamesOfFreshObjects) {
  auto gel = pasteColor(CodingValue(
      CodingDictionary{{"ClassName", "ZQIndexedColor"}, {"Manufacturer", "Roscolux"}, {"Index", "80"}}));
  EXPECT_EQ(gel, ZQColor::indexedColorWithManufacturer("Roscolux", 80));
  auto numbered = std::dynamic_pointer_cast<const ZQNumericColor>(
      pasteColor(CodingValue(CodingDictionary{{"ClassName", "ZQNumericColor"}, {"Number", 3.9}})));
  ASSERT_NE(numbered, nullptr);
  EXPECT_EQ(numbered->number(), 3);
  auto correction = std::dynamic_pointer_cast<const ZQCorrectionColor>(
      pasteColor(CodingValue(CodingDictionary{{"ClassName", "ZQCorrectionColor"}, {"Temperature", 4100}})));
  ASSERT_NE(correction, nullptr);
  EXPECT_EQ(correction->type(), 0);
  EXPECT_EQ(correction->temperature(), 4100);
  auto texts = std::dynamic_pointer_cast<const ZQCorrectionColor>(pasteColor(CodingValue(
      CodingDictionary{{"ClassName", "ZQCorrectionColor"}, {"Type", " +1"}, {"Temperature", "3200.5K"}})));
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(texts->type(), 1);
  EXPECT_EQ(texts->temperature(), 3200.5);
  // A name the factories do not know still makes an object here.
  auto strobe = std::dynamic_pointer_cast<const ZQSpecialColor>(
      pasteColor(CodingValue(CodingDictionary{{"ClassName", "ZQSpecialColor"}, {"Name", "Strobe"}})));
  ASSERT_NE(strobe, nullptr);
  EXPECT_EQ(strobe->ordinalForSorting(), 900);
}

TEST(ZQColorPasteboard, PlatformColorType) {
  auto orange = ZQColor::colorWithRed(1, 0.5, 0);
  auto data = orange->pasteboardDataForType(kPlatformType);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(*data, (platform::Data{0xff, 0xff, 0x00, 0x80, 0x00, 0x00, 0xff, 0xff}));

  auto pasted =
      std::dynamic_pointer_cast<const ZQRGBColor>(ZQColor::initWithPasteboardData(*data, kPlatformType));
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->hexString(), "ff8000");
  // Another application's colour, alpha dropped.
  const std::uint8_t foreign[] = {0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0x00, 0x80};
  auto green =
      std::dynamic_pointer_cast<const ZQRGBColor>(ZQColor::initWithPasteboardData(foreign, kPlatformType));
  ASSERT_NE(green, nullptr);
  EXPECT_EQ(green->components(), (ZQVector3{0, 1, 0}));
  // CMY colours go out as their sRGB form.
  auto cmy = ZQColor::colorWithCyan(1, 0, 0)->pasteboardDataForType(kPlatformType);
  ASSERT_TRUE(cmy.has_value());
  auto cyan = ZQColor::initWithPasteboardData(*cmy, kPlatformType);
  ASSERT_NE(cyan, nullptr);
  EXPECT_EQ(cyan->description(), "00ffff");

  const std::uint8_t tooShort[] = {1, 2, 3};
  EXPECT_EQ(ZQColor::initWithPasteboardData(tooShort, kPlatformType), nullptr);
  EXPECT_EQ(ZQColor::initWithPasteboardPropertyList(CodingValue("ff8000"), kPlatformType), nullptr);
  EXPECT_FALSE(ZQColor::specialColorWithName("Random")->pasteboardDataForType(kPlatformType).has_value());

  auto wrapped = ZQExtendedColor::initWithPasteboardData(foreign, kPlatformType);
  ASSERT_NE(wrapped, nullptr);
  EXPECT_TRUE(ZQColorsEqual(wrapped->color(), green));
  EXPECT_EQ(wrapped->xfadeToColor(), 1);
  EXPECT_EQ(wrapped->amber(), 0);
}

TEST(ZQExtendedColorPasteboard, OwnTypeRoundTrip) {
  auto color =
      std::make_shared<ZQMutableExtendedColor>(ZQColor::indexedColorWithManufacturer("Lee Filters", 106));
  color->setCoolWhite(0.25);
  color->setLime(0.5);
  color->setColorTemperature(3200);
  color->setXfadeToColor(0.5);

  EXPECT_EQ(color->writableTypesForPasteboard(),
            (std::vector<std::string>{kExtendedType, kColorType, kPlatformType}));
  EXPECT_EQ(ZQExtendedColor().writableTypesForPasteboard(), std::vector<std::string>{kExtendedType});

  auto propertyList = color->pasteboardPropertyListForType(kExtendedType);
  ASSERT_TRUE(propertyList.has_value());
  EXPECT_EQ(*propertyList,
            CodingValue(CodingDictionary{{"color", CodingDictionary{{"ClassName", "ZQIndexedColor"},
                                                                    {"Manufacturer", "Lee Filters"},
                                                                    {"Index", 106}}},
                                         {"coolWhite", 0.25},
                                         {"warmWhite", 0.0},
                                         {"amber", 0.0},
                                         {"lime", 0.5},
                                         {"ultraviolet", 0.0},
                                         {"colorTemperature", 3200.0},
                                         {"greenSaturation", 0.0},
                                         {"xfadeToColor", 0.5}}));

  auto data = color->pasteboardDataForType(kExtendedType);
  ASSERT_TRUE(data.has_value());
  auto pasted = ZQExtendedColor::initWithPasteboardData(*data, kExtendedType);
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->color(), color->color());
  EXPECT_EQ(pasted->coolWhite(), 0.25);
  EXPECT_EQ(pasted->lime(), 0.5);
  EXPECT_EQ(pasted->colorTemperature(), 3200);
  EXPECT_EQ(pasted->xfadeToColor(), 0.5);

  // The colour's own forms are offered as well.
  EXPECT_EQ(color->pasteboardPropertyListForType(kColorType),
            color->color()->pasteboardPropertyListForType(kColorType));
  EXPECT_EQ(color->pasteboardPropertyListForType(kPlatformType),
            color->color()->pasteboardPropertyListForType(kPlatformType));
  EXPECT_FALSE(color->pasteboardPropertyListForType("public.text").has_value());
  EXPECT_FALSE(ZQExtendedColor().pasteboardPropertyListForType(kColorType).has_value());
}

TEST(ZQExtendedColorPasteboard, ReadingDictionariesAndOtherTypes) {
  // Missing numbers read as 0 here, the crossfade too; a missing colour stays absent.
  auto sparse = ZQExtendedColor::initWithPasteboardPropertyList(
      CodingValue(CodingDictionary{{"amber", 0.75}}), kExtendedType);
  ASSERT_NE(sparse, nullptr);
  EXPECT_EQ(sparse->color(), nullptr);
  EXPECT_EQ(sparse->amber(), 0.75);
  EXPECT_EQ(sparse->xfadeToColor(), 0);

  // A colour without a colour form of its own is left out.
  ZQExtendedColor halfSplit(ZQColor::splitColorWithColor1(ZQColor::colorWithRed(1, 0, 0), nullptr));
  auto list = halfSplit.pasteboardPropertyListForType(kExtendedType);
  ASSERT_TRUE(list.has_value());
  EXPECT_FALSE(list->dictionaryValue()->contains("color"));

  // The colour type is wrapped with the default levels.
  auto wrapped = ZQExtendedColor::initWithPasteboardPropertyList(
      CodingValue(CodingDictionary{{"ClassName", "ZQNumericColor"}, {"Number", 2}}), kColorType);
  ASSERT_NE(wrapped, nullptr);
  EXPECT_TRUE(ZQColorsEqual(wrapped->color(), ZQColor::numericColorWithNumber(2)));
  EXPECT_EQ(wrapped->xfadeToColor(), 1);

  EXPECT_EQ(ZQExtendedColor::initWithPasteboardPropertyList(CodingValue(CodingDictionary{{"amber", 1}}),
                                                            "public.text"),
            nullptr);
  // Nothing readable in a colour type: no extended colour, rather than an empty one.
  EXPECT_EQ(ZQExtendedColor::initWithPasteboardPropertyList(
                CodingValue(CodingDictionary{{"ClassName", "ZQColor"}}), kColorType),
            nullptr);
}
