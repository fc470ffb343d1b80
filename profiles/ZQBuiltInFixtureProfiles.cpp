#include "profiles/ZQBuiltInFixtureProfiles.h"

#include "platform/files/Files.h"
#include "profiles/ZQFixtureProfileFileAccessor.h"

namespace tarnovel {

std::filesystem::path ZQBuiltInFixtureProfileURL(std::string_view fileName) {
  return platform::findResource(std::filesystem::path(BuiltInFixtureProfiles::kFolder) / fileName);
}

std::expected<std::shared_ptr<ZQFixtureProfile>, platform::Error> ZQReadBuiltInFixtureProfile(
    std::string_view fileName) {
  return ZQFixtureProfileFileAccessor::readFixtureProfileFromURL(ZQBuiltInFixtureProfileURL(fileName));
}

}  // namespace tarnovel
