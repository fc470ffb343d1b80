#pragma once

// The definitions of the built-in fixture profiles: each made in code the
// way the fixture editor would build it, then frozen. The build tool writes
// them to their files; the tests compare the files with these definitions.

#include "profiles/ZQFixtureProfile.h"

#include <memory>
#include <span>
#include <string_view>

namespace tarnovel {

struct BuiltInFixtureProfileDefinition {
  // The file name (BuiltInFixtureProfiles in ZQBuiltInFixtureProfiles.h).
  std::string_view fileName;
  // A new immutable profile, the same at every call but for object identity.
  std::shared_ptr<ZQFixtureProfile> (*make)();
};

// Every built-in profile, in the order of BuiltInFixtureProfiles::kAllFiles.
std::span<const BuiltInFixtureProfileDefinition> builtInFixtureProfileDefinitions();

}  // namespace tarnovel
