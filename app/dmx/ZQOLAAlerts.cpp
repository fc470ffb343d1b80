#include "app/dmx/ZQOLAAlerts.h"

namespace tarnovel {

ZQOLAHeadlessAlertPolicy::ZQOLAHeadlessAlertPolicy(std::function<std::size_t(const ZQOLAAlert&)> choose)
    : choose_(std::move(choose)) {}

void ZQOLAHeadlessAlertPolicy::present(const ZQOLAAlert& alert,
                                       std::function<void(std::size_t button)> answer) {
  shown_.push_back(alert);
  // The default button: OK for the own-server alerts, the first choice of
  // the external-server ones is never taken without a user, so cancel.
  std::size_t button = 0;
  if (alert.buttonKeys.size() == 3) button = 2;
  if (choose_) button = choose_(alert);
  if (answer) answer(button);
}

}  // namespace tarnovel
