#pragma once

#include <string_view>

namespace tarnovel::platform {

// The application's identity, fixed once for every file, queue label and
// pasteboard type it writes.
inline constexpr std::string_view kReverseDomainIdentifier = "org.tarnovel";
inline constexpr std::string_view kBundleIdentifier = "org.tarnovel.Tarnovel";
inline constexpr std::string_view kApplicationName = "Tarnovel";
// Written into saved files as version stamps; readers refuse files that need
// a newer version than this.
inline constexpr std::string_view kShortVersion = "5.9";
inline constexpr std::string_view kBuildVersion = "5.9";

}  // namespace tarnovel::platform
