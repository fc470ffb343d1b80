#pragma once

// A multi-level storage together with the lock that its container holds
// around every access: the central payload access of the containers that
// keep all levels of a fixture in one storage.
//
//   container                  key             Lock
//   FixtureState               SessionFeature  OSAllocatedUnfairLock (or platform::UnfairLock)
//   PersistentFPContainer      Feature         AnyPconLock (unfair when mutable, PconNoLock when not)
//   IntermediateFPContainer    SessionFeature  PconNoLock: no lock, the mixing queue alone uses it
//
// A container keeps one as its `_storage` and answers the centralized
// container requirements (CentralizedFPContainer.h) with it:
//
//   template <FeaturePayload P>
//   PconResult<P> readPayload(const SessionFeature& f, FPCNodeSelector s) const {
//     return storage_.readPayload<P>(f, s);
//   }
//   template <FeaturePayload P>
//   PconResult<void> writePayload(const P& p, const SessionFeature& f, FPCNodeSelector s) {
//     return storage_.writePayload(p, f, s);   // a persistent container checks p before this
//   }
//
// The write holds the lock from before the buffer is unshared until after
// onChange returns, so unsharing, comparing, storing and reporting form one
// critical section, and a reader (which takes the same lock around the offset
// lookup and the copy) never sees a half-written payload. The change handler
// therefore runs under the lock: it may take only locks that come after the
// container's in the lock order, and must not read or write the same
// container's payloads. A read takes the one lock and allocates nothing.
//
// withStorage() runs other work on the storage under the same lock: replacing
// the buffer after a re-layout, copying the storage for a snapshot, running a
// change's undo operation (runUndo).

#include "FPStorage/PconError.h"
#include "FPStorage/PconMultiLevelStorage.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "TarnovelBase/FeaturePayload.h"

#include <concepts>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <utility>

namespace tarnovel {

template <PconFeature F, class Lock>
requires requires(Lock& lock) {
  lock.lock();
  lock.unlock();
}
class LockedMultiLevelStorage {
 public:
  using Storage = PconMultiLevelStorage<F>;

  // The storage with a new lock.
  explicit LockedMultiLevelStorage(Storage storage) : storage_(std::move(storage)) {}
  // The storage with the given lock (for lock types that are values).
  LockedMultiLevelStorage(Storage storage, Lock lock) requires std::copy_constructible<Lock>
      : lock_(std::move(lock)), storage_(std::move(storage)) {}

  LockedMultiLevelStorage(const LockedMultiLevelStorage&) = delete;
  LockedMultiLevelStorage& operator=(const LockedMultiLevelStorage&) = delete;

  // The lock; its type (or, for AnyPconLock, its held type) says whether the
  // container may change.
  Lock& lock() const noexcept { return lock_; }

  // The payload at the feature's slot of the node, under the lock;
  // badSegmentIndex, unexpectedFeature or badAlignment.
  template <FeaturePayload P>
  PconResult<P> readPayload(const F& feature, FPCNodeSelector selector) const {
    std::lock_guard guard(lock_);
    return storage_.template payload<P>(feature, selector);
  }

  // The storage write under the lock; the storage's onChange, when the write
  // changes the payload, runs before the lock is released.
  template <FeaturePayload P>
  PconResult<void> writePayload(const P& payload, const F& feature, FPCNodeSelector selector) {
    std::lock_guard guard(lock_);
    return storage_.setPayload(payload, feature, selector);
  }

  // The segment count of the current buffer, read under the lock.
  std::int64_t numberOfSegments() const {
    std::lock_guard guard(lock_);
    return storage_.numberOfSegments();
  }

  // Runs `work` with the storage under the lock and returns what it returns.
  template <class Work>
  decltype(auto) withStorage(Work&& work) {
    std::lock_guard guard(lock_);
    return std::forward<Work>(work)(storage_);
  }
  template <class Work>
  decltype(auto) withStorage(Work&& work) const {
    std::lock_guard guard(lock_);
    return std::forward<Work>(work)(std::as_const(storage_));
  }

  // Runs a change's undo operation on the storage under the lock; its write
  // reports to onChange like any write (the redo).
  void runUndo(const PconMultiLevelStorageUndo<F>& undo) {
    std::lock_guard guard(lock_);
    undo(storage_);
  }

 private:
  mutable Lock lock_;
  Storage storage_;
};

}  // namespace tarnovel
