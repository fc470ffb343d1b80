#include "app/dmx/ZQArtNetDiscoveryController.h"

#include "app/dmx/ZQNetworkInterfacesHelper.h"
#include "app/dmx/ZQOLAController.h"
#include "platform/core/HostClock.h"
#include "platform/dispatch/Queue.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/net/NetworkInterfaces.h"
#include "platform/net/UDPSocket.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"

#include <algorithm>
#include <set>

namespace tarnovel {

namespace {

// The short name our own discovery node would answer with; another copy of
// this program searching at the same time is not a node to list.
constexpr const char* kDiscoveryNodeShortName = "artnet-discovery";

platform::Error discoveryFailure(std::int64_t code) {
  return platform::Error(platform::kZQErrorDomain, code);
}

}  // namespace

ZQArtNetDiscoveryController& ZQArtNetDiscoveryController::sharedController() {
  static ZQArtNetDiscoveryController* const controller = [] {
    auto& OLAController = ZQOLAController::sharedController();
    // Never destroyed: it lives until the process ends.
    auto* made = new std::shared_ptr<ZQArtNetDiscoveryController>(
        make(platform::Scheduler::real(), OLAController.shared_from_this()));
    return made->get();
  }();
  return *controller;
}

std::shared_ptr<ZQArtNetDiscoveryController> ZQArtNetDiscoveryController::make(
    platform::Scheduler& scheduler, std::shared_ptr<ZQOLAController> OLAController) {
  std::shared_ptr<ZQArtNetDiscoveryController> controller(
      new ZQArtNetDiscoveryController(scheduler, std::move(OLAController)));
  controller->OLAController_->isDuringArtNetDiscovery = [weak = controller->weak_from_this()] {
    auto self = weak.lock();
    return self && self->isDuringDiscovery();
  };
  return controller;
}

ZQArtNetDiscoveryController::ZQArtNetDiscoveryController(platform::Scheduler& scheduler,
                                                         std::shared_ptr<ZQOLAController> OLAController)
    : scheduler_(scheduler), OLAController_(std::move(OLAController)) {}

ZQArtNetDiscoveryController::~ZQArtNetDiscoveryController() = default;

bool ZQArtNetDiscoveryController::canDiscoverNodes() const {
  return OLAController_->state() == 1 && !busy_;
}

std::optional<std::vector<ZQArtNetNodeInfo>> ZQArtNetDiscoveryController::nodes() const {
  std::lock_guard lock(mutex_);
  return nodes_;
}

std::optional<platform::Error> ZQArtNetDiscoveryController::discoveryError() const {
  std::lock_guard lock(mutex_);
  return discoveryError_;
}

void ZQArtNetDiscoveryController::discoverNodesForNetworkInterface(const std::string& BSDName) {
  platform::softAssert(scheduler_.isMainThread(), "Art-Net discovery was started off the main thread");
  if (!canDiscoverNodes() || BSDName.empty()) return;
  {
    std::lock_guard lock(mutex_);
    discoveryError_.reset();
  }
  if (auto address = ZQNetworkInterfacesHelper::networkAddressForBSDName(BSDName);
      address && !address->empty()) {
    discoverNodesForIPAddress(*address);
    return;
  }
  std::string displayName = BSDName;
  const auto infos = ZQNetworkInterfacesHelper::currentNetworkInterfaceInfos();
  for (const auto& info : infos)
    if (info.BSDName == BSDName && !info.displayName.empty()) displayName = info.displayName;
  platform::Error error(
      platform::kZQErrorDomain, kZQArtNetDiscoveryNoIPAddressError,
      platform::formatString(platform::localizedString("ArtNetNodeDiscoveryNoIPAddressAlert-MessageFormat"),
                             {displayName}));
  error.userInfo["NSLocalizedFailureReason"] = platform::formatString(
      platform::localizedString("ArtNetNodeDiscoveryNoIPAddressAlert-InformativeTextFormat"), {displayName});
  std::lock_guard lock(mutex_);
  discoveryError_ = std::move(error);
}

void ZQArtNetDiscoveryController::discoverNodesForIPAddress(const std::string& address) {
  platform::softAssert(scheduler_.isMainThread(), "Art-Net discovery was started off the main thread");
  if (!canDiscoverNodes() || address.empty()) return;
  beginDiscovery();
  OLAController_->terminate([weak = weak_from_this(), address] {
    if (auto self = weak.lock()) self->searchAfterOLAStopped(address);
  });
}

void ZQArtNetDiscoveryController::searchAfterOLAStopped(const std::string& address) {
  duringDiscovery_ = true;
  scheduler_.globalQueue()->async(
      [weak = weak_from_this(), address, options = searchOptions, &scheduler = scheduler_] {
        auto result = doFindNodesForIPAddress(address, options);
        scheduler.mainQueue()->async([weak, result = std::move(result)]() mutable {
          if (auto self = weak.lock()) self->publish(std::move(result));
        });
      });
}

void ZQArtNetDiscoveryController::publish(
    std::expected<std::vector<ZQArtNetNodeInfo>, platform::Error> result) {
  {
    std::lock_guard lock(mutex_);
    if (result) {
      nodes_ = std::move(*result);
      discoveryError_.reset();
    } else {
      nodes_.reset();
      discoveryError_ = std::move(result.error());
    }
  }
  duringDiscovery_ = false;
  if (OLAController_->state() != 0) {
    endDiscovery();
    return;
  }
  OLAController_->startUp(
      [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->endDiscovery();
      },
      ZQOLAController::kSkipUSBDriverCheck);
}

void ZQArtNetDiscoveryController::beginDiscovery() {
  platform::softAssert(scheduler_.isMainThread(), "beginDiscovery was called off the main thread");
  {
    std::lock_guard lock(mutex_);
    nodes_.reset();
    discoveryError_.reset();
  }
  busy_ = true;
  platform::NotificationCenter::defaultCenter().post(kZQArtNetDiscoveryDidBeginNotification, this);
}

void ZQArtNetDiscoveryController::endDiscovery() {
  platform::softAssert(scheduler_.isMainThread(), "endDiscovery was called off the main thread");
  busy_ = false;
  platform::NotificationCenter::defaultCenter().post(kZQArtNetDiscoveryDidEndNotification, this);
}

std::expected<std::vector<ZQArtNetNodeInfo>, platform::Error>
ZQArtNetDiscoveryController::doFindNodesForIPAddress(const std::string& address,
                                                     ZQArtNetSearchOptions options) {
  const auto& log = platform::Logger::main();
  auto socket = platform::UDPSocket::bind(address, options.port, {.broadcast = true});
  if (!socket) {
    log.error("Error starting Art-Net node for discovery: {}", socket.error().message);
    const bool inUse = socket.error().message.find("Address already in use") != std::string::npos;
    return std::unexpected(
        discoveryFailure(inUse ? kZQArtNetDiscoveryPortInUseError : kZQArtNetDiscoveryFailedError));
  }
  // Every node of the interface's network hears a poll to its broadcast
  // address; the limited broadcast is the fallback for an address that no
  // interface holds any more.
  const std::string target = platform::directedBroadcastAddressOf(address).value_or("255.255.255.255");
  if (!socket->sendTo(target, options.port, makeArtPoll())) {
    log.error("Error sending poll for Art-Net node discovery.");
    return std::unexpected(discoveryFailure(kZQArtNetDiscoveryFailedError));
  }

  std::vector<ZQArtNetNodeInfo> nodes;
  std::set<std::array<std::uint8_t, 4>> seen;
  const std::uint64_t end = platform::monotonicNanos() + static_cast<std::uint64_t>(options.seconds * 1e9);
  while (platform::monotonicNanos() < end) {
    auto datagram = socket->receive(end);
    if (!datagram) {
      log.error("Art-Net node discovery: Select error.");
      continue;
    }
    if (!*datagram) break;
    const auto entry = parseArtPollReply((*datagram)->bytes);
    if (!entry) continue;  // not a poll reply, or a damaged one
    // A node answers once per poll, but a node with many ports may answer
    // once per group of four; the first answer describes it.
    if (!seen.insert(entry->IPAddress).second) continue;
    if (entry->shortName == kDiscoveryNodeShortName) continue;
    nodes.emplace_back(*entry);
  }
  return nodes;
}

}  // namespace tarnovel
