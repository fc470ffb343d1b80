#include "platform/log/Assert.h"

#include "platform/log/Log.h"

#include <cstdlib>
#include <filesystem>

namespace tarnovel::platform {

namespace {

// The module and file name of a source path: the path from the top of the
// source tree ("TarnovelBase/Curve.cpp"), or the last folder and the file name.
std::string fileIdentifier(std::string_view path) {
#ifdef TARNOVEL_SOURCE_DIR
  constexpr std::string_view root = TARNOVEL_SOURCE_DIR "/";
  if (path.starts_with(root)) return std::string(path.substr(root.size()));
#endif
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

void assertionFailure(std::string_view description, std::source_location location) {
  Logger::main().error("*** Assertion failure in {}, {}:{}", location.function_name(),
                       fileIdentifier(location.file_name()), location.line());
  if (!description.empty()) Logger::main().error("{}", description);
}

bool parameterAssert(bool condition, std::string_view conditionText, std::source_location location) {
  if (!condition)
    assertionFailure(fmt::format("Invalid parameter not satisfying: {}", conditionText), location);
  return condition;
}

namespace detail {

void softAssertFailed(std::string_view file, unsigned line, const std::string& message) {
  // The message goes in as an argument, never as the format.
  Logger::main().error("*** {}:{}: Assertion failed: {}", fileIdentifier(file), line, message);
}

}  // namespace detail

}  // namespace tarnovel::platform
