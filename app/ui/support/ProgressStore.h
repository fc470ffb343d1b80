#pragma once

// ZQProgressStore: what a sequence or cuelist shows of its progress, one
// store per sequence and per cuelist: an overall progress and elapsed
// duration, and per preset or cue (by UUID) a progress and the elapsed hold
// and fade durations. Views observe one object's values through the key
// paths "objectProgress.<UUID>", "elapsedHoldDuration.<UUID>" and
// "elapsedFadeDuration.<UUID>" (the UUID's upper-case text), so a change of
// one cue notifies only the views that show it; they then read the value:
//
//   auto token = store->observe("objectProgress." + cue.uuid().uuidString(), {},
//                               [&](const platform::KeyValueChange&) {
//                                 bar->setDoubleValue(store->progressForObject(cue));
//                               });
//
// A value never written reads as the object's own: progress 0, the full
// hold and fade durations. Main thread only (the progress calculators hand
// their values to the main queue).

#include "app/playback/ProgressStoreInterface.h"
#include "platform/core/UUID.h"
#include "platform/notify/ObservableObject.h"

#include <map>
#include <memory>

namespace tarnovel {

// What a store can hold the progress of: a preset or a cue.
class ProgressObject {
 public:
  virtual ~ProgressObject() = default;
  virtual platform::UUID uuid() const = 0;
  // The object's full hold and fade times, seconds.
  virtual double holdDuration() const = 0;
  virtual double fadeDuration() const = 0;
};

inline constexpr const char* kProgressStoreObjectProgressKey = "objectProgress";
inline constexpr const char* kProgressStoreElapsedHoldDurationKey = "elapsedHoldDuration";
inline constexpr const char* kProgressStoreElapsedFadeDurationKey = "elapsedFadeDuration";

class ZQProgressStore final : public platform::ObservableObject, public ProgressStoreInterface {
 public:
  // The values of one object; a duration that is not a number is "not set".
  struct Container {
    double progress = 0;
    double elapsedHoldDuration = 0;
    double elapsedFadeDuration = 0;
    friend bool operator==(const Container&, const Container&) = default;
  };

  // Answers one UUID-text key per object: its container, none without one
  // (or once the store is gone).
  class Proxy final : public platform::ObservableObject {
   public:
    Proxy() = default;
    std::expected<platform::PropertyValue, platform::Error> valueForKey(std::string_view key) const override;

   private:
    friend class ZQProgressStore;
    std::weak_ptr<const ZQProgressStore> progressStore_;
  };

  static std::shared_ptr<ZQProgressStore> make();
  // A new store with the objects' values of `other` (the overall values
  // start at 0): a cuelist's preview side taking over the output's.
  static std::shared_ptr<ZQProgressStore> makeWithContainersOf(const ZQProgressStore& other);

  double overallProgress() const { return overallProgress_; }
  void setOverallProgress(double progress) override;
  double overallElapsedDuration() const { return overallElapsedDuration_; }
  void setOverallElapsedDuration(double seconds) override;

  double progressForObject(const ProgressObject& object) const;
  double elapsedHoldDurationForObject(const ProgressObject& object) const;
  double elapsedFadeDurationForObject(const ProgressObject& object) const;
  const Container* containerForUUID(const platform::UUID& uuid) const;

  // Always announces, also an equal value.
  void setProgress(double progress, const platform::UUID& object) override;
  // An equal value changes and announces nothing.
  void setElapsedHoldDuration(double seconds, const platform::UUID& object) override;
  // Always announces.
  void setElapsedFadeDuration(double seconds, const platform::UUID& object) override;
  // Overall values 0 and every object's values gone; the observers of the
  // per-object key paths hear of it.
  void reset() override;

  std::expected<platform::PropertyValue, platform::Error> valueForKey(std::string_view key) const override;
  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  ZQProgressStore();
  Container& containerFor(const platform::UUID& uuid, const Container& fresh);

  double overallProgress_ = 0;
  double overallElapsedDuration_ = 0;
  std::map<platform::UUID, Container> containers_;
  std::shared_ptr<Proxy> progressProxy_;
  std::shared_ptr<Proxy> holdDurationProxy_;
  std::shared_ptr<Proxy> fadeDurationProxy_;
};

// The stores of the cuelist controllers; the start-up installs one with
// installProgressStoreFactory().
class ZQProgressStoreFactory final : public ProgressStoreFactory {
 public:
  std::shared_ptr<ProgressStoreInterface> makeProgressStore() override { return ZQProgressStore::make(); }
  // A store of another kind has no containers to share: a fresh one.
  std::shared_ptr<ProgressStoreInterface> makeProgressStoreSharingContainers(
      const ProgressStoreInterface& other) override;
};

void installProgressStoreFactory();

}  // namespace tarnovel
