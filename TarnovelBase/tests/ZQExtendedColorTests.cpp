#include "TarnovelBase/ArchivedClasses.h"
#include "TarnovelBase/ZQExtendedColor.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

using namespace tarnovel;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;

namespace {

// Writes an extended colour's keys as an older version did.
class OldExtendedColor : public platform::Archivable {
 public:
  explicit OldExtendedColor(std::function<void(KeyedArchiver&)> write = {}) : write_(std::move(write)) {}
  void encodeWithCoder(KeyedArchiver& coder) const override { write_(coder); }
  bool initWithCoder(KeyedUnarchiver&) override { return false; }

 private:
  std::function<void(KeyedArchiver&)> write_;
};

class ZQExtendedColorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registerTarnovelBaseArchivedClasses();
    static std::once_flag once;
    std::call_once(once, [] {
      platform::ClassRegistry::shared().registerClass<OldExtendedColor>(
          "ZQExtendedColorTestOldExtendedColor");
    });
  }

  static std::shared_ptr<ZQExtendedColor> roundTrip(const std::shared_ptr<const ZQExtendedColor>& color) {
    auto data = KeyedArchiver::archivedData(color);
    EXPECT_TRUE(data.has_value());
    if (!data) return nullptr;
    auto back = KeyedUnarchiver::unarchivedObjectOfClass<ZQExtendedColor>(*data);
    EXPECT_TRUE(back.has_value()) << back.error().debugDescription();
    return back ? *back : nullptr;
  }

  static std::shared_ptr<ZQMutableExtendedColor> sample() {
    auto color = std::make_shared<ZQMutableExtendedColor>(ZQColor::colorWithRed(1, 0, 0));
    color->setFields({.color = ZQColor::colorWithRed(1, 0, 0),
                      .coolWhite = 0.1,
                      .warmWhite = 0.2,
                      .amber = 0.3,
                      .lime = 0.4,
                      .ultraviolet = 0.5,
                      .colorTemperature = 3200,
                      .greenSaturation = -0.25,
                      .xfadeToColor = 0.75});
    return color;
  }

  static void expectSameValues(const ZQExtendedColor& a, const ZQExtendedColor& b) {
    EXPECT_TRUE(ZQColorsEqual(a.color(), b.color()));
    EXPECT_EQ(a.coolWhite(), b.coolWhite());
    EXPECT_EQ(a.warmWhite(), b.warmWhite());
    EXPECT_EQ(a.amber(), b.amber());
    EXPECT_EQ(a.lime(), b.lime());
    EXPECT_EQ(a.ultraviolet(), b.ultraviolet());
    EXPECT_EQ(a.colorTemperature(), b.colorTemperature());
    EXPECT_EQ(a.greenSaturation(), b.greenSaturation());
    EXPECT_EQ(a.xfadeToColor(), b.xfadeToColor());
  }
};

}  // namespace

TEST_F(ZQExtendedColorTest, DefaultsAndBlackness) {
  ZQExtendedColor fresh;
  EXPECT_EQ(fresh.color(), nullptr);
  EXPECT_EQ(fresh.xfadeToColor(), 1);
  EXPECT_EQ(fresh.coolWhite() + fresh.warmWhite() + fresh.amber() + fresh.lime() + fresh.ultraviolet() +
                fresh.colorTemperature() + fresh.greenSaturation(),
            0);
  EXPECT_FALSE(fresh.isBlack());  // no colour

  auto black = std::make_shared<ZQMutableExtendedColor>(ZQColor::colorWithHue(0.3, 1, 0));
  EXPECT_TRUE(black->isBlack());
  black->setColorTemperature(5600);  // not an emitter
  EXPECT_TRUE(black->isBlack());
  black->setAmber(0.01);
  EXPECT_FALSE(black->isBlack());
  black->setAmber(-1);
  EXPECT_TRUE(black->isBlack());
  black->setXfadeToColor(0.99);
  EXPECT_FALSE(black->isBlack());
  black->setXfadeToColor(1);
  black->setColor(ZQColor::colorWithRed(0, 0, 0.01));
  EXPECT_FALSE(black->isBlack());
}

TEST_F(ZQExtendedColorTest, CopiesAndMutableCopies) {
  auto frozen = std::make_shared<ZQExtendedColor>(ZQColor::colorWithRed(1, 0, 0));
  EXPECT_EQ(frozen->copy(), frozen);

  auto editable = sample();
  auto copy = editable->copy();
  EXPECT_NE(copy, editable);
  EXPECT_EQ(std::dynamic_pointer_cast<const ZQMutableExtendedColor>(copy), nullptr);
  expectSameValues(*copy, *editable);

  auto mutableCopy = frozen->mutableCopy();
  EXPECT_NE(mutableCopy.get(), frozen.get());
  expectSameValues(*mutableCopy, *frozen);
  mutableCopy->setLime(1);
  EXPECT_EQ(frozen->lime(), 0);
}

TEST_F(ZQExtendedColorTest, Blending) {
  ZQExtendedColor a(ZQColor::colorWithRed(0, 0, 0));
  auto b = std::make_shared<ZQMutableExtendedColor>(ZQColor::colorWithRed(1, 1, 1));
  b->setAmber(1);
  b->setXfadeToColor(0);

  auto quarter = a.blendedColorWithFraction(0.25, *b);
  EXPECT_EQ(quarter->amber(), 0.25);
  EXPECT_EQ(quarter->xfadeToColor(), 0.75);
  auto mixed = std::dynamic_pointer_cast<const ZQRGBColor>(quarter->color());
  ASSERT_NE(mixed, nullptr);
  EXPECT_EQ(mixed->components(), (ZQVector3{0.25, 0.25, 0.25}));

  auto twice = a.blendedColorWithFraction(2, *b);  // no clamping
  EXPECT_EQ(twice->amber(), 2);
  EXPECT_EQ(twice->xfadeToColor(), -1);
  EXPECT_EQ(twice->color(), b->color());  // a fraction of 1 or more gives B's colour itself

  // Only component colours blend; an absent receiver colour stays absent.
  b->setColor(ZQColor::specialColorWithName("Random"));
  EXPECT_EQ(a.blendedColorWithFraction(0.5, *b)->color(), nullptr);
  EXPECT_EQ(a.blendedColorWithFraction(0, *b)->color(), a.color());
  EXPECT_EQ(a.blendedColorWithFraction(1, *b)->color(), nullptr);
  ZQExtendedColor colorless;
  EXPECT_EQ(colorless.blendedColorWithFraction(0.5, ZQExtendedColor(ZQColor::colorWithRed(1, 0, 0)))->color(),
            nullptr);
}

TEST_F(ZQExtendedColorTest, Description) {
  auto color = std::make_shared<ZQMutableExtendedColor>(ZQColor::colorWithRed(1, 0, 0));
  color->setAmber(0.5);
  color->setUltraviolet(1.0 / 3);
  EXPECT_EQ(color->copy()->description(), "<ZQExtendedColor: ff0000 0.00 0.00 0.50 0.00 0.33>");
  EXPECT_EQ(ZQMutableExtendedColor().description(),
            "<ZQMutableExtendedColor: (null) 0.00 0.00 0.00 0.00 0.00>");
}

TEST_F(ZQExtendedColorTest, ArchiveRoundTripsKeepTheClass) {
  auto editable = sample();
  auto back = roundTrip(editable);
  ASSERT_NE(back, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<ZQMutableExtendedColor>(back), nullptr);
  expectSameValues(*back, *editable);

  auto frozen = roundTrip(editable->copy());
  ASSERT_NE(frozen, nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<ZQMutableExtendedColor>(frozen), nullptr);
  expectSameValues(*frozen, *editable);

  auto colorless = roundTrip(std::make_shared<ZQExtendedColor>());
  ASSERT_NE(colorless, nullptr);
  EXPECT_EQ(colorless->color(), nullptr);
  EXPECT_EQ(colorless->xfadeToColor(), 1);
}

TEST_F(ZQExtendedColorTest, OlderArchivesWithoutColorTemperatureKeepTheDefaults) {
  KeyedArchiver archiver;
  archiver.setClassName<OldExtendedColor>("ZQExtendedColor");
  archiver.encodeObject(std::make_shared<OldExtendedColor>([](KeyedArchiver& coder) {
                          coder.encodeObject(ZQColor::specialColorWithName("Random"), "color");
                          coder.encodeDouble(0.5, "warmWhite");
                          coder.encodeDouble(0.7, "greenSaturation");
                          coder.encodeDouble(0.2, "xfadeToColor");
                        }),
                        "root");
  auto data = archiver.finishEncoding();
  ASSERT_TRUE(data.has_value());
  auto back = KeyedUnarchiver::unarchivedObjectOfClass<ZQExtendedColor>(*data);
  ASSERT_TRUE(back.has_value()) << back.error().debugDescription();
  ASSERT_NE(*back, nullptr);
  const auto& color = **back;
  EXPECT_EQ(color.color(), ZQColor::specialColorWithName("Random"));
  EXPECT_EQ(color.warmWhite(), 0.5);
  EXPECT_EQ(color.amber(), 0);
  EXPECT_EQ(color.colorTemperature(), 0);
  EXPECT_EQ(color.greenSaturation(), 0);
  EXPECT_EQ(color.xfadeToColor(), 1);
}
