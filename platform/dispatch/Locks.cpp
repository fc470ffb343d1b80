#include "platform/dispatch/Locks.h"

#include "platform/log/Assert.h"

#include <fmt/core.h>

namespace tarnovel::platform {

namespace detail {

const void* currentThreadMarker() {
  thread_local const char marker = 0;
  return &marker;
}

void lockMisuse(std::string_view what, std::string_view name, std::source_location location) {
  fatal(fmt::format("Lock \"{}\" {}", name, what), location);
}

}  // namespace detail

UnfairLock::UnfairLock() {
  pthread_mutexattr_t attributes;
  ::pthread_mutexattr_init(&attributes);
  ::pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
  ::pthread_mutex_init(&mutex_, &attributes);
  ::pthread_mutexattr_destroy(&attributes);
}

UnfairLock::~UnfairLock() {
  ::pthread_mutex_destroy(&mutex_);
}

}  // namespace tarnovel::platform
