#pragma once

// How a running sequence is timed: by the clock at an effective speed, or on
// the application's beat grid. The sequence's output controller builds one
// when the sequence becomes active (beat timing with the sequence's beat
// settings when it is beat-controlled, else clock timing with the effective
// `sequenceSpeed` modifier) and hands it to the runner, the progress display
// and the pan/tilt paths.

#include <cstdint>
#include <variant>

namespace tarnovel {

struct SequenceBeatTimingParameters {
  // Ticks per step unit, 24 to a beat (2, 3, 4, 6, 8, 12, 24, 48, 72, 96,
  // 144, 192 or 288).
  std::uint64_t multiplier = 24;
  // Step units of the start grid; 0 starts at once.
  std::uint64_t quantum = 0;
  // Beats by which the start and step grids are shifted.
  std::int64_t offset = 0;

  friend bool operator==(const SequenceBeatTimingParameters&, const SequenceBeatTimingParameters&) = default;
};

struct SequenceClockTiming {
  double effectiveSpeed = 1;
  friend bool operator==(const SequenceClockTiming&, const SequenceClockTiming&) = default;
};

struct SequenceBeatTiming {
  SequenceBeatTimingParameters parameters;
  friend bool operator==(const SequenceBeatTiming&, const SequenceBeatTiming&) = default;
};

using SequenceTimingParameters = std::variant<SequenceClockTiming, SequenceBeatTiming>;

}  // namespace tarnovel
