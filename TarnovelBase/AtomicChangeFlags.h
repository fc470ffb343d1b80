#pragma once

#include "TarnovelBase/OptionSet.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tarnovel {

// A pending-change word: any thread raises flags, the owner collects them all
// at its next pulse. Lock-free. Copies share one word, so a copy handed to
// another thread raises flags that the owner's copy collects.
template <OptionSet64 F>
class AtomicChangeFlags {
 public:
  AtomicChangeFlags() : atomicFlags_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

  // Sets the flags; returns the flags right after the operation (the old
  // flags together with the new).
  F insert(F flags) const {
    const std::uint64_t bits = optionSetRawValue(flags);
    std::uint64_t old = atomicFlags_->load(std::memory_order_seq_cst);
    while (!atomicFlags_->compare_exchange_weak(old, old | bits, std::memory_order_seq_cst)) {
    }
    return optionSetFromRawValue<F>(old | bits);
  }

  // Clears the flags; true when at least one of them was set before.
  bool remove(F flags) const {
    const std::uint64_t bits = optionSetRawValue(flags);
    std::uint64_t old = atomicFlags_->load(std::memory_order_seq_cst);
    while (!atomicFlags_->compare_exchange_weak(old, old & ~bits, std::memory_order_seq_cst)) {
    }
    return (old & bits) != 0;
  }

  // Takes every raised flag and leaves none, so each raised flag is seen by
  // exactly one collector.
  F takeAll() const { return optionSetFromRawValue<F>(atomicFlags_->exchange(0, std::memory_order_seq_cst)); }

 private:
  std::shared_ptr<std::atomic<std::uint64_t>> atomicFlags_;
};

}  // namespace tarnovel
