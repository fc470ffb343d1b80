#include "HueOutput/HueBridgeFinder.h"

#include "HueOutput/HueBonjourDiscovery.h"
#include "HueOutput/HueBridge.h"
#include "HueOutput/HueEnvironment.h"
#include "HueOutput/HueLog.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/TimerSource.h"

#include <algorithm>
#include <cctype>

namespace tarnovel {

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::shared_ptr<HueBridgeFinder> HueBridgeFinder::make(std::string hostName, int port, std::string bridgeID,
                                                       std::string modelID, Completion completion,
                                                       std::shared_ptr<const HueEnvironment> environment) {
  if (!environment) environment = HueEnvironment::shared();
  auto finder = std::shared_ptr<HueBridgeFinder>(
      new HueBridgeFinder(std::move(bridgeID), std::move(completion), std::move(environment)));
  finder->startDirectAttempt(std::move(hostName), port, std::move(modelID));
  return finder;
}

HueBridgeFinder::HueBridgeFinder(std::string bridgeID, Completion completion,
                                 std::shared_ptr<const HueEnvironment> environment)
    : bridgeID_(std::move(bridgeID)),
      onCompletion_(std::move(completion)),
      environment_(std::move(environment)) {}

HueBridgeFinder::~HueBridgeFinder() {
  if (timeoutTimer_) timeoutTimer_->cancel();
  if (discovery_) {
    discovery_->discoveryHandler = nullptr;
    discovery_->failureHandler = nullptr;
    discovery_->stop();
  }
}

void HueBridgeFinder::logLine(const std::string& line) const {
  environment_->log().log(line);
}

HueBridgeFinder::Completion HueBridgeFinder::takeCompletion() {
  Completion taken = std::move(onCompletion_);
  onCompletion_ = nullptr;
  return taken;
}

void HueBridgeFinder::deliver(Completion completion, Result result) {
  if (!completion) return;
  environment_->mainQueue()->async(
      [self = shared_from_this(), completion = std::move(completion), result = std::move(result)]() mutable {
        completion(self, std::move(result));
      });
}

void HueBridgeFinder::verify(std::string hostName, int port, std::string modelID,
                             std::move_only_function<void(HueResult<std::shared_ptr<HueBridge>>)> done) {
  // The bridge is made and read on the model executor; the verdict comes back to the main queue.
  environment_->model().enqueue([self = shared_from_this(), hostName = std::move(hostName), port,
                                 modelID = std::move(modelID), done = std::move(done)]() mutable {
    auto bridge = HueBridge::make(hostName, port, self->bridgeID_, modelID, self->environment_);
    bridge->readConfig([self, bridge, done = std::move(done)](HueResult<void> read) mutable {
      HueResult<std::shared_ptr<HueBridge>> verdict = bridge;
      if (!read) {
        verdict = std::unexpected(read.error());
      } else if (!bridge->config() || !bridge->config()->bridgeID ||
                 !equalIgnoringCase(*bridge->config()->bridgeID, self->bridgeID_)) {
        self->logLine("Bridge ID mismatch.");
        verdict = std::unexpected(HueError(HueError::Kind::bridgeIDMismatch));
      } else {
        std::string name = bridge->config()->name.value_or("?");
        self->logLine("Established network connection to bridge \"" + name + "\" (ID " + self->bridgeID_ +
                      ").");
      }
      self->environment_->mainQueue()->async(
          [done = std::move(done), verdict = std::move(verdict)]() mutable { done(std::move(verdict)); });
    });
  });
}

void HueBridgeFinder::startDirectAttempt(std::string hostName, int port, std::string modelID) {
  environment_->mainQueue()->async([self = shared_from_this(), hostName = std::move(hostName), port,
                                    modelID = std::move(modelID)]() mutable {
    self->logLine("Looking for bridge with ID " + self->bridgeID_ + " at " + hostName + "...");
    self->verify(hostName, port, modelID, [self](HueResult<std::shared_ptr<HueBridge>> verified) {
      if (verified) {
        self->deliver(self->takeCompletion(), Found{*verified});
        return;
      }
      self->logLine("Looking for bridge with ID " + self->bridgeID_ + " using Bonjour...");
      self->startDiscovery();
    });
  });
}

void HueBridgeFinder::startDiscovery() {
  if (discoveryStarted_ || !onCompletion_) return;  // cancelled during the direct attempt
  discoveryStarted_ = true;
  std::weak_ptr<HueBridgeFinder> weak = weak_from_this();
  timeoutTimer_ = platform::TimerSource::make(environment_->mainQueue());
  timeoutTimer_->scheduleOneShot(timeoutTimer_->now() + kDiscoveryLimitNanos);
  timeoutTimer_->setEventHandler([weak] {
    auto self = weak.lock();
    if (!self) return;
    if (self->discovery_) {
      self->discovery_->stop();
      self->discovery_->discoveryHandler = nullptr;
    }
    Completion completion = self->takeCompletion();
    if (!completion) return;
    self->logLine("Sorry, bridge with ID " + self->bridgeID_ + " wasn't found (timeout).");
    self->deliver(std::move(completion), NotFound{DiscoveryTimeout{}});
  });
  timeoutTimer_->activate();

  discovery_ = HueBonjourDiscovery::make(environment_);
  discovery_->discoveryHandler = [weak](const std::string&, const std::string& hostName, int port,
                                        const std::string& bridgeID, const std::string& modelID) {
    if (auto self = weak.lock()) self->discovered(hostName, port, bridgeID, modelID);
  };
  discovery_->failureHandler = [weak](HueBonjourDiscoveryError error) {
    auto self = weak.lock();
    if (!self) return;
    self->stopSearching();
    self->deliver(self->takeCompletion(), NotFound{DiscoveryError{error}});
  };
  discovery_->start();
}

void HueBridgeFinder::discovered(const std::string& hostName, int port, const std::string& bridgeID,
                                 const std::string& modelID) {
  if (bridgeID != bridgeID_) return;
  stopSearching();
  Completion completion = takeCompletion();
  if (!completion) return;
  verify(hostName, port, modelID,
         [self = shared_from_this(),
          completion = std::move(completion)](HueResult<std::shared_ptr<HueBridge>> verified) mutable {
           if (verified) return self->deliver(std::move(completion), Found{*verified});
           self->logLine("Sorry, bridge with ID " + self->bridgeID_ + " wasn't found (verification failed).");
           self->deliver(std::move(completion), NotFound{VerificationFailed{verified.error()}});
         });
}

void HueBridgeFinder::stopSearching() {
  if (discovery_) {
    discovery_->stop();
    discovery_->discoveryHandler = nullptr;
    discovery_->failureHandler = nullptr;
  }
  if (timeoutTimer_) timeoutTimer_->cancel();
}

void HueBridgeFinder::cancel() {
  stopSearching();
  Completion completion = takeCompletion();
  if (!completion) return;
  logLine("Sorry, bridge with ID " + bridgeID_ + " wasn't found (cancelled).");
  deliver(std::move(completion), Cancelled{});
}

}  // namespace tarnovel
