#pragma once

// One frame of the output sessions' frame cycle, its steps back to back on
// the calling thread: the slowest timer's advance of sequences and fades,
// then per DMX universe the copy of the last mix into the fixture states,
// the frame's generation and hand-over to the engine's sink, and the mix of
// the next frame for `t`.

#include "app/engine/OutputPulses.h"
#include "app/engine/OutputSession.h"

#include <memory>
#include <vector>

namespace tarnovel::bench {

inline void runFrameCycle(const std::vector<std::shared_ptr<OutputSession>>& sessions, double t) {
  for (const auto& session : sessions) {
    auto& pulses = session->pulsesManager();
    pulses.advanceSequencesAndFades(*session, t);
    for (const auto& pulse : pulses.allOutputPulses()) {
      pulse->updateFixtureStates(*session);
      static_cast<DMXUniverseOutputPulse&>(*pulse).generateAndSend(*session);
      pulse->prepareNextFrame(*session, t);
    }
  }
}

}  // namespace tarnovel::bench
