#pragma once

// Numbers shown through a function of the caller's: a value tag whose text
// depends on state the formatter does not hold.
//
//   DynamicNumberFormatter tag([](double seconds) { return describeFade(seconds); });
//
// Text to value is not offered.

#include "TarnovelBase/Formatter.h"

#include <functional>
#include <string>

namespace tarnovel {

class DynamicNumberFormatter final : public Formatter {
 public:
  using Closure = std::function<std::string(double)>;

  // Made only with its function (an empty one shows nothing).
  explicit DynamicNumberFormatter(Closure closure) : closure_(std::move(closure)) {}

  const Closure& closure() const { return closure_; }
  void setClosure(Closure closure) { closure_ = std::move(closure); }

  // The function's text of a number; none for anything else or without a function.
  std::optional<std::string> stringForObjectValue(const platform::PropertyValue& object) const override;
  std::optional<platform::PropertyValue> objectValueForString(
      std::optional<std::string_view> text) const override;

 private:
  Closure closure_;
};

}  // namespace tarnovel
