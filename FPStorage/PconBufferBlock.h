#pragma once

// The heap block behind the payload storages' copy-on-write buffers: one
// allocation holding a reference count, a fixed header (the buffer's layout)
// and the element region, W unsigned 64-bit words that start 8-byte aligned
// right after the header.
//
//   auto block = PconBufferBlockRef<Header>::make(header, byteCount);  // region zeroed
//   auto copy = block;                                                 // shares the block
//   if (!block.isUniquelyReferenced()) block = block.copy();           // private bytes
//
// Why our own count rather than std::shared_ptr: the storages decide whether
// to copy before writing from "is this block referenced only by me", and that
// test must order against the release of the other references made on other
// threads (a reader that drops its copy must have finished reading before the
// writer writes in place). shared_ptr::use_count() is a relaxed load and gives
// no such ordering; here the release is acq_rel and the test an acquire load.
//
// A reference is never null: copying retains, there is no move that empties
// it (a move copies), and the block goes away with its last reference.

#include "platform/log/Assert.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace tarnovel {

template <class Header>
class PconBufferBlockRef {
 public:
  // A block with a copy of the header and ceil(byteCount / 8) words, all
  // zero. A negative byte count stops the program.
  static PconBufferBlockRef make(const Header& header, std::int64_t byteCount) {
    PconBufferBlockRef ref(Block::allocate(header, byteCount));
    std::memset(ref.block_->words(), 0, ref.block_->wordBytes());
    return ref;
  }

  PconBufferBlockRef(const PconBufferBlockRef& other) noexcept : block_(other.block_) { block_->retain(); }
  PconBufferBlockRef& operator=(const PconBufferBlockRef& other) noexcept {
    other.block_->retain();
    Block* old = std::exchange(block_, other.block_);
    old->release();
    return *this;
  }
  ~PconBufferBlockRef() { block_->release(); }

  // A new block with the same header and the same bytes (all words).
  PconBufferBlockRef copy() const {
    PconBufferBlockRef ref(Block::allocate(block_->header, block_->byteCount));
    std::memcpy(ref.block_->words(), block_->words(), block_->wordBytes());
    return ref;
  }

  // Whether no other reference to the block exists. An acquire load: what
  // the holders of released references did with the block happens before
  // whatever the caller does next.
  bool isUniquelyReferenced() const noexcept { return block_->refs.load(std::memory_order_acquire) == 1; }
  bool sharesBlockWith(const PconBufferBlockRef& other) const noexcept { return block_ == other.block_; }

  const Header& header() const noexcept { return block_->header; }
  // The length of the meaningful bytes (T); the region is W = ceil(T / 8) words.
  std::int64_t byteCount() const noexcept { return block_->byteCount; }
  std::int64_t wordCount() const noexcept { return (block_->byteCount + 7) / 8; }

  const std::byte* bytes() const noexcept { return block_->words(); }
  // Writable bytes: only for a block that the caller has just made, or that
  // isUniquelyReferenced() has shown to be the caller's alone.
  std::byte* mutableBytes() const noexcept { return block_->words(); }

 private:
  struct Block {
    std::atomic<std::intptr_t> refs{1};
    Header header;
    std::int64_t byteCount;

    Block(const Header& header, std::int64_t byteCount) : header(header), byteCount(byteCount) {}

    static constexpr std::size_t headerSize = (sizeof(Block) + 7) / 8 * 8;

    static Block* allocate(const Header& header, std::int64_t byteCount) {
      if (byteCount < 0) platform::fatal("A payload buffer cannot have a negative size.");
      const auto words = static_cast<std::size_t>((byteCount + 7) / 8);
      void* memory = ::operator new(headerSize + words * 8);
      try {
        return ::new (memory) Block(header, byteCount);
      } catch (...) {
        ::operator delete(memory);
        throw;
      }
    }

    std::size_t wordBytes() const noexcept { return static_cast<std::size_t>((byteCount + 7) / 8) * 8; }
    std::byte* words() noexcept { return reinterpret_cast<std::byte*>(this) + headerSize; }

    void retain() noexcept { refs.fetch_add(1, std::memory_order_relaxed); }
    void release() noexcept {
      if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        this->~Block();
        ::operator delete(static_cast<void*>(this));
      }
    }
  };
  // The header's alignment is what ::operator new gives; the words follow at
  // a multiple of 8 from the block's start.
  static_assert(alignof(Block) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ &&
                __STDCPP_DEFAULT_NEW_ALIGNMENT__ % 8 == 0);

  explicit PconBufferBlockRef(Block* block) noexcept : block_(block) {}

  Block* block_;
};

}  // namespace tarnovel
