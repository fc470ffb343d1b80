#include "HueOutput/HueBridge.h"

#include "HueOutput/HueAnswers.h"
#include "HueOutput/HueBridgeResources.h"
#include "HueOutput/HueConnection.h"
#include "HueOutput/HueDevice.h"
#include "HueOutput/HueEnvironment.h"
#include "HueOutput/HueLight.h"
#include "HueOutput/HueLog.h"
#include "HueOutput/HueRequestsOptimizer.h"
#include "HueOutput/HueRequestsQueue.h"
#include "HueOutput/HueRoom.h"
#include "platform/dispatch/Queue.h"

#include <fmt/format.h>
#include <algorithm>

namespace tarnovel {

namespace {

// "data"[0]."rid" of a creation answer, when it is text.
std::optional<std::string> createdID(const platform::CodingValue& answer) {
  const platform::CodingDictionary* object = answer.dictionaryValue();
  const platform::CodingValue* data = object ? object->find("data") : nullptr;
  const platform::CodingValue::Array* list = data ? data->arrayValue() : nullptr;
  if (!list || list->empty() ||
      std::ranges::any_of(*list, [](const auto& e) { return !e.dictionaryValue(); }))
    return std::nullopt;
  const platform::CodingValue* rid = list->front().dictionaryValue()->find("rid");
  if (!rid || !rid->stringValue()) return std::nullopt;
  return *rid->stringValue();
}

}  // namespace

std::shared_ptr<HueBridge> HueBridge::make(std::string hostName, int port, std::string bridgeID,
                                           std::string modelID,
                                           std::shared_ptr<const HueEnvironment> environment) {
  if (!environment) environment = HueEnvironment::shared();
  return std::shared_ptr<HueBridge>(new HueBridge(std::move(hostName), port, std::move(bridgeID),
                                                  std::move(modelID), std::move(environment)));
}

HueBridge::HueBridge(std::string hostName, int port, std::string bridgeID, std::string modelID,
                     std::shared_ptr<const HueEnvironment> environment)
    : hostName_(std::move(hostName)),
      port_(port),
      bridgeID_(std::move(bridgeID)),
      modelID_(std::move(modelID)),
      environment_(std::move(environment)) {
  connection_ = HueConnection::make(hostName_, port_, bridgeID_, environment_);
  requestsQueue_ = HueRequestsQueue::make(connection_, environment_);
  requestsOptimizer_ = HueRequestsOptimizer::make(requestsQueue_, bridgeID_, environment_);
}

HueBridge::~HueBridge() {
  requestsQueue_->stopSendLoop();
}

void HueBridge::assertOnModel() const {
  environment_->model().assertIsolated();
}

void HueBridge::onModel(std::move_only_function<void(HueBridge&)> work) {
  environment_->model().enqueue(
      [self = shared_from_this(), work = std::move(work)]() mutable { work(*self); });
}

const std::optional<HueBridgeConfig>& HueBridge::config() const {
  assertOnModel();
  return config_;
}

HueBridgeConfigReadFailureReason HueBridge::configReadFailureReason() const {
  assertOnModel();
  return configReadFailureReason_;
}

const std::vector<std::shared_ptr<HueRoom>>& HueBridge::rooms() const {
  assertOnModel();
  return rooms_;
}

const std::vector<std::shared_ptr<HueZone>>& HueBridge::zones() const {
  assertOnModel();
  return zones_;
}

const std::vector<std::shared_ptr<HueHome>>& HueBridge::homes() const {
  assertOnModel();
  return homes_;
}

const std::vector<HueGroup>& HueBridge::groups() const {
  assertOnModel();
  return groups_;
}

std::shared_ptr<HueDevice> HueBridge::device(const std::string& id) const {
  assertOnModel();
  auto found = devicesByID_.find(id);
  return found == devicesByID_.end() ? nullptr : found->second;
}

std::string HueBridge::description() const {
  assertOnModel();
  return config_ && config_->name ? *config_->name : bridgeID_;
}

HueBridgeSupportStatus HueBridge::supportStatus() const {
  assertOnModel();
  if (!config_)
    return configReadFailureReason_ == HueBridgeConfigReadFailureReason::noPermission
               ? HueBridgeSupportStatus::noPermission
               : HueBridgeSupportStatus::failedToReadConfig;
  if (modelID_ != "BSB002" && modelID_ != "BSB003") return HueBridgeSupportStatus::unsupportedModel;
  if (!config_->swVersion || *config_->swVersion < kLowestSupportedSoftwareVersion)
    return HueBridgeSupportStatus::unsupportedSoftwareVersion;
  return HueBridgeSupportStatus::supported;
}

bool HueBridge::hasSupportedSoftwareVersion() const {
  assertOnModel();
  return config_ && config_->swVersion && *config_->swVersion >= kLowestSupportedSoftwareVersion;
}

void HueBridge::logFailure(const char* what, const HueError& error) const {
  environment_->log().log(fmt::format("Failed to {} bridge \"{}\" at {}. {}", what, description(), hostName_,
                                      error.description()));
}

void HueBridge::link(HueCompletion<HueCredentials> completion) {
  onModel([completion = std::move(completion)](HueBridge& bridge) mutable {
    const std::string& computer = bridge.environment_->computerName();
    std::string deviceType =
        prefixOfUserPerceivedCharacters(computer.empty() ? "Tarnovel" : "Tarnovel#" + computer, 40);
    platform::CodingValue body(
        platform::CodingDictionary{{"devicetype", deviceType}, {"generateclientkey", true}});
    bridge.connection_->request("POST", "/api", std::move(body), bridge.environment_->model().queue(),
                                [self = bridge.shared_from_this(), completion = std::move(completion)](
                                    HueResult<platform::CodingValue> answer) mutable {
                                  HueResult<HueCredentials> linked =
                                      answer ? parseHueLinkAnswer(*answer)
                                             : HueResult<HueCredentials>(std::unexpected(answer.error()));
                                  if (!linked && !linked.error().is(HueError::Kind::linkButtonNotPressed))
                                    self->logFailure("link to", linked.error());
                                  completion(std::move(linked));
                                });
  });
}

void HueBridge::readConfig(HueCompletion<void> completion) {
  onModel([completion = std::move(completion)](HueBridge& bridge) mutable {
    bridge.connection_->request("GET", "/api/0/config", std::nullopt, bridge.environment_->model().queue(),
                                [self = bridge.shared_from_this(), completion = std::move(completion)](
                                    HueResult<platform::CodingValue> answer) mutable {
                                  HueResult<HueBridgeConfig> config =
                                      answer ? parseHueBridgeConfig(*answer)
                                             : HueResult<HueBridgeConfig>(std::unexpected(answer.error()));
                                  if (!config) {
                                    self->logFailure("read config from", config.error());
                                    self->configReadFailureReason_ =
                                        config.error().is(HueError::Kind::noPermission)
                                            ? HueBridgeConfigReadFailureReason::noPermission
                                            : HueBridgeConfigReadFailureReason::other;
                                    return completion(std::unexpected(config.error()));
                                  }
                                  self->config_ = std::move(*config);
                                  self->configReadFailureReason_ = HueBridgeConfigReadFailureReason::none;
                                  completion({});
                                });
  });
}

void HueBridge::readResources(HueCompletion<void> completion) {
  onModel([completion = std::move(completion)](HueBridge& bridge) mutable {
    bridge.connection_->request(
        "GET", "/clip/v2/resource", std::nullopt, bridge.environment_->model().queue(),
        [self = bridge.shared_from_this(),
         completion = std::move(completion)](HueResult<platform::CodingValue> answer) mutable {
          HueResult<HueResourcesReading> reading =
              answer ? parseHueResourceDocument(*answer, self->environment_)
                     : HueResult<HueResourcesReading>(std::unexpected(answer.error()));
          if (!reading) {
            self->logFailure("read resources from", reading.error());
            return completion(std::unexpected(reading.error()));
          }
          for (const auto& room : reading->rooms) room->setBridge(self);
          for (const auto& zone : reading->zones) zone->setBridge(self);
          for (const auto& home : reading->homes) home->setBridge(self);
          self->rooms_ = std::move(reading->rooms);
          self->zones_ = std::move(reading->zones);
          self->homes_ = std::move(reading->homes);
          self->groups_ = std::move(reading->groups);
          self->devicesByID_ = std::move(reading->devicesByID);
          self->onModel([](HueBridge& bridge) { bridge.requestsOptimizer_->setGroups(bridge.groups_); });
          self->onModel([](HueBridge& bridge) { bridge.refreshReachability(); });
          completion({});
        });
  });
}

void HueBridge::refreshReachability(std::move_only_function<void()> completion) {
  onModel([completion = std::move(completion)](HueBridge& bridge) mutable {
    bridge.connection_->request(
        "GET", "/clip/v2/resource/zigbee_connectivity", std::nullopt, bridge.environment_->model().queue(),
        [self = bridge.shared_from_this(),
         completion = std::move(completion)](HueResult<platform::CodingValue> answer) mutable {
          auto statuses = answer ? parseHueZigbeeConnectivity(*answer)
                                 : HueResult<std::vector<std::pair<std::string, HueReachability>>>(
                                       std::unexpected(answer.error()));
          if (!statuses) {
            self->environment_->log().log(
                fmt::format("Error while fetching reachability information from bridge \"{}\". {}",
                            self->description(), statuses.error().description()));
          } else {
            for (const auto& [deviceID, reachability] : *statuses)
              if (auto found = self->devicesByID_.find(deviceID); found != self->devicesByID_.end())
                found->second->setReachability(reachability);
          }
          if (completion) completion();
        });
  });
}

void HueBridge::insertRoom(const std::shared_ptr<HueRoom>& room) {
  assertOnModel();
  auto after = std::ranges::find_if(
      rooms_, [&](const auto& existing) { return hueNameLess(room->name(), existing->name()); });
  rooms_.insert(after, room);
  room->setBridge(shared_from_this());
}

void HueBridge::removeRoom(const std::shared_ptr<HueRoom>& room) {
  assertOnModel();
  auto found =
      std::ranges::find_if(rooms_, [&](const auto& existing) { return existing->id() == room->id(); });
  if (found == rooms_.end()) return;
  (*found)->setBridge(nullptr);
  rooms_.erase(found);
}

void HueBridge::sortRooms() {
  assertOnModel();
  sortHueObjectsByName(rooms_);
}

void HueBridge::addRoom(std::shared_ptr<HueRoom> room, bool keepsChangeOnFailure,
                        HueCompletion<void> completion) {
  onModel([room = std::move(room), keepsChangeOnFailure,
           completion = std::move(completion)](HueBridge& bridge) mutable {
    if (std::ranges::any_of(bridge.rooms_,
                            [&](const auto& existing) { return existing->id() == room->id(); }))
      return completion(std::unexpected(HueError::internalInconsistency("Room already exists.")));
    std::string logText = fmt::format("Adding room \"{}\" to \"{}\".", room->name(), bridge.description());
    bridge.insertRoom(room);
    platform::CodingValue body(platform::CodingDictionary{
        {"children", platform::CodingValue::Array{}},
        {"metadata", platform::CodingDictionary{{"name", room->name()}, {"archetype", room->archetype()}}}});
    bridge.connection_->request(
        "POST", "/clip/v2/resource/room", std::move(body), bridge.environment_->model().queue(),
        [self = bridge.shared_from_this(), room, keepsChangeOnFailure, logText = std::move(logText),
         completion = std::move(completion)](HueResult<platform::CodingValue> answer) mutable {
          if (!answer) {
            self->environment_->log().log(logText + ": \u26a0\ufe0f " + answer.error().description());
            if (!keepsChangeOnFailure) self->removeRoom(room);
            return completion(std::unexpected(answer.error()));
          }
          if (std::optional<std::string> id = createdID(*answer)) room->setID(std::move(*id));
          self->environment_->log().log(logText + ": \u2705");
          completion({});
        });
  });
}

void HueBridge::deleteRoom(std::shared_ptr<HueRoom> room, bool keepsChangeOnFailure,
                           HueCompletion<void> completion) {
  onModel([room = std::move(room), keepsChangeOnFailure,
           completion = std::move(completion)](HueBridge& bridge) mutable {
    if (std::ranges::none_of(bridge.rooms_,
                             [&](const auto& existing) { return existing->id() == room->id(); }))
      return completion(std::unexpected(HueError::internalInconsistency("Room not found.")));
    if (!room->devices().empty())
      return completion(std::unexpected(HueError::internalInconsistency("Room is not empty.")));
    std::string logText =
        fmt::format("Deleting room \"{}\" from \"{}\".", room->name(), bridge.description());
    bridge.removeRoom(room);
    bridge.connection_->request(
        "DELETE", "/clip/v2/resource/room/" + room->id(), std::nullopt, bridge.environment_->model().queue(),
        [self = bridge.shared_from_this(), room, keepsChangeOnFailure, logText = std::move(logText),
         completion = std::move(completion)](HueResult<platform::CodingValue> answer) mutable {
          if (!answer) {
            self->environment_->log().log(logText + ": \u26a0\ufe0f " + answer.error().description());
            if (!keepsChangeOnFailure) self->insertRoom(room);
            return completion(std::unexpected(answer.error()));
          }
          self->environment_->log().log(logText + ": \u2705");
          completion({});
        });
  });
}

void HueBridge::submit(HueRequest request) {
  // Through the model executor like the list form, so that the two keep their order.
  onModel([request = std::move(request)](HueBridge& bridge) mutable {
    bridge.requestsOptimizer_->submitRequest(std::move(request));
  });
}

void HueBridge::submit(std::vector<HueRequest> requests, std::move_only_function<void()> handedOver) {
  // The grouping needs the software version, which lives on the model executor.
  onModel([requests = std::move(requests), handedOver = std::move(handedOver)](HueBridge& bridge) mutable {
    std::optional<std::int64_t> version = bridge.config_ ? bridge.config_->swVersion : std::nullopt;
    bridge.requestsOptimizer_->submitRequests(std::move(requests), version, std::move(handedOver));
  });
}

}  // namespace tarnovel
