#pragma once

#include <memory>
#include <utility>

namespace tarnovel {

// Carries a value to another thread where an interface asks for a value that
// may cross threads. It adds no synchronisation: the caller guarantees that
// the value is never used from two threads at once.
template <typename T>
struct SendableWrapper {
  T unwrapped;
};
template <typename T>
SendableWrapper(T) -> SendableWrapper<T>;

// The same for a weak reference to a shared object.
template <typename T>
class WeakSendableWrapper {
 public:
  explicit WeakSendableWrapper(const std::shared_ptr<T>& object = nullptr) : unwrapped_(object) {}

  // A strong reference, or null once the object has gone.
  std::shared_ptr<T> unwrapped() const { return unwrapped_.lock(); }
  void setUnwrapped(const std::shared_ptr<T>& object) { unwrapped_ = object; }

  template <typename Change>
  void modifyUnwrapped(Change&& change) {
    std::shared_ptr<T> object = unwrapped();
    std::forward<Change>(change)(object);
    setUnwrapped(object);
  }

 private:
  std::weak_ptr<T> unwrapped_;
};

}  // namespace tarnovel
