// Writes the built-in fixture profiles into a folder, one profile file each,
// then touches a stamp file (the build's sign that the folder is complete).
//
//   tarnovel-builtin-profiles <folder> <stamp file>

#include "platform/files/Files.h"
#include "profiles/ArchivedClasses.h"
#include "profiles/ZQFixtureProfileFileAccessor.h"
#include "profiles/tools/BuiltInFixtureProfileDefinitions.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
  using namespace tarnovel;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <folder> <stamp file>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "Cannot create \"%s\": %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }

  registerProfilesArchivedClasses();
  for (const auto& definition : builtInFixtureProfileDefinitions()) {
    const auto path = folder / definition.fileName;
    auto written = ZQFixtureProfileFileAccessor(path).writeFixtureProfileUncoordinated(definition.make());
    if (!written) {
      std::fprintf(stderr, "Cannot write \"%s\": %s\n", path.c_str(),
                   written.error().debugDescription().c_str());
      return 1;
    }
  }
  if (auto stamp = platform::writeFileAtomically(argv[2], std::string_view("built-in fixture profiles\n"));
      !stamp) {
    std::fprintf(stderr, "%s\n", stamp.error().debugDescription().c_str());
    return 1;
  }
  return 0;
}
