#include "TarnovelBase/ColorDisplayInfo.h"

#include "TarnovelBase/ImageHelpers.h"
#include "TarnovelBase/ZQColor.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"

namespace tarnovel {

namespace {

using DisplayInfo = Color::DisplayInfo;
using Fill = DisplayInfo::Fill;

const std::array<QColor, 2>& correctionIconColors(CorrectionColor::Kind kind) {
  return kind == CorrectionColor::Kind::cto ? CTOIconColors() : CTBIconColors();
}

// The gel's platform colour from the gel table; black when the table lacks it.
QColor gelFillColor(const ZQIndexedColor* gel) {
  QColor color = gel ? gel->qColor() : QColor();
  return color.isValid() ? color : QColor(Qt::black);
}

// The colour of one half of a split colour.
QColor halfColor(const HomogeneousColor& color) {
  switch (color.kind()) {
    case HomogeneousColor::Kind::component:
      return color.componentColor()->displayColor();
    case HomogeneousColor::Kind::correction:
      return correctionIconColors(color.correctionColor()->kind)[1];
    case HomogeneousColor::Kind::indexed:
      return gelFillColor(color.indexedColor()->makeZQIndexedColor().get());
    case HomogeneousColor::Kind::builtIn:
      break;
  }
  return ultravioletIconColors()[0];
}

DisplayInfo correctionInfo(const CorrectionColor& color) {
  const auto& icon = correctionIconColors(color.kind);
  std::string label =
      platform::localizedString(color.kind == CorrectionColor::Kind::cto ? "ColorName-CTO" : "ColorName-CTB");
  bool withTemperature = color.temperature > 0;
  if (withTemperature) label += platform::formatString("\n%.0f", {color.temperature});
  return DisplayInfo{Fill::twoColors(icon[0], icon[1]), label,
                     withTemperature ? DisplayInfo::LabelSize::small : DisplayInfo::LabelSize::large,
                     QColor(Qt::black)};
}

}  // namespace

QColor gelLabelColor(const ZQIndexedColor* gel) {
  if (!gel) return QColor(Qt::white);
  const auto [red, green, blue] = gel->rgbComponents();
  return 0.2126 * red + 0.7152 * green + 0.0722 * blue > 0.8 ? QColor(Qt::black) : QColor(Qt::white);
}

Color::DisplayInfo Color::displayInfo() const {
  const QColor white(Qt::white);
  switch (kind()) {
    case Kind::component:
      return DisplayInfo{
          Fill::oneColor(componentColor()->displayColor()), {}, DisplayInfo::LabelSize::large, white};
    case Kind::correction:
      return correctionInfo(*correctionColor());
    case Kind::indexed: {
      std::shared_ptr<const ZQIndexedColor> gel = indexedColor()->makeZQIndexedColor();
      return DisplayInfo{Fill::oneColor(gelFillColor(gel.get())), std::to_string(indexedColor()->index),
                         DisplayInfo::LabelSize::large, gelLabelColor(gel.get())};
    }
    case Kind::dynamic:
      return DisplayInfo{Fill::oneColor(QColor(Qt::black)), {}, DisplayInfo::LabelSize::large, white};
    case Kind::numeric:
      return DisplayInfo{Fill::oneColor(QColor(Qt::gray)), numericColor()->description(),
                         DisplayInfo::LabelSize::large, white};
    case Kind::split: {
      const SplitColor& split = *splitColor();
      return DisplayInfo{Fill::twoColors(halfColor(split.color0), halfColor(split.color1)),
                         {},
                         DisplayInfo::LabelSize::large,
                         white};
    }
    case Kind::builtIn:
      break;
  }
  const auto& icon = ultravioletIconColors();
  return DisplayInfo{Fill::twoColors(icon[0], icon[1]), "UV", DisplayInfo::LabelSize::large, white};
}

}  // namespace tarnovel
