#pragma once

// The one error type of every payload storage operation: layouts, storages,
// payload properties, node reads and writes. An operation that can fail
// returns std::expected<T, PconError> (PconResult<T>) and fails in no other
// way. How the callers treat each case (ignore unexpectedFeature on node
// writes, read it as the default on node reads, stop the program for the
// rest) is theirs to apply; see the node and storage headers.
//
// The error owns what it carries: unexpectedFeature the feature (Feature or
// SessionFeature), unexpectedProperty the property (Property or
// SessionProperty). Only a custom Feature or Property allocates (its
// identifier is copied); errors about session identifiers never do.
//
// Where a PconError has to travel as a general error it becomes a
// platform::Error with the domain "FPStorage.PconError" and the case number
// as its code.

#include "FPStorage/SessionFeature.h"
#include "TarnovelBase/Feature.h"
#include "TarnovelBase/Property.h"
#include "platform/core/Error.h"

#include <cstdint>
#include <expected>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>

namespace tarnovel {

class PconError {
 public:
  // The cases; the number is the case's code.
  enum class Code : std::int64_t {
    unexpectedFeature = 0,   // a node layout has no bin for the feature
    unexpectedProperty = 1,  // the payload type has no such property
    duplicateFeatures = 2,   // a layout was asked for one feature twice
    badSegmentIndex = 3,     // a segment index not below the number of segments
    immutable = 4,           // a write into a read-only storage
    mutable_ = 5,            // "mutable": no operation raises it
    badAlignment = 6,        // a slot's offset does not suit the payload type
  };

  using Carried = std::variant<std::monostate, Feature, SessionFeature, Property, SessionProperty>;

  static PconError unexpectedFeature(const Feature& feature) {
    return PconError(Code::unexpectedFeature, feature);
  }
  static PconError unexpectedFeature(SessionFeature feature) {
    return PconError(Code::unexpectedFeature, feature);
  }
  static PconError unexpectedProperty(const Property& property) {
    return PconError(Code::unexpectedProperty, property);
  }
  static PconError unexpectedProperty(SessionProperty property) {
    return PconError(Code::unexpectedProperty, property);
  }
  static PconError duplicateFeatures() { return PconError(Code::duplicateFeatures, std::monostate{}); }
  static PconError badSegmentIndex() { return PconError(Code::badSegmentIndex, std::monostate{}); }
  static PconError immutable() { return PconError(Code::immutable, std::monostate{}); }
  static PconError mutable_() { return PconError(Code::mutable_, std::monostate{}); }
  static PconError badAlignment() { return PconError(Code::badAlignment, std::monostate{}); }

  Code code() const { return code_; }
  // What the error carries; the accessors give null for the other kinds.
  const Carried& carried() const { return carried_; }
  const Feature* feature() const { return std::get_if<Feature>(&carried_); }
  const SessionFeature* sessionFeature() const { return std::get_if<SessionFeature>(&carried_); }
  const Property* property() const { return std::get_if<Property>(&carried_); }
  const SessionProperty* sessionProperty() const { return std::get_if<SessionProperty>(&carried_); }

  // The case name ("badSegmentIndex"), followed for the first two cases by
  // the debug text of what they carry in parentheses:
  // "unexpectedFeature([SessionFeature 3 (Color)])", "unexpectedFeature(Focus)".
  std::string description() const;

  // Domain kPconErrorDomain, code the case number, no user information.
  platform::Error toError() const;

  // No equality: compare code() and what is carried.

 private:
  PconError(Code code, Carried carried) : code_(code), carried_(std::move(carried)) {}

  Code code_;
  Carried carried_;
};

inline constexpr const char* kPconErrorDomain = "FPStorage.PconError";

// "unexpectedFeature", "mutable", ...
std::string_view stringValue(PconError::Code code);
std::ostream& operator<<(std::ostream& stream, const PconError& error);

template <class T>
using PconResult = std::expected<T, PconError>;

}  // namespace tarnovel
