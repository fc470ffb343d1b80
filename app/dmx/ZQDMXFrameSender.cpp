#include "app/dmx/ZQDMXFrameSender.h"

#include "app/dmx/OLAClosure.h"
#include "app/dmx/WKClient.h"
#include "app/dmx/WKSelectServer.h"
#include "platform/log/Log.h"
#include "platform/log/Signpost.h"

#include <ola/Callback.h>
#include <ola/DmxBuffer.h>
#include <ola/io/Descriptor.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tarnovel {

struct ZQDMXFrameSender::Slot {
  std::mutex lock;
  std::array<std::uint8_t, 512> bytes{};
  std::uint32_t length = 0;
  bool pending = false;
  // Filled on the client thread only; made full-size at once so that later
  // frames reuse its storage.
  ola::DmxBuffer olaBuffer;
  Slot() { olaBuffer.Blackout(); }
};

ZQDMXFrameSender::ZQDMXFrameSender() {
  eventDescriptor_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (eventDescriptor_ < 0)
    platform::Logger::main().error("Cannot make the DMX frame wake-up descriptor: {}", std::strerror(errno));
}

ZQDMXFrameSender::~ZQDMXFrameSender() {
  detach();
  if (eventDescriptor_ >= 0) ::close(eventDescriptor_);
}

ZQDMXFrameSender::Slot* ZQDMXFrameSender::slotForUniverse(std::int64_t universe) {
  std::lock_guard lock(slotsMutex_);
  auto& slot = slots_[universe];
  if (!slot) slot = std::make_unique<Slot>();
  return slot.get();
}

bool ZQDMXFrameSender::submit(const std::uint8_t* data, std::uint32_t length, std::int64_t universe) {
  if (!isAttached() || data == nullptr) return false;
  Slot* slot = slotForUniverse(universe);
  bool wake = false;
  {
    std::lock_guard lock(slot->lock);
    slot->length = std::min<std::uint32_t>(length, slot->bytes.size());
    std::memcpy(slot->bytes.data(), data, slot->length);
    wake = !slot->pending;
    slot->pending = true;
  }
  if (wake && eventDescriptor_ >= 0) {
    const std::uint64_t one = 1;
    // A full counter (never in practice) still leaves the descriptor readable.
    (void)!::write(eventDescriptor_, &one, sizeof one);
  }
  return true;
}

bool ZQDMXFrameSender::attach(const std::shared_ptr<WKSelectServer>& selectServer,
                              const std::shared_ptr<WKClient>& client) {
  if (eventDescriptor_ < 0 || !selectServer) return false;
  detach();
  wakeDescriptor_ = std::make_unique<ola::io::UnmanagedFileDescriptor>(eventDescriptor_);
  wakeDescriptor_->SetOnData(detail::olaClosure<ola::Callback0<void>>([this] { sendPendingFrames(); }));
  if (!selectServer->addReadDescriptor(wakeDescriptor_.get())) {
    wakeDescriptor_.reset();
    return false;
  }
  {
    std::lock_guard lock(clientMutex_);
    selectServer_ = selectServer;
    client_ = client;
  }
  attached_.store(true, std::memory_order_release);
  return true;
}

void ZQDMXFrameSender::detach() {
  attached_.store(false, std::memory_order_release);
  std::shared_ptr<WKSelectServer> selectServer;
  {
    std::lock_guard lock(clientMutex_);
    selectServer = selectServer_.lock();
    selectServer_.reset();
    client_.reset();
  }
  if (selectServer && wakeDescriptor_) selectServer->removeReadDescriptor(wakeDescriptor_.get());
  wakeDescriptor_.reset();
  std::lock_guard lock(slotsMutex_);
  for (auto& [universe, slot] : slots_) {
    std::lock_guard slotLock(slot->lock);
    slot->pending = false;
  }
}

void ZQDMXFrameSender::sendPendingFrames() {
  std::uint64_t count = 0;
  (void)!::read(eventDescriptor_, &count, sizeof count);
  std::shared_ptr<WKClient> client;
  {
    std::lock_guard lock(clientMutex_);
    client = client_.lock();
  }
  // The map's lock is held only to list the universes, never while OLA
  // sends, so a sender on the pulse's queue never waits for the client.
  sendList_.clear();
  {
    std::lock_guard lock(slotsMutex_);
    for (auto& [universe, slot] : slots_) sendList_.emplace_back(universe, slot.get());
  }
  for (auto [universe, slot] : sendList_) {
    {
      std::lock_guard slotLock(slot->lock);
      if (!slot->pending) continue;
      slot->pending = false;
      slot->olaBuffer.Set(slot->bytes.data(), slot->length);
    }
    if (!client) continue;
    platform::SignpostScope interval(platform::Signposter::output(), "3_send_dmx");
    client->sendDMX(slot->olaBuffer, static_cast<std::uint32_t>(universe));
    framesSent_.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace tarnovel
