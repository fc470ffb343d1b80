#include "fuzz/driver/Coverage.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The callbacks run at every basic block of the instrumented code: this file
// is built without sanitizer checks, and calls nothing instrumented.
#define TARNOVEL_COVERAGE_HOOK extern "C" __attribute__((visibility("default"), used))

namespace tarnovel::fuzz {
namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
constexpr unsigned kEdgeBits = std::countr_zero(kEdgeMapSize);
constexpr unsigned kBlockBits = std::countr_zero(kBlockMapBits);

// The run's edge counts, and which of them it touched (so that a run costs
// what it covered, not the size of the map).
std::uint8_t runEdges[kEdgeMapSize];
std::uint32_t touchedEdges[kEdgeMapSize];
std::size_t touchedCount = 0;
thread_local std::size_t previousBlock = 0;
volatile bool recording = false;
SeenCoverage* blockMap = nullptr;
std::uint64_t* recentRing = nullptr;
std::uint64_t* recentPosition = nullptr;

constexpr std::size_t kComparisons = 512;
constexpr std::size_t kTextLength = 64;
struct ComparedText {
  std::uint8_t length = 0;
  char bytes[kTextLength];
};
ComparedIntegers integers[kComparisons];
std::size_t nextInteger = 0;
ComparedText texts[kComparisons];
std::size_t nextText = 0;

inline void recordIntegers(std::uint64_t a, std::uint64_t b, unsigned width) {
  if (!recording || a == b) return;
  integers[nextInteger++ % kComparisons] = {a, b, width};
}

void recordText(const void* bytes, std::size_t length) {
  if (!recording || length < 2 || !bytes) return;
  ComparedText& text = texts[nextText++ % kComparisons];
  text.length = static_cast<std::uint8_t>(std::min(length, kTextLength));
  // The comparison may have stopped early; the sanitizer let it read this far.
  __builtin_memcpy(text.bytes, bytes, text.length);
}

std::size_t boundedLength(const char* text, std::size_t limit) {
  std::size_t length = 0;
  while (length < limit && text[length] != '\0') ++length;
  return length;
}

}  // namespace

void beginRun() {
  for (std::size_t i = 0; i < touchedCount; ++i) runEdges[touchedEdges[i]] = 0;
  touchedCount = 0;
  previousBlock = 0;
  recording = true;
}

void endRun() {
  recording = false;
}

namespace {
// A count's bucket, as one bit: 1, 2, 3, 4-7, 8-15, 16-31, 32-127, 128 and up.
std::uint8_t bucket(std::uint8_t count) {
  if (count <= 3) return static_cast<std::uint8_t>(count == 3 ? 4 : count);
  if (count <= 7) return 8;
  if (count <= 15) return 16;
  if (count <= 31) return 32;
  if (count <= 127) return 64;
  return 128;
}
}  // namespace

bool mergeRun(SeenCoverage& seen) {
  bool reachedNew = false;
  for (std::size_t t = 0; t < touchedCount; ++t) {
    const std::uint32_t i = touchedEdges[t];
    const std::uint8_t bit = bucket(runEdges[i]);
    if ((seen.edges[i] & bit) == 0) {
      if (seen.edges[i] == 0) ++seen.edgeCount;
      seen.edges[i] |= bit;
      reachedNew = true;
    }
  }
  return reachedNew;
}

std::size_t countEdges(const SeenCoverage& seen) {
  return seen.edgeCount;
}

std::size_t countBlocks(const SeenCoverage& seen) {
  std::size_t count = 0;
  for (std::uint8_t byte : seen.blocks) count += static_cast<std::size_t>(std::popcount(byte));
  return count;
}

void setBlockMap(SeenCoverage* seen) {
  blockMap = seen;
}

void setRecentBlocks(std::uint64_t* ring, std::uint64_t* position) {
  recentRing = ring;
  recentPosition = position;
}

std::vector<ComparedIntegers> recentIntegerComparisons() {
  std::vector<ComparedIntegers> out;
  const std::size_t count = std::min(nextInteger, kComparisons);
  for (std::size_t i = 0; i < count; ++i) out.push_back(integers[(nextInteger - 1 - i) % kComparisons]);
  return out;
}

std::vector<std::string> recentComparedTexts() {
  std::vector<std::string> out;
  const std::size_t count = std::min(nextText, kComparisons);
  for (std::size_t i = 0; i < count; ++i) {
    const ComparedText& text = texts[(nextText - 1 - i) % kComparisons];
    out.emplace_back(text.bytes, text.length);
  }
  return out;
}

}  // namespace tarnovel::fuzz

using namespace tarnovel::fuzz;

TARNOVEL_COVERAGE_HOOK void __sanitizer_cov_trace_pc() {
  if (!recording) return;
  const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  const std::uint64_t hash = pc * kMultiplier;
  const std::size_t block = hash >> (64 - kEdgeBits);
  const std::size_t edge = block ^ previousBlock;
  std::uint8_t& count = runEdges[edge];
  if (count == 0) touchedEdges[touchedCount++] = static_cast<std::uint32_t>(edge);
  if (count != 255) ++count;
  previousBlock = block >> 1;
  if (blockMap) {
    const std::size_t bit = hash >> (64 - kBlockBits);
    std::uint8_t& byte = blockMap->blocks[bit >> 3];
    const std::uint8_t mask = static_cast<std::uint8_t>(1u << (bit & 7));
    if (!(byte & mask)) byte |= mask;
  }
  if (recentRing) recentRing[(*recentPosition)++ % kRecentBlocks] = pc;
}

TARNOVEL_COVERAGE_HOOK void __sanitizer_cov_trace_cmp1(std::uint8_t a, std::uint8_t b) {
  recordIntegers(a, b, 1);
}
TARNOVEL_COVERAGE_HOOK void __sanitizer_cov_trace_cmp2(std::uint16_t a, std::uint16_t b) {
  recordIntegers(a, b, 2);
}
TARNOVEL_COVERAGE_HOOK void __sanitizer_cov_trace_cmp4(std::uint32_t a, std::uint32_t b) {
  recordIntegers(a, b, 4);
}
TARNOVEL_COVERAGE_HOOK void __sanitizer_cov_trace_cmp8(std::uint64_t a, std::uint64_t b) {
  recordIntegers(a, b, 8);
}
TARNOVEL_COVERAGE_HOOK void __sanitizer_cov_trace_const_cmp1(std::uint8_t a, std::uint8_t b) {
  recordIntegers(a, b, 1);
}
TARNOVEL_COVERAGE_HOOK void __sanitizer_cov_trace_const_cmp2(std::uint16_t a, std::uint16_t b) {
  recordIntegers(a, b, 2);
}
TARNOVEL_COVERAGE_HOOK void __sanitizer_cov_trace_const_cmp4(std::uint32_t a, std::uint32_t b) {
  recordIntegers(a, b, 4);
}
TARNOVEL_COVERAGE_HOOK void __sanitizer_cov_trace_const_cmp8(std::uint64_t a, std::uint64_t b) {
  recordIntegers(a, b, 8);
}
TARNOVEL_COVERAGE_HOOK void __sanitizer_cov_trace_cmpf(float a, float b) {
  recordIntegers(std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(b), 4);
}
TARNOVEL_COVERAGE_HOOK void __sanitizer_cov_trace_cmpd(double a, double b) {
  recordIntegers(std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b), 8);
}
// cases[0] is the number of cases, cases[1] the operand's width in bits.
TARNOVEL_COVERAGE_HOOK void __sanitizer_cov_trace_switch(std::uint64_t value, std::uint64_t* cases) {
  if (!recording) return;
  const unsigned width = static_cast<unsigned>(cases[1] / 8);
  for (std::uint64_t i = 0; i < cases[0] && i < 16; ++i) recordIntegers(value, cases[2 + i], width);
}

// Called by the sanitizer's interceptors of the comparison functions.
TARNOVEL_COVERAGE_HOOK void __sanitizer_weak_hook_memcmp(void*, const void* s1, const void* s2, std::size_t n,
                                                         int result) {
  if (result == 0 || n > 4096) return;
  recordText(s1, n);
  recordText(s2, n);
}
TARNOVEL_COVERAGE_HOOK void __sanitizer_weak_hook_strncmp(void*, const char* s1, const char* s2,
                                                          std::size_t n, int result) {
  if (result == 0) return;
  recordText(s1, boundedLength(s1, std::min<std::size_t>(n, 64)));
  recordText(s2, boundedLength(s2, std::min<std::size_t>(n, 64)));
}
TARNOVEL_COVERAGE_HOOK void __sanitizer_weak_hook_strcmp(void*, const char* s1, const char* s2, int result) {
  if (result == 0) return;
  recordText(s1, boundedLength(s1, 64));
  recordText(s2, boundedLength(s2, 64));
}
TARNOVEL_COVERAGE_HOOK void __sanitizer_weak_hook_strcasecmp(void*, const char* s1, const char* s2,
                                                             int result) {
  if (result == 0) return;
  recordText(s1, boundedLength(s1, 64));
  recordText(s2, boundedLength(s2, 64));
}
TARNOVEL_COVERAGE_HOOK void __sanitizer_weak_hook_strstr(void*, const char*, const char* s2, char* result) {
  if (result) return;
  recordText(s2, boundedLength(s2, 64));
}
