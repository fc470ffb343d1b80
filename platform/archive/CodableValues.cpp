#include "platform/archive/CodableValues.h"

#include "platform/archive/ArchiveError.h"

#include <cstdint>
#include <limits>
#include <string>

namespace tarnovel::platform {

Error codingErrorAsError(const CodingError& error) {
  return Error(kCodingErrorDomain, static_cast<std::int64_t>(error.kind), error.description());
}

const AllowedClasses& codableValueClasses() {
  static const AllowedClasses classes{ValueClass::number, ValueClass::string, ValueClass::data,
                                      ValueClass::date,   ValueClass::array,  ValueClass::dictionary};
  return classes;
}

namespace {

struct Unwritable {
  std::string description;
};

// Nesting is bounded by the coders (kCodingMaxDepth) and by the unarchiver,
// so plain recursion is safe here.
ArchiveValue toArchiveValue(const CodingValue& value) {
  switch (value.kind()) {
    case CodingValue::Kind::null:
      return ArchiveValue();
    case CodingValue::Kind::boolean:
      return ArchiveValue(*value.boolValue());
    case CodingValue::Kind::integer:
      if (auto signedValue = value.int64Value()) return ArchiveValue(*signedValue);
      throw Unwritable{"An integer above the signed 64-bit range cannot be archived."};
    case CodingValue::Kind::real:
      return ArchiveValue(*value.realValue());
    case CodingValue::Kind::string:
      return ArchiveValue(*value.stringValue());
    case CodingValue::Kind::data:
      return ArchiveValue(*value.dataValue());
    case CodingValue::Kind::date:
      return ArchiveValue(*value.dateValue());
    case CodingValue::Kind::array: {
      ArchiveValue::Array items;
      items.reserve(value.arrayValue()->size());
      for (const auto& item : *value.arrayValue()) items.push_back(toArchiveValue(item));
      return ArchiveValue(std::move(items));
    }
    case CodingValue::Kind::dictionary: {
      ArchiveValue::Dictionary entries;
      for (const auto& [key, item] : *value.dictionaryValue())
        entries.insert_or_assign(key, toArchiveValue(item));
      return ArchiveValue(std::move(entries));
    }
  }
  return ArchiveValue();
}

struct Unreadable {
  std::string description;
};

CodingValue toCodingValue(const ArchiveValue& value) {
  using Kind = ArchiveValue::Kind;
  switch (value.kind()) {
    case Kind::null:
      return CodingValue();
    case Kind::boolean:
      return CodingValue(*value.boolValue());
    case Kind::integer:
      return CodingValue(*value.integerValue());
    case Kind::real:
      return CodingValue(*value.doubleValue());
    case Kind::string:
      return CodingValue(*value.stringValue());
    case Kind::data:
      return CodingValue(*value.dataValue());
    case Kind::date:
      return CodingValue(*value.dateValue());
    case Kind::array: {
      CodingValue::Array items;
      items.reserve(value.arrayValue()->size());
      for (const auto& item : *value.arrayValue()) items.push_back(toCodingValue(item));
      return CodingValue(std::move(items));
    }
    case Kind::dictionary: {
      CodingDictionary entries;
      for (const auto& [key, item] : *value.dictionaryValue()) {
        const auto* text = std::get_if<std::string>(&key);
        if (!text) throw Unreadable{"A dictionary of a coded value has a key that is not a text."};
        entries.set(*text, toCodingValue(item));
      }
      return CodingValue(std::move(entries));
    }
    default:
      throw Unreadable{"A coded value holds " + value.debugDescription() +
                       ", which is no number, text, data, date, array or dictionary."};
  }
}

}  // namespace

std::expected<ArchiveValue, CodingError> archiveValueFromCodingValue(const CodingValue& value) {
  try {
    return toArchiveValue(value);
  } catch (const Unwritable& failure) {
    CodingError error;
    error.kind = CodingErrorKind::invalidValue;
    error.debugDescription = failure.description;
    return std::unexpected(std::move(error));
  }
}

std::expected<CodingValue, Error> codingValueFromArchiveValue(const ArchiveValue& value) {
  try {
    return toCodingValue(value);
  } catch (const Unreadable& failure) {
    return std::unexpected(makeArchiveError(KeyedArchiveError::wrongType, failure.description));
  }
}

}  // namespace tarnovel::platform
