#pragma once

// A setting of a capability: one DMX value range of a channel and the
// parameters that say what the range selects (a colour-wheel slot's colour, a
// shutter state, a command's name, ...). ZQSetting is the immutable setting
// that decoding produces and the output side reads; ZQMutableSetting is the
// one the fixture editor edits, with undo through its capability.
//
//   auto setting = ZQMutableSetting::settingWithRange({0, 9}, {{"mode", 1}, {"name", "Open"}});
//   setting->setObjectForParameter("color", ZQParameterValue(ZQColor::colorNamed("red")));
//   std::int64_t mode = setting->integerForParameter("mode");
//   auto frozen = ZQSetting::initWithSetting(setting);  // an immutable copy
//
// Both are archived under the class name "ZQSetting": the range as the
// object's key-less pair of unsigned bytes (min, max), the parameters under
// "params" with a "goboIdentifier" written as its legacy identifier.
// Decoding always makes a ZQSetting, whatever mutable class name an archive
// names.

#include "TarnovelBase/DMXRange.h"
#include "TarnovelBase/ZQGoboFwd.h"
#include "TarnovelBase/ZQUndoSupportHelper.h"
#include "platform/archive/Archivable.h"
#include "platform/dispatch/Locks.h"
#include "platform/notify/ObservableObject.h"

#include <atomic>
#include <compare>
#include <concepts>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tarnovel {

class ZQColor;
class ZQCapability;

// The value of one setting parameter: a number (boolean, integer or real), a
// text, a colour or a gobo. Numbers compare by value across their kinds
// (1, 1.0 and true are equal), colours by their own equality, gobos by
// identifier and wheel.
class ZQParameterValue {
 public:
  using Color = std::shared_ptr<const ZQColor>;
  enum class Kind : std::uint8_t { boolean, integer, real, string, color, gobo };

  ZQParameterValue(bool value) : storage_(value) {}
  template <std::integral T>
  requires(!std::same_as<T, bool>) ZQParameterValue(T value) : storage_(static_cast<std::int64_t>(value)) {}
  ZQParameterValue(double value) : storage_(value) {}
  ZQParameterValue(std::string value) : storage_(std::move(value)) {}
  ZQParameterValue(std::string_view value) : storage_(std::string(value)) {}
  ZQParameterValue(const char* value) : storage_(std::string(value ? value : "")) {}
  // Colours and gobos are never null in a parameter: a null one given to a
  // setter removes the parameter.
  ZQParameterValue(Color value) : storage_(std::move(value)) {}
  ZQParameterValue(ZQGoboPtr value) : storage_(std::move(value)) {}
  template <class T>
  requires std::derived_from<T, ZQColor> ZQParameterValue(std::shared_ptr<const T> value)
      : storage_(Color(std::move(value))) {}

  Kind kind() const { return static_cast<Kind>(storage_.index()); }
  bool isNumber() const { return kind() <= Kind::real; }
  // A number read as that type: reals are truncated toward zero and clamped
  // to the type (NaN reads as 0); booleans are 0 or 1; any non-zero number is
  // true. None for texts, colours and gobos.
  std::optional<double> doubleValue() const;
  std::optional<std::int64_t> integerValue() const;
  std::optional<bool> boolValue() const;
  const std::string* stringValue() const { return std::get_if<std::string>(&storage_); }
  Color colorValue() const;
  ZQGoboPtr goboValue() const;
  // Whether a colour or gobo value is null (and so stands for no value).
  bool isNullObject() const;

  // For descriptions: numbers as numbers, texts as they are, colours and
  // gobos by their description.
  std::string description() const;

  friend bool operator==(const ZQParameterValue& a, const ZQParameterValue& b);
  // A total order for deterministic sorting (numbers, then texts, colours,
  // gobos; numbers by value with NaN last); values that are == compare equal.
  friend std::weak_ordering compareParameterValues(const ZQParameterValue& a, const ZQParameterValue& b);

 private:
  std::variant<bool, std::int64_t, double, std::string, Color, ZQGoboPtr> storage_;
};

using ZQSettingParameters = std::map<std::string, ZQParameterValue, std::less<>>;

// Lexicographic by name, then value (compareParameterValues).
std::weak_ordering compareSettingParameters(const ZQSettingParameters& a, const ZQSettingParameters& b);

// The parameter names the setting classes themselves interpret.
inline constexpr std::string_view kSettingParameterMode = "mode";
inline constexpr std::string_view kSettingParameterName = "name";
inline constexpr std::string_view kSettingParameterGoboIdentifier = "goboIdentifier";

class ZQSetting : public platform::ObservableObject,
                  public platform::Archivable,
                  public ZQUndoSupportingObject {
 public:
  ~ZQSetting() override;
  ZQSetting(const ZQSetting&) = delete;
  ZQSetting& operator=(const ZQSetting&) = delete;

  // Range {0, 0} and no parameters.
  static std::shared_ptr<ZQSetting> setting();
  static std::shared_ptr<ZQSetting> settingWithRange(DMXRange range, ZQSettingParameters parameters = {});
  // The source itself when it is an immutable setting; otherwise a new
  // immutable setting with the source's range and parameters. A missing
  // source is reported ("No setting was given") and gives none.
  static std::shared_ptr<ZQSetting> initWithSetting(const std::shared_ptr<ZQSetting>& source);

  // The class's mutability: false for ZQSetting, true for ZQMutableSetting.
  virtual bool isMutable() const { return false; }

  DMXRange range() const { return range_.load(); }
  // The setters of the immutable class are for building a setting only.
  void setRange(DMXRange range);
  // A snapshot; parameters are replaced as a whole, never changed in place.
  ZQSettingParameters parameters() const;
  void setParameters(ZQSettingParameters parameters);
  // (min + max) / 2, rounded down.
  std::uint8_t middleValue() const { return range().center(); }

  // The value of a parameter, or none. An empty name is reported ("No parameter name was given").
  std::optional<ZQParameterValue> objectForParameter(std::string_view name) const;
  std::optional<ZQParameterValue> operator[](std::string_view name) const { return objectForParameter(name); }
  // The parameter's number (ZQParameterValue conversions); 0 or false when the
  // parameter is missing or is not a number.
  std::int8_t charForParameter(std::string_view name) const;
  std::int64_t integerForParameter(std::string_view name) const;
  double doubleForParameter(std::string_view name) const;
  bool boolForParameter(std::string_view name) const;
  // The parameter's text; none when missing or not a text.
  std::optional<std::string> stringForParameter(std::string_view name) const;

  // "parameters.<name>" reads the parameter (none when missing); other key
  // paths are ordinary key-value coding. User-interface bindings reach single
  // parameters this way.
  std::expected<platform::PropertyValue, platform::Error> valueForKeyPath(
      std::string_view keyPath) const override;

  // "<ZQSetting value range: 0 - 9, mode: 1, name: Open>".
  std::string description() const;
  virtual std::string_view className() const { return "ZQSetting"; }

  // The gobo identifier translations of the archived form: a copy with a
  // "goboIdentifier" text replaced by its legacy (before encoding) or current
  // (after decoding) identifier; parameters without one come back unchanged.
  static ZQSettingParameters mangleParametersBeforeEncoding(const ZQSettingParameters& parameters);
  static ZQSettingParameters demangleParametersAfterDecoding(const ZQSettingParameters& parameters);

  // The conversions between parameter values and key-value-coding values
  // (numbers, texts, and colours and gobos as held objects).
  static platform::PropertyValue propertyValueOfParameter(const std::optional<ZQParameterValue>& value);
  // None for none, and for a value that is not a parameter value (reported
  // through the bool).
  static std::optional<ZQParameterValue> parameterOfPropertyValue(const platform::PropertyValue& value,
                                                                  bool* ok);

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

  // An immutable setting has no undo.
  platform::UndoManager* undoManager() const override { return nullptr; }

 protected:
  ZQSetting();
  friend struct ZQSettingAccess;

 private:
  std::atomic<DMXRange> range_{DMXRange{0, 0}};
  mutable platform::UnfairLock parametersLock_;
  std::shared_ptr<const ZQSettingParameters> parameters_;
};

class ZQMutableSetting final : public ZQSetting {
 public:
  static std::shared_ptr<ZQMutableSetting> setting();
  static std::shared_ptr<ZQMutableSetting> settingWithRange(DMXRange range,
                                                            ZQSettingParameters parameters = {});
  // Always a new mutable setting with the source's range and parameters.
  static std::shared_ptr<ZQMutableSetting> initWithSetting(const std::shared_ptr<ZQSetting>& source);

  bool isMutable() const override { return true; }
  std::string_view className() const override { return "ZQMutableSetting"; }

  // Sets (or, with none, removes) one parameter by storing a new dictionary
  // with setParameters, so that observers and undo see one change of
  // "parameters". A value equal to the current one changes nothing. An empty
  // name is reported ("No parameter name was given") and changes nothing.
  void setObjectForParameter(std::string_view name, std::optional<ZQParameterValue> value);
  void setCharForParameter(std::int8_t value, std::string_view name) { setObjectForParameter(name, value); }
  void setIntegerForParameter(std::int64_t value, std::string_view name) {
    setObjectForParameter(name, value);
  }
  void setDoubleForParameter(double value, std::string_view name) { setObjectForParameter(name, value); }
  void setBoolForParameter(bool value, std::string_view name) { setObjectForParameter(name, value); }

  // "parameters.<name>" sets the parameter; other key paths as usual.
  std::expected<void, platform::Error> setValueForKeyPath(std::string_view keyPath,
                                                          const platform::PropertyValue& value) override;

  // The capability whose settings list holds this setting (kept by the
  // capability's setSettings).
  std::shared_ptr<ZQCapability> capability() const { return capability_.lock(); }
  void setCapability(std::weak_ptr<ZQCapability> capability) { capability_ = std::move(capability); }

  // The capability's.
  platform::UndoManager* undoManager() const override;
  std::vector<std::string> keysToObserveForUndo() const override { return {"range", "parameters"}; }
  // "FED-UndoAction-Setting-" and the key, localised.
  std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view keyPath) const override;

 private:
  ZQMutableSetting() = default;
  friend struct ZQSettingAccess;
  std::weak_ptr<ZQCapability> capability_;
};

// Registers ZQSetting (and ZQMutableSetting under the name "ZQSetting");
// called by registerProfilesArchivedClasses().
void registerSettingArchivedClasses();

}  // namespace tarnovel
