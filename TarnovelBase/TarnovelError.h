#pragma once

#include "platform/core/Error.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarnovel {

// The general error of the model: undecodable data, documents from a newer
// version, refused adoption of stored payloads, bad parameters and input,
// impossible or unsupported operations.
class TarnovelError {
 public:
  // The cases; the number is the code of the bridged platform::Error.
  enum class Code : std::int64_t {
    generic = 0,
    internalInconsistency = 1,
    decodingError = 2,
    fpAdoptionError = 3,
    requiresNewerVersion = 4,
    badParameter = 5,
    badInput = 6,
    notSupported = 7,
    notPossible = 8,
    encodingError = 9,
  };

  static TarnovelError generic(std::optional<std::string> text = std::nullopt) {
    return {Code::generic, std::move(text)};
  }
  static TarnovelError internalInconsistency(std::optional<std::string> text = std::nullopt) {
    return {Code::internalInconsistency, std::move(text)};
  }
  static TarnovelError decodingError(std::string text) { return {Code::decodingError, std::move(text)}; }
  static TarnovelError fpAdoptionError(std::string text) { return {Code::fpAdoptionError, std::move(text)}; }
  static TarnovelError requiresNewerVersion(std::string text) {
    return {Code::requiresNewerVersion, std::move(text)};
  }
  static TarnovelError badParameter() { return {Code::badParameter, std::nullopt}; }
  static TarnovelError badInput() { return {Code::badInput, std::nullopt}; }
  static TarnovelError notSupported() { return {Code::notSupported, std::nullopt}; }
  static TarnovelError notPossible() { return {Code::notPossible, std::nullopt}; }
  static TarnovelError encodingError() { return {Code::encodingError, std::nullopt}; }

  Code code() const { return code_; }
  // The associated text: optional for generic and internalInconsistency,
  // always there for decodingError, fpAdoptionError and
  // requiresNewerVersion, never for the other cases.
  const std::optional<std::string>& text() const { return text_; }

  // The case name and its text, for logs: decodingError("Bad input.").
  std::string debugDescription() const;

  // As a platform error: domain kTarnovelErrorDomain, code the case's number.
  platform::Error toError() const;

  friend bool operator==(const TarnovelError&, const TarnovelError&) = default;

 private:
  TarnovelError(Code code, std::optional<std::string> text) : code_(code), text_(std::move(text)) {}

  Code code_;
  std::optional<std::string> text_;
};

inline constexpr const char* kTarnovelErrorDomain = "TarnovelBase.TarnovelError";

}  // namespace tarnovel
