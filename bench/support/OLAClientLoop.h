#pragma once

// An OLA client loop with nothing on the other end, attached to a frame
// sender: the sends cost the client thread nothing, so a benchmark measures
// the hand-over of frames alone.

#include "app/dmx/WKClient.h"
#include "app/dmx/WKSelectServer.h"
#include "app/dmx/ZQDMXFrameSender.h"

#include <ola/io/Descriptor.h>

#include <atomic>
#include <memory>
#include <thread>

namespace tarnovel::bench {

struct OLAClientLoop {
  ola::io::PipeDescriptor pipe;
  std::shared_ptr<WKSelectServer> selectServer = std::make_shared<WKSelectServer>();
  std::shared_ptr<WKClient> client = std::make_shared<WKClient>();
  std::thread thread;

  explicit OLAClientLoop(ZQDMXFrameSender& sender) {
    pipe.Init();
    selectServer->startWithSocket(&pipe);
    std::atomic<bool> attached{false};
    selectServer->executeBlock([&] { attached = sender.attach(selectServer, client); });
    thread = std::thread([this] { selectServer->run(); });
    while (!attached) std::this_thread::yield();
  }
  ~OLAClientLoop() {
    selectServer->stop();
    thread.join();
  }
  OLAClientLoop(const OLAClientLoop&) = delete;
  OLAClientLoop& operator=(const OLAClientLoop&) = delete;
};

}  // namespace tarnovel::bench
