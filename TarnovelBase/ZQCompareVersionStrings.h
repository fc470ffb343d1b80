#pragma once

#include <string_view>

namespace tarnovel {

// Compares two dotted version texts number by number: -1 when the first is
// lower, 0 when equal, +1 when higher. Missing components count as 0 ("5" is
// "5.0.0"); text after a component's number is ignored ("5.9b2" is "5.9"); a
// component that does not begin with a number counts as 0.
int ZQCompareVersionStrings(std::string_view first, std::string_view second);

}  // namespace tarnovel
