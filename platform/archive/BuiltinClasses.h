#pragma once

// Private to platform/archive: the class names under which the archive
// stores its plain values, and the names read back (the mutable variants
// that other archivers write are read as the same values).

#include "platform/archive/Archivable.h"

#include <optional>
#include <string_view>

namespace tarnovel::platform::archive {

enum class Builtin { array, set, dictionary, string, data, uuid, date, indexSet, geometry, integerArray };

inline constexpr std::string_view kArrayClassName = "NSArray";
inline constexpr std::string_view kSetClassName = "NSSet";
inline constexpr std::string_view kDictionaryClassName = "NSDictionary";
inline constexpr std::string_view kUUIDClassName = "NSUUID";
inline constexpr std::string_view kDateClassName = "NSDate";
inline constexpr std::string_view kIndexSetClassName = "NSIndexSet";
inline constexpr std::string_view kGeometryClassName = "NSValue";
// The key-less array of fixed-size integers.
inline constexpr std::string_view kIntegerArrayClassName = "_NSKeyedCoderOldStyleArray";
// The root of every class chain in "$classes".
inline constexpr std::string_view kRootClassName = "NSObject";

std::optional<Builtin> builtinClassNamed(std::string_view name);
bool isBuiltinClassName(std::string_view name);
std::string_view valueClassName(ValueClass valueClass);

}  // namespace tarnovel::platform::archive
