#pragma once

// The colour of a multi-emitter fixture as one archived object: a colour
// plus the levels of the extra emitters (cool white, warm white, amber,
// lime, ultraviolet) and three colour-temperature settings. No field is
// clamped. ZQMutableExtendedColor is the form whose fields can be set.
//
//   auto mutableColor = std::make_shared<ZQMutableExtendedColor>(ZQColor::colorWithRed(1, 0, 0));
//   mutableColor->setAmber(0.5);
//   std::shared_ptr<const ZQExtendedColor> frozen = mutableColor->copy();
//   auto data = frozen->pasteboardDataForType(ZQExtendedColor::pasteboardType());
//
// Extended colours have no value equality: an object equals only itself.
// Immutable objects may be read from any thread; a mutable one belongs to
// the code that made it, though its colour is read and written whole.

#include "TarnovelBase/Atomic.h"
#include "TarnovelBase/ZQColor.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class ZQMutableExtendedColor;

class ZQExtendedColor : public platform::Archivable, public std::enable_shared_from_this<ZQExtendedColor> {
 public:
  // The nine fields, in their order; the defaults of a new object.
  struct Fields {
    std::shared_ptr<const ZQColor> color;
    double coolWhite = 0;
    double warmWhite = 0;
    double amber = 0;
    double lime = 0;
    double ultraviolet = 0;
    double colorTemperature = 0;
    double greenSaturation = 0;
    double xfadeToColor = 1;
  };

  // No colour, crossfade 1, everything else 0.
  ZQExtendedColor() = default;
  // The defaults with this colour (initWithColor).
  explicit ZQExtendedColor(std::shared_ptr<const ZQColor> color);
  explicit ZQExtendedColor(const Fields& fields);
  ~ZQExtendedColor() override;

  std::shared_ptr<const ZQColor> color() const { return color_.value(); }
  double coolWhite() const { return coolWhite_; }
  double warmWhite() const { return warmWhite_; }
  double amber() const { return amber_; }
  double lime() const { return lime_; }
  double ultraviolet() const { return ultraviolet_; }
  double colorTemperature() const { return colorTemperature_; }
  double greenSaturation() const { return greenSaturation_; }
  double xfadeToColor() const { return xfadeToColor_; }
  Fields fields() const;

  // An immutable object gives itself; a mutable one a new immutable object
  // with the same nine values.
  virtual std::shared_ptr<const ZQExtendedColor> copy() const;
  // Always a new mutable object with the same nine values.
  std::shared_ptr<ZQMutableExtendedColor> mutableCopy() const;

  // The colour is present and black, no extra emitter is above 0, and the
  // crossfade is not below 1.
  bool isBlack() const;

  // The colours blend as ZQComponentColor::blendedColorWithFraction does,
  // each counting only when it is a component colour (an absent receiver
  // colour gives an absent result); every number becomes
  // other x fraction + this x (1 - fraction), with no limit on the fraction.
  std::shared_ptr<ZQMutableExtendedColor> blendedColorWithFraction(double fraction,
                                                                   const ZQExtendedColor& other) const;

  // "<ZQExtendedColor: ff0000 0.00 0.00 0.50 0.00 0.00>".
  std::string description() const;
  virtual std::string_view className() const { return "ZQExtendedColor"; }

  // ---- Pasteboard
  // "org.tarnovel.tarnovel.zqextendedcolor".
  static std::string pasteboardType();
  // The own type, followed by the colour's writable types when there is a colour.
  std::vector<std::string> writableTypesForPasteboard() const;
  // The own type: a dictionary with "color" (the colour's property list for
  // the colour type, left out when there is none) and the eight numbers under
  // their field names. The colour type and the desktop's colour type: the
  // colour's own property list for that type. None otherwise.
  std::optional<platform::CodingValue> pasteboardPropertyListForType(std::string_view type) const;
  static std::vector<std::string> readableTypesForPasteboard();
  static PasteboardReadingOption readingOptionsForType(std::string_view type);
  // The own type: the fields of the dictionary, a missing number read as 0
  // (the crossfade too). A type the colour classes read: that colour with
  // the default levels. None otherwise.
  static std::shared_ptr<const ZQExtendedColor> initWithPasteboardPropertyList(
      const platform::CodingValue& propertyList, std::string_view type);
  std::optional<platform::Data> pasteboardDataForType(std::string_view type) const;
  static std::shared_ptr<const ZQExtendedColor> initWithPasteboardData(std::span<const std::uint8_t> data,
                                                                       std::string_view type);

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 protected:
  void assign(const Fields& fields);

  Atomic<std::shared_ptr<const ZQColor>> color_;
  double coolWhite_ = 0;
  double warmWhite_ = 0;
  double amber_ = 0;
  double lime_ = 0;
  double ultraviolet_ = 0;
  double colorTemperature_ = 0;
  double greenSaturation_ = 0;
  double xfadeToColor_ = 1;
};

class ZQMutableExtendedColor : public ZQExtendedColor {
 public:
  using ZQExtendedColor::ZQExtendedColor;

  void setColor(std::shared_ptr<const ZQColor> color) { color_.setValue(std::move(color)); }
  void setCoolWhite(double value) { coolWhite_ = value; }
  void setWarmWhite(double value) { warmWhite_ = value; }
  void setAmber(double value) { amber_ = value; }
  void setLime(double value) { lime_ = value; }
  void setUltraviolet(double value) { ultraviolet_ = value; }
  void setColorTemperature(double value) { colorTemperature_ = value; }
  void setGreenSaturation(double value) { greenSaturation_ = value; }
  void setXfadeToColor(double value) { xfadeToColor_ = value; }
  void setFields(const Fields& fields) { assign(fields); }

  std::shared_ptr<const ZQExtendedColor> copy() const override;
  std::string_view className() const override { return "ZQMutableExtendedColor"; }
};

}  // namespace tarnovel
