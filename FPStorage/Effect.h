#pragma once

// Stored effects: a moving look on one feature (a pattern, movement, curve or
// fanning effect) with its parameters, the order in which it visits its
// pixels and the fixtures and beams it covers.
//
// Effect is the immutable form that immutable stores hold and share freely;
// MutableEffect is the form of editable stores: every changeable property has
// its own lock (the mixing thread reads effects while the main thread edits
// them), every change is announced to observers and can be undone. Both are
// objects with identity, always owned by std::shared_ptr: two effects are
// never equal, whatever they hold, and sets and maps of effects key on the
// pointer.
//
//   auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, {{"duration", 2.0}});
//   effect->setGetUndoManager([&] { return &undoManager; });   // the owning store does this
//   effect->setExtent(EffectExtent::allBeamsOfFixtures({fixtureA, fixtureB}));
//   auto frozen = effect->immutableEffect(/*keepFixtures=*/true);
//
// Archived forms:
// - Keyed archive, class "ZQEffect" (a MutableEffect under its own name
//   "ZQMutableEffect", as a subclass of "ZQEffect"), keys in this order:
//     "effectClass"            text: "ZQPatternEffect", "ZQMovementEffect",
//                              "ZQCurveEffect" or "ZQFanningEffect"
//     "feature"                text form of the feature
//     "extentData"             data: the extent's keyed serialised form as a
//                              binary property list; when the extent cannot
//                              be written the whole encoding fails (logged),
//                              so no archive lacks it
//     "parameters"             dictionary of the parameters
//     "pixelOrder"             a ZQPixelOrder
//     "pixelOrderGranularity"  integer
//   Archives of older versions may hold "fixtureUUIDs" (a set of UUIDs) in
//   place of "extentData": every beam of those fixtures. An archive that
//   cannot be read makes no effect: it reads as none.
// - Keyed serialised form (inside a preset's stored payloads): an object with
//   "effectClass" (its raw value), "feature" (text), "extent" (the extent's
//   form), "parameters" (data: a keyed archive of the parameters dictionary
//   under "root") and "pixelOrder" (the order's form) and
//   "pixelOrderGranularity" (unsigned integer). Always stored through the
//   property-list back end: parameters may hold NaN.
//
// Threads: a MutableEffect's extent, parameters, pixel order and granularity
// may be read on any thread while the main thread changes them; each is read
// and stored whole under its own lock, never two locks at once, so a reader
// sees the old or the new value of each property (two properties read one
// after the other need not come from the same edit). Announcements and undo
// registration happen on the changing thread outside the locks. An immutable
// Effect locks nothing and may be shared between threads.

#include "FPStorage/EffectExtent.h"
#include "TarnovelBase/EffectClass.h"
#include "TarnovelBase/Feature.h"
#include "TarnovelBase/PixelOrder.h"
#include "TarnovelBase/ZQUndoSupportHelper.h"
#include "platform/archive/Archivable.h"
#include "platform/archive/ArchiveValue.h"
#include "platform/coding/CodingError.h"
#include "platform/core/Data.h"
#include "platform/core/UUID.h"
#include "platform/dispatch/Locks.h"
#include "platform/notify/ObservableObject.h"

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tarnovel::platform {
class Encoder;
class Decoder;
class UndoManager;
template <class T>
struct CodingTraits;
}  // namespace tarnovel::platform

namespace tarnovel {

// Whether two parameter values are the same: numbers by numeric value (a
// boolean, an integer and a real of the same number are equal, NaN equals
// NaN), texts, data and the other plain values by value, arrays and
// dictionaries element by element, colours, curves and fixture positions by
// their own value equality, and every other object (extended colours among
// them) only to itself.
bool effectParameterValuesEqual(const platform::ArchiveValue& a, const platform::ArchiveValue& b);

// An effect's parameters: parameter keys to values. A value is a number
// (boolean, integer or real), a text, an array or dictionary of such values,
// or a ZQColor, ZQExtendedColor, ZQFixturePosition or ZQWrappedCurve
// (WrappedCurve) object; no other kind survives the archives. A key that is
// missing has its default value, which the effects' users know.
class EffectParameters : public std::map<std::string, platform::ArchiveValue, std::less<>> {
 public:
  using Base = std::map<std::string, platform::ArchiveValue, std::less<>>;
  using Base::Base;
  EffectParameters() = default;
  EffectParameters(Base entries) : Base(std::move(entries)) {}

  // The entries as a dictionary archive value, and back: none unless the value
  // is a dictionary whose every key is a text.
  platform::ArchiveValue archiveValue() const;
  static std::optional<EffectParameters> fromArchiveValue(const platform::ArchiveValue& value);
  // The classes a parameters dictionary may hold at any depth, for every
  // reader of stored parameters (effects and effect templates).
  static const platform::AllowedClasses& allowedClasses();

  // Same keys with equal values (effectParameterValuesEqual): so that setting
  // parameters equal to the current ones is no change worth an undo step.
  friend bool operator==(const EffectParameters& a, const EffectParameters& b);
};

class MutableEffect;

class Effect : public platform::ObservableObject, public platform::Archivable {
 protected:
  // Effects are made only by make(), by copies and by the readers, so that
  // every effect is owned by a std::shared_ptr.
  struct Token {
    explicit Token() = default;
  };
  struct ForDecoding {};

 public:
  static constexpr std::string_view archivedClassName = "ZQEffect";
  static constexpr bool supportsSecureCoding = true;
  // Class-level mutability: what a store of that mutability holds.
  static constexpr bool classIsMutable = false;

  // The application's rewrite of an effect's parameters, given its class,
  // feature and parameters.
  using ParametersHook = std::function<EffectParameters(EffectClass effectClass, const Feature& feature,
                                                        const EffectParameters&)>;

  // A new effect with an empty extent, the default pixel order (left to
  // right, block size 1) and granularity 0.
  static std::shared_ptr<Effect> make(EffectClass effectClass, Feature feature, EffectParameters parameters);

  Effect(Token, EffectClass effectClass, Feature feature, EffectParameters parameters);
  // An empty object that a reader fills.
  Effect(Token, ForDecoding);
  ~Effect() override;
  Effect(const Effect&) = delete;
  Effect& operator=(const Effect&) = delete;

  // The class-level mutability of the object's class.
  virtual bool isMutable() const { return classIsMutable; }

  EffectClass effectClass() const { return effectClass_; }
  const Feature& feature() const { return feature_; }

  // The key of the parameter whose change is being announced: set by the
  // code that edits one parameter just before it replaces the parameters, so
  // that observers of "parameters" know which one changed. A plain field (no
  // lock, no announcement, no undo), used on the editing thread only; never
  // archived or copied.
  const std::optional<std::string>& changedParameter() const { return changedParameter_; }
  void setChangedParameter(std::optional<std::string> key) { changedParameter_ = std::move(key); }

  // The stored values; a MutableEffect reads each under its lock. The
  // parameters are handed out shared, never copied; never null, like the
  // pixel order.
  virtual EffectExtent extent() const;
  virtual std::shared_ptr<const EffectParameters> parameters() const;
  virtual std::shared_ptr<const PixelOrder> pixelOrder() const;
  virtual ZQPixelOrderGranularity pixelOrderGranularity() const;

  // Restricts the extent to the fixtures of the set (none at all for an
  // empty set). An immutable effect does nothing.
  virtual void matchFixtures(const std::unordered_set<platform::UUID>& fixtureIDs);

  // The effect as an object of the given class (mutable or not): an
  // immutable Effect asked for as an Effect is itself, anything else a new
  // object with the same class, feature, parameters (through the
  // normalization hook when the copy is immutable), pixel order (the same
  // object) and granularity, and with this extent when keepFixtures is set,
  // an empty one otherwise. changedParameter is not copied.
  std::shared_ptr<Effect> effectWith(bool asMutable, bool keepFixtures) const;
  std::shared_ptr<Effect> immutableEffect(bool keepFixtures) const;
  std::shared_ptr<MutableEffect> mutableEffect(bool keepFixtures) const;

  // "[FPStorage.Effect: 0x… pattern Intensity (2 fixtures)]".
  std::string description() const;

  // Installed once at start-up, before any effect is read or copied.
  // migration: applied to the parameters of every effect read from a keyed
  // archive. normalization: applied to the parameters of every immutable
  // copy. Without them parameters pass unchanged.
  static void setParametersMigrationHook(ParametersHook hook);
  static ParametersHook parametersMigrationHook();
  static void setParametersNormalizationHook(ParametersHook hook);
  static ParametersHook parametersNormalizationHook();

  // Keyed archive (see the top of this file).
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  // Keyed serialised form (see the top of this file). Reading fails with the
  // decoder's errors, with the unarchiver's error (as a custom error holding
  // the platform::Error) when the parameters' archive cannot be read, and
  // with TarnovelError::decodingError("Effect parameters missing.") when it
  // holds no dictionary of texts to values.
  void encode(platform::Encoder& encoder) const;
  static std::shared_ptr<Effect> decode(platform::Decoder& decoder);

  // Key-based access and observation: "effectClass", "feature", "extent",
  // "parameters", "pixelOrder", "pixelOrderGranularity" (read-only here) and
  // "changedParameter".
  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  // Stores a value directly: no announcement, no undo (a MutableEffect
  // takes the property's lock). For copies and readers.
  virtual void storeExtent(EffectExtent extent);
  virtual void storeParameters(std::shared_ptr<const EffectParameters> parameters);
  virtual void storePixelOrder(std::shared_ptr<const PixelOrder> pixelOrder);
  virtual void storePixelOrderGranularity(ZQPixelOrderGranularity granularity);

  // Reads the keyed serialised form into this new object.
  void decodeFields(platform::Decoder& decoder);
  // The qualified class name of the text form.
  virtual std::string_view qualifiedClassName() const { return "FPStorage.Effect"; }

  // Guarded by MutableEffect's locks; plain fields in an Effect.
  EffectExtent extent_;
  std::shared_ptr<const EffectParameters> parameters_;
  std::shared_ptr<const PixelOrder> pixelOrder_;
  ZQPixelOrderGranularity pixelOrderGranularity_ = ZQPixelOrderGranularity::fixture;

 private:
  friend void registerEffectArchivedClasses();

  EffectClass effectClass_ = EffectClass::pattern;
  Feature feature_ = Feature::intensity;
  std::optional<std::string> changedParameter_;
};

class MutableEffect final : public Effect, public ZQUndoSupportingObject {
 public:
  static constexpr std::string_view archivedClassName = "ZQMutableEffect";
  static constexpr bool classIsMutable = true;

  using GetUndoManager = std::function<platform::UndoManager*()>;

  // A new effect as Effect::make makes it, observed for undo from the start.
  static std::shared_ptr<MutableEffect> make(EffectClass effectClass, Feature feature,
                                             EffectParameters parameters);

  MutableEffect(Token, EffectClass effectClass, Feature feature, EffectParameters parameters);
  MutableEffect(Token, ForDecoding);
  ~MutableEffect() override;

  bool isMutable() const override { return classIsMutable; }

  EffectExtent extent() const override;
  // Announces "observableExtent" before and after, and registers an undo
  // action that writes the previous extent back (itself undoable) when an
  // undo manager is at hand; names no action (the operation around it does).
  void setExtent(EffectExtent extent);
  // Exists to be observed: its observers hear of every extent change.
  // Reading it is a programming error that stops the program.
  [[noreturn]] void observableExtent() const;

  std::shared_ptr<const EffectParameters> parameters() const override;
  void setParameters(EffectParameters parameters);
  std::shared_ptr<const PixelOrder> pixelOrder() const override;
  // A null order is refused (reported, nothing changes).
  void setPixelOrder(std::shared_ptr<const PixelOrder> pixelOrder);
  ZQPixelOrderGranularity pixelOrderGranularity() const override;
  void setPixelOrderGranularity(ZQPixelOrderGranularity granularity);

  // Removes every fixture that is not in the set from the extent, one
  // fixture at a time: each removal is announced ("observableExtent") and
  // undoable on its own.
  void matchFixtures(const std::unordered_set<platform::UUID>& fixtureIDs) override;

  // Where undo actions go; none until the owning mutable store installs it.
  // Set and read on the main thread.
  const GetUndoManager& getUndoManager() const { return getUndoManager_; }
  void setGetUndoManager(GetUndoManager getUndoManager) { getUndoManager_ = std::move(getUndoManager); }

  // ZQUndoSupportingObject: the result of getUndoManager (none without it);
  // the keys "parameters", "pixelOrder" and "pixelOrderGranularity"; their
  // action names.
  platform::UndoManager* undoManager() const override;
  std::vector<std::string> keysToObserveForUndo() const override { return classKeysToObserveForUndo(); }
  std::optional<std::string> classLocalizedUndoActionNameForKey(std::string_view key) const override {
    return classLocalizedUndoActionName(key);
  }

  static const std::vector<std::string>& classKeysToObserveForUndo();
  // The localised text of "UndoAction-Effect-" followed by the key.
  static std::string classLocalizedUndoActionName(std::string_view key);

  static std::shared_ptr<MutableEffect> decode(platform::Decoder& decoder);
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  // "parameters", "pixelOrder" and "pixelOrderGranularity" become settable.
  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  friend class Effect;

  void storeExtent(EffectExtent extent) override;
  void storeParameters(std::shared_ptr<const EffectParameters> parameters) override;
  void storePixelOrder(std::shared_ptr<const PixelOrder> pixelOrder) override;
  void storePixelOrderGranularity(ZQPixelOrderGranularity granularity) override;
  std::string_view qualifiedClassName() const override { return "FPStorage.MutableEffect"; }

  // Once the object is complete (made or read): observe it for undo.
  void startUndoObservation();
  // Registers, when an undo manager is at hand, an action writing `extent`
  // back through setExtent.
  void registerExtentUndo(const EffectExtent& extent);

  ZQUndoSupportHelper undoSupportHelper_;
  GetUndoManager getUndoManager_;
  bool isObservedForUndo_ = false;
  mutable platform::UnfairLock extentLock_;
  mutable platform::UnfairLock parametersLock_;
  mutable platform::UnfairLock pixelOrderLock_;
  mutable platform::UnfairLock pixelOrderGranularityLock_;
};

// Registers ZQEffect and ZQMutableEffect with the archive's class registry
// (once; TarnovelBase's classes must be registered first).
void registerEffectArchivedClasses();

namespace effect_testing {
// How the keyed archive turns an extent into its property-list bytes; tests
// replace it to reach the path where that fails. Null restores the standard
// encoding. Not for use while effects are being archived on other threads.
using ExtentEncoder =
    std::function<std::expected<platform::Data, platform::CodingError>(const EffectExtent&)>;
void setExtentEncoder(ExtentEncoder encoder);
}  // namespace effect_testing

}  // namespace tarnovel

namespace tarnovel::platform {
// The keyed serialised form of an effect held by pointer, for lists of
// effects: a MutableEffect list reads MutableEffects, an Effect list
// immutable Effects. Writing a null pointer fails.
template <>
struct CodingTraits<std::shared_ptr<tarnovel::Effect>> {
  static void encode(Encoder& encoder, const std::shared_ptr<tarnovel::Effect>& effect);
  static std::shared_ptr<tarnovel::Effect> decode(Decoder& decoder);
};
template <>
struct CodingTraits<std::shared_ptr<tarnovel::MutableEffect>> {
  static void encode(Encoder& encoder, const std::shared_ptr<tarnovel::MutableEffect>& effect);
  static std::shared_ptr<tarnovel::MutableEffect> decode(Decoder& decoder);
};
}  // namespace tarnovel::platform
