#include "TarnovelBase/TarnovelError.h"

#include "TarnovelBase/OSCError.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"

#include <fmt/core.h>

namespace tarnovel {

namespace {

std::string_view caseName(TarnovelError::Code code) {
  switch (code) {
    case TarnovelError::Code::generic:
      return "generic";
    case TarnovelError::Code::internalInconsistency:
      return "internalInconsistency";
    case TarnovelError::Code::decodingError:
      return "decodingError";
    case TarnovelError::Code::fpAdoptionError:
      return "fpAdoptionError";
    case TarnovelError::Code::requiresNewerVersion:
      return "requiresNewerVersion";
    case TarnovelError::Code::badParameter:
      return "badParameter";
    case TarnovelError::Code::badInput:
      return "badInput";
    case TarnovelError::Code::notSupported:
      return "notSupported";
    case TarnovelError::Code::notPossible:
      return "notPossible";
    case TarnovelError::Code::encodingError:
      return "encodingError";
  }
  return "unknown";
}

}  // namespace

std::string TarnovelError::debugDescription() const {
  std::string name(caseName(code_));
  return text_ ? fmt::format("{}(\"{}\")", name, *text_) : name;
}

platform::Error TarnovelError::toError() const {
  auto code = static_cast<std::int64_t>(code_);
  platform::Error error(
      kTarnovelErrorDomain, code,
      fmt::format("The operation couldn't be completed. ({} error {}.)", kTarnovelErrorDomain, code));
  if (text_) error.userInfo["text"] = *text_;
  return error;
}

// ---- OSCError

std::string OSCError::errorDescription() const {
  constexpr std::string_view table = "ExconLog";
  auto text = [&](std::string_view key) { return platform::localizedString(key, table); };
  auto formatted = [&](std::string_view key, platform::FormatArgument argument) {
    return platform::formatString(text(key), {std::move(argument)});
  };
  switch (kind_) {
    case Kind::malformedAddress:
      return text("OSCError-MalformedAddress");
    case Kind::unknownAddressPart:
      return text_.empty() ? text("OSCError-EmptyAddressPart")
                           : formatted("OSCError-UnknownAddressPart", text_);
    case Kind::unknownMethod:
      return text_.empty() ? text("OSCError-EmptyMethod") : formatted("OSCError-UnknownMethod", text_);
    case Kind::malformedPattern:
      return formatted("OSCError-MalformedPattern", text_);
    case Kind::unexpectedNumberOfArguments:
      if (first_ == 1 && second_ == 0) return text("OSCError-MissingArgument");
      return text(second_ < first_ ? "OSCError-TooFewArguments" : "OSCError-TooManyArguments");
    case Kind::badArgument:
      return formatted("OSCError-BadArgument", first_ + 1);
    case Kind::unknownFeature:
      return formatted("OSCError-UnknownFeature", text_);
    case Kind::unknownCommand:
      return formatted("OSCError-UnknownCommand", text_);
    case Kind::internalInconsistency:
      return text("OSCError-InternalInconsistency");
    case Kind::tooFewArguments:
      return text("OSCError-TooFewArguments");
    case Kind::tooManyArguments:
      return text("OSCError-TooManyArguments");
    case Kind::notPermitted:
      return text("OSCError-NotPermitted");
  }
  return {};
}

}  // namespace tarnovel
