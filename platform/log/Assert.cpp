#include "platform/log/Assert.h"

#include "platform/log/Log.h"

#include <cstdlib>
#include <filesystem>

namespace tarnovel::platform {

namespace {

// The module and file name of a source path: the path from the top of the
// source tree ("TarnovelBase/Curve.cpp"), or the last folder and the file name.
// The build maps the source root to "." and the compiler cache hands the
// compiler paths relative to the build folder, so a path from the top shows
// as "./TarnovelBase/Curve.cpp" or "../../TarnovelBase/Curve.cpp".
std::string fileIdentifier(std::string_view path) {
  if (!path.starts_with('/')) {
    while (path.starts_with("./") || path.starts_with("../")) path.remove_prefix(path.find('/') + 1);
    return std::string(path);
  }
  std::filesystem::path p{std::string(path)};
  std::string parent = p.parent_path().filename().string();
  return parent.empty() ? p.filename().string() : parent + "/" + p.filename().string();
}

}  // namespace

void fatal(std::string_view message, std::source_location location) {
  Logger::main().fault("Fatal error: {} ({}:{})", message, fileIdentifier(location.file_name()),
                       location.line());
  std::abort();
}

namespace detail {

void softAssertFailed(std::string_view file, unsigned line, const std::string& message) {
  // The message goes in as an argument, never as the format.
  Logger::main().error("*** {}:{}: Assertion failed: {}", fileIdentifier(file), line, message);
}

}  // namespace detail

}  // namespace tarnovel::platform
