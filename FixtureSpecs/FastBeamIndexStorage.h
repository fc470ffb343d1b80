#pragma once

// A set of beam or segment indexes in one 64-bit word, so that the mixing
// and the output can test and walk beam groups without allocating or
// locking. Bits 0-15 hold the form (0x1111 a contiguous run L...H, 0x2222 a
// pair A < B, 0x3333 a set kept in the process-wide table of irregular
// sets), bits 16-31 a tag given at creation (it only takes part in
// equality), bits 32-47 the lowest index and bits 48-63 the highest index,
// the second index or the table position. Any other form code is a
// corrupted word and stops the program ("Storage is corrupted.").
//
// The table of irregular sets only grows; its entries never change, so
// reading one takes no lock and copies nothing. Interning a set (when a
// storage is built, never on the frame path) takes the table's lock.

#include "platform/core/IndexSet.h"
#include "platform/dispatch/Locks.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarnovel {

// The append-only table behind the table form. FastBeamIndexStorage uses the
// shared instance; a table of its own serves tests of its limit.
class BeamIndexSetTable {
 public:
  static constexpr std::size_t kMaximumCount = 65536;

  explicit BeamIndexSetTable(std::size_t capacity = kMaximumCount);
  ~BeamIndexSetTable();
  BeamIndexSetTable(const BeamIndexSetTable&) = delete;
  BeamIndexSetTable& operator=(const BeamIndexSetTable&) = delete;

  static BeamIndexSetTable& shared();

  // The position of the set, appending it when the table does not hold an
  // equal one. A full table throws FixtureSpecError::internalInconsistency.
  std::uint16_t intern(const platform::IndexSet& set);
  // The set at a position that intern gave; stops the program for any other
  // position ("Storage is corrupted.").
  const platform::IndexSet& at(std::uint16_t position) const;
  std::size_t count() const { return count_.load(std::memory_order_acquire); }

 private:
  std::size_t capacity_;
  std::unique_ptr<std::atomic<const platform::IndexSet*>[]> entries_;
  std::atomic<std::size_t> count_{0};
  mutable platform::UnfairLock lock_;
  std::unordered_map<platform::IndexSet, std::uint16_t> positions_;  // under lock_
};

class FastBeamIndexStorage {
 public:
  enum class Form : std::uint16_t { range = 0x1111, pair = 0x2222, sharedTable = 0x3333 };

  // Throws FixtureSpecError::internalInconsistency for an empty set ("Empty
  // beam groups are not allowed."), an index above 65535 ("Index beyond
  // bounds.") and a full table.
  FastBeamIndexStorage(const platform::IndexSet& indexes, std::uint16_t tag);
  // A word as it is, for tests of corrupted words.
  static FastBeamIndexStorage fromWord(std::uint64_t word) { return FastBeamIndexStorage(word); }

  std::uint64_t word() const { return storage_; }
  Form form() const;
  std::uint16_t lowestIndex() const { return static_cast<std::uint16_t>(storage_ >> 32); }
  // Whether the set is one index (a range from the lowest to itself): the
  // per-frame walks then need no iterator.
  bool holdsOneIndex() const {
    return (storage_ & 0xFFFF) == static_cast<std::uint64_t>(Form::range) &&
           static_cast<std::uint16_t>(storage_ >> 48) == lowestIndex();
  }

  platform::IndexSet indexSet() const;
  bool contains(std::uint16_t index) const;
  bool intersects(const platform::IndexSet& indexes) const;
  // "[5]", "[3...5]", "[2, 9]", "[1, 3, 5]".
  std::string description() const;

  // Ascending walk: next() gives each member, then none for ever.
  class Iterator {
   public:
    std::optional<std::uint16_t> next();

   private:
    friend class FastBeamIndexStorage;
    Iterator(std::uint64_t storage, std::optional<std::uint16_t> first)
        : storage_(storage), nextIndex_(first) {}
    std::uint64_t storage_;
    std::optional<std::uint16_t> nextIndex_;
  };
  Iterator makeIterator() const;

  // For range-based for loops: for (std::uint16_t beam : storage).
  class const_iterator {
   public:
    using value_type = std::uint16_t;
    using difference_type = std::ptrdiff_t;
    const_iterator() = default;
    std::uint16_t operator*() const { return *current_; }
    const_iterator& operator++() {
      current_ = iterator_.next();
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.current_ == b.current_;
    }

   private:
    friend class FastBeamIndexStorage;
    explicit const_iterator(Iterator iterator) : iterator_(iterator), current_(iterator_.next()) {}
    Iterator iterator_{0, std::nullopt};
    std::optional<std::uint16_t> current_;
  };
  const_iterator begin() const { return const_iterator(makeIterator()); }
  const_iterator end() const { return const_iterator(); }
  std::vector<std::uint16_t> indexes() const;

  friend bool operator==(FastBeamIndexStorage, FastBeamIndexStorage) = default;

 private:
  explicit FastBeamIndexStorage(std::uint64_t word) : storage_(word) {}
  std::uint64_t storage_;
};

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::FastBeamIndexStorage> {
  std::size_t operator()(tarnovel::FastBeamIndexStorage storage) const noexcept {
    return std::hash<std::uint64_t>()(storage.word());
  }
};
