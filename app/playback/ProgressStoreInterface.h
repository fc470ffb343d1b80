#pragma once

// The progress a sequence or cuelist shows in the user interface: an
// overall progress and, per preset or cue (by its UUID), a progress and the
// elapsed hold and fade durations. The shared UI support's progress store
// implements it; views observe that store. Main thread only: the progress
// calculators hand their values to the main queue.

#include "platform/core/UUID.h"

#include <memory>

namespace tarnovel {

class ProgressStoreInterface {
 public:
  virtual ~ProgressStoreInterface() = default;

  virtual void setProgress(double progress, const platform::UUID& object) = 0;
  virtual void setElapsedHoldDuration(double seconds, const platform::UUID& object) = 0;
  virtual void setElapsedFadeDuration(double seconds, const platform::UUID& object) = 0;
  virtual void setOverallProgress(double progress) = 0;
  virtual void setOverallElapsedDuration(double seconds) = 0;
  // Overall values 0, every object's values removed.
  virtual void reset() = 0;
};

// Makes the progress stores of the cuelist controllers (the shared UI
// support installs it). Without it the controllers keep no store.
class ProgressStoreFactory {
 public:
  virtual ~ProgressStoreFactory() = default;
  virtual std::shared_ptr<ProgressStoreInterface> makeProgressStore() = 0;
  // A new store that shows the same progress containers as `other`.
  virtual std::shared_ptr<ProgressStoreInterface> makeProgressStoreSharingContainers(
      const ProgressStoreInterface& other) = 0;
};

}  // namespace tarnovel
