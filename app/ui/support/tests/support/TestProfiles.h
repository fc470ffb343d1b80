#pragma once

// The built-in fixture profiles, read from the generated resources as the
// application reads them.

#include "profiles/ArchivedClasses.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace tarnovel::test {

inline std::shared_ptr<ZQFixtureProfile> readBuiltInProfile(std::string_view file) {
  registerProfilesArchivedClasses();
  auto profile = ZQReadBuiltInFixtureProfile(file);
  EXPECT_TRUE(profile) << file << ": " << profile.error().localizedDescription;
  return profile ? *profile : nullptr;
}

}  // namespace tarnovel::test
