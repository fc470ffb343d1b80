#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace tarnovel {

class ZQCapability;

// One finding of the validation of a fixture profile: the capability it
// concerns and a description. Both may be read and replaced from any thread.
class ZQValidationError {
 public:
  static std::shared_ptr<ZQValidationError> errorWithCapability(std::shared_ptr<ZQCapability> capability,
                                                                std::string description);

  ZQValidationError(std::shared_ptr<ZQCapability> capability, std::string description)
      : capability_(std::move(capability)), description_(std::move(description)) {}

  std::shared_ptr<ZQCapability> capability() const;
  void setCapability(std::shared_ptr<ZQCapability> capability);
  // The text shown for the error (also in logs).
  std::string description() const;
  void setDescription(std::string description);

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<ZQCapability> capability_;
  std::string description_;
};

}  // namespace tarnovel
