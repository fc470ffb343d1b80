#include "TarnovelBase/ColorDisplayInfo.h"

#include "TarnovelBase/ImageHelpers.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

using Info = Color::DisplayInfo;
using Fill = Info::Fill;
using Size = Info::LabelSize;
using Kind = CorrectionColor::Kind;

const QColor kBlack(Qt::black);
const QColor kWhite(Qt::white);

void expectInfo(const Color& color, const Fill& fill, const std::string& label, Size size,
                const QColor& labelColor) {
  SCOPED_TRACE(color.description());
  Info info = color.displayInfo();
  EXPECT_EQ(info.fill.kind, fill.kind);
  EXPECT_EQ(info.fill.first(), fill.first());
  if (fill.kind == Fill::Kind::twoColors) {
    EXPECT_EQ(info.fill.second(), fill.second());
  }
  EXPECT_EQ(info.label, label);
  EXPECT_EQ(info.labelSize, size);
  EXPECT_EQ(info.labelColor, labelColor);
}

TEST(ColorDisplayInfo, SwatchOfEveryKindButGels) {
  const auto& cto = CTOIconColors();
  const auto& ctb = CTBIconColors();
  const auto& uv = ultravioletIconColors();
  expectInfo(Color::rgb(1, 0.5, 0), Fill::oneColor(ComponentColor::rgb(1, 0.5, 0).displayColor()), "",
             Size::large, kWhite);
  expectInfo(Color::hsb(0.5, 1, 1), Fill::oneColor(QColor::fromHsvF(0.5f, 1, 1)), "", Size::large, kWhite);
  expectInfo(Color::cto(), Fill::twoColors(cto[0], cto[1]), "CTO", Size::large, kBlack);
  expectInfo(Color(CorrectionColor{Kind::cto, 3200.4}), Fill::twoColors(cto[0], cto[1]), "CTO\n3200",
             Size::small, kBlack);
  expectInfo(Color(CorrectionColor{Kind::ctb, -5}), Fill::twoColors(ctb[0], ctb[1]), "CTB", Size::large,
             kBlack);
  expectInfo(Color(CorrectionColor{Kind::ctb, 5600}), Fill::twoColors(ctb[0], ctb[1]), "CTB\n5600",
             Size::small, kBlack);
  for (DynamicColor dynamic : allCases<DynamicColor>())
    expectInfo(Color(dynamic), Fill::oneColor(kBlack), "", Size::large, kWhite);
  expectInfo(Color(NumericColor{12}), Fill::oneColor(QColor(Qt::gray)), "12", Size::large, kWhite);
  expectInfo(Color::ultraviolet(), Fill::twoColors(uv[0], uv[1]), "UV", Size::large, kWhite);

  const HomogeneousColor ctbHalf = CorrectionColor{Kind::ctb, 5600};
  const HomogeneousColor uvHalf = BuiltInColor::ultraviolet;
  const HomogeneousColor ctoHalf = CorrectionColor{Kind::cto, 0};
  const HomogeneousColor red = ComponentColor::rgb(1, 0, 0);
  expectInfo(Color(SplitColor{ctbHalf, uvHalf}), Fill::twoColors(ctb[1], uv[0]), "", Size::large, kWhite);
  expectInfo(Color(SplitColor{red, ctoHalf}), Fill::twoColors(QColor::fromRgbF(1, 0, 0), cto[1]), "",
             Size::large, kWhite);
}

}  // namespace
}  // namespace tarnovel
