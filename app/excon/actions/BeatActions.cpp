#include "app/excon/actions/BeatActions.h"

#include "app/excon/model/Action.h"
#include "app/excon/model/ExconTables.h"
#include "app/playback/BeatClock.h"
#include "app/playback/BeatGrid.h"
#include "app/playback/BeatIntake.h"
#include "platform/strings/LocalizedStrings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tarnovel {

namespace {

constexpr double kMinimumBPM = 30;
constexpr double kMaximumBPM = 400;
constexpr std::uint64_t kTapChainNanos = 2 * platform::kNanosPerSecond;
constexpr std::size_t kTapsKept = 8;

std::shared_ptr<BeatControls>& installedBeatControls() {
  static std::shared_ptr<BeatControls> controls;
  return controls;
}

constexpr std::array<std::string_view, 6> kBeatActionTypes = {"TapBeat", "SyncBeat",  "SyncDownbeat",
                                                              "SetBeat", "HalveBeat", "DoubleBeat"};

}  // namespace

void setBeatControls(std::shared_ptr<BeatControls> controls) {
  installedBeatControls() = std::move(controls);
}
std::shared_ptr<BeatControls> currentBeatControls() {
  return installedBeatControls();
}

void HeadlessBeatControls::tapBeat(std::uint64_t hostTime) {
  if (!taps_.empty() && (hostTime <= taps_.back() || hostTime - taps_.back() > kTapChainNanos)) taps_.clear();
  taps_.push_back(hostTime);
  while (taps_.size() > kTapsKept) taps_.pop_front();
  if (taps_.size() < 2) return;
  const std::vector<std::uint64_t> taps(taps_.begin(), taps_.end());
  clock_->intake().setBeat(taps);
}

void HeadlessBeatControls::setBPM(double bpm, bool) {
  if (!std::isfinite(bpm)) return;
  clock_->intake().setTempo(std::clamp(bpm, kMinimumBPM, kMaximumBPM));
}

BeatActionImpl::BeatActionImpl(const Action& action, FeedbackChangeHandler handler) {
  auto type = action.actionType();
  if (!type || std::find(kBeatActionTypes.begin(), kBeatActionTypes.end(), *type) == kBeatActionTypes.end())
    throw ActionImplException{ActionImplError::unsupportedActionType};
  type_ = *type;
  if (type_ != "SetBeat") return;
  auto minBPM = action.minBPM();
  auto maxBPM = action.maxBPM();
  if (!minBPM || !maxBPM || *minBPM >= *maxBPM)
    throw ActionImplException{ActionImplError::invalidConfiguration};
  minBPM_ = double(*minBPM);
  maxBPM_ = double(*maxBPM);
  observer_ = platform::NotificationCenter::defaultCenter().addObserver(
      std::string(kBeatClockDidChangeNotification), nullptr, [handler = std::move(handler)](const auto&) {
        if (handler) handler();
      });
}

std::string BeatActionImpl::description() const {
  return displayNameForActionType(type_);
}

bool BeatActionImpl::activate(double timestamp) {
  auto controls = currentBeatControls();
  if (!controls) return false;
  BeatClock& clock = controls->beatClock();
  const double sinceStart = timestamp - clock.scheduler().wallTime(0).timeIntervalSinceReferenceDate;
  const std::uint64_t hostTime = sinceStart > 0 ? clock.scheduler().hostTime(platform::Date{timestamp}) : 0;
  if (type_ == "TapBeat") {
    controls->tapBeat(hostTime);
  } else if (type_ == "SyncBeat" || type_ == "SyncDownbeat") {
    if (clock.intake().mode() == BeatIntake::Mode::internal)
      clock.intake().syncBeat(
          hostTime, type_ == "SyncBeat" ? BeatIntake::SyncTarget::beat : BeatIntake::SyncTarget::downbeat);
  } else if (type_ == "HalveBeat" || type_ == "DoubleBeat") {
    const double bpm = bpmFromTickInterval(clock.grid().tickInterval);
    controls->setBPM(type_ == "HalveBeat" ? bpm * 0.5 : bpm * 2, true);
  } else {
    return false;
  }
  return true;
}

bool BeatActionImpl::setValue(double value, double) {
  if (type_ != "SetBeat") return false;
  auto controls = currentBeatControls();
  if (!controls) return false;
  if (minBPM_ > 0 && minBPM_ <= maxBPM_) controls->setBPM(minBPM_ + value * (maxBPM_ - minBPM_), false);
  return true;
}

double BeatActionImpl::feedbackState() const {
  if (type_ == "TapBeat" || type_ == "SyncBeat" || type_ == "SyncDownbeat") return 1.0;
  if (type_ != "SetBeat" || !(minBPM_ > 0) || maxBPM_ < minBPM_) return 0.0;
  auto controls = currentBeatControls();
  if (!controls) return 0.0;
  const double tempo = std::clamp(controls->beatClock().tempo(), minBPM_, maxBPM_);
  return (tempo - minBPM_) / (maxBPM_ - minBPM_);
}

std::optional<TriggerFeedbackAuxData> BeatActionImpl::feedbackAuxData() const {
  TriggerFeedbackAuxData aux;
  if (type_ == "TapBeat" || type_ == "SyncBeat" || type_ == "SyncDownbeat") {
    aux.flashToBeat = true;
    aux.beatMultiplier = type_ == "SyncDownbeat" ? 96 : 24;
    return aux;
  }
  if (type_ != "SetBeat") return std::nullopt;
  auto controls = currentBeatControls();
  const double tempo = controls ? controls->beatClock().tempo() : 0.0;
  aux.label = platform::localizedString("Unit-bpm");
  aux.formattedValue = std::to_string(static_cast<long long>(std::round(tempo)));
  aux.segmentDisplayValue = aux.formattedValue;
  return aux;
}

}  // namespace tarnovel
