#pragma once

// The tempo actions: tap, sync on the beat or the downbeat, halve, double,
// and a fader over a BPM range. They act as the live view's beat controls
// do, through BeatControls; until the live view installs its own, a
// headless one works on the application's beat clock.
//
//   setBeatControls(std::make_shared<HeadlessBeatControls>(clock));
//
// Threads: main thread.

#include "app/excon/bindings/ActionImpl.h"
#include "platform/notify/NotificationCenter.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace tarnovel {

class Action;
class BeatClock;

// What the beat controls of the live view do for a click, a tap or a typed
// tempo.
class BeatControls {
 public:
  virtual ~BeatControls() = default;
  virtual BeatClock& beatClock() = 0;
  // A tap at a host time; the beat follows the recent taps.
  virtual void tapBeat(std::uint64_t hostTime) = 0;
  // The tempo clamped to 30...400 BPM, the tempo source switched to manual.
  virtual void setBPM(double bpm, bool animated) = 0;
};
void setBeatControls(std::shared_ptr<BeatControls> controls);
std::shared_ptr<BeatControls> currentBeatControls();

// Taps count together while each follows the one before within two
// seconds; the last eight set the beat.
class HeadlessBeatControls final : public BeatControls {
 public:
  explicit HeadlessBeatControls(std::shared_ptr<BeatClock> clock) : clock_(std::move(clock)) {}
  BeatClock& beatClock() override { return *clock_; }
  void tapBeat(std::uint64_t hostTime) override;
  void setBPM(double bpm, bool animated) override;

 private:
  std::shared_ptr<BeatClock> clock_;
  std::deque<std::uint64_t> taps_;
};

class BeatActionImpl final : public ActionImpl {
 public:
  // Throws ActionImplException: a type outside the six; a "SetBeat" without
  // whole minBPM below maxBPM.
  BeatActionImpl(const Action& action, FeedbackChangeHandler handler);
  std::string description() const override;
  bool activate(double timestamp) override;
  bool deactivate(double) override { return false; }
  bool setValue(double value, double timestamp) override;
  double feedbackState() const override;
  std::optional<TriggerFeedbackAuxData> feedbackAuxData() const override;
  bool isInapplicable() const override { return false; }
  void invalidate() override { observer_ = {}; }

 private:
  std::string type_;
  double minBPM_ = 0;
  double maxBPM_ = 0;
  platform::NotificationObserver observer_;
};

}  // namespace tarnovel
