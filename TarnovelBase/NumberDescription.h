#pragma once

#include <string>

namespace tarnovel {

// The shortest decimal text that reads back as the same double, in the form
// the value types' text forms use: whole numbers keep ".0" ("0.0", "2.0"),
// magnitudes below 0.0001 or above 2^54 are written with an exponent
// ("1e-05", "1.2345678901234568e+17"), and "nan", "inf" and "-inf" stand
// for the values that are no numbers.
std::string shortestDescription(double value);

}  // namespace tarnovel
