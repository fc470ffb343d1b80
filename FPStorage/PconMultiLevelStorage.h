#pragma once

// Every payload of one fixture's container, the fixture level and each beam
// segment, in one contiguous copy-on-write buffer laid out by a
// PconFixtureLayout. Three containers keep one: the persistent containers
// (keyed by Feature), the live fixture states and the mixing-session
// containers (keyed by SessionFeature).
//
//   auto storage = PconMultiLevelStorage<SessionFeature>(
//       PconMultiLevelStorageBuffer<SessionFeature>::make(layout, /*fillDefaults*/ true));
//   storage.setOnChange([](SessionFeature feature, const auto& change) { ... });
//   storage.setPayload(IntensityPayload{0.5}, intensity, FPCNodeSelector::segment(2));
//   PconResult<ColorPayload> color = storage.payload<ColorPayload>(color, FPCNodeSelector::segment(0));
//
// The buffer's element region (byte offsets; FB, SB the two node layouts'
// totalBytes, N the number of segments):
//   fixture block      0                FB bytes
//   segment block s    FB + s x SB      SB bytes
//   tail               T = FB + N x SB  up to the next multiple of 8
// Each slot holds its payload record's plain bytes (PayloadBytes.h); the
// bytes between slots mean nothing. The region never leaves the process.
//
// Rules:
// - A storage is a value. Copies share one buffer until one of them writes;
//   the writer first takes a private copy (also when the write then changes
//   nothing or fails), so a buffer that any other storage value still holds is
//   never written in place, whatever thread holds that other value.
// - The storage takes no lock: its owner serialises every read and write of
//   one storage value (LockedMultiLevelStorage.h does it for the containers
//   that lock). onChange runs inside the write, under the owner's lock, and
//   must not read or write the same storage.
// - A read is a bisection for the bin and one copy; it allocates nothing and
//   never copies the buffer. A write of the value already stored stops after
//   one comparison, before any notification. A write allocates only to unshare
//   the buffer; the change descriptor lives on the stack (its undo operation
//   holds the feature, the selector and the payload pair by value).
// - A fixture-level write touches the fixture slot only; spreading a value
//   over the segments is the node writes' job (BaseFPCNode.h).
// - Re-layouts are the owners': build a buffer for the new layout with
//   defaults, copyPayloads() the features both layouts hold, and put a new
//   storage (without onChange) on it. copyWithNumberOfSegments() changes the
//   segment count, and may re-key the buffer to the other identifier kind.

#include "FPStorage/PayloadBytes.h"
#include "FPStorage/PconBufferBlock.h"
#include "FPStorage/PconError.h"
#include "FPStorage/PconFixtureLayout.h"
#include "FPStorage/PconStoragePayloadPair.h"
#include "FPStorage/SessionFeature.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "FixtureSpecs/FPLevel.h"
#include "TarnovelBase/FeaturePayload.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tarnovel {

template <PconFeature F>
class PconMultiLevelStorage;

namespace pcon_storage_detail {
// "Error undoing payload change for feature <feature> at <Fixture|Segment>
// level: <error>."; stops the program.
[[noreturn]] void multiLevelUndoFailed(const std::string& feature, FPLevel level, const PconError& error);
// Stops the program: a re-keyed buffer must keep the byte totals of its nodes.
[[noreturn]] void mismatchedRekeyedLayout(std::int64_t sourceFixtureBytes, std::int64_t sourceSegmentBytes,
                                          std::int64_t fixtureBytes, std::int64_t segmentBytes);
// Stops the program: a whole-region copy between regions of different sizes.
[[noreturn]] void mismatchedRegionSizes(std::int64_t targetBytes, std::int64_t sourceBytes);
}  // namespace pcon_storage_detail

// ---- The buffer

// A handle to one reference-counted buffer: copies of the handle share it.
template <PconFeature F>
class PconMultiLevelStorageBuffer {
 public:
  using Layout = PconFixtureLayout<F>;
  using FeaturesByLevel = typename Layout::FeaturesByLevel;

  // A buffer for the layout. With fillDefaults every slot of the fixture
  // block and of every segment block holds its payload type's default; without
  // it the region is zero, for the caller to overwrite.
  static PconMultiLevelStorageBuffer make(const Layout& layout, bool fillDefaults) {
    PconMultiLevelStorageBuffer buffer(PconBufferBlockRef<Layout>::make(layout, layout.totalBytes()));
    if (fillDefaults) layout.writeDefaultPayloads(buffer.block_.mutableBytes());
    return buffer;
  }

  // A new buffer with the same header (the node layouts shared) and the same bytes.
  static PconMultiLevelStorageBuffer copy(const PconMultiLevelStorageBuffer& buffer) {
    return PconMultiLevelStorageBuffer(buffer.block_.copy());
  }

  // Copies the slots of the listed features from `source` into `target`,
  // whose layout may differ; a shared target is first replaced by a private
  // copy. Fixture-level features go slot to slot; a segment-level feature is
  // copied for segments 0 ... min(both counts) - 1 (further target segments
  // keep what they held) and fails with badSegmentIndex when either side has
  // no segment. A feature missing on either side fails with unexpectedFeature;
  // the copying stops there and what was copied before stays. No callback.
  // `featuresByLevel` is a FeaturesByLevel or any range of {level, features}
  // pairs (the mixing containers' allocation-free grouping).
  template <class Grouped = FeaturesByLevel>
  static PconResult<void> copyPayloads(PconMultiLevelStorageBuffer& target,
                                       const PconMultiLevelStorageBuffer& source,
                                       const Grouped& featuresByLevel);

  // Copies every slot of `source` into `target` at once when both lay their
  // payloads out alike (equal node layouts and segment count): what
  // copyPayloads of every feature would do, without a lookup per slot. A
  // shared target is first replaced by a private copy. False, with nothing
  // copied or unshared, when the layouts differ.
  static bool copyAllPayloads(PconMultiLevelStorageBuffer& target,
                              const PconMultiLevelStorageBuffer& source) {
    if (!(target.layout() == source.layout())) return false;
    copyAllPayloadsOfAlikeLayouts(target, source);
    return true;
  }
  // The same for a caller that has already compared the layouts; regions of
  // different sizes stop the program.
  static void copyAllPayloadsOfAlikeLayouts(PconMultiLevelStorageBuffer& target,
                                            const PconMultiLevelStorageBuffer& source) {
    if (target.sharesBytesWith(source)) return;
    const std::int64_t size = source.layout().totalBytes();
    if (target.layout().totalBytes() != size)
      pcon_storage_detail::mismatchedRegionSizes(target.layout().totalBytes(), size);
    if (!target.isUniquelyReferenced()) target = copy(target);
    std::memcpy(target.mutableBytes(), source.bytes(), static_cast<std::size_t>(size));
  }

  // A buffer under `newLayout`, whose node layouts place the same bytes as
  // the source's (same totals and offsets; the key type may differ, so a
  // Feature buffer can be taken over under the equivalent SessionFeature
  // layout) with its own segment count: the fixture block and segments
  // 0 ... min(N, N') - 1 are copied block by block, and each further segment
  // is a copy of the source's last one. A source without segments gives the
  // further segments their defaults. Node totals that differ stop the program.
  template <PconFeature G>
  static PconMultiLevelStorageBuffer copyWithNumberOfSegments(const PconMultiLevelStorageBuffer<G>& source,
                                                              const Layout& newLayout);

  const Layout& layout() const noexcept { return block_.header(); }
  std::int64_t numberOfSegments() const noexcept { return layout().numberOfSegments(); }
  // T, and the W = ceil(T / 8) words of the element region.
  std::int64_t byteCount() const noexcept { return block_.byteCount(); }
  std::int64_t wordCount() const noexcept { return block_.wordCount(); }

  // The slot's offset in the element region; badSegmentIndex (tested first)
  // or unexpectedFeature.
  PconResult<std::int64_t> payloadOffset(const F& feature, FPCNodeSelector selector) const {
    return layout().payloadOffset(feature, selector);
  }

  // Whether no other handle shares the buffer, and whether two handles do.
  bool isUniquelyReferenced() const noexcept { return block_.isUniquelyReferenced(); }
  bool sharesBytesWith(const PconMultiLevelStorageBuffer& other) const noexcept {
    return block_.sharesBlockWith(other.block_);
  }

  // The element region, for reading.
  const std::byte* bytes() const noexcept { return block_.bytes(); }

 private:
  template <PconFeature>
  friend class PconMultiLevelStorageBuffer;
  friend class PconMultiLevelStorage<F>;

  explicit PconMultiLevelStorageBuffer(PconBufferBlockRef<Layout> block) : block_(std::move(block)) {}
  std::byte* mutableBytes() const noexcept { return block_.mutableBytes(); }

  PconBufferBlockRef<Layout> block_;
};

// ---- Change reports

// Writes the old payload of a change back into a storage, at the same
// feature and node: an ordinary write, so it changes nothing when the slot
// already holds that payload and otherwise reports the reversed pair to that
// storage's onChange (whose undo is then the redo). Run it only on a storage
// whose layout still has the slot (undo runs in reverse order of the
// changes); any storage error stops the program. Holds everything by value.
template <PconFeature F>
class PconMultiLevelStorageUndo {
 public:
  PconMultiLevelStorageUndo(F feature, FPCNodeSelector selector, const AnyPconStoragePayloadPair& payloads)
      : feature_(std::move(feature)), selector_(selector), payloads_(payloads) {}

  void operator()(PconMultiLevelStorage<F>& storage) const {
    PconResult<void> result = std::visit(
        [&](const auto& pair) { return storage.setPayload(pair.oldPayload(), feature_, selector_); },
        payloads_);
    if (!result)
      pcon_storage_detail::multiLevelUndoFailed(pconDescription(feature_), selector_.level(), result.error());
  }

  const F& feature() const noexcept { return feature_; }
  // Where it writes: an owner whose segment count may have shrunk since the
  // change grows it back to cover this selector before running the undo.
  FPCNodeSelector selector() const noexcept { return selector_; }
  const AnyPconStoragePayloadPair& payloads() const noexcept { return payloads_; }

 private:
  F feature_;
  FPCNodeSelector selector_;
  AnyPconStoragePayloadPair payloads_;
};

// What onChange receives beside the feature: the old and new payload (a
// PconStoragePayloadPairS of the written payload type) and the undo
// operation. It lives for the call only; a receiver keeps its own copy of
// `undo`.
template <PconFeature F>
struct PconMultiLevelStorageChangeDescriptor {
  AnyPconStoragePayloadPair payloads;
  PconMultiLevelStorageUndo<F> undo;
};

// ---- The storage

template <PconFeature F>
class PconMultiLevelStorage {
 public:
  using Buffer = PconMultiLevelStorageBuffer<F>;
  using Layout = PconFixtureLayout<F>;
  using ChangeDescriptor = PconMultiLevelStorageChangeDescriptor<F>;
  using ChangeHandler = std::function<void(const F& feature, const ChangeDescriptor& change)>;

  // A storage on the buffer, without onChange.
  explicit PconMultiLevelStorage(Buffer buffer) : buffer_(std::move(buffer)) {}

  const ChangeHandler& onChange() const noexcept { return onChange_; }
  void setOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }

  const Buffer& buffer() const noexcept { return buffer_; }
  // The owner's re-layout or segment-count change puts a new buffer in place.
  void setBuffer(Buffer buffer) noexcept { buffer_ = std::move(buffer); }
  // The buffer itself, for the buffer operations that unshare it before
  // writing (Buffer::copyPayloads), so that taking payloads over copies
  // nothing but the slots while the storage owns its buffer alone. No
  // onChange is called for what they write.
  Buffer& mutableBuffer() noexcept { return buffer_; }

  const Layout& layout() const noexcept { return buffer_.layout(); }
  std::int64_t numberOfSegments() const noexcept { return buffer_.numberOfSegments(); }

  PconResult<std::int64_t> payloadOffset(const F& feature, FPCNodeSelector selector) const {
    return buffer_.payloadOffset(feature, selector);
  }

  // The P stored at the feature's slot of the node; badSegmentIndex,
  // unexpectedFeature or badAlignment. The caller chooses P from the feature
  // (it is not checked). Reads change, copy and call nothing.
  template <FeaturePayload P>
  PconResult<P> payload(const F& feature, FPCNodeSelector selector) const {
    PconResult<std::int64_t> offset = buffer_.payloadOffset(feature, selector);
    if (!offset) return std::unexpected(std::move(offset.error()));
    if (!isAlignedFor<P>(*offset)) return std::unexpected(PconError::badAlignment());
    return loadPayload<P>(buffer_.bytes() + *offset);
  }

  // The bytes of the feature's slot of the node, for a reader or writer that
  // goes through them many times a second (loadPayload, storePayload,
  // copyPayloadBytes); none where payload() or setPayload() would fail. The
  // mutable slot unshares the buffer first and, like storeUnobservedPayload,
  // calls no onChange.
  template <FeaturePayload P>
  const std::byte* payloadSlot(const F& feature, FPCNodeSelector selector) const {
    PconResult<std::int64_t> offset = buffer_.payloadOffset(feature, selector);
    if (!offset || !isAlignedFor<P>(*offset)) return nullptr;
    return buffer_.bytes() + *offset;
  }
  template <FeaturePayload P>
  std::byte* mutablePayloadSlot(const F& feature, FPCNodeSelector selector) {
    if (!buffer_.isUniquelyReferenced()) buffer_ = Buffer::copy(buffer_);
    PconResult<std::int64_t> offset = buffer_.payloadOffset(feature, selector);
    if (!offset || !isAlignedFor<P>(*offset)) return nullptr;
    return buffer_.mutableBytes() + *offset;
  }

  // Writes the payload into the feature's slot of the node without comparing
  // it with the stored one or calling onChange: for storages that nobody
  // observes (the mixing containers), which rewrite every slot on every
  // frame. The same errors as setPayload, and nothing written on one.
  template <FeaturePayload P>
  PconResult<void> storeUnobservedPayload(const P& newPayload, const F& feature, FPCNodeSelector selector) {
    if (!buffer_.isUniquelyReferenced()) buffer_ = Buffer::copy(buffer_);
    PconResult<std::int64_t> offset = buffer_.payloadOffset(feature, selector);
    if (!offset) return std::unexpected(std::move(offset.error()));
    if (!isAlignedFor<P>(*offset)) return std::unexpected(PconError::badAlignment());
    storePayload(buffer_.mutableBytes() + *offset, newPayload);
    return {};
  }

  // Writes the payload into the feature's slot of the node: unshares the
  // buffer, finds the slot (badSegmentIndex, unexpectedFeature, badAlignment:
  // nothing written), and when the stored payload differs (by P's equality)
  // stores it and calls onChange with the feature and the change. Exactly one
  // slot is touched.
  template <FeaturePayload P>
  PconResult<void> setPayload(const P& newPayload, const F& feature, FPCNodeSelector selector) {
    if (!buffer_.isUniquelyReferenced()) buffer_ = Buffer::copy(buffer_);
    PconResult<std::int64_t> offset = buffer_.payloadOffset(feature, selector);
    if (!offset) return std::unexpected(std::move(offset.error()));
    if (!isAlignedFor<P>(*offset)) return std::unexpected(PconError::badAlignment());
    std::byte* slot = buffer_.mutableBytes() + *offset;
    const P oldPayload = loadPayload<P>(slot);
    if (oldPayload == newPayload) return {};
    storePayload(slot, newPayload);
    if (onChange_) {
      const AnyPconStoragePayloadPair pair = *PconStoragePayloadPairS<P>::make(oldPayload, newPayload);
      const ChangeDescriptor change{pair, PconMultiLevelStorageUndo<F>(feature, selector, pair)};
      onChange_(feature, change);
    }
    return {};
  }

 private:
  ChangeHandler onChange_;
  Buffer buffer_;
};

// ---- Buffer operations

template <PconFeature F>
template <class Grouped>
PconResult<void> PconMultiLevelStorageBuffer<F>::copyPayloads(PconMultiLevelStorageBuffer& target,
                                                              const PconMultiLevelStorageBuffer& source,
                                                              const Grouped& featuresByLevel) {
  if (!target.isUniquelyReferenced()) target = copy(target);
  const Layout& from = source.layout();
  const Layout& to = target.layout();
  const std::byte* sourceBytes = source.bytes();
  std::byte* targetBytes = target.mutableBytes();
  for (const auto& [level, features] : featuresByLevel) {
    for (const F& feature : features) {
      const FeaturePayloadKind kind = pconPayloadType(feature);
      if (level == FPLevel::fixture) {
        PconResult<std::int64_t> sourceBin = from.fixtureFeaturesLayout().findBinForFeature(feature);
        if (!sourceBin) return std::unexpected(std::move(sourceBin.error()));
        PconResult<std::int64_t> targetBin = to.fixtureFeaturesLayout().findBinForFeature(feature);
        if (!targetBin) return std::unexpected(std::move(targetBin.error()));
        copyPayloadBytes(targetBytes + *targetBin, sourceBytes + *sourceBin, kind);
        continue;
      }
      if (from.numberOfSegments() < 1 || to.numberOfSegments() < 1)
        return std::unexpected(PconError::badSegmentIndex());
      PconResult<std::int64_t> sourceBin = from.segmentFeaturesLayout().findBinForFeature(feature);
      if (!sourceBin) return std::unexpected(std::move(sourceBin.error()));
      PconResult<std::int64_t> targetBin = to.segmentFeaturesLayout().findBinForFeature(feature);
      if (!targetBin) return std::unexpected(std::move(targetBin.error()));
      const std::int64_t count = std::min(from.numberOfSegments(), to.numberOfSegments());
      for (std::int64_t segment = 0; segment < count; ++segment) {
        const std::int64_t sourceOffset = from.fixtureFeaturesLayout().totalBytes() +
                                          segment * from.segmentFeaturesLayout().totalBytes() + *sourceBin;
        const std::int64_t targetOffset = to.fixtureFeaturesLayout().totalBytes() +
                                          segment * to.segmentFeaturesLayout().totalBytes() + *targetBin;
        copyPayloadBytes(targetBytes + targetOffset, sourceBytes + sourceOffset, kind);
      }
    }
  }
  return {};
}

template <PconFeature F>
template <PconFeature G>
PconMultiLevelStorageBuffer<F> PconMultiLevelStorageBuffer<F>::copyWithNumberOfSegments(
    const PconMultiLevelStorageBuffer<G>& source, const Layout& newLayout) {
  const PconFixtureLayout<G>& from = source.layout();
  const std::int64_t fixtureBytes = from.fixtureFeaturesLayout().totalBytes();
  const std::int64_t segmentBytes = from.segmentFeaturesLayout().totalBytes();
  if (newLayout.fixtureFeaturesLayout().totalBytes() != fixtureBytes ||
      newLayout.segmentFeaturesLayout().totalBytes() != segmentBytes)
    pcon_storage_detail::mismatchedRekeyedLayout(fixtureBytes, segmentBytes,
                                                 newLayout.fixtureFeaturesLayout().totalBytes(),
                                                 newLayout.segmentFeaturesLayout().totalBytes());
  PconMultiLevelStorageBuffer buffer = make(newLayout, false);
  std::byte* target = buffer.mutableBytes();
  const std::byte* bytes = source.bytes();
  const std::int64_t oldCount = from.numberOfSegments();
  const std::int64_t newCount = newLayout.numberOfSegments();
  const std::int64_t common = std::min(oldCount, newCount);
  const auto size = [](std::int64_t count) { return static_cast<std::size_t>(count); };
  std::memcpy(target, bytes, size(fixtureBytes + common * segmentBytes));
  for (std::int64_t segment = common; segment < newCount; ++segment) {
    std::byte* block = target + fixtureBytes + segment * segmentBytes;
    if (oldCount > 0)
      std::memcpy(block, bytes + fixtureBytes + (oldCount - 1) * segmentBytes, size(segmentBytes));
    else
      newLayout.segmentFeaturesLayout().writeDefaultPayloads(block);
  }
  return buffer;
}

}  // namespace tarnovel
