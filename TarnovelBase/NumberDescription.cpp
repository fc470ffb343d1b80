#include "TarnovelBase/NumberDescription.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace tarnovel {

std::string shortestDescription(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

  char buffer[64];
  auto scientific = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(scientific.ptr - buffer));
  // d.ddde±XX: the value is d.ddd x 10^exponent.
  const std::size_t mark = text.find('e');
  const char* exponentText = text.data() + mark + 1;
  if (*exponentText == '+') ++exponentText;
  int exponent = 0;
  std::from_chars(exponentText, text.data() + text.size(), exponent);
  if (exponent < -4 || std::fabs(value) > 0x1.0p54) return std::string(text);

  auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string result(buffer, fixed.ptr);
  if (result.find('.') == std::string::npos) result += ".0";
  return result;
}

}  // namespace tarnovel
