#pragma once

// Layer changes inside an explicit transaction (platform/ui/Animation.h):
//
//   zq_doWithActionsDisabled([&] { bezel->setBackgroundColor(pressed); });   // shows at once
//   zq_do([&] { knob->setPosition(end); }, [this] { settled(); });           // completion after
//                                                                             // its animations
//
// A missing block is a programming error: it is reported (the function
// "was given no block") and nothing is begun. Main thread.

#include <functional>

namespace tarnovel {

// Begins a transaction, disables its implicit actions, runs the block, commits.
void zq_doWithActionsDisabled(const std::function<void()>& block);

// Begins a transaction with the completion (may be empty), runs the changes,
// commits; the actions stay as they are.
void zq_do(const std::function<void()>& changes, std::function<void()> completion);

}  // namespace tarnovel
