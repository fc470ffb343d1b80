#include "HueOutput/HueRequestsQueue.h"

#include "HueOutput/HueConnection.h"
#include "HueOutput/HueEnvironment.h"
#include "HueOutput/HueLog.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Queue.h"

#include <algorithm>

namespace tarnovel {

namespace {

template <class T>
void takeIfSet(std::optional<T>& into, const std::optional<T>& from) {
  if (from) into = from;
}

}  // namespace

std::shared_ptr<HueRequestsQueue> HueRequestsQueue::make(std::shared_ptr<HueConnection> connection,
                                                         std::shared_ptr<const HueEnvironment> environment) {
  return std::shared_ptr<HueRequestsQueue>(
      new HueRequestsQueue(std::move(connection), std::move(environment)));
}

HueRequestsQueue::HueRequestsQueue(std::shared_ptr<HueConnection> connection,
                                   std::shared_ptr<const HueEnvironment> environment)
    : connection_(std::move(connection)),
      environment_(std::move(environment)),
      executor_(platform::queueLabel(".hue-send-loop." + connection_->bridgeID()),
                environment_->scheduler()) {}

void HueRequestsQueue::submit(HueRequest request) {
  executor_.enqueue([self = shared_from_this(), request = std::move(request)]() mutable {
    self->enqueue(std::move(request));
    self->sendNext();
  });
}

void HueRequestsQueue::stopSendLoop() {
  executor_.enqueue([self = shared_from_this()] {
    self->stopped_ = true;
    self->pending_.clear();
  });
}

void HueRequestsQueue::enqueue(HueRequest request) {
  if (stopped_) return;
  auto pending = std::ranges::find(pending_, request.address, &HueRequest::address);
  if (pending == pending_.end()) {
    pending_.push_back(std::move(request));
    return;
  }
  takeIfSet(pending->on, request.on);
  takeIfSet(pending->intensity, request.intensity);
  takeIfSet(pending->colorTemperature, request.colorTemperature);
  takeIfSet(pending->color, request.color);
  takeIfSet(pending->effect, request.effect);
  takeIfSet(pending->duration, request.duration);
}

void HueRequestsQueue::sendNext() {
  if (stopped_ || sending_ || pending_.empty()) return;
  sending_ = true;
  HueRequest request = std::move(pending_.front());
  pending_.erase(pending_.begin());
  std::string address = request.address;
  platform::CodingValue body(request.hueRequestBody());
  connection_->request(
      "PUT", std::move(address), std::move(body), executor_.queue(),
      [self = shared_from_this(), request = std::move(request)](HueResult<platform::CodingValue> answer) {
        self->sent(request, answer ? nullptr : &answer.error());
      });
}

void HueRequestsQueue::sent(const HueRequest& request, const HueError* failure) {
  if (!shouldLogRequests_) shouldLogRequests_ = environment_->defaults().boolForKey("LogHueRequests");
  std::string line = *shouldLogRequests_ ? "Setting light property: " + request.description() : std::string();
  if (!failure) {
    if (*shouldLogRequests_) line += " \u2705";
  } else {
    std::string text = failure->description();
    if (failure->is(HueError::Kind::bridgeError) && failure->code() == 404) text = "Device has been removed.";
    if (failure->is(HueError::Kind::bridgeError) && failure->code() == 207) text = "Device is unreachable.";
    if (*shouldLogRequests_)
      line += " \u26a0\ufe0f " + text;
    else
      line = "Failed to set property of " + request.tag + ". " + text;
  }
  if (!line.empty()) environment_->log().log(line);

  auto next = [self = shared_from_this()] {
    self->sending_ = false;
    self->sendNext();
  };
  std::uint64_t pause = platform::nanosFromSeconds(request.sendPause());
  if (pause == 0) return next();
  executor_.queue()->asyncAfter(environment_->scheduler().now() + pause, std::move(next));
}

}  // namespace tarnovel
