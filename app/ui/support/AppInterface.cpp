#include "app/ui/support/AppInterface.h"

namespace tarnovel {

namespace {

std::shared_ptr<const AppInterface>& slot() {
  static std::shared_ptr<const AppInterface> app;
  return app;
}

}  // namespace

void AppInterface::install(std::shared_ptr<const AppInterface> app) {
  slot() = std::move(app);
}

const AppInterface* AppInterface::installed() {
  return slot().get();
}

}  // namespace tarnovel
