#include "HueOutput/HueRequestsOptimizer.h"

#include "HueOutput/HueEnvironment.h"
#include "HueOutput/HueLight.h"
#include "HueOutput/HueRequestsQueue.h"

#include <algorithm>
#include <unordered_map>

namespace tarnovel {

namespace {

template <class T>
void takeIfSet(std::optional<T>& into, const std::optional<T>& from) {
  if (from) into = from;
}

void mergeInto(HueRequest& entry, const HueRequest& newer) {
  takeIfSet(entry.on, newer.on);
  takeIfSet(entry.intensity, newer.intensity);
  takeIfSet(entry.colorTemperature, newer.colorTemperature);
  takeIfSet(entry.color, newer.color);
  takeIfSet(entry.effect, newer.effect);
  takeIfSet(entry.duration, newer.duration);
}

// Requests by address, in the order the addresses first appeared.
class RequestsByAddress {
 public:
  HueRequest* find(const std::string& address) {
    auto found = index_.find(address);
    return found == index_.end() ? nullptr : &entries_[found->second];
  }
  void merge(const HueRequest& request) {
    if (HueRequest* entry = find(request.address)) return mergeInto(*entry, request);
    index_.emplace(request.address, entries_.size());
    entries_.push_back(request);
  }
  std::vector<HueRequest>& entries() { return entries_; }

 private:
  std::vector<HueRequest> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

// Lifts one property of a group's lights into its group request, when every
// light's entry sets it to the same value.
template <class T>
void lift(std::optional<T> HueRequest::*property, const HueRequestGroup& group,
          const std::vector<HueRequest*>& lightEntries, std::optional<std::int64_t> duration,
          RequestsByAddress& groupRequests) {
  auto valueOf = [&](const HueRequest* entry) { return entry ? entry->*property : std::optional<T>(); };
  std::optional<T> reference = valueOf(lightEntries.front());
  if (!reference) return;
  for (const HueRequest* entry : lightEntries)
    if (valueOf(entry) != reference) return;
  for (HueRequest* entry : lightEntries) (entry->*property).reset();

  HueRequest request{.address = group.address, .isGroupCommand = true, .duration = duration};
  for (std::size_t index = 0; index < group.lightNames.size(); ++index)
    request.tag += (index ? ", " : "") + group.lightNames[index];
  request.*property = reference;
  groupRequests.merge(request);
}

}  // namespace

std::vector<HueRequest> groupHueRequests(const std::vector<HueRequest>& requests,
                                         const std::vector<HueRequestGroup>& groups,
                                         std::optional<std::int64_t> bridgeSoftwareVersion) {
  if (groups.empty()) return requests;
  RequestsByAddress merged;
  for (const HueRequest& request : requests) merged.merge(request);

  RequestsByAddress groupRequests;
  bool liftsAll = bridgeSoftwareVersion && *bridgeSoftwareVersion >= kHueGroupingAllPropertiesSoftwareVersion;
  for (const HueRequestGroup& group : groups) {
    if (group.lightAddresses.empty()) continue;
    std::vector<HueRequest*> lightEntries;
    std::vector<std::optional<std::int64_t>> durations;
    for (const std::string& address : group.lightAddresses) {
      HueRequest* entry = merged.find(address);
      lightEntries.push_back(entry);
      if (entry && std::ranges::find(durations, entry->duration) == durations.end())
        durations.push_back(entry->duration);
    }
    // One common duration among the lights that have requests; a light
    // without a request keeps every property from being lifted below.
    if (durations.size() != 1) continue;
    std::optional<std::int64_t> duration = durations.front();
    lift(&HueRequest::on, group, lightEntries, duration, groupRequests);
    if (liftsAll) {
      lift(&HueRequest::intensity, group, lightEntries, duration, groupRequests);
      lift(&HueRequest::colorTemperature, group, lightEntries, duration, groupRequests);
      lift(&HueRequest::color, group, lightEntries, duration, groupRequests);
    }
  }

  std::vector<HueRequest> result;
  for (HueRequest& entry : merged.entries())
    if (!entry.isEmpty()) result.push_back(std::move(entry));
  for (HueRequest& entry : groupRequests.entries()) result.push_back(std::move(entry));
  return result;
}

std::shared_ptr<HueRequestsOptimizer> HueRequestsOptimizer::make(
    std::shared_ptr<HueRequestsQueue> queue, const std::string& bridgeID,
    std::shared_ptr<const HueEnvironment> environment) {
  return std::shared_ptr<HueRequestsOptimizer>(
      new HueRequestsOptimizer(std::move(queue), bridgeID, std::move(environment)));
}

HueRequestsOptimizer::HueRequestsOptimizer(std::shared_ptr<HueRequestsQueue> queue,
                                           const std::string& bridgeID,
                                           std::shared_ptr<const HueEnvironment> environment)
    : queue_(std::move(queue)),
      executor_(platform::queueLabel(".hue-optimizer." + bridgeID), environment->scheduler()) {}

void HueRequestsOptimizer::setGroups(const std::vector<HueGroup>& groups) {
  std::vector<HueRequestGroup> kept;
  for (const HueGroup& group : groups) {
    if (group.lights.size() < kHueGroupingMinimumLights) continue;
    HueRequestGroup plain{.address = group.address};
    for (const auto& light : group.lights) {
      plain.lightAddresses.push_back(light->address());
      plain.lightNames.push_back(light->name());
    }
    kept.push_back(std::move(plain));
  }
  std::ranges::stable_sort(kept, std::greater<>(),
                           [](const HueRequestGroup& group) { return group.lightAddresses.size(); });
  executor_.enqueue(
      [self = shared_from_this(), kept = std::move(kept)]() mutable { self->groups_ = std::move(kept); });
}

void HueRequestsOptimizer::submitRequests(std::vector<HueRequest> requests,
                                          std::optional<std::int64_t> softwareVersion,
                                          std::move_only_function<void()> handedOver) {
  executor_.enqueue([self = shared_from_this(), requests = std::move(requests), softwareVersion,
                     handedOver = std::move(handedOver)]() mutable {
    std::vector<HueRequest> kept;
    for (HueRequest& request : requests) {
      if (request.on == false) {
        request.intensity.reset();
        request.colorTemperature.reset();
        request.color.reset();
        request.effect.reset();
      } else if (!request.on && request.isEmpty()) {
        continue;
      }
      kept.push_back(std::move(request));
    }
    if (kept.size() == 1) {
      self->queue_->submit(std::move(kept.front()));
    } else if (kept.size() > 1) {
      for (HueRequest& request : groupHueRequests(kept, self->groups_, softwareVersion))
        self->queue_->submit(std::move(request));
    }
    if (handedOver) handedOver();
  });
}

void HueRequestsOptimizer::submitRequest(HueRequest request) {
  executor_.enqueue([self = shared_from_this(), request = std::move(request)]() mutable {
    self->queue_->submit(std::move(request));
  });
}

}  // namespace tarnovel
