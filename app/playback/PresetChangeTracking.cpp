#include "app/playback/PresetChangeTracking.h"

#include "app/document/Fixture.h"
#include "platform/log/Assert.h"

#include <atomic>
#include <limits>
#include <vector>

namespace tarnovel {

namespace {

std::atomic<platform::Scheduler*> installedScheduler{nullptr};

}  // namespace

ChangeTrackersManager::ChangeTrackersManager(platform::Scheduler& scheduler)
    : executor_("org.tarnovel.Tarnovel.preset-change-trackers", scheduler) {}

ChangeTrackersManager::Token ChangeTrackersManager::addChangeTracker(Tracker tracker) {
  return executor_.call([&] {
    if (lastChangeTrackerToken_ == std::numeric_limits<Token>::max())
      platform::fatal("The change tracker tokens of a preset ran out.");
    const Token token = ++lastChangeTrackerToken_;
    changeTrackers_.emplace(token, std::move(tracker));
    return token;
  });
}

void ChangeTrackersManager::removeChangeTracker(Token token) {
  executor_.enqueue([self = shared_from_this(), token] { self->changeTrackers_.erase(token); });
}

void ChangeTrackersManager::notify(ContentChange change) {
  executor_.enqueue([self = shared_from_this(), change = std::move(change)] {
    // A copy: a tracker may register or remove trackers.
    std::vector<Tracker> trackers;
    trackers.reserve(self->changeTrackers_.size());
    for (const auto& [token, tracker] : self->changeTrackers_) trackers.push_back(tracker);
    for (const auto& tracker : trackers) tracker(change);
  });
}

platform::Scheduler& presetsScheduler() {
  platform::Scheduler* scheduler = installedScheduler.load();
  return scheduler ? *scheduler : platform::Scheduler::real();
}

ScopedPresetsScheduler::ScopedPresetsScheduler(platform::Scheduler& scheduler)
    : previous_(installedScheduler.exchange(&scheduler)) {}

ScopedPresetsScheduler::~ScopedPresetsScheduler() {
  installedScheduler.store(previous_);
}

}  // namespace tarnovel
