#pragma once

// The error of building fixture specs. Feature spec initialisers, the beam
// group builders and the beam index storage throw it several calls deep;
// the spec factories (makeDMXFeatureSpec, DMXFeatureSpecType::make,
// DMXCustomSpec::make) catch it at once and return it as their
// std::expected result, so it never travels as an exception beyond them (a
// feature without a spec is an ordinary outcome). Nothing on the frame path
// throws.
//
//   throw FixtureSpecError::featureNotSupported();
//   throw FixtureSpecError::internalInconsistency("caps array is empty!");

#include <exception>
#include <optional>
#include <string>

namespace tarnovel {

class FixtureSpecError : public std::exception {
 public:
  enum class Code { internalInconsistency, featureNotSupported };

  static FixtureSpecError internalInconsistency(std::optional<std::string> text = std::nullopt) {
    return FixtureSpecError(Code::internalInconsistency, std::move(text));
  }
  // The mode offers nothing for the feature: silently no spec.
  static FixtureSpecError featureNotSupported() {
    return FixtureSpecError(Code::featureNotSupported, std::nullopt);
  }

  Code code() const { return code_; }
  bool isFeatureNotSupported() const { return code_ == Code::featureNotSupported; }
  const std::optional<std::string>& text() const { return text_; }
  // The text, or "No description provided." without one (as the creation
  // code logs it).
  const std::string& description() const { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

  friend bool operator==(const FixtureSpecError& a, const FixtureSpecError& b) {
    return a.code_ == b.code_ && a.text_ == b.text_;
  }

 private:
  FixtureSpecError(Code code, std::optional<std::string> text)
      : code_(code), text_(std::move(text)), description_(text_ ? *text_ : "No description provided.") {}

  Code code_;
  std::optional<std::string> text_;
  std::string description_;
};

}  // namespace tarnovel
