#include "platform/archive/BuiltinClasses.h"

#include <array>
#include <utility>

namespace tarnovel::platform::archive {

namespace {

constexpr std::array<std::pair<std::string_view, Builtin>, 16> kBuiltins{{
    {"NSArray", Builtin::array},
    {"NSMutableArray", Builtin::array},
    {"NSSet", Builtin::set},
    {"NSMutableSet", Builtin::set},
    {"NSDictionary", Builtin::dictionary},
    {"NSMutableDictionary", Builtin::dictionary},
    {"NSString", Builtin::string},
    {"NSMutableString", Builtin::string},
    {"NSData", Builtin::data},
    {"NSMutableData", Builtin::data},
    {"NSUUID", Builtin::uuid},
    {"NSDate", Builtin::date},
    {"NSIndexSet", Builtin::indexSet},
    {"NSMutableIndexSet", Builtin::indexSet},
    {"NSValue", Builtin::geometry},
    {"_NSKeyedCoderOldStyleArray", Builtin::integerArray},
}};

}  // namespace

std::optional<Builtin> builtinClassNamed(std::string_view name) {
  for (const auto& [builtinName, builtin] : kBuiltins)
    if (builtinName == name) return builtin;
  return std::nullopt;
}

bool isBuiltinClassName(std::string_view name) {
  return builtinClassNamed(name).has_value() || name == kRootClassName || name == "NSNumber" ||
         name == "NSNull";
}

std::string_view valueClassName(ValueClass valueClass) {
  switch (valueClass) {
    case ValueClass::number:
      return "NSNumber";
    case ValueClass::string:
      return "NSString";
    case ValueClass::data:
      return "NSData";
    case ValueClass::date:
      return "NSDate";
    case ValueClass::uuid:
      return "NSUUID";
    case ValueClass::indexSet:
      return "NSIndexSet";
    case ValueClass::geometry:
      return "NSValue";
    case ValueClass::array:
      return "NSArray";
    case ValueClass::set:
      return "NSSet";
    case ValueClass::dictionary:
      return "NSDictionary";
  }
  return "?";
}

}  // namespace tarnovel::platform::archive
