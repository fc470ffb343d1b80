#pragma once

// A process-wide slot for one service of a higher subsystem that the
// document model calls through a narrow interface (the output controllers,
// the output session, the presets, ...). The higher subsystem installs its
// implementation at start-up; until then the slot is empty and the model
// does without (an outputable without controllers, a headless session).
// Tests install recording fakes and take them out again with a scope.
//
//   ServiceSlot<OutputControllerFactory>::install(std::make_shared<EngineControllers>());
//   if (auto factory = ServiceSlot<OutputControllerFactory>::current()) ...
//
// Reading and installing are safe from any thread; a reader keeps the
// service it read alive while it uses it.

#include "TarnovelBase/Atomic.h"

#include <memory>
#include <utility>

namespace tarnovel {

template <class Service>
class ServiceSlot {
 public:
  static std::shared_ptr<Service> current() { return slot().value(); }
  static void install(std::shared_ptr<Service> service) { slot().setValue(std::move(service)); }

 private:
  static Atomic<std::shared_ptr<Service>>& slot() {
    static Atomic<std::shared_ptr<Service>> instance;
    return instance;
  }
};

// Installs a service for its own lifetime and puts the previous one back.
template <class Service>
class ScopedService {
 public:
  explicit ScopedService(std::shared_ptr<Service> service) : previous_(ServiceSlot<Service>::current()) {
    ServiceSlot<Service>::install(std::move(service));
  }
  ~ScopedService() { ServiceSlot<Service>::install(std::move(previous_)); }
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;

 private:
  std::shared_ptr<Service> previous_;
};

}  // namespace tarnovel
