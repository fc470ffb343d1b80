#pragma once

// The built-in fixture profiles: profile files that a build tool of ours
// (profiles/tools) writes into the generated resources under
// "Fixture Profiles/", so that they always have the current file format.
// They are the fixtures of the demo projects and of the tests.
//
//   auto profile = ZQReadBuiltInFixtureProfile(BuiltInFixtureProfiles::kMovingHead);

#include "platform/core/Error.h"
#include "profiles/ZQFixtureProfile.h"

#include <array>
#include <expected>
#include <filesystem>
#include <memory>
#include <string_view>

namespace tarnovel {

namespace BuiltInFixtureProfiles {

// The resource folder of the built-in profiles.
inline constexpr std::string_view kFolder = "Fixture Profiles";
// The manufacturer every built-in profile names.
inline constexpr std::string_view kManufacturer = "Tarnovel Generic";

// The files, each named after its model.
inline constexpr std::string_view kDimmer = "Dimmer.tarnovelfxt";
inline constexpr std::string_view kRGBPAR = "LED PAR RGB.tarnovelfxt";
inline constexpr std::string_view kRGBWPAR = "LED PAR RGBW.tarnovelfxt";
inline constexpr std::string_view kMovingHead = "Spot 250.tarnovelfxt";
inline constexpr std::string_view kPixelBar = "Pixel Bar 8.tarnovelfxt";
inline constexpr std::string_view kFlexibleStrip = "Flexible RGB Strip.tarnovelfxt";
inline constexpr std::string_view kFogMachine = "Fog Machine 900.tarnovelfxt";
inline constexpr std::string_view kCustomFeatures = "Laser FX 300.tarnovelfxt";

inline constexpr std::array<std::string_view, 8> kAllFiles{
    kDimmer, kRGBPAR, kRGBWPAR, kMovingHead, kPixelBar, kFlexibleStrip, kFogMachine, kCustomFeatures};

}  // namespace BuiltInFixtureProfiles

// Where a built-in profile file is (findResource of "Fixture Profiles/<file>").
std::filesystem::path ZQBuiltInFixtureProfileURL(std::string_view fileName);
// The built-in profile read from its file.
std::expected<std::shared_ptr<ZQFixtureProfile>, platform::Error> ZQReadBuiltInFixtureProfile(
    std::string_view fileName);

}  // namespace tarnovel
