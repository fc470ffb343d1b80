#include "TarnovelBase/ZQValidationError.h"

namespace tarnovel {

std::shared_ptr<ZQValidationError> ZQValidationError::errorWithCapability(
    std::shared_ptr<ZQCapability> capability, std::string description) {
  return std::make_shared<ZQValidationError>(std::move(capability), std::move(description));
}

std::shared_ptr<ZQCapability> ZQValidationError::capability() const {
  std::lock_guard lock(mutex_);
  return capability_;
}

void ZQValidationError::setCapability(std::shared_ptr<ZQCapability> capability) {
  std::lock_guard lock(mutex_);
  capability_.swap(capability);
  // The old capability is released after the lock, in case it was the last reference.
}

std::string ZQValidationError::description() const {
  std::lock_guard lock(mutex_);
  return description_;
}

void ZQValidationError::setDescription(std::string description) {
  std::lock_guard lock(mutex_);
  description_ = std::move(description);
}

}  // namespace tarnovel
