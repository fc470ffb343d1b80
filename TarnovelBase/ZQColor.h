#pragma once

// The archived colour objects: every colour the application knows as an
// immutable object that compares and hashes by value, sorts in one fixed
// order across all kinds, converts between the RGB, HSB and CMY models, and
// survives keyed archives (fixture profiles keep them in their settings,
// documents in their payload stores).
//
//   ZQColor
//     ZQHomogeneousColor          one single colour (the halves of a split)
//       ZQComponentColor          three components, each 0...1
//         ZQRGBColor
//           ZQIndexedColor        a gel of a filter maker's range
//         ZQHSBColor
//         ZQCMYColor
//       ZQCorrectionColor         CTO or CTB with a temperature
//       ZQBuiltInColor            "Ultraviolet"
//     ZQNumericColor              a colour known only by its number
//     ZQSpecialColor              random, sound-controlled and rainbow colours
//     ZQSplitColor                two homogeneous colours
//
// Objects are made by the class factories and always held by shared pointer
// (std::shared_ptr<const ZQColor>); holding the pointer is copying the
// object. They are never changed after they are made, so any thread may read
// them.
//
//   auto red = ZQColor::colorWithRed(1, 0, 0);
//   auto gel = ZQColor::indexedColorWithManufacturer("Lee Filters", 106);   // null when unknown
//   auto amber = ZQColor::colorNamed("amber");
//   if (ZQColorsEqual(red, amber)) ...
//   std::sort(colors.begin(), colors.end(), ZQColorLess());
//   auto data = platform::KeyedArchiver::archivedData(red);   // after registerColorArchivedClasses()
//
// Equality compares components in steps of 1/65535 (round(c x 65535),
// the rule of ComponentColor, color_detail::quantum) so that it is an
// equivalence, agrees with the hash, and agrees with the plain colour values
// a colour passes through; two components that differ by less than a step
// may still fall on two sides of a rounding step.
//
// Asking a component colour for a model it cannot give (the red of a CMY
// colour, the cyan of an RGB colour) is a programming error that stops the
// program with "ZQBadColorSpaceException: ..."; callers convert first with
// RGBColor(), HSBColor() or CMYColor().
//
//   auto [red, green, blue] = gel->rgbComponents();

#include "TarnovelBase/ZQColorConversions.h"
#include "platform/archive/Archivable.h"
#include "platform/coding/CodingValue.h"
#include "platform/core/Data.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The platform colour; callers of qColor() and colorWithQColor() include <QColor>.
class QColor;

namespace tarnovel {

class ZQHomogeneousColor;
class ZQComponentColor;
class ZQRGBColor;
class ZQIndexedColor;
class ZQHSBColor;
class ZQCMYColor;
class ZQCorrectionColor;
class ZQBuiltInColor;
class ZQNumericColor;
class ZQSpecialColor;
class ZQSplitColor;

// The result of a search that found nothing (the largest signed 64-bit integer).
inline constexpr std::int64_t kNotFound = std::numeric_limits<std::int64_t>::max();

// How a pasteboard type is read: its bytes as they are, or parsed as a
// property list.
enum class PasteboardReadingOption { asData, asPropertyList };

// The desktop's own colour type, through which plain colours pass to and from
// other applications: eight bytes, the red, green, blue and alpha of an sRGB
// colour as unsigned 16-bit numbers (0...65535), least significant byte first.
inline constexpr std::string_view kPlatformColorPasteboardType = "application/x-color";

class ZQColor : public platform::Archivable, public std::enable_shared_from_this<ZQColor> {
 public:
  ~ZQColor() override;

  // The class name under which the object is archived and named on the
  // pasteboard ("ZQRGBColor").
  virtual std::string_view className() const = 0;

  // ---- Models
  // Each gives one of hsbComponents: 0 for a colour that is not a component
  // colour (after reporting it); a CMY colour stops the program there.
  double hue() const;
  double saturation() const;
  double brightness() const;
  // The components in that model: red, green, blue; hue, saturation,
  // brightness; cyan, magenta, yellow. On a colour that is not a component
  // colour these report the misuse and give zeros.
  virtual ZQVector3 rgbComponents() const;
  virtual ZQVector3 hsbComponents() const;
  virtual ZQVector3 cmyComponents() const;

  // The platform colour for display and for the desktop's colour type: an
  // sRGB colour, or a CMYK colour for a CMY colour. Invalid (none) for every
  // colour that is not a component colour.
  virtual QColor qColor() const;

  virtual bool isBlack() const;
  virtual bool isWhite() const;
  virtual bool isRainbowColor() const;

  // ---- Order, equality
  // The fixed order across all kinds: RGB, HSB and CMY colours by hue,
  // saturation and brightness (0 ... 6), ultraviolet 99, splits 100 and up,
  // gels 200 + number / 100, corrections 300 + kelvin / 10000, numbered
  // colours 400 + number, special colours 900 and up.
  virtual double ordinalForSorting() const;
  // -1, 0 or +1 by ordinalForSorting.
  int compare(const ZQColor& other) const;

  // Equal objects are of exactly the same class (an RGB colour never equals
  // an HSB colour or a gel of the same appearance).
  virtual bool isEqual(const ZQColor& other) const = 0;
  virtual std::size_t hash() const = 0;
  virtual std::string description() const = 0;

  // ---- Class factories
  // Components are clamped to 0...1 (NaN gives 0).
  static std::shared_ptr<const ZQRGBColor> colorWithRed(double red, double green, double blue);
  static std::shared_ptr<const ZQHSBColor> colorWithHue(double hue, double saturation, double brightness);
  static std::shared_ptr<const ZQCMYColor> colorWithCyan(double cyan, double magenta, double yellow);
  // A CMYK platform colour gives a CMY colour (black folded in), any other
  // valid colour an RGB colour from its sRGB form; alpha is dropped. None
  // for an invalid colour.
  static std::shared_ptr<const ZQComponentColor> colorWithQColor(const QColor& color);
  static std::shared_ptr<const ZQSplitColor> splitColorWithColor1(
      std::shared_ptr<const ZQHomogeneousColor> color1, std::shared_ptr<const ZQHomogeneousColor> color2);
  static std::shared_ptr<const ZQCorrectionColor> correctionColorWithType(std::int64_t type,
                                                                          double temperature);
  static std::shared_ptr<const ZQNumericColor> numericColorWithNumber(std::int64_t number);
  // The shared instance per name: "Ultraviolet" only; any other name gives none.
  static std::shared_ptr<const ZQBuiltInColor> builtInColorWithName(std::string_view name);
  // The shared instance per name: "Random1", "Random2", "Random",
  // "Sound-Controlled", "Rainbow CW", "Rainbow CCW"; any other gives none.
  static std::shared_ptr<const ZQSpecialColor> specialColorWithName(std::string_view name);
  // The colour of fixtures without colour information: the RGB form of hue
  // 220/360, full saturation and brightness. One shared instance.
  static std::shared_ptr<const ZQRGBColor> fixtureFallbackColor();

  // ---- Named colours (NamedColors.cpp)
  using NamedColorsTable = std::map<std::string, std::shared_ptr<const ZQColor>, std::less<>>;
  // The thirty colours by their lower-case keys ("red", "light-blue", "cto", ...).
  static const NamedColorsTable& namedColorsTable();
  // The entry for the lower-cased name; none, and an error logged, when
  // there is no such entry.
  static std::shared_ptr<const ZQColor> colorNamed(std::string_view name);
  // The display text of a named colour's key (taken as it is, not
  // lower-cased); none, and an error logged, when the strings table has no
  // text for it.
  static std::optional<std::string> localizedColorName(std::string_view key);

  // ---- Gel colours (ColorGels.cpp). Manufacturer keys: "Lee Filters",
  // "GamColor", "Roscolux".
  // Loads "Color Gels.tsv" unless loaded; every gel operation calls it first.
  static void ensureIndexedColors();
  // The shared gel colour, or none when the table has no such gel.
  static std::shared_ptr<const ZQIndexedColor> indexedColorWithManufacturer(std::string_view manufacturer,
                                                                            std::int64_t index);
  // The maker's gels in ascending number; null for an unknown maker.
  static const std::vector<std::shared_ptr<const ZQIndexedColor>>* indexedColorsForManufacturer(
      std::string_view manufacturer);
  static std::optional<std::string> localizedNameForManufacturer(std::string_view manufacturer);
  // "Lee", "Gam", "Rosco"; none for an unknown maker.
  static std::optional<std::string> shortNameForManufacturer(std::string_view manufacturer);

  // ---- Pasteboard (ZQColorPasteboard.cpp)
  // The application's own colour type: "org.tarnovel.tarnovel.zqcolor".
  static std::string pasteboardType();
  // The own type, followed by the desktop's colour type for colours that
  // have a platform colour (component colours).
  std::vector<std::string> writableTypesForPasteboard() const;
  // For the own type a dictionary with "ClassName" and the class's entries
  // (gels: "Manufacturer", "Index"; component colours: "HexString";
  // corrections: "Type", "Temperature"; built-in and special colours:
  // "Name"; numbered colours: "Number"; splits: "Color1", "Color2"). For the
  // desktop's colour type its eight bytes (data). None otherwise.
  std::optional<platform::CodingValue> pasteboardPropertyListForType(std::string_view type) const;
  static std::vector<std::string> readableTypesForPasteboard();
  // The own type is read as a property list, every other type as data.
  static PasteboardReadingOption readingOptionsForType(std::string_view type);
  // A colour object (of whatever class the property list names), or none.
  static std::shared_ptr<const ZQColor> initWithPasteboardPropertyList(
      const platform::CodingValue& propertyList, std::string_view type);
  // The bytes that go onto the pasteboard for a type (the property list as a
  // binary property list for the own type), and back.
  std::optional<platform::Data> pasteboardDataForType(std::string_view type) const;
  static std::shared_ptr<const ZQColor> initWithPasteboardData(std::span<const std::uint8_t> data,
                                                               std::string_view type);

 protected:
  ZQColor() = default;
};

// Equality of possibly absent colours: two absent ones are equal.
bool ZQColorsEqual(const std::shared_ptr<const ZQColor>& a, const std::shared_ptr<const ZQColor>& b);
inline bool operator==(const ZQColor& a, const ZQColor& b) {
  return a.isEqual(b);
}

// For unordered containers of colours.
struct ZQColorHash {
  std::size_t operator()(const std::shared_ptr<const ZQColor>& color) const {
    return color ? color->hash() : 0;
  }
};
struct ZQColorEqual {
  bool operator()(const std::shared_ptr<const ZQColor>& a, const std::shared_ptr<const ZQColor>& b) const {
    return ZQColorsEqual(a, b);
  }
};
// Sorting by ordinalForSorting; absent colours first.
struct ZQColorLess {
  bool operator()(const std::shared_ptr<const ZQColor>& a, const std::shared_ptr<const ZQColor>& b) const {
    if (!a || !b) return !a && b;
    return a->compare(*b) < 0;
  }
};

// A colour that is one single colour; the halves of a split colour are of this kind.
class ZQHomogeneousColor : public ZQColor {
 protected:
  ZQHomogeneousColor() = default;
};

enum class ZQColorModel { rgb, hsb, cmy };

class ZQComponentColor : public ZQHomogeneousColor {
 public:
  static constexpr int numberOfComponents() { return 3; }

  // The components in this colour's own model.
  const ZQVector3& components() const { return components_; }
  ZQVector3 vector3() const { return components_; }
  // Each component x 255 rounded to the nearest integer, halves to even.
  std::array<std::uint8_t, 3> byteComponents() const;
  // The byte components as six lower-case hexadecimal digits ("ff8000").
  std::string hexString() const;
  std::string description() const override { return hexString(); }

  virtual ZQColorModel colorModel() const = 0;
  // The colour in that model (the object itself when it is in that model).
  virtual std::shared_ptr<const ZQRGBColor> RGBColor() const = 0;
  virtual std::shared_ptr<const ZQHSBColor> HSBColor() const = 0;
  virtual std::shared_ptr<const ZQCMYColor> CMYColor() const = 0;
  // A new object of this exact class with these components (clamped); none
  // for a gel colour, which is made only from the gel table.
  virtual std::shared_ptr<const ZQComponentColor> colorWithComponents(const ZQVector3& components) const = 0;

  // Fraction 0 or less gives this colour, 1 or more the other colour exactly
  // as passed; otherwise the other colour (which must be a component colour,
  // else none) is taken in this colour's model and every component mixed
  // linearly (the hue too, without taking the shorter way round), giving a
  // new object of this exact class.
  std::shared_ptr<const ZQColor> blendedColorWithFraction(double fraction,
                                                          const std::shared_ptr<const ZQColor>& other) const;
  // Both colours in RGB, each channel 1 - (1 - a)(1 - b): a new RGB colour.
  // An absent other colour gives this colour; one that is not a component
  // colour gives none.
  std::shared_ptr<const ZQColor> screenBlendWithColor(const std::shared_ptr<const ZQColor>& other) const;
  // Lower is closer: the brightness difference, plus the circular hue
  // distance weighed by both colours' saturation and brightness, plus the
  // saturation difference.
  double proximityToColor(const ZQColor& other) const;
  // The index of the RGB (gels included) or HSB colour closest to this one;
  // the first of equally close ones wins; kNotFound when none took part.
  std::int64_t indexOfClosestColor(std::span<const std::shared_ptr<const ZQColor>> colors) const;

  bool isEqual(const ZQColor& other) const override;
  std::size_t hash() const override;
  double ordinalForSorting() const override;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 protected:
  ZQComponentColor() = default;
  explicit ZQComponentColor(const ZQVector3& components);
  // The components as equality and hashing see them: round(c x 65535), the
  // rule ComponentColor compares by (color_detail::quantum); NaN stays NaN.
  std::array<double, 3> quantisedComponents() const;

  ZQVector3 components_{};
};

namespace zq_color_detail {
// The components of the component colour factories; none (after reporting
// it) for a null array, or for a text that is not three hexadecimal fields.
std::optional<ZQVector3> componentsOfDoubles(const double* components);
std::optional<ZQVector3> componentsOfBytes(const std::uint8_t* components);
std::optional<ZQVector3> componentsOfHexString(std::string_view string);
}  // namespace zq_color_detail

// The factories of the RGB, HSB and CMY classes, each making a Self from
// three components in its own model:
//   ZQRGBColor::initWithHexString("ff8000");       // orange
//   ZQHSBColor::initWithByteComponents(bytes);      // each byte / 255
template <class Self>
class ZQComponentColorFactories {
 public:
  // None (after reporting it) for a null array.
  static std::shared_ptr<const Self> initWithComponents(const double* components) {
    return made(zq_color_detail::componentsOfDoubles(components));
  }
  static std::shared_ptr<const Self> initWithDoubleComponents(const double* components) {
    return Self::initWithComponents(components);
  }
  // Each byte / 255.
  static std::shared_ptr<const Self> initWithByteComponents(const std::uint8_t* components) {
    return made(zq_color_detail::componentsOfBytes(components));
  }
  // Three hexadecimal fields of one or two digits ("ff8000", "FF 80 0");
  // none for fewer fields, a "#" in front or a text that is not ASCII.
  static std::shared_ptr<const Self> initWithHexString(std::string_view string) {
    return made(zq_color_detail::componentsOfHexString(string));
  }
  static std::shared_ptr<const Self> initWithVector3(const ZQVector3& vector) {
    return std::make_shared<Self>(vector);
  }

 private:
  static std::shared_ptr<const Self> made(const std::optional<ZQVector3>& components) {
    if (!components) return nullptr;
    return std::make_shared<Self>(*components);
  }
};

class ZQRGBColor : public ZQComponentColor, public ZQComponentColorFactories<ZQRGBColor> {
 public:
  // Black (the decoder starts from it).
  ZQRGBColor() = default;
  explicit ZQRGBColor(const ZQVector3& components) : ZQComponentColor(components) {}

  std::string_view className() const override { return "ZQRGBColor"; }
  ZQVector3 rgbComponents() const override;
  ZQVector3 hsbComponents() const override;
  ZQVector3 cmyComponents() const override;
  QColor qColor() const override;
  bool isBlack() const override;
  bool isWhite() const override;
  ZQColorModel colorModel() const override { return ZQColorModel::rgb; }
  std::shared_ptr<const ZQRGBColor> RGBColor() const override;
  std::shared_ptr<const ZQHSBColor> HSBColor() const override;
  std::shared_ptr<const ZQCMYColor> CMYColor() const override;
  std::shared_ptr<const ZQComponentColor> colorWithComponents(const ZQVector3& components) const override;
};

// A gel of a filter maker's range, found by maker and number in the gel
// table (ColorGels.h); it behaves as the RGB colour of the gel's values.
// Archives and pasteboards keep only the maker and the number.
class ZQIndexedColor : public ZQRGBColor {
 public:
  // Only for the decoder, which replaces it by the gel table's instance.
  ZQIndexedColor() = default;
  ZQIndexedColor(std::string manufacturer, std::int64_t index, const ZQVector3& components, std::string name);

  // Gel colours come only from the gel table.
  static std::shared_ptr<const ZQRGBColor> initWithComponents(const double*) = delete;
  static std::shared_ptr<const ZQRGBColor> initWithDoubleComponents(const double*) = delete;
  static std::shared_ptr<const ZQRGBColor> initWithByteComponents(const std::uint8_t*) = delete;
  static std::shared_ptr<const ZQRGBColor> initWithHexString(std::string_view) = delete;
  static std::shared_ptr<const ZQRGBColor> initWithVector3(const ZQVector3&) = delete;

  const std::string& manufacturer() const { return manufacturer_; }
  std::int64_t index() const { return index_; }
  const std::string& name() const { return name_; }

  std::string_view className() const override { return "ZQIndexedColor"; }
  std::shared_ptr<const ZQComponentColor> colorWithComponents(const ZQVector3&) const override {
    return nullptr;
  }
  double ordinalForSorting() const override;
  bool isEqual(const ZQColor& other) const override;
  std::size_t hash() const override;
  // "Lee Filters 106".
  std::string description() const override;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;
  std::shared_ptr<platform::Archivable> awakeAfterDecoding(std::shared_ptr<platform::Archivable> self,
                                                           platform::KeyedUnarchiver& coder) override;

 private:
  std::string manufacturer_;
  std::int64_t index_ = 0;
  std::string name_;
};

// Hue 0...1 covers one full turn (0 and 1 are both red).
class ZQHSBColor : public ZQComponentColor, public ZQComponentColorFactories<ZQHSBColor> {
 public:
  ZQHSBColor() = default;
  explicit ZQHSBColor(const ZQVector3& components) : ZQComponentColor(components) {}

  std::string_view className() const override { return "ZQHSBColor"; }
  ZQVector3 rgbComponents() const override;
  ZQVector3 hsbComponents() const override;
  ZQVector3 cmyComponents() const override;
  QColor qColor() const override;
  bool isBlack() const override;
  bool isWhite() const override;
  ZQColorModel colorModel() const override { return ZQColorModel::hsb; }
  std::shared_ptr<const ZQRGBColor> RGBColor() const override;
  std::shared_ptr<const ZQHSBColor> HSBColor() const override;
  std::shared_ptr<const ZQCMYColor> CMYColor() const override;
  std::shared_ptr<const ZQComponentColor> colorWithComponents(const ZQVector3& components) const override;
  // All blacks (brightness 0, whatever hue and saturation) are equal, and so
  // are all whites (saturation 0, brightness 1).
  bool isEqual(const ZQColor& other) const override;
  std::size_t hash() const override;

 private:
  enum class Kind { black, white, other };
  Kind quantisedKind() const;
};

class ZQCMYColor : public ZQComponentColor, public ZQComponentColorFactories<ZQCMYColor> {
 public:
  ZQCMYColor() = default;
  explicit ZQCMYColor(const ZQVector3& components) : ZQComponentColor(components) {}

  std::string_view className() const override { return "ZQCMYColor"; }
  ZQVector3 rgbComponents() const override;
  ZQVector3 hsbComponents() const override;
  ZQVector3 cmyComponents() const override;
  // A CMYK colour: black is the smallest component (ZQCMYToCMYK).
  QColor qColor() const override;
  bool isBlack() const override;
  bool isWhite() const override;
  ZQColorModel colorModel() const override { return ZQColorModel::cmy; }
  std::shared_ptr<const ZQRGBColor> RGBColor() const override;
  std::shared_ptr<const ZQHSBColor> HSBColor() const override;
  std::shared_ptr<const ZQCMYColor> CMYColor() const override;
  std::shared_ptr<const ZQComponentColor> colorWithComponents(const ZQVector3& components) const override;
};

// A colour-temperature correction filter.
class ZQCorrectionColor : public ZQHomogeneousColor {
 public:
  static constexpr std::int64_t kCTO = 0;
  static constexpr std::int64_t kCTB = 1;

  ZQCorrectionColor() = default;
  ZQCorrectionColor(std::int64_t type, double temperature) : type_(type), temperature_(temperature) {}

  std::int64_t type() const { return type_; }
  // Kelvin.
  double temperature() const { return temperature_; }

  std::string_view className() const override { return "ZQCorrectionColor"; }
  double ordinalForSorting() const override;
  // Equal types and exactly equal temperatures.
  bool isEqual(const ZQColor& other) const override;
  std::size_t hash() const override;
  // "CTO 3200K", "CTB 0K", "Unknown (7) 3200K".
  std::string description() const override;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  std::int64_t type_ = 0;
  double temperature_ = 0;
};

// The built-in ultraviolet colour. The factory and the decoder give the one
// shared instance; a directly made object with that name equals it.
class ZQBuiltInColor : public ZQHomogeneousColor {
 public:
  static constexpr std::string_view kUltraviolet = "Ultraviolet";

  ZQBuiltInColor() = default;
  explicit ZQBuiltInColor(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  std::string_view className() const override { return "ZQBuiltInColor"; }
  double ordinalForSorting() const override { return 99; }
  bool isEqual(const ZQColor& other) const override;
  std::size_t hash() const override;
  std::string description() const override { return name_; }

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;
  std::shared_ptr<platform::Archivable> awakeAfterDecoding(std::shared_ptr<platform::Archivable> self,
                                                           platform::KeyedUnarchiver& coder) override;

 private:
  std::string name_;
};

// A colour known only by its number (a wheel slot without colour information).
class ZQNumericColor : public ZQColor {
 public:
  ZQNumericColor() = default;
  explicit ZQNumericColor(std::int64_t number) : number_(number) {}

  std::int64_t number() const { return number_; }

  std::string_view className() const override { return "ZQNumericColor"; }
  double ordinalForSorting() const override { return 400 + static_cast<double>(number_); }
  bool isEqual(const ZQColor& other) const override;
  std::size_t hash() const override { return static_cast<std::size_t>(number_); }
  // "#3".
  std::string description() const override;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  std::int64_t number_ = 0;
};

// A colour effect of a colour wheel: "Random1", "Random2", "Random",
// "Sound-Controlled", "Rainbow CW", "Rainbow CCW". The factory and the
// decoder give the shared instance per name.
class ZQSpecialColor : public ZQColor {
 public:
  static constexpr std::string_view kRandom1 = "Random1";
  static constexpr std::string_view kRandom2 = "Random2";
  static constexpr std::string_view kRandom = "Random";
  static constexpr std::string_view kSoundControlled = "Sound-Controlled";
  static constexpr std::string_view kRainbowCW = "Rainbow CW";
  static constexpr std::string_view kRainbowCCW = "Rainbow CCW";

  ZQSpecialColor() = default;
  explicit ZQSpecialColor(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  std::string_view className() const override { return "ZQSpecialColor"; }
  bool isRainbowColor() const override;
  double ordinalForSorting() const override;
  bool isEqual(const ZQColor& other) const override;
  std::size_t hash() const override;
  std::string description() const override { return name_; }

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;
  std::shared_ptr<platform::Archivable> awakeAfterDecoding(std::shared_ptr<platform::Archivable> self,
                                                           platform::KeyedUnarchiver& coder) override;

 private:
  std::string name_;
};

// Two homogeneous colours side by side.
class ZQSplitColor : public ZQColor {
 public:
  ZQSplitColor() = default;
  // A missing half is reported and stays absent.
  ZQSplitColor(std::shared_ptr<const ZQHomogeneousColor> color1,
               std::shared_ptr<const ZQHomogeneousColor> color2);

  const std::shared_ptr<const ZQHomogeneousColor>& color1() const { return color1_; }
  const std::shared_ptr<const ZQHomogeneousColor>& color2() const { return color2_; }

  std::string_view className() const override { return "ZQSplitColor"; }
  double ordinalForSorting() const override;
  bool isEqual(const ZQColor& other) const override;
  std::size_t hash() const override;
  // "(ff0000 / ffffff)".
  std::string description() const override;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 private:
  std::shared_ptr<const ZQHomogeneousColor> color1_;
  std::shared_ptr<const ZQHomogeneousColor> color2_;
};

// Registers the colour classes (and the extended colour classes) with the
// archive's class registry; called by registerTarnovelBaseArchivedClasses().
void registerColorArchivedClasses();

}  // namespace tarnovel
