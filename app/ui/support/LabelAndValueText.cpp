#include "app/ui/support/LabelAndValueText.h"

#include "platform/strings/Unicode.h"

namespace tarnovel {

namespace {

// The application's standard text size (points).
constexpr double kStandardFontSize = 13;
constexpr double kLabelFontSize = 10;
constexpr std::string_view kEmSpace = "\u2003";

}  // namespace

const TextAttributes& labelTextAttributes() {
  static const TextAttributes attributes{
      .fontSize = kLabelFontSize, .bold = true, .alignment = TextAttributes::Alignment::right};
  return attributes;
}

const TextAttributes& valueTextAttributes() {
  static const TextAttributes attributes{
      .fontSize = kStandardFontSize, .monospacedDigits = true, .alignment = TextAttributes::Alignment::right};
  return attributes;
}

RichText labelAndValueText(std::optional<std::string_view> label, std::optional<std::string_view> value) {
  RichText text;
  const std::string upper = platform::uppercased(label.value_or(""));
  if (!upper.empty()) text.runs.push_back({upper + std::string(kEmSpace), labelTextAttributes()});
  if (value && !value->empty()) text.runs.push_back({std::string(*value), valueTextAttributes()});
  return text;
}

QString qtRichText(const RichText& text) {
  QString alignment;
  QString body;
  for (const auto& run : text.runs) {
    const auto& a = run.attributes;
    if (alignment.isEmpty() && a.alignment != TextAttributes::Alignment::natural) {
      switch (a.alignment) {
        case TextAttributes::Alignment::left:
          alignment = "left";
          break;
        case TextAttributes::Alignment::center:
          alignment = "center";
          break;
        default:
          alignment = "right";
          break;
      }
    }
    QString style;
    if (a.fontSize) style += QString("font-size:%1pt;").arg(*a.fontSize);
    if (a.bold) style += "font-weight:bold;";
    if (a.color)
      style += QString("color:rgba(%1,%2,%3,%4);")
                   .arg((*a.color >> 16) & 0xff)
                   .arg((*a.color >> 8) & 0xff)
                   .arg(*a.color & 0xff)
                   .arg(((*a.color >> 24) & 0xff) / 255.0);
    // Equal-width digits: the interface font's digits already are.
    const QString escaped = QString::fromStdString(run.text).toHtmlEscaped();
    body += style.isEmpty() ? escaped : QString("<span style=\"%1\">%2</span>").arg(style, escaped);
  }
  if (alignment.isEmpty()) return body;
  return QString("<p align=\"%1\" style=\"margin:0\">%2</p>").arg(alignment, body);
}

std::optional<std::string> LabelAndValueFormatter::stringForObjectValue(
    const platform::PropertyValue& object) const {
  auto rich = richTextForObjectValue(object, {});
  if (!rich) return std::nullopt;
  return rich->plainText();
}

std::optional<platform::PropertyValue> LabelAndValueFormatter::objectValueForString(
    std::optional<std::string_view>) const {
  return std::nullopt;
}

}  // namespace tarnovel
