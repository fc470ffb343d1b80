#pragma once

#include <atomic>
#include <functional>

namespace tarnovel {

// True while the external-control bindings engine evaluates incoming
// triggers; the notifier of override changes passes it on with each change.
// Set on the engine's thread and read on others, hence atomic.
inline std::atomic<bool> isEvaluatingTriggers{false};

// Posted on the default notification centre, with the evaluating object's
// sender identity (platform::senderIdentity) or none.
inline constexpr const char* kTriggerEvaluationDidBeginNotification = "triggerEvaluationDidBegin";
inline constexpr const char* kTriggerEvaluationDidEndNotification = "triggerEvaluationDidEnd";

// Before incoming triggers are evaluated: sets isEvaluatingTriggers, posts
// "triggerEvaluationDidBegin" and turns slider animations off.
void beginTriggerEvaluation(const void* sender = nullptr);
// After the evaluation: turns slider animations on again, clears
// isEvaluatingTriggers and posts "triggerEvaluationDidEnd".
void endTriggerEvaluation(const void* sender = nullptr);

// Installed by the user interface: turns the animations of its sliders on
// (true) or off (false). Called on the thread that evaluates triggers, so it
// passes the work on to the main thread itself. Empty by default.
void setSliderAnimationsEnabledHandler(std::function<void(bool enabled)> handler);

}  // namespace tarnovel
