#include "platform/dispatch/RunLoopThread.h"

#include <pthread.h>

namespace tarnovel::platform {

RunLoopThread::RunLoopThread(std::string name, Scheduler& scheduler)
    : name_(std::move(name)), runLoop_(std::make_unique<RunLoop>(scheduler)) {
  thread_ = std::thread([this] { body(); });
}

RunLoopThread::~RunLoopThread() {
  stopping_.store(true);
  runLoop_->stop();
  thread_.join();
  runLoop_.reset();
}

void RunLoopThread::body() {
  threadID_.store(std::this_thread::get_id());
  ::pthread_setname_np(::pthread_self(), name_.substr(0, 15).c_str());
  while (!stopping_.load()) runLoop_->run(kDefaultRunLoopMode, kDistantFuture);
  // Work handed over before the stop still runs.
  runLoop_->runUntilIdle(kDefaultRunLoopMode);
}

void RunLoopThread::perform(Work work) {
  if (isCurrent()) {
    work();
    return;
  }
  runLoop_->perform(std::move(work), {kCommonRunLoopModes});
}

bool RunLoopThread::isCurrent() const {
  return std::this_thread::get_id() == threadID_.load();
}

}  // namespace tarnovel::platform
