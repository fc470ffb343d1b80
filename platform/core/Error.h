#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace tarnovel::platform {

// A recoverable error with a domain and a numeric code, for the places where
// errors are identified that way ("ZQErrorDomain" 4005, the OLA client's own
// domain, ...). Areas with their own error enumerations use those instead.
struct Error {
  std::string domain;
  std::int64_t code = 0;
  // Shown to the user; usually a localised text.
  std::string localizedDescription;
  // Further texts such as the failure reason or a recovery suggestion.
  std::map<std::string, std::string> userInfo;
  // The error that caused this one, if any.
  std::shared_ptr<const Error> underlying;

  Error() = default;
  Error(std::string domain, std::int64_t code, std::string description = {})
      : domain(std::move(domain)), code(code), localizedDescription(std::move(description)) {}

  Error& withUnderlying(Error cause) {
    underlying = std::make_shared<const Error>(std::move(cause));
    return *this;
  }

  // "<domain> <code>: <description>", for logs.
  std::string debugDescription() const;

  friend bool operator==(const Error& a, const Error& b) { return a.domain == b.domain && a.code == b.code; }
};

// The application's own error domain.
inline constexpr const char* kZQErrorDomain = "ZQErrorDomain";

}  // namespace tarnovel::platform
