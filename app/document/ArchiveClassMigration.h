#pragma once

// The class names of older project files: each old archived class name with
// the archive name of the class that reads it now. Part of the project file
// format; a reader of projects accepts every old name of the table.
//
//   auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(bytes);
//   setUpClassTranslationMappingForDocuments(*unarchiver);   // before the root
//
// Other archives (fixture profiles, preset files, pasteboard data) keep their
// class names as they are.

#include <span>
#include <string_view>

namespace tarnovel::platform {
class KeyedUnarchiver;
}  // namespace tarnovel::platform

namespace tarnovel {

struct ArchiveClassTranslation {
  std::string_view oldName;
  std::string_view currentName;
};

// The 28 entries.
std::span<const ArchiveClassTranslation> documentClassTranslations();

// Installs the table on this unarchiver only.
void setUpClassTranslationMappingForDocuments(platform::KeyedUnarchiver& unarchiver);

}  // namespace tarnovel
