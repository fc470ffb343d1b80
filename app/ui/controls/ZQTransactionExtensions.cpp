#include "app/ui/controls/ZQTransactionExtensions.h"

#include "platform/log/Assert.h"
#include "platform/ui/Animation.h"

namespace tarnovel {

using platform::ui::Transaction;

void zq_doWithActionsDisabled(const std::function<void()>& block) {
  if (!platform::parameterAssert(static_cast<bool>(block), "block != nil")) return;
  Transaction::begin();
  Transaction::setDisableActions(true);
  block();
  Transaction::commit();
}

void zq_do(const std::function<void()>& changes, std::function<void()> completion) {
  if (!platform::parameterAssert(static_cast<bool>(changes), "changes != nil")) return;
  Transaction::begin();
  if (completion) Transaction::setCompletionBlock(std::move(completion));
  changes();
  Transaction::commit();
}

}  // namespace tarnovel
