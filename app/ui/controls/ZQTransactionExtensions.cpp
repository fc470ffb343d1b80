#include "app/ui/controls/ZQTransactionExtensions.h"

#include "platform/log/Assert.h"
#include "platform/ui/Animation.h"

namespace tarnovel {

using platform::ui::Transaction;

void zq_doWithActionsDisabled(const std::function<void()>& block) {
  if (!platform::softAssert(static_cast<bool>(block), "zq_doWithActionsDisabled was given no block to run"))
    return;
  Transaction::begin();
  Transaction::setDisableActions(true);
  block();
  Transaction::commit();
}

void zq_do(const std::function<void()>& changes, std::function<void()> completion) {
  if (!platform::softAssert(static_cast<bool>(changes), "zq_do was given no block of changes to run")) return;
  Transaction::begin();
  if (completion) Transaction::setCompletionBlock(std::move(completion));
  changes();
  Transaction::commit();
}

}  // namespace tarnovel
