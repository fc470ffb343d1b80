#pragma once

// The platform colour as documents store it: red, green, blue and alpha in
// the sRGB space, each 0 ... 1. It converts to and from QColor without loss
// (QColor keeps 16 bits per component), so the model holds no Qt type and
// the user interface still works with QColor.
//
//   RGBAColor white = RGBAColor::white();
//   QColor shown = white.qColor();                   // callers include <QColor>
//   coder.encodeObject(ArchivedColor::make(white), "defaultTextColor");

#include "platform/archive/Archivable.h"

#include <memory>
#include <optional>
#include <string_view>

class QColor;

namespace tarnovel::platform {

class KeyedArchiver;
class KeyedUnarchiver;

struct RGBAColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  static RGBAColor white() { return {1, 1, 1, 1}; }
  static RGBAColor black() { return {0, 0, 0, 1}; }

  // Components clamped into 0 ... 1; NaN counts as 0.
  RGBAColor clamped() const;

  QColor qColor() const;
  static RGBAColor fromQColor(const QColor& color);

  friend bool operator==(const RGBAColor&, const RGBAColor&) = default;
};

// The archived form, class "TarnovelColor": "red", "green", "blue", "alpha"
// (reals). Components outside 0 ... 1 (or NaN) read clamped; a missing
// "alpha" reads as 1.
class ArchivedColor final : public Archivable {
 public:
  static std::shared_ptr<ArchivedColor> make(RGBAColor color);

  const RGBAColor& color() const { return color_; }

  void encodeWithCoder(KeyedArchiver& coder) const override;
  bool initWithCoder(KeyedUnarchiver& coder) override;

 private:
  RGBAColor color_;
};

void encodeColor(KeyedArchiver& coder, const RGBAColor& color, std::string_view key);
std::optional<RGBAColor> decodeColor(KeyedUnarchiver& coder, std::string_view key);

}  // namespace tarnovel::platform
