#include "app/dmx/ZQIOThreadRunner.h"

#include "platform/dispatch/RunLoopThread.h"
#include "platform/log/Assert.h"

namespace tarnovel {

ZQIOThreadRunner& ZQIOThreadRunner::sharedInstance() {
  // Deliberately never destroyed: blocks may be handed over until the very
  // end of the process, from destructors of other statics too.
  static ZQIOThreadRunner* const instance = new ZQIOThreadRunner();
  return *instance;
}

ZQIOThreadRunner::ZQIOThreadRunner(platform::Scheduler& scheduler)
    : thread_(std::make_unique<platform::RunLoopThread>("ZQIOThread", scheduler)) {}

ZQIOThreadRunner::~ZQIOThreadRunner() = default;

void ZQIOThreadRunner::doOnIOThread(platform::Work block) {
  if (!block) platform::fatal("doOnIOThread was given no block to run");
  thread_->perform(std::move(block));
}

std::thread::id ZQIOThreadRunner::IOThread() const {
  return thread_->threadID();
}

bool ZQIOThreadRunner::isOnIOThread() const {
  return thread_->isCurrent();
}

platform::RunLoop& ZQIOThreadRunner::runLoop() {
  return thread_->runLoop();
}

}  // namespace tarnovel
