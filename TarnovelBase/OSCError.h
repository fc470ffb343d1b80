#pragma once

#include <cstdint>
#include <string>

namespace tarnovel {

// An error of OSC message handling, described in the external-control log.
class OSCError {
 public:
  enum class Kind {
    malformedAddress,
    unknownAddressPart,
    unknownMethod,
    malformedPattern,
    unexpectedNumberOfArguments,
    badArgument,
    unknownFeature,
    unknownCommand,
    internalInconsistency,
    tooFewArguments,
    tooManyArguments,
    notPermitted,
  };

  static OSCError malformedAddress(std::string address) {
    return {Kind::malformedAddress, std::move(address)};
  }
  static OSCError unknownAddressPart(std::string addressPart) {
    return {Kind::unknownAddressPart, std::move(addressPart)};
  }
  static OSCError unknownMethod(std::string method) { return {Kind::unknownMethod, std::move(method)}; }
  static OSCError malformedPattern(std::string pattern) {
    return {Kind::malformedPattern, std::move(pattern)};
  }
  static OSCError unexpectedNumberOfArguments(std::int64_t expected, std::int64_t got) {
    return {Kind::unexpectedNumberOfArguments, {}, expected, got};
  }
  // The argument's index counts from 0.
  static OSCError badArgument(std::int64_t index) { return {Kind::badArgument, {}, index}; }
  static OSCError unknownFeature(std::string name) { return {Kind::unknownFeature, std::move(name)}; }
  static OSCError unknownCommand(std::string name) { return {Kind::unknownCommand, std::move(name)}; }
  static OSCError internalInconsistency(std::string description) {
    return {Kind::internalInconsistency, std::move(description)};
  }
  static OSCError tooFewArguments() { return {Kind::tooFewArguments}; }
  static OSCError tooManyArguments() { return {Kind::tooManyArguments}; }
  static OSCError notPermitted() { return {Kind::notPermitted}; }

  Kind kind() const { return kind_; }
  // The address, address part, method, pattern, name or description of the
  // cases that have one; empty otherwise.
  const std::string& text() const { return text_; }
  // unexpectedNumberOfArguments only.
  std::int64_t expected() const { return first_; }
  std::int64_t got() const { return second_; }
  // badArgument only.
  std::int64_t index() const { return first_; }

  // The localised text of the external-control log ("ExconLog" strings table).
  std::string errorDescription() const;

  friend bool operator==(const OSCError&, const OSCError&) = default;

 private:
  OSCError(Kind kind, std::string text = {}, std::int64_t first = 0, std::int64_t second = 0)
      : kind_(kind), text_(std::move(text)), first_(first), second_(second) {}

  Kind kind_;
  std::string text_;
  std::int64_t first_;
  std::int64_t second_;
};

}  // namespace tarnovel
