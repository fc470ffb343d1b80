#pragma once

// Rewrites one olad plug-in configuration file ("ola-<name>.conf") with our
// keys: the file is read, each of our keys gets exactly our list of values,
// keys we do not set keep their lines, and the result is written back
// atomically. A missing file is created with our keys only; a file that
// exists but cannot be read is left alone; write errors are not reported.
//
// The format is olad's: one "key = value" entry a line; a key with several
// values stands on several lines. Values lose CR and LF, so a setting cannot
// add lines of its own to olad's configuration.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

using ZQOLAConfValues = std::map<std::string, std::vector<std::string>, std::less<>>;

class ZQOLAConfWriteOperation {
 public:
  ZQOLAConfWriteOperation(std::filesystem::path fileURL, ZQOLAConfValues values);

  void main() const;

  // The file of a configuration name in a configuration folder.
  static std::filesystem::path confFileURLForPlugInName(const std::filesystem::path& directory,
                                                        std::string_view plugInName);
  // The file's entries; empty for a missing file, none for another error.
  std::optional<ZQOLAConfValues> readFile() const;
  // Entries up to the last line break: a last line without one is not taken,
  // and a line without " = " becomes the start of the next entry's key.
  static ZQOLAConfValues readConfWithString(std::string_view text);
  static std::string stringWithValues(const ZQOLAConfValues& values);
  void writeFileWithValues(const ZQOLAConfValues& values) const;

  const std::filesystem::path& fileURL() const { return fileURL_; }
  const ZQOLAConfValues& values() const { return values_; }

 private:
  std::filesystem::path fileURL_;
  ZQOLAConfValues values_;
};

}  // namespace tarnovel
