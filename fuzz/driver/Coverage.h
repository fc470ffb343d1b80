#pragma once

// What the instrumented code reports while a fuzz target runs: the edges it
// took (g++ -fsanitize-coverage=trace-pc calls __sanitizer_cov_trace_pc at
// every basic block) and the operands of its comparisons (trace-cmp, and the
// sanitizer's hooks of memcmp and the string comparisons), which the
// mutator uses to guess magic values. Nothing is recorded while recording
// is off, so the driver's own work (mutating property lists with the same
// code it fuzzes) leaves no trace.
//
// The edge map counts how often each edge (a hash of two successive basic
// blocks) was taken in one run; a run that reaches an edge, or a count
// bucket of an edge, that no run reached before is interesting. The map of
// what was ever reached lives in memory that the supervisor shares with its
// workers, so a worker that restarts after a crash keeps it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarnovel::fuzz {

inline constexpr std::size_t kEdgeMapSize = std::size_t{1} << 18;
inline constexpr std::size_t kBlockMapBits = std::size_t{1} << 22;
inline constexpr std::size_t kRecentBlocks = 16;

// What stays known across the runs of one fuzzing session.
struct SeenCoverage {
  std::size_t edgeCount;                   // edges ever reached
  std::uint8_t edges[kEdgeMapSize];        // count buckets ever seen, per edge
  std::uint8_t blocks[kBlockMapBits / 8];  // basic blocks ever run
};

// Starts recording one run: clears the run's edge map.
void beginRun();
// Stops recording.
void endRun();
// Merges the last run into `seen`; true when it reached something new.
bool mergeRun(SeenCoverage& seen);
// Edges and basic blocks that `seen` holds.
std::size_t countEdges(const SeenCoverage& seen);
std::size_t countBlocks(const SeenCoverage& seen);

// Where basic-block run counts go: into `seen` directly (set before runs).
void setBlockMap(SeenCoverage* seen);
// The last basic blocks run (hashes), newest last; after a crash they say
// where it happened, closely enough to tell two crashes apart.
void setRecentBlocks(std::uint64_t* ring, std::uint64_t* position);

// Operands of comparisons seen while recording, newest first: integers as
// pairs, and byte strings (both sides of a memcmp or string comparison).
struct ComparedIntegers {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  unsigned width = 0;  // bytes
};
std::vector<ComparedIntegers> recentIntegerComparisons();
std::vector<std::string> recentComparedTexts();

}  // namespace tarnovel::fuzz
