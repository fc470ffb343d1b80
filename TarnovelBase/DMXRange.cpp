#include "TarnovelBase/DMXRange.h"

namespace tarnovel {

platform::PropertyValue valueWithDMXRange(DMXRange range) { return platform::PropertyValue::from(range); }

std::optional<DMXRange> DMXRangeValue(const platform::PropertyValue& value) { return value.as<DMXRange>(); }

}  // namespace tarnovel
