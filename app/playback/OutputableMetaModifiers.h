#pragma once

// The meta-modifier values of a cue, a sequence or a control-panel frame:
// the user's speed, beat multiplier, time offset, fade time, intensity, hue
// and the other adjustments of what the outputable plays (MetaModifier.h).
// Cues and frames keep a second object of defaults that a widget resets to.
//
//   auto modifiers = OutputableMetaModifiers::make();
//   modifiers->setGetUndoManager([weak] { ... });            // the host's document's
//   auto id = modifiers->addObserver([](const MetaModifierChangeEvent& event) { ... });
//   modifiers->setValue(2.0, MetaModifier::speed);            // undoable, announced
//   double speed = modifiers->value(MetaModifier::speed);     // any thread
//   modifiers->setValue(std::nullopt, MetaModifier::speed);   // back to neutral
//
// Rules:
// - Only values that differ from the modifier's neutral value are stored;
//   setting the neutral value (or none) removes the entry. A value of a
//   modifier without an entry is its neutral value.
// - Every setValue delivers willChange and didChange to the observers, also
//   when nothing changed. A real change registers undo (only the first change
//   of each modifier between two undo checkpoints: a slider drag undoes in one
//   step, back to the value before it) named by the modifier, and posts
//   "outputableMetaModifiersDidChange" (object: this, user info "ZQModifier":
//   the modifier's name) for external-control feedback.
// - Values are not clamped here: the controls and parsers keep ranges.
//
// Threads: the values sit behind their own lock, held for one look-up or one
// replacement and never while observers, undo or the notification run, so
// output controllers and external control may read them anywhere. Changes,
// observers, the undo-manager function and the coalescing set belong to the
// main thread.

#include "app/engine/values/MetaModifier.h"
#include "platform/archive/ArchiveValue.h"
#include "platform/dispatch/Locks.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarnovel::platform {
class UndoManager;
}

namespace tarnovel {

inline constexpr std::string_view kOutputableMetaModifiersDidChangeNotification =
    "outputableMetaModifiersDidChange";
inline constexpr std::string_view kMetaModifierUserInfoKey = "ZQModifier";

struct MetaModifierChangeEvent {
  enum class Kind { willChange, didChange };
  Kind kind = Kind::willChange;
  MetaModifier metaModifier = MetaModifier::speed;
  friend bool operator==(const MetaModifierChangeEvent&, const MetaModifierChangeEvent&) = default;
};

class OutputableMetaModifiers : public std::enable_shared_from_this<OutputableMetaModifiers> {
  struct Private {};

 public:
  using GetUndoManager = std::function<platform::UndoManager*()>;
  using Observer = std::function<void(const MetaModifierChangeEvent&)>;
  using ObserverID = std::uint64_t;
  // Modifier names ("speed", ...) to values: the archived and pasteboard form.
  using NamedValues = std::map<std::string, double, std::less<>>;

  // Nothing stored: every modifier neutral.
  static std::shared_ptr<OutputableMetaModifiers> make();
  explicit OutputableMetaModifiers(Private) {}
  OutputableMetaModifiers(const OutputableMetaModifiers&) = delete;
  OutputableMetaModifiers& operator=(const OutputableMetaModifiers&) = delete;

  // The stored value, or the modifier's neutral value.
  double value(MetaModifier metaModifier) const;
  std::optional<double> storedValue(MetaModifier metaModifier) const;
  void setValue(std::optional<double> value, MetaModifier metaModifier);

  NamedValues namedValues() const;
  // Replaces every value at once (decoding): names that are no modifier and
  // neutral values are dropped (NaN is kept); no events, no undo, no
  // notification.
  void setNamedValues(const NamedValues& values);

  // Observer numbers count up from 1.
  ObserverID addObserver(Observer observer);
  void removeObserver(ObserverID id);

  const GetUndoManager& getUndoManager() const { return getUndoManager_; }
  void setGetUndoManager(GetUndoManager getUndoManager) { getUndoManager_ = std::move(getUndoManager); }
  // The end of an undo group: the next change of any modifier registers undo again.
  void endUndoCoalescing() { changedMetaModifiersDuringUndoCoalescing_.reset(); }

 private:
  void deliver(const MetaModifierChangeEvent& event);
  void registerUndoAndAnnounce(MetaModifier metaModifier, std::optional<double> oldValue);

  GetUndoManager getUndoManager_;
  std::mutex observersMutex_;
  std::map<ObserverID, std::shared_ptr<Observer>> observers_;
  ObserverID lastObserverID_ = 0;
  std::optional<std::set<MetaModifier>> changedMetaModifiersDuringUndoCoalescing_;
  mutable platform::UnfairLock metaModifiersLock_;
  std::unordered_map<MetaModifier, double> metaModifiersDict_;
};

// An outputable with meta modifiers: cues, sequences, frames.
class ModifiersHost {
 public:
  virtual ~ModifiersHost() = default;
  virtual const std::shared_ptr<OutputableMetaModifiers>& metaModifiers() const = 0;
};

// A host that shows modifier widgets and has defaults to reset to: cues and frames.
class ConfigurableModifiersHost : public ModifiersHost {
 public:
  virtual std::set<MetaModifier> visibleMetaModifiers() const = 0;
  virtual void setVisibleMetaModifiers(std::set<MetaModifier> modifiers) = 0;
  virtual std::set<Modifier> activeSpeedModifiers() const = 0;
  virtual void setActiveSpeedModifiers(std::set<Modifier> modifiers) = 0;
  virtual const std::shared_ptr<OutputableMetaModifiers>& metaModifierDefaults() const = 0;
};

// The archived form of named values, {name: number}, as cues and frames
// store their meta modifiers; entries of other kinds are skipped on reading.
platform::ArchiveValue archiveValueOfNamedValues(const OutputableMetaModifiers::NamedValues& values);
OutputableMetaModifiers::NamedValues namedValuesFromArchiveValue(const platform::ArchiveValue& value);

}  // namespace tarnovel
