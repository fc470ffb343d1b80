#include "app/dmx/ZQOLAClientRunner.h"

#include "app/dmx/WKDMXBuffer.h"
#include "app/dmx/WKSelectServer.h"
#include "app/dmx/ZQOLALog.h"
#include "platform/dispatch/Queue.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"

#include <pthread.h>

#include <thread>

namespace tarnovel {

std::shared_ptr<ZQOLAClientRunner> ZQOLAClientRunner::make(platform::Scheduler& scheduler, ZQOLALog& log) {
  std::shared_ptr<ZQOLAClientRunner> runner(new ZQOLAClientRunner(scheduler, log));
  runner->client_->setDelegate(runner);
  return runner;
}

ZQOLAClientRunner::ZQOLAClientRunner(platform::Scheduler& scheduler, ZQOLALog& log)
    : scheduler_(scheduler), log_(log), client_(std::make_shared<WKClient>()) {}

ZQOLAClientRunner::~ZQOLAClientRunner() = default;

std::optional<platform::Error> ZQOLAClientRunner::error() const {
  std::lock_guard lock(fieldsMutex_);
  return error_;
}

void ZQOLAClientRunner::setError(std::optional<platform::Error> error) {
  std::lock_guard lock(fieldsMutex_);
  error_ = std::move(error);
}

void ZQOLAClientRunner::setDelegate(std::weak_ptr<ZQOLAClientRunnerDelegate> delegate) {
  std::lock_guard lock(fieldsMutex_);
  delegate_ = std::move(delegate);
}

void ZQOLAClientRunner::setState(std::int32_t state) {
  std::lock_guard lock(stateLock_);
  state_ = state;
  stateChanged_.notify_all();
}

bool ZQOLAClientRunner::waitUntilStopped(std::chrono::milliseconds timeout) {
  std::unique_lock lock(stateLock_);
  if (state_ == 0) return true;
  if (clientThread_.load() == std::this_thread::get_id()) return false;
  return stateChanged_.wait_for(lock, timeout, [this] { return state_ == 0; });
}

void ZQOLAClientRunner::post(const char* name) {
  scheduler_.mainQueue()->async([self = shared_from_this(), name] {
    platform::NotificationCenter::defaultCenter().post(name, self.get());
  });
}

bool ZQOLAClientRunner::runOnPort(std::uint16_t port) {
  std::lock_guard lock(stateLock_);
  if (state_ != 0) return false;
  log_.append("Starting OLA client (port {})...", port);
  state_ = 2;
  port_ = port;
  setError(std::nullopt);
  std::thread([self = shared_from_this()] { self->runClientThread(); }).detach();
  return true;
}

bool ZQOLAClientRunner::terminate() {
  std::lock_guard lock(stateLock_);
  if (state_ != 1 && state_ != 2) return false;
  log_.appendLiteral("Terminating OLA client...");
  state_ = 3;
  setError(std::nullopt);
  if (auto selectServer = client_->selectServer()) selectServer->terminate();
  return true;
}

bool ZQOLAClientRunner::doOnClientThread(platform::Work block) {
  auto selectServer = client_->selectServer();
  return selectServer && selectServer->executeBlock(std::move(block));
}

void ZQOLAClientRunner::runClientThread() {
  ::pthread_setname_np(::pthread_self(), "ZQClientThread");
  clientThread_ = std::this_thread::get_id();
  if (state_ == 3) return finishStopping(1);
  if (auto connected = client_->connectOnPort(port_); !connected) {
    setError(connected.error());
    setState(3);
  }
  if (state_ == 3) return finishStopping(2);
  if (!doOnClientThread([this] { finishStarting(); })) {
    setState(3);
    return finishStopping(3);
  }
  // A stop asked for between the connection and here found no loop to end.
  if (state_ != 3) {
    if (auto selectServer = client_->selectServer()) selectServer->run();
  }
  setState(3);
  if (auto disconnected = client_->disconnect(); !disconnected) {
    platform::Logger::main().error("OLA client is unable to disconnect! Error: {}",
                                   disconnected.error().localizedDescription);
    log_.append("OLA client is unable to disconnect! Error: {}", disconnected.error().localizedDescription);
    setError(disconnected.error());
  }
  finishStopping(4);
}

void ZQOLAClientRunner::finishStarting() {
  {
    std::lock_guard lock(stateLock_);
    // A stop asked for just before the loop began may have found nothing to
    // end (the loop clears its flag as it starts): end it now.
    if (state_ == 3) {
      if (auto selectServer = client_->selectServer()) selectServer->terminate();
      return;
    }
    state_ = 1;
  }
  log_.appendLiteral("OLA client up and running.");
  post(kZQOLAClientRunnerDidStartNotification);
}

void ZQOLAClientRunner::finishStopping(std::int64_t reason) {
  if (auto failure = error())
    log_.append("OLA client terminated with error {}: {}", failure->code, failure->localizedDescription);
  else
    log_.append("OLA client terminated ({}).", reason);
  setState(0);
  post(kZQOLAClientRunnerDidStopNotification);
}

void ZQOLAClientRunner::clientReceivedDMX(WKClient&, const WKDMXBuffer& buffer,
                                          const WKDMXMetadata& metadata) {
  if (buffer.length() >= 513) {
    static std::once_flag logged;
    std::call_once(logged, [&] {
      platform::Logger::main().error(
          "ERROR: Received DMX frame of unexpected length {}. It will be ignored. This message is only "
          "logged once.",
          buffer.length());
    });
    return;
  }
  std::weak_ptr<ZQOLAClientRunnerDelegate> delegate;
  {
    std::lock_guard lock(fieldsMutex_);
    delegate = delegate_;
  }
  if (delegate.expired()) return;
  std::vector<std::uint8_t> copy(buffer.rawData(), buffer.rawData() + buffer.length());
  scheduler_.mainQueue()->async([self = shared_from_this(), delegate, copy = std::move(copy),
                                 universe = std::int64_t{metadata.universe}] {
    if (auto target = delegate.lock()) target->clientRunnerReceivedData(*self, copy, universe);
  });
}

void ZQOLAClientRunner::clientSocketClosed(WKClient&) {
  platform::Logger::main().error("OLA client: Socket closed unexpectedly!");
  log_.appendLiteral("OLA client: Socket closed unexpectedly!");
}

}  // namespace tarnovel
