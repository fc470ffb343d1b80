#pragma once

#include "platform/core/Data.h"
#include "platform/core/Error.h"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarnovel::platform {

// The application's folders. Each is created on first use.
//   application support: $XDG_DATA_HOME/Tarnovel   (~/.local/share/Tarnovel)
//   logs:                $XDG_STATE_HOME/Tarnovel  (~/.local/state/Tarnovel)
//   configuration:       $XDG_CONFIG_HOME/Tarnovel (~/.config/Tarnovel)
// With TARNOVEL_HOME=<dir> set they are <dir>/data/Tarnovel, <dir>/state/Tarnovel
// and <dir>/config/Tarnovel, so tests never touch a real home folder.
// The environment is read at every call, so a test may point it elsewhere.
std::filesystem::path applicationSupportDirectory();
std::filesystem::path logsDirectory();
std::filesystem::path configurationDirectory();

// The application's read-only resources (strings tables, gel table, gobos,
// built-in fixture profiles): $TARNOVEL_RESOURCES when set, else the
// resources folder of the source tree this program was built from.
std::filesystem::path resourcesDirectory();

// Resources that small tools of ours make at build time (the built-in gobo
// images and their archive "Gobos.data"): $TARNOVEL_GENERATED_RESOURCES when
// set, else the "resources" folder of the build tree this program was built in.
// An installed application keeps every resource in one folder and points
// TARNOVEL_RESOURCES there; this folder is then simply not consulted because
// the file is found first in resourcesDirectory().
std::filesystem::path generatedResourcesDirectory();

// The trees this program was built from and in. Only one generated source
// file knows their absolute paths, so that the compiler cache serves every
// other file to a clone of the same commit in another folder.
struct BuildTree {
  std::filesystem::path source;              // the repository's root
  std::filesystem::path binary;              // the build folder
  std::filesystem::path resources;           // source/resources
  std::filesystem::path generatedResources;  // binary/resources
};
const BuildTree& buildTree();

// Where a resource lives, by its path relative to the resource folders
// ("Gobos.data", "en.lproj/Gobos.strings"): resourcesDirectory() when the
// entry exists there, else generatedResourcesDirectory() when it exists there,
// else the (missing) path in resourcesDirectory(), so that a caller's read
// fails with a path that names the main folder.
std::filesystem::path findResource(const std::filesystem::path& relativePath);

// Reads a whole file. Files larger than maxBytes are refused rather than read.
std::expected<Data, Error> readFile(const std::filesystem::path& path,
                                    std::uintmax_t maxBytes = std::uintmax_t{1} << 31);

// Writes a file so that readers see either the old or the complete new
// contents: the bytes go to a temporary file in the same folder, are flushed
// to disk, and the temporary file is renamed over the target.
std::expected<void, Error> writeFileAtomically(const std::filesystem::path& path, const Data& data);
std::expected<void, Error> writeFileAtomically(const std::filesystem::path& path, std::string_view text);

// A file name that no entry of the folder has: the name itself when it is
// free; else its name without the extension is renumbered by
// proposeNextFilename until a free name is found ("a.txt" -> "a (2).txt" ->
// "a (3).txt"). Only tests for existence; creates nothing.
std::string findUnusedFilename(std::string_view name, const std::filesystem::path& directory);

// The next name of a series (a name without its extension): a name that ends
// in "(", a positive decimal number and ")" gets that number raised by one
// ("Show (2)" -> "Show (3)", "Show(9)" -> "Show(10)"); any other name gets
// " (2)" appended ("Show (0)" -> "Show (0) (2)").
std::string proposeNextFilename(std::string_view name);

// The domain of the errors above; codes are errno values.
inline constexpr const char* kFileErrorDomain = "FileErrorDomain";

}  // namespace tarnovel::platform
