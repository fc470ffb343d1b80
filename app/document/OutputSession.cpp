#include "app/document/OutputSession.h"

#include "app/document/ServiceSlot.h"
#include "platform/log/Assert.h"

#include <atomic>

namespace tarnovel {

namespace {
// The resetting flag of the headless reset.
std::atomic<bool> headlessResetting{false};
}  // namespace

bool outputSessionExists() {
  auto service = ServiceSlot<OutputSessionService>::current();
  return service && service->sessionExists();
}

bool outputSessionIsInBlindMode() {
  auto service = ServiceSlot<OutputSessionService>::current();
  return service && service->isInBlindMode();
}

bool outputSessionIsResetting() {
  if (auto service = ServiceSlot<OutputSessionService>::current()) return service->isResetting();
  return headlessResetting.load();
}

void resetOutputSession(const std::shared_ptr<Document>& document, std::function<void()> updateClosure) {
  if (auto service = ServiceSlot<OutputSessionService>::current()) {
    service->reset(document, std::move(updateClosure));
    return;
  }
  if (headlessResetting.exchange(true)) {
    platform::softAssert(false, "The output session was reset during a reset. Ignored.");
    return;
  }
  struct Clear {
    ~Clear() { headlessResetting = false; }
  } clear;
  if (updateClosure) updateClosure();
}

void tearDownOutputSession(std::function<void()> updateClosure) {
  if (auto service = ServiceSlot<OutputSessionService>::current()) {
    service->tearDown(std::move(updateClosure));
    return;
  }
  if (headlessResetting.load()) {
    platform::softAssert(false, "The output session was torn down during a reset. Ignored.");
    return;
  }
  if (updateClosure) updateClosure();
}

}  // namespace tarnovel
