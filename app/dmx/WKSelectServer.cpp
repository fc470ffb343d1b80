#include "app/dmx/WKSelectServer.h"

#include "app/dmx/OLAClosure.h"
#include "platform/log/Assert.h"

#include <ola/Callback.h>
#include <ola/io/SelectServer.h>

#include <cmath>

namespace tarnovel {

WKSelectServer::WKSelectServer() = default;
WKSelectServer::~WKSelectServer() = default;

std::shared_ptr<ola::io::SelectServer> WKSelectServer::olaSelectServer() const {
  std::lock_guard lock(mutex_);
  return selectServer_;
}

bool WKSelectServer::isRunning() const {
  return olaSelectServer() != nullptr;
}

bool WKSelectServer::startWithSocket(ola::io::ConnectedDescriptor* socket) {
  std::lock_guard lock(mutex_);
  if (selectServer_) return false;
  auto server = std::make_shared<ola::io::SelectServer>();
  if (!server->AddReadDescriptor(socket, false)) return false;
  selectServer_ = std::move(server);
  return true;
}

void WKSelectServer::run() {
  if (auto server = olaSelectServer()) server->Run();
}

void WKSelectServer::terminate() {
  if (auto server = olaSelectServer()) server->Terminate();
}

void WKSelectServer::stop() {
  std::shared_ptr<ola::io::SelectServer> server;
  {
    std::lock_guard lock(mutex_);
    server.swap(selectServer_);
  }
  if (server) server->Terminate();
}

bool WKSelectServer::executeBlock(platform::Work block) {
  platform::softAssert(static_cast<bool>(block), "No completion handler was given");
  auto server = olaSelectServer();
  if (!server || !block) return false;
  server->Execute(detail::olaClosure<ola::SingleUseCallback0<void>>(std::move(block)));
  return true;
}

WKSelectServer::TimeoutHandle WKSelectServer::registerRepeatingTimeout(double interval,
                                                                       std::function<bool()> block) {
  auto server = olaSelectServer();
  if (!server) return 0;
  const double seconds = std::floor(interval);
  const auto micros = static_cast<std::int32_t>((interval - seconds) * 1'000'000.0);
  ola::TimeInterval period(static_cast<std::int32_t>(seconds), micros);
  const ola::thread::timeout_id id =
      server->RegisterRepeatingTimeout(period, detail::olaClosure<ola::Callback0<bool>>(std::move(block)));
  return reinterpret_cast<TimeoutHandle>(id);
}

void WKSelectServer::unregisterTimeout(TimeoutHandle handle) {
  if (auto server = olaSelectServer(); server && handle != 0)
    server->RemoveTimeout(reinterpret_cast<ola::thread::timeout_id>(handle));
}

bool WKSelectServer::addReadDescriptor(ola::io::ReadFileDescriptor* descriptor) {
  auto server = olaSelectServer();
  return server && server->AddReadDescriptor(descriptor);
}

void WKSelectServer::removeReadDescriptor(ola::io::ReadFileDescriptor* descriptor) {
  if (auto server = olaSelectServer()) server->RemoveReadDescriptor(descriptor);
}

}  // namespace tarnovel
