#include "TarnovelBase/ArchivedClasses.h"
#include "TarnovelBase/Color.h"
#include "TarnovelBase/ColorDisplayInfo.h"
#include "TarnovelBase/ExtendedComponentColor.h"
#include "TarnovelBase/HomogeneousColor.h"
#include "TarnovelBase/TarnovelError.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>
#include <QColor>

#include <memory>
#include <string>
#include <vector>

namespace tarnovel {
namespace {

using Kind = CorrectionColor::Kind;
using Maker = IndexedColor::Manufacturer;

// Gels of the gel table: a pale one, a dark one, and a number no maker uses.
const IndexedColor kPaleGel{Maker::rosco, 7};
const IndexedColor kDarkGel{Maker::lee, 181};
const IndexedColor kUnknownGel{Maker::lee, 99999};

std::shared_ptr<const ZQIndexedColor> gelObject(std::string manufacturer, std::int64_t index, double grey) {
  return std::make_shared<ZQIndexedColor>(std::move(manufacturer), index, ZQVector3{grey, grey, grey},
                                          "Test");
}

// Every kind through its archived object and back.
TEST(ColorBridging, EveryKindToItsObjectAndBack) {
  const HomogeneousColor cto3200 = CorrectionColor{Kind::cto, 3200};
  const std::vector<std::pair<Color, std::string_view>> colors = {
      {Color::ultraviolet(), "ZQBuiltInColor"},
      {Color::rgb(1, 0.5, 0), "ZQRGBColor"},
      {Color::hsb(0.25, 0.5, 0.75), "ZQHSBColor"},
      {Color::cmy(0, 0.2, 1), "ZQCMYColor"},
      {Color(CorrectionColor{Kind::cto, 3200}), "ZQCorrectionColor"},
      {Color(CorrectionColor{Kind::ctb, 5600.5}), "ZQCorrectionColor"},
      {Color(kPaleGel), "ZQIndexedColor"},
      {Color::random1(), "ZQSpecialColor"},
      {Color::random3(), "ZQSpecialColor"},
      {Color::rainbowCCW(), "ZQSpecialColor"},
      {Color(NumericColor{-7}), "ZQNumericColor"},
      {Color(SplitColor{cto3200, BuiltInColor::ultraviolet}), "ZQSplitColor"},
      {Color(SplitColor{kDarkGel, ComponentColor::hsb(0.5, 1, 1)}), "ZQSplitColor"},
  };
  for (const auto& [color, className] : colors) {
    SCOPED_TRACE(color.description());
    std::shared_ptr<const ZQColor> object = color.makeZQColor();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->className(), className);
    std::optional<Color> back = Color::initFromZQColor(*object);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, color);
  }
  EXPECT_EQ(Color::random3().makeZQColor()->description(), "Random");
  auto split = std::dynamic_pointer_cast<const ZQSplitColor>(
      Color(SplitColor{cto3200, BuiltInColor::ultraviolet}).makeZQColor());
  ASSERT_TRUE(split);
  EXPECT_EQ(split->color1()->className(), "ZQCorrectionColor");  // the left half is colour 1
  EXPECT_EQ(split->color2()->className(), "ZQBuiltInColor");
}

// What a payload store keeps: the object in a keyed archive.
TEST(ColorBridging, ThroughAKeyedArchive) {
  registerTarnovelBaseArchivedClasses();
  const std::vector<Color> colors = {Color(kDarkGel), Color::soundControlled(),
                                     Color(SplitColor{CorrectionColor{Kind::ctb, 1}, kPaleGel}),
                                     Color(NumericColor{3}), Color::rgb(1, 0.2, 0.6)};
  for (const Color& color : colors) {
    SCOPED_TRACE(color.description());
    auto data = platform::KeyedArchiver::archivedData(color.makeZQColor());
    ASSERT_TRUE(data);
    auto object = platform::KeyedUnarchiver::unarchivedObjectOfClass<ZQColor>(*data);
    ASSERT_TRUE(object && *object);
    EXPECT_EQ(Color::initFromZQColor(**object), color);
  }
}

TEST(ColorBridging, ObjectsWithoutACounterpartGiveNothing) {
  platform::LogCapture log;
  auto otherBuiltIn = std::make_shared<ZQBuiltInColor>("Infrared");
  auto unknownSpecial = std::make_shared<ZQSpecialColor>("Random3");
  auto shortMaker = gelObject("Lee", 106, 0.5);
  auto badCorrection = std::make_shared<ZQCorrectionColor>(2, 3200);
  const std::shared_ptr<const ZQColor> objects[] = {
      otherBuiltIn,
      unknownSpecial,
      shortMaker,
      badCorrection,
      std::make_shared<ZQSplitColor>(ZQColor::colorWithRed(1, 0, 0), badCorrection),
      std::make_shared<ZQSplitColor>(ZQColor::colorWithRed(1, 0, 0), nullptr),
  };
  for (const auto& object : objects) {
    EXPECT_FALSE(Color::initFromZQColor(*object)) << object->description();
    EXPECT_FALSE(HomogeneousColor::initFromZQColor(*object)) << object->description();
  }
  EXPECT_TRUE(log.contains("Infrared"));
  EXPECT_TRUE(log.contains("\"Random3\""));
  EXPECT_TRUE(log.contains("\"Lee\""));

  EXPECT_EQ(Color::initFromZQColor(*std::make_shared<ZQSpecialColor>("Random")), Color::random3());
  // A gel object is a gel colour although its class derives from RGB.
  EXPECT_EQ(Color::initFromZQColor(*gelObject("Roscolux", 80, 0.5)), Color(IndexedColor{Maker::rosco, 80}));
  EXPECT_EQ(ComponentColor::initFromZQColor(*gelObject("Roscolux", 80, 0.5)),
            ComponentColor::rgb(0.5, 0.5, 0.5));
  EXPECT_FALSE(ComponentColor::initFromZQColor(*badCorrection));
  // Numbered, special and split objects are not single colours.
  EXPECT_FALSE(HomogeneousColor::initFromZQColor(*ZQColor::numericColorWithNumber(1)));
  EXPECT_FALSE(HomogeneousColor::initFromZQColor(*ZQColor::specialColorWithName("Random1")));
  EXPECT_EQ(HomogeneousColor::initFromZQColor(*ZQColor::builtInColorWithName("Ultraviolet")),
            HomogeneousColor(BuiltInColor::ultraviolet));
}

TEST(ColorBridging, UnknownGelsMakeNoObject) {
  platform::LogCapture log;
  EXPECT_FALSE(Color(kUnknownGel).makeZQColor());
  EXPECT_TRUE(log.contains("Lee Filters 99999"));
  EXPECT_FALSE(Color(SplitColor{kUnknownGel, BuiltInColor::ultraviolet}).makeZQColor());
  EXPECT_FALSE(Color(SplitColor{BuiltInColor::ultraviolet, kUnknownGel}).makeZQColor());
  EXPECT_FALSE(HomogeneousColor(kUnknownGel).makeZQColor());
  auto gel = kPaleGel.makeZQIndexedColor();
  ASSERT_TRUE(gel);
  EXPECT_EQ(gel->manufacturer(), "Roscolux");
  EXPECT_EQ(gel->index(), 7);
}

TEST(ColorBridging, ComponentObjectsClampAndKeepTheModel) {
  auto rgb = ComponentColor::rgb(1.2, -0.1, std::nan("")).makeZQColor();
  EXPECT_EQ(ComponentColor::initFromZQColor(*rgb), ComponentColor::rgb(1, 0, 0));
  auto cmy = ComponentColor::cmy(0.2, 0.5, 0.7).makeZQColor();
  EXPECT_EQ(cmy->className(), "ZQCMYColor");
  EXPECT_EQ(ComponentColor::initFromZQColor(*cmy), ComponentColor::cmy(0.2, 0.5, 0.7));
  auto correction = CorrectionColor{Kind::ctb, 5600}.makeZQColor();
  EXPECT_EQ(correction->type(), 1);
  EXPECT_EQ(correction->temperature(), 5600);
}

// A colour passes between the plain value and the archived object, so both
// must say the same of whether two colours are equal. The pairs lie less
// than one step of 1/65535 apart; the first straddles a step of 1/65536
// (1000.4953 and 1000.5053 in those steps) but not one of 1/65535, the
// second a step of 1/65535.
TEST(ColorBridging, ComponentValuesAndObjectsAgreeOnEquality) {
  struct Case {
    const char* what;
    double a, b;
    bool equal;
  } const cases[] = {
      {"within one step of 1/65535", 1000.48 / 65535, 1000.49 / 65535, true},
      {"across a step of 1/65535", 1000.45 / 65535, 1000.55 / 65535, false},
      {"a whole step apart", 1000.0 / 65535, 1001.0 / 65535, false},
  };
  for (const auto& c : cases) {
    for (auto make : {&ComponentColor::rgb, &ComponentColor::hsb, &ComponentColor::cmy}) {
      SCOPED_TRACE(c.what);
      const ComponentColor a = make(c.a, 0.25, 0.75);
      const ComponentColor b = make(c.b, 0.25, 0.75);
      const auto objectA = a.makeZQColor();
      const auto objectB = b.makeZQColor();
      EXPECT_EQ(a == b, c.equal);
      EXPECT_EQ(objectA->isEqual(*objectB), c.equal)
          << objectA->description() << " " << objectB->description();
      if (c.equal) {
        EXPECT_EQ(std::hash<ComponentColor>{}(a), std::hash<ComponentColor>{}(b));
        EXPECT_EQ(objectA->hash(), objectB->hash());
      }
      // And back: the values the objects give compare as the objects did.
      EXPECT_EQ(ComponentColor::initFromZQColor(*objectA) == ComponentColor::initFromZQColor(*objectB),
                c.equal);
    }
  }
}

TEST(ColorBridging, PlatformColours) {
  EXPECT_EQ(ComponentColor::initFromQColor(QColor::fromRgbF(1, 0.5f, 0, 0.2f)),
            ComponentColor::rgb(1, 0.5, 0));
  std::optional<ComponentColor> folded = ComponentColor::initFromQColor(QColor::fromCmykF(0.5f, 0, 1, 0.5f));
  ASSERT_TRUE(folded);
  // QColor keeps 16 bits per channel.
  EXPECT_EQ(folded->model(), ColorModel::cmy);
  EXPECT_NEAR((*folded)[0], 0.75, 1e-4);
  EXPECT_NEAR((*folded)[1], 0.5, 1e-4);
  EXPECT_NEAR((*folded)[2], 1, 1e-4);
  EXPECT_FALSE(ComponentColor::initFromQColor(QColor()));
  QColor generic = makeGenericRGBColor(0.25, 0.5, 1);
  EXPECT_EQ(generic.spec(), QColor::Rgb);
  EXPECT_EQ(generic.alphaF(), 1);
  EXPECT_NEAR(generic.redF(), 0.25, 1e-4);
}

TEST(ColorBridging, SystemColourPasteboardForm) {
  EXPECT_EQ(systemColorPasteboardType(), kPlatformColorPasteboardType);
  // An HSB colour arrives as the RGB colour of the same light.
  auto data = ComponentColor::hsb(2.0 / 3, 1, 1).systemColorPasteboardData();
  ASSERT_TRUE(data);
  auto back = ComponentColor::initFromSystemColorPasteboardData(*data);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, ComponentColor::rgb(0, 0, 1));

  ExtendedComponentColor extended(ComponentColor::cmy(1, 0, 1), 0.5, 0.5, 1, 1, 1, 3200, 0.3, 0.2);
  auto extendedData = extended.systemColorPasteboardData();
  ASSERT_TRUE(extendedData);
  auto pasted = ExtendedComponentColor::initFromSystemColorPasteboardData(*extendedData);
  ASSERT_TRUE(pasted);
  EXPECT_EQ(*pasted, ExtendedComponentColor(ComponentColor::rgb(0, 1, 0)));

  const std::vector<std::uint8_t> garbage = {1, 2, 3};
  auto refused = ComponentColor::initFromSystemColorPasteboardData(garbage);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), TarnovelError::notPossible());
  EXPECT_EQ(ExtendedComponentColor::initFromSystemColorPasteboardData(garbage).error(),
            TarnovelError::notPossible());
}

TEST(ColorBridging, ExtendedColourObjects) {
  ExtendedComponentColor color(ComponentColor::hsb(0.5, 1, 1), 0.1, 0.2, 0.3, 0.4, 0.5, 2700, -0.25, 0.75);
  std::shared_ptr<ZQMutableExtendedColor> object = color.makeZQExtendedColor();
  ASSERT_TRUE(object);
  EXPECT_EQ(object->color()->className(), "ZQHSBColor");
  EXPECT_EQ(object->amber(), 0.3);
  EXPECT_EQ(object->greenSaturation(), -0.25);
  EXPECT_EQ(ExtendedComponentColor::initFromZQExtendedColor(*object), color);

  object->setColor(ZQColor::correctionColorWithType(0, 3200));
  EXPECT_FALSE(ExtendedComponentColor::initFromZQExtendedColor(*object));
  object->setColor(nullptr);
  EXPECT_FALSE(ExtendedComponentColor::initFromZQExtendedColor(*object));
  object->setColor(gelObject("Lee Filters", 3, 0.25));
  EXPECT_EQ(ExtendedComponentColor::initFromZQExtendedColor(*object)->componentColor,
            ComponentColor::rgb(0.25, 0.25, 0.25));
}

TEST(ColorDisplayInfo, GelSwatches) {
  auto pale = kPaleGel.makeZQIndexedColor();
  ASSERT_TRUE(pale);
  Color::DisplayInfo info = Color(kPaleGel).displayInfo();
  EXPECT_EQ(info.fill, Color::DisplayInfo::Fill::oneColor(pale->qColor()));
  EXPECT_EQ(info.label, "7");
  EXPECT_EQ(info.labelSize, Color::DisplayInfo::LabelSize::large);
  EXPECT_EQ(info.labelColor, QColor(Qt::black));

  info = Color(kDarkGel).displayInfo();
  EXPECT_EQ(info.fill.first(), kDarkGel.makeZQIndexedColor()->qColor());
  EXPECT_EQ(info.label, "181");
  EXPECT_EQ(info.labelColor, QColor(Qt::white));

  platform::LogCapture log;
  info = Color(kUnknownGel).displayInfo();
  EXPECT_EQ(info.fill, Color::DisplayInfo::Fill::oneColor(QColor(Qt::black)));
  EXPECT_EQ(info.label, "99999");
  EXPECT_EQ(info.labelColor, QColor(Qt::white));

  // Luminance exactly 0.8 is not pale.
  EXPECT_EQ(gelLabelColor(gelObject("Lee Filters", 1, 0.8).get()), QColor(Qt::white));
  EXPECT_EQ(gelLabelColor(gelObject("Lee Filters", 1, 0.81).get()), QColor(Qt::black));
  EXPECT_EQ(gelLabelColor(nullptr), QColor(Qt::white));

  // Gel halves of a split show the gel's colour, black when it is unknown.
  info = Color(SplitColor{kPaleGel, kUnknownGel}).displayInfo();
  EXPECT_EQ(info.fill, Color::DisplayInfo::Fill::twoColors(pale->qColor(), QColor(Qt::black)));
  EXPECT_EQ(info.label, "");
}

}  // namespace
}  // namespace tarnovel
