#include "HueOutput/HueError.h"

#include "platform/strings/LocalizedStrings.h"

#include <fmt/format.h>

namespace tarnovel {

namespace {

// Looked up with an empty default: a missing key shows as nothing, not as the key.
std::string localized(std::string_view key) {
  return platform::localizedStringIfPresent(key).value_or(std::string());
}

}  // namespace

std::string HueError::description() const {
  switch (kind_) {
    case Kind::generic:
      return text_;
    case Kind::internalInconsistency:
      return "Internal inconsistency: " + (hasText_ ? text_ : std::string("no description"));
    case Kind::malformedResponse:
      return fmt::format("Malformed response ({}).", code_);
    case Kind::bridgeError:
      return fmt::format("Bridge returned error code {}: {}", code_, hasText_ ? text_ : "No description.");
    case Kind::malformedURL:
      return "Malformed URL: " + text_;
    case Kind::networkError: {
      std::string text = fmt::format("Network error ({} {}). {}", platformError_.domain, platformError_.code,
                                     platformError_.localizedDescription);
      if (const auto& underlying = platformError_.underlying)
        text += fmt::format(" Underlying error: {} {}. {}", underlying->domain, underlying->code,
                            underlying->localizedDescription);
      return text;
    }
    case Kind::badParameter:
      return "Bad parameter.";
    case Kind::serializationFailed:
      return "Serialization failed.";
    case Kind::connectionFailed:
      return "Could not find Hue bridge.";
    case Kind::noPermission:
      return "Connection error. Most likely Tarnovel was denied permission to access devices on local "
             "networks.";
    case Kind::linkButtonNotPressed:
      return "Link button not pressed.";
    case Kind::bridgeIDMismatch:
      return "Bridge ID mismatch.";
    case Kind::noBridge:
      return "No bridge.";
    case Kind::deviceNotFoundInRoom:
      return "Device not found in room.";
    case Kind::colorTemperatureConversionError:
      return "Color temperature conversion error.";
    case Kind::colorConversionError:
      return "Color conversion error.";
  }
  return {};
}

std::string HueError::errorDescription() const {
  switch (kind_) {
    case Kind::bridgeError:
      return localized(code_ == 403 ? "HueError-NotLinkedToBridge" : "HueError-BridgeError");
    case Kind::malformedResponse:
      return localized("HueError-MalformedResponse");
    case Kind::networkError:
      return localized("HueError-NetworkError");
    case Kind::malformedURL:
    case Kind::serializationFailed:
      return localized("HueError-InternalError");
    case Kind::connectionFailed:
      return localized("HueError-ConnectionFailed");
    case Kind::noPermission:
      return localized("HueError-NoPermission");
    case Kind::deviceNotFoundInRoom:
      return localized("HueError-DevicesNotFoundInRoom");
    default:
      return localized("HueError-UnknownError");
  }
}

std::optional<std::string> HueError::recoverySuggestion() const {
  if (kind_ == Kind::noPermission) return localized("HueErrorRecovery-LocalNetworkPermission");
  if (kind_ == Kind::deviceNotFoundInRoom) return localized("HueErrorRecovery-ResetHueOutput");
  return std::nullopt;
}

std::string HueError::localizedMessage() const {
  std::string message = errorDescription();
  if (std::optional<std::string> suggestion = recoverySuggestion()) message += "\n\n" + *suggestion;
  return message;
}

std::string connectErrorDescription(HueBridgeSupportStatus status) {
  switch (status) {
    case HueBridgeSupportStatus::supported:
      return {};
    case HueBridgeSupportStatus::noPermission:
      return localized("HueBridgeConnectError-NoPermission");
    case HueBridgeSupportStatus::failedToReadConfig:
      return localized("HueBridgeConnectError-FailedToReadConfig");
    case HueBridgeSupportStatus::unsupportedModel:
      return localized("HueBridgeConnectError-UnsupportedModel");
    case HueBridgeSupportStatus::unsupportedSoftwareVersion:
      return localized("HueBridgeConnectError-UnsupportedSoftwareVersion");
  }
  return {};
}

}  // namespace tarnovel
