#pragma once

// The payloads of one node of one level (the fixture level or one beam
// segment) in one contiguous copy-on-write buffer laid out by a
// PconNodeLayout. The nodes that form trees keep one each: the legacy node
// trees of old documents and the nodes of the scratch store.
//
//   PconSingleLevelStorage<Feature> storage(
//       /*isMutable*/ true, PconSingleLevelStorageBuffer<Feature>::make(layout, true),
//       OSAllocatedUnfairLock());
//   storage.setPayload(FocusPayload{0.3}, Feature::focus);
//   PconResult<FocusPayload> focus = storage.payload<FocusPayload>(Feature::focus);
//
// The element region: each feature's slot at its bin's offset, holding the
// payload record's plain bytes; totalBytes in all, padded to whole words.
//
// Unlike the multi-level storage it carries its own lock and mutability:
// - isMutable is fixed when the storage is made. A write (or a copy into the
//   storage) of a read-only one fails with `immutable` before any lock.
// - The lock (an unfair lock, or the no-op PconNoLock for read-only storages
//   and for storages used by one thread at a time) is shared by every copy of
//   the storage value. Reads, writes, copies of the value and the buffer
//   replacement of copy-on-write all happen under it, so readers on other
//   threads never see a half-written slot, and one storage value may be read
//   from several threads while one thread writes it. Two threads must not
//   write one storage value at once.
// - onChange runs after the lock is released, on the writer's thread.
// - A read is one lock, a bisection for the bin and one copy; it allocates
//   nothing. A write of the stored value stops after one comparison; a write
//   allocates only to unshare the buffer (and the undo's feature copy when
//   onChange is set and the feature is a custom Feature).
// - Two storage locks are taken source first, then target (copyPayloads);
//   a source that shares the target's lock is locked once.

#include "FPStorage/PayloadBytes.h"
#include "FPStorage/PconBufferBlock.h"
#include "FPStorage/PconError.h"
#include "FPStorage/PconLock.h"
#include "FPStorage/PconNodeLayout.h"
#include "FPStorage/PconStoragePayloadPair.h"
#include "FPStorage/SessionFeature.h"
#include "TarnovelBase/FeaturePayload.h"

#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tarnovel {

template <PconFeature F>
class PconSingleLevelStorage;

namespace pcon_storage_detail {
// "Error undoing payload change for feature <feature>: <error>."; stops the program.
[[noreturn]] void singleLevelUndoFailed(const std::string& feature, const PconError& error);
}  // namespace pcon_storage_detail

// ---- The buffer

// A handle to one reference-counted buffer: copies of the handle share it.
template <PconFeature F>
class PconSingleLevelStorageBuffer {
 public:
  using Layout = PconNodeLayout<F>;

  // A buffer for the layout; with fillDefaults every slot holds its payload
  // type's default, without it the region is zero.
  static PconSingleLevelStorageBuffer make(const Layout& layout, bool fillDefaults) {
    PconSingleLevelStorageBuffer buffer(PconBufferBlockRef<Layout>::make(layout, layout.totalBytes()));
    if (fillDefaults) layout.writeDefaultPayloads(buffer.block_.mutableBytes());
    return buffer;
  }

  // A new buffer with the same header (the bins shared) and the same bytes.
  static PconSingleLevelStorageBuffer copy(const PconSingleLevelStorageBuffer& buffer) {
    return PconSingleLevelStorageBuffer(buffer.block_.copy());
  }

  const Layout& layout() const noexcept { return block_.header(); }
  std::int64_t byteCount() const noexcept { return block_.byteCount(); }
  std::int64_t wordCount() const noexcept { return block_.wordCount(); }
  bool isUniquelyReferenced() const noexcept { return block_.isUniquelyReferenced(); }
  bool sharesBytesWith(const PconSingleLevelStorageBuffer& other) const noexcept {
    return block_.sharesBlockWith(other.block_);
  }
  const std::byte* bytes() const noexcept { return block_.bytes(); }

 private:
  friend class PconSingleLevelStorage<F>;

  explicit PconSingleLevelStorageBuffer(PconBufferBlockRef<Layout> block) : block_(std::move(block)) {}
  std::byte* mutableBytes() const noexcept { return block_.mutableBytes(); }

  PconBufferBlockRef<Layout> block_;
};

// ---- Change reports

// Writes the old payload of a change back into a storage for the same
// feature: an ordinary write (nothing happens when the slot holds it
// already; otherwise that storage's onChange gets the reversed pair, whose
// undo is the redo). Any storage error (the storage became read-only, its
// layout lost the feature) stops the program.
template <PconFeature F>
class PconSingleLevelStorageUndo {
 public:
  PconSingleLevelStorageUndo(F feature, const AnyPconStoragePayloadPair& payloads)
      : feature_(std::move(feature)), payloads_(payloads) {}

  void operator()(PconSingleLevelStorage<F>& storage) const {
    PconResult<void> result = std::visit(
        [&](const auto& pair) { return storage.setPayload(pair.oldPayload(), feature_); }, payloads_);
    if (!result) pcon_storage_detail::singleLevelUndoFailed(pconDescription(feature_), result.error());
  }

  const F& feature() const noexcept { return feature_; }
  const AnyPconStoragePayloadPair& payloads() const noexcept { return payloads_; }

 private:
  F feature_;
  AnyPconStoragePayloadPair payloads_;
};

template <PconFeature F>
struct PconSingleLevelStorageChangeDescriptor {
  AnyPconStoragePayloadPair payloads;
  PconSingleLevelStorageUndo<F> undo;
};

// ---- The storage

template <PconFeature F>
class PconSingleLevelStorage {
 public:
  using Buffer = PconSingleLevelStorageBuffer<F>;
  using Layout = PconNodeLayout<F>;
  using ChangeDescriptor = PconSingleLevelStorageChangeDescriptor<F>;
  using ChangeHandler = std::function<void(const F& feature, const ChangeDescriptor& change)>;

  // A storage on the buffer, without onChange.
  PconSingleLevelStorage(bool isMutable, Buffer buffer, AnyPconLock lock)
      : isMutable_(isMutable), buffer_(std::move(buffer)), bufferLock_(std::move(lock)) {}

  // A copy shares the buffer and the lock; the buffer is taken under the lock.
  PconSingleLevelStorage(const PconSingleLevelStorage& other)
      : isMutable_(other.isMutable_),
        onChange_(other.onChange_),
        buffer_(other.buffer()),
        bufferLock_(other.bufferLock_) {}
  PconSingleLevelStorage& operator=(const PconSingleLevelStorage& other) {
    if (this == &other) return *this;
    Buffer buffer = other.buffer();
    isMutable_ = other.isMutable_;
    onChange_ = other.onChange_;
    bufferLock_ = other.bufferLock_;
    buffer_ = std::move(buffer);
    return *this;
  }

  bool isMutable() const noexcept { return isMutable_; }
  const AnyPconLock& bufferLock() const noexcept { return bufferLock_; }

  const ChangeHandler& onChange() const noexcept { return onChange_; }
  void setOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }

  // The buffer (a handle sharing it) and the features of its layout in bin
  // order, taken under the lock.
  Buffer buffer() const {
    std::lock_guard guard(bufferLock_);
    return buffer_;
  }
  std::vector<F> features() const { return buffer().layout().features(); }

  // The P stored at the feature's slot, read under the lock;
  // unexpectedFeature or badAlignment. The caller chooses P from the feature.
  template <FeaturePayload P>
  PconResult<P> payload(const F& feature) const {
    std::lock_guard guard(bufferLock_);
    std::optional<std::int64_t> offset = buffer_.layout().offsetOfFeature(feature);
    if (!offset) return std::unexpected(PconError::unexpectedFeature(feature));
    if (!isAlignedFor<P>(*offset)) return std::unexpected(PconError::badAlignment());
    return loadPayload<P>(buffer_.bytes() + *offset);
  }

  // Writes the payload into the feature's slot: `immutable` for a read-only
  // storage (no lock taken); otherwise under the lock unshares the buffer,
  // finds the slot (unexpectedFeature, badAlignment: nothing written) and
  // stores a payload that differs from the stored one; then, outside the
  // lock, calls onChange with the feature and the change.
  template <FeaturePayload P>
  PconResult<void> setPayload(const P& newPayload, const F& feature) {
    if (!isMutable_) return std::unexpected(PconError::immutable());
    std::optional<PconStoragePayloadPairS<P>> changed;
    {
      std::lock_guard guard(bufferLock_);
      if (!buffer_.isUniquelyReferenced()) buffer_ = Buffer::copy(buffer_);
      std::optional<std::int64_t> offset = buffer_.layout().offsetOfFeature(feature);
      if (!offset) return std::unexpected(PconError::unexpectedFeature(feature));
      if (!isAlignedFor<P>(*offset)) return std::unexpected(PconError::badAlignment());
      std::byte* slot = buffer_.mutableBytes() + *offset;
      const P oldPayload = loadPayload<P>(slot);
      if (oldPayload == newPayload) return {};
      storePayload(slot, newPayload);
      if (onChange_) changed = PconStoragePayloadPairS<P>::make(oldPayload, newPayload);
    }
    if (changed) {
      const AnyPconStoragePayloadPair pair = *changed;
      const ChangeDescriptor change{pair, PconSingleLevelStorageUndo<F>(feature, pair)};
      onChange_(feature, change);
    }
    return {};
  }

  // Copies the slots of the listed features, in order, from `source` (whose
  // layout may differ) into this storage: `immutable` for a read-only target
  // (no lock taken); otherwise under the source's lock and then this one's,
  // unshares this buffer and copies slot by slot. A feature missing on either
  // side fails with unexpectedFeature; what was copied before stays. No
  // callback, no alignment check.
  PconResult<void> copyPayloads(std::span<const F> features, const PconSingleLevelStorage& source) {
    if (!isMutable_) return std::unexpected(PconError::immutable());
    std::unique_lock sourceGuard(source.bufferLock_);
    std::unique_lock<AnyPconLock> targetGuard;
    if (!(source.bufferLock_ == bufferLock_)) targetGuard = std::unique_lock(bufferLock_);
    if (!buffer_.isUniquelyReferenced()) buffer_ = Buffer::copy(buffer_);
    const Buffer& from = source.buffer_;
    for (const F& feature : features) {
      std::optional<std::int64_t> sourceOffset = from.layout().offsetOfFeature(feature);
      if (!sourceOffset) return std::unexpected(PconError::unexpectedFeature(feature));
      std::optional<std::int64_t> targetOffset = buffer_.layout().offsetOfFeature(feature);
      if (!targetOffset) return std::unexpected(PconError::unexpectedFeature(feature));
      copyPayloadBytes(buffer_.mutableBytes() + *targetOffset, from.bytes() + *sourceOffset,
                       pconPayloadType(feature));
    }
    return {};
  }
  PconResult<void> copyPayloads(std::initializer_list<F> features, const PconSingleLevelStorage& source) {
    return copyPayloads(std::span<const F>(features.begin(), features.size()), source);
  }

  // A storage for a node whose feature set changes: laid out for the new
  // list (its layout errors, such as duplicateFeatures, are returned), filled
  // with defaults, and carrying over the payloads of the features that both
  // the old layout and the new list hold. It is mutable, has no onChange and
  // the no-op lock, whatever the old storage had; the old storage is unchanged.
  static PconResult<PconSingleLevelStorage> relayout(const PconSingleLevelStorage& storage,
                                                     std::span<const F> newFeatures) {
    const Layout oldLayout = storage.buffer().layout();
    PconResult<Layout> layout = Layout::init(newFeatures);
    if (!layout) return std::unexpected(std::move(layout.error()));
    PconSingleLevelStorage result(true, Buffer::make(*layout, true), AnyPconLock(PconNoLock()));
    std::vector<F> carried;
    for (const F& feature : newFeatures)
      if (oldLayout.containsFeature(feature)) carried.push_back(feature);
    PconResult<void> copied = result.copyPayloads(std::span<const F>(carried), storage);
    if (!copied) return std::unexpected(std::move(copied.error()));
    return result;
  }
  static PconResult<PconSingleLevelStorage> relayout(const PconSingleLevelStorage& storage,
                                                     std::initializer_list<F> newFeatures) {
    return relayout(storage, std::span<const F>(newFeatures.begin(), newFeatures.size()));
  }

 private:
  bool isMutable_;
  ChangeHandler onChange_;
  Buffer buffer_;
  mutable AnyPconLock bufferLock_;
};

}  // namespace tarnovel
