#include "platform/files/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace tarnovel::platform {

namespace fs = std::filesystem;

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

fs::path homeDirectory() {
  std::string home = environment("HOME");
  return home.empty() ? fs::path("/tmp") : fs::path(home);
}

// <TARNOVEL_HOME>/<sub>/Tarnovel, else <$xdgVariable or ~/fallback>/Tarnovel.
fs::path applicationFolder(const char* sub, const char* xdgVariable, const char* fallback) {
  fs::path folder;
  if (std::string home = environment("TARNOVEL_HOME"); !home.empty()) {
    folder = fs::path(home) / sub / "Tarnovel";
  } else if (std::string xdg = environment(xdgVariable); !xdg.empty() && fs::path(xdg).is_absolute()) {
    folder = fs::path(xdg) / "Tarnovel";
  } else {
    folder = homeDirectory() / fallback / "Tarnovel";
  }
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  return folder;
}

Error errnoError(int code, const fs::path& path, std::string_view action) {
  return Error(kFileErrorDomain, code,
               std::string(action) + " \"" + path.string() + "\": " + std::strerror(code));
}

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

fs::path applicationSupportDirectory() {
  return applicationFolder("data", "XDG_DATA_HOME", ".local/share");
}
fs::path logsDirectory() {
  return applicationFolder("state", "XDG_STATE_HOME", ".local/state");
}
fs::path configurationDirectory() {
  return applicationFolder("config", "XDG_CONFIG_HOME", ".config");
}

fs::path resourcesDirectory() {
  if (std::string dir = environment("TARNOVEL_RESOURCES"); !dir.empty()) return fs::path(dir);
  return buildTree().resources;
}

fs::path generatedResourcesDirectory() {
  if (std::string dir = environment("TARNOVEL_GENERATED_RESOURCES"); !dir.empty()) return fs::path(dir);
  return buildTree().generatedResources;
}

fs::path findResource(const fs::path& relativePath) {
  std::error_code ec;
  fs::path main = resourcesDirectory() / relativePath;
  if (fs::exists(main, ec)) return main;
  fs::path generated = generatedResourcesDirectory() / relativePath;
  if (fs::exists(generated, ec)) return generated;
  return main;
}

std::expected<Data, Error> readFile(const fs::path& path, std::uintmax_t maxBytes) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec) return std::unexpected(errnoError(ec.value(), path, "Cannot read"));
  if (size > maxBytes) return std::unexpected(errnoError(EFBIG, path, "Cannot read"));
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(errnoError(errno ? errno : EIO, path, "Cannot open"));
  Data data(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return std::unexpected(errnoError(EIO, path, "Cannot read"));
  return data;
}

std::expected<void, Error> writeFileAtomically(const fs::path& path, const Data& data) {
  fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return std::unexpected(errnoError(errno, path, "Cannot create a temporary file for"));
  bool ok = writeAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
  int writeErrno = errno;
  ::fchmod(fd, 0644);
  if (::close(fd) != 0 && ok) {
    ok = false;
    writeErrno = errno;
  }
  if (!ok) {
    ::unlink(pattern.c_str());
    return std::unexpected(errnoError(writeErrno, path, "Cannot write"));
  }
  if (::rename(pattern.c_str(), path.c_str()) != 0) {
    int renameErrno = errno;
    ::unlink(pattern.c_str());
    return std::unexpected(errnoError(renameErrno, path, "Cannot replace"));
  }
  return {};
}

std::expected<void, Error> writeFileAtomically(const fs::path& path, std::string_view text) {
  return writeFileAtomically(path, Data(text.begin(), text.end()));
}

std::string proposeNextFilename(std::string_view name) {
  std::size_t open = name.rfind('(');
  if (open != std::string_view::npos && name.size() > open + 2 && name.back() == ')') {
    std::string_view digits = name.substr(open + 1, name.size() - open - 2);
    // Up to 18 digits always fit the counter; longer ones start a new series.
    bool counted = !digits.empty() && digits.size() <= 18 &&
                   digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (counted) {
      long long n = std::stoll(std::string(digits));
      if (n > 0) return std::string(name.substr(0, open)) + "(" + std::to_string(n + 1) + ")";
    }
  }
  return std::string(name) + " (2)";
}

std::string findUnusedFilename(std::string_view name, const fs::path& directory) {
  fs::path asPath{std::string(name)};
  std::string extension = asPath.extension().string();  // with the dot, or empty
  std::string stem = std::string(name.substr(0, name.size() - extension.size()));
  std::string candidate(name);
  std::error_code ec;
  while (fs::exists(directory / candidate, ec)) {
    stem = proposeNextFilename(stem);
    candidate = stem + extension;
  }
  return candidate;
}

}  // namespace tarnovel::platform
