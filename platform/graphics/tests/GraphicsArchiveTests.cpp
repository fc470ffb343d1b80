#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/RGBAColor.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarnovel::platform;

namespace {

class GraphicsArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { registerGraphicsArchivedClasses(); }

  // Archives whatever `write` puts under the root and reads it back through `read`.
  template <class Write, class Read>
  auto roundTrip(Write&& write, Read&& read) {
    KeyedArchiver archiver;
    write(archiver);
    auto data = archiver.finishEncoding();
    EXPECT_TRUE(data.has_value());
    auto unarchiver = KeyedUnarchiver::forReadingFrom(*data);
    EXPECT_TRUE(unarchiver.has_value());
    auto result = unarchiver->read(read);
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().debugDescription());
    return *result;
  }
};

// A font archive with the given raw fields, to read as damaged input.
class RawFont : public Archivable {
 public:
  std::optional<std::string> face;
  double size = 0;
  void encodeWithCoder(KeyedArchiver& coder) const override {
    if (face) coder.encodeString(*face, "faceName");
    coder.encodeDouble(size, "pointSize");
  }
  bool initWithCoder(KeyedUnarchiver&) override { return false; }
};

}  // namespace

TEST_F(GraphicsArchiveTest, FontsAndColorsComeBackAsWritten) {
  const FontDescriptor font{"DejaVu Serif Italic", 17.5};
  const RGBAColor color{0.25, 0.5, 1, 0.75};
  auto [readFont, readColor, missingFont] = roundTrip(
      [&](KeyedArchiver& coder) {
        encodeFont(coder, font, "font");
        encodeFont(coder, std::nullopt, "noFont");
        encodeColor(coder, color, "color");
      },
      [](KeyedUnarchiver& coder) {
        return std::tuple{decodeFont(coder, "font"), decodeColor(coder, "color"),
                          decodeFont(coder, "noFont")};
      });
  EXPECT_EQ(readFont, font);
  EXPECT_EQ(readColor, color);
  EXPECT_EQ(missingFont, std::nullopt);
}

TEST_F(GraphicsArchiveTest, DamagedFontsReadAsNoFont) {
  ClassRegistry::shared().registerClass<RawFont>("TarnovelFont.raw", {.archivedAs = "TarnovelFont"});
  const std::vector<std::pair<std::optional<std::string>, double>> damaged{
      {std::nullopt, 12},
      {"", 12},
      {"Sans", 0},
      {"Sans", -3},
      {"Sans", std::numeric_limits<double>::quiet_NaN()},
      {"Sans", std::numeric_limits<double>::infinity()}};
  for (const auto& [face, size] : damaged) {
    auto raw = std::make_shared<RawFont>();
    raw->face = face;
    raw->size = size;
    auto font = roundTrip([&](KeyedArchiver& coder) { coder.encodeObject(raw, "font"); },
                          [](KeyedUnarchiver& coder) { return decodeFont(coder, "font"); });
    EXPECT_EQ(font, std::nullopt) << face.value_or("(none)") << " " << size;
  }
}

TEST_F(GraphicsArchiveTest, ColorComponentsAreClampedAndAlphaDefaultsToOpaque) {
  EXPECT_EQ((RGBAColor{-1, 2, std::nan(""), 0.5}.clamped()), (RGBAColor{0, 1, 0, 0.5}));
  auto color = roundTrip(
      [](KeyedArchiver& coder) {
        encodeColor(coder, RGBAColor{1.5, -0.5, 0.5, 7}, "color");
      },
      [](KeyedUnarchiver& coder) { return decodeColor(coder, "color"); });
  EXPECT_EQ(color, (RGBAColor{1, 0, 0.5, 1}));
}

TEST_F(GraphicsArchiveTest, ConversionToQColorIsLossless) {
  const QColor original = QColor::fromRgba64(12345, 54321, 1, 65535);
  const RGBAColor value = RGBAColor::fromQColor(original);
  EXPECT_EQ(value.qColor(), original);
  EXPECT_EQ(RGBAColor::white().qColor(), QColor(Qt::white));
}

TEST_F(GraphicsArchiveTest, FallbackFontsAreValidAtTheSystemSize) {
  for (const auto& font : {FontDescriptor::systemFont(), FontDescriptor::semiboldSystemFont(),
                           FontDescriptor::boldSystemFont()}) {
    EXPECT_TRUE(font.isValid());
    EXPECT_EQ(font.pointSize, FontDescriptor::kSystemFontSize);
  }
  EXPECT_EQ(FontDescriptor::userFont(24).pointSize, 24);
}
