#include "FPStorage/PconError.h"

#include <ostream>

namespace tarnovel {

std::string_view stringValue(PconError::Code code) {
  switch (code) {
    case PconError::Code::unexpectedFeature:
      return "unexpectedFeature";
    case PconError::Code::unexpectedProperty:
      return "unexpectedProperty";
    case PconError::Code::duplicateFeatures:
      return "duplicateFeatures";
    case PconError::Code::badSegmentIndex:
      return "badSegmentIndex";
    case PconError::Code::immutable:
      return "immutable";
    case PconError::Code::mutable_:
      return "mutable";
    case PconError::Code::badAlignment:
      return "badAlignment";
  }
  return "unknown";
}

std::string PconError::description() const {
  std::string text(stringValue(code_));
  std::visit(
      [&text]<class Carried>(const Carried& carried) {
        if constexpr (!std::is_same_v<Carried, std::monostate>) {
          // A session identifier with an invalid byte has no debug text of
          // its own; the error must still print.
          if constexpr (std::is_same_v<Carried, SessionFeature>) {
            if (!carried.isCustom() && !carried.standardFeature()) {
              text += "([SessionFeature " + std::to_string(carried.rawValue()) + "])";
              return;
            }
          } else if constexpr (std::is_same_v<Carried, SessionProperty>) {
            if (!carried.isCustom() && carried.rawValue() >= standardPropertyCount) {
              text += "([SessionProperty " + std::to_string(carried.rawValue()) + "])";
              return;
            }
          }
          text += "(" + pconDescription(carried) + ")";
        }
      },
      carried_);
  return text;
}

platform::Error PconError::toError() const {
  return platform::Error(kPconErrorDomain, static_cast<std::int64_t>(code_));
}

std::ostream& operator<<(std::ostream& stream, const PconError& error) {
  return stream << error.description();
}

}  // namespace tarnovel
