#pragma once

// The one error of the Hue output, and the small status values that the
// bridge, the device model, discovery and the patching screens exchange.
//
//   HueResult<HueCredentials> linked = ...;
//   if (!linked && linked.error().kind() == HueError::Kind::linkButtonNotPressed) askAgain();
//   log(linked.error().description());          // English, for the Hue log
//   alert(linked.error().localizedMessage());   // for the user
//
// Every asynchronous Hue operation reports std::expected<T, HueError>
// through a completion (HueCompletion), so callers switch over kind()
// without casting.

#include "platform/core/Error.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tarnovel {

class HueError {
 public:
  enum class Kind {
    generic,
    internalInconsistency,
    malformedResponse,
    bridgeError,
    malformedURL,
    networkError,
    badParameter,
    serializationFailed,
    connectionFailed,
    noPermission,
    linkButtonNotPressed,
    bridgeIDMismatch,
    noBridge,
    deviceNotFoundInRoom,
    colorTemperatureConversionError,
    colorConversionError,
  };

  // The cases without associated values.
  explicit HueError(Kind kind) : kind_(kind) {}
  static HueError generic(std::string message) { return HueError(Kind::generic, std::move(message)); }
  static HueError internalInconsistency(std::optional<std::string> text = std::nullopt) {
    HueError error(Kind::internalInconsistency);
    error.hasText_ = text.has_value();
    if (text) error.text_ = std::move(*text);
    return error;
  }
  // `location` tells where the malformed reply was noticed.
  static HueError malformedResponse(std::int64_t location) {
    HueError error(Kind::malformedResponse);
    error.code_ = location;
    return error;
  }
  // An HTTP status (0 without an HTTP answer) or the bridge's own error type,
  // with the bridge's description when it gave one.
  static HueError bridgeError(std::int64_t code, std::optional<std::string> description) {
    HueError error(Kind::bridgeError);
    error.code_ = code;
    error.hasText_ = description.has_value();
    if (description) error.text_ = std::move(*description);
    return error;
  }
  static HueError malformedURL(std::string urlString) {
    return HueError(Kind::malformedURL, std::move(urlString));
  }
  static HueError networkError(platform::Error error) {
    HueError result(Kind::networkError);
    result.platformError_ = std::move(error);
    return result;
  }

  Kind kind() const { return kind_; }
  bool is(Kind kind) const { return kind_ == kind; }
  // The malformed reply's location or the bridge error's code; 0 otherwise.
  std::int64_t code() const { return code_; }
  // The generic message, the inconsistency's text, the bridge's description
  // or the URL text; none where the case has none.
  std::optional<std::string> text() const { return hasText_ ? std::optional(text_) : std::nullopt; }
  // The transport's error of networkError.
  const platform::Error& platformError() const { return platformError_; }

  // The English diagnostic text written to the Hue log.
  std::string description() const;
  // The localised description for alerts; always a text.
  std::string errorDescription() const;
  // A localised recovery suggestion, for noPermission and deviceNotFoundInRoom only.
  std::optional<std::string> recoverySuggestion() const;
  // The description, and when there is a suggestion a blank line and it.
  std::string localizedMessage() const;

 private:
  HueError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)), hasText_(true) {}

  Kind kind_;
  std::int64_t code_ = 0;
  std::string text_;
  bool hasText_ = false;
  platform::Error platformError_;
};

template <class T>
using HueResult = std::expected<T, HueError>;

// How every asynchronous Hue operation answers: called exactly once, never
// from inside the call that started the operation, on the executor its
// operation names (the Hue model executor for bridges and the model, the
// main queue for discovery and the bridge finder).
template <class T>
using HueCompletion = std::move_only_function<void(HueResult<T>)>;

// Why a Bonjour browse of bridges failed.
enum class HueBonjourDiscoveryError { noPermission, other };

// Why the last reading of a bridge's configuration failed.
enum class HueBridgeConfigReadFailureReason { none, noPermission, other };

// Whether the application can work with a bridge.
enum class HueBridgeSupportStatus {
  supported,
  noPermission,
  failedToReadConfig,
  unsupportedModel,
  unsupportedSoftwareVersion
};

// The localised text for a bridge row of the discovery sheet; empty for `supported`.
std::string connectErrorDescription(HueBridgeSupportStatus status);

}  // namespace tarnovel
