#include "app/excon/bindings/TriggerState.h"

#include "TarnovelBase/NumberFormatter.h"
#include "platform/strings/LocalizedStrings.h"

#include <fmt/format.h>
#include <cmath>

namespace tarnovel {

bool TriggerState::operator==(const TriggerState& other) const {
  if (std::isnan(value) || std::isnan(other.value)) return std::isnan(value) && std::isnan(other.value);
  return std::fabs(value - other.value) <= 0.001;
}

std::string TriggerState::debugDescription() const {
  return fmt::format("[{} {:.0f}%]", value > 0 ? "On" : "Off", value * 100);
}

std::string TriggerState::localizedDescription(TriggerType type) const {
  if (type == TriggerType::button)
    return platform::localizedString(value > 0 ? "GenericToggleState-On" : "GenericToggleState-Off");
  static const NumberFormatter percent = [] {
    NumberFormatter formatter;
    formatter.style = NumberFormatter::Style::percent;
    formatter.maximumFractionDigits = 0;
    return formatter;
  }();
  return percent.stringFromNumber(value);
}

std::string TriggerStateChange::debugDescription() const {
  switch (kind_) {
    case Kind::isActive:
      return active() ? "On" : "Off";
    case Kind::value:
      return fmt::format("{:.0f}%", payload_ * 100);
    case Kind::valueChange:
      return fmt::format("{:+.0f}%", payload_ * 100);
  }
  return {};
}

TriggerEvaluationAndActionResult combineEvaluationResult(
    const std::optional<std::vector<ChangeOutcome>>& outcomes) {
  using Result = TriggerEvaluationAndActionResult;
  if (!outcomes) return Result::mismatch;
  if (outcomes->empty()) return Result::noEffect;
  const auto& first = outcomes->front();
  if (first.didSomething) return Result::didPerform;
  if (!first.hadImplementation) return Result::noEffect;
  if (first.implementationIsPlaceholder) return Result::invalidAction;
  return Result::noEffect;
}

}  // namespace tarnovel
