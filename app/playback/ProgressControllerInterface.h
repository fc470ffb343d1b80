#pragma once

// The frame clock of the progress displays: while at least one client is
// registered it calls every client once per display frame, on the progress
// queue, with the wall-clock time at which that frame will be shown. The
// shared UI support's progress controller implements it over a display link
// and pauses the link while nobody is registered. Every call comes on the
// progress queue.

#include "TarnovelBase/WallClockTime.h"

#include <cstdint>
#include <functional>

namespace tarnovel {

class ProgressControllerInterface {
 public:
  using FrameCallback = std::function<void(WallClockTime frameTime)>;

  virtual ~ProgressControllerInterface() = default;

  // Registers a callback under the next client number (1, 2, ...) and
  // starts the frames when they were paused.
  virtual std::uint64_t addClient(FrameCallback callback) = 0;
  // An unknown number changes nothing; the frames pause with the last client.
  virtual void removeClient(std::uint64_t clientID) = 0;
};

}  // namespace tarnovel
