// The old class names of project files against the classes that read them
// now: every name the table maps to is a class of ours, and an archive that
// names an old class is read as the current one only through the table.

#include "app/canvas/GraphicalCanvasItem.h"
#include "app/document/ArchiveClassMigration.h"
#include "app/document/ArchivedClasses.h"
#include "app/document/tests/support/DocumentTestSupport.h"
#include "app/live/ControlPanel.h"
#include "app/playback/Cue.h"
#include "app/playback/PresetVariants.h"
#include "platform/archive/ArchiveError.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace tarnovel;

namespace archive_class_names_tests {

// An object that archives nothing, under the old class name of row I (one
// type per row: the registry names each type once).
template <std::size_t I>
class Nameless : public platform::Archivable {
 public:
  void encodeWithCoder(platform::KeyedArchiver&) const override {}
  bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }
};

// The archive an older version wrote for an object of row I's old class.
template <std::size_t I>
std::optional<platform::Data> oldArchiveOfRow(std::string_view oldName) {
  platform::ClassRegistry::shared().registerClass<Nameless<I>>("Nameless" + std::string(oldName),
                                                               {.archivedAs = std::string(oldName)});
  auto data = platform::KeyedArchiver::archivedData(std::make_shared<Nameless<I>>());
  return data ? std::optional<platform::Data>(*data) : std::nullopt;
}

template <std::size_t... I>
std::vector<std::optional<platform::Data>> oldArchives(std::index_sequence<I...>) {
  const auto table = documentClassTranslations();
  return {(I < table.size() && table[I].oldName != table[I].currentName ? oldArchiveOfRow<I>(table[I].oldName)
                                                                        : std::nullopt)...};
}

TEST(ArchiveClassNames, EveryOldNameOfTheTableIsReadAsItsCurrentClass) {
  test::DocumentTestEnvironment environment;
  registerDocumentArchivedClasses();
  registerCanvasArchivedClasses();
  registerPresetArchivedClasses();
  registerCueArchivedClasses();
  registerLiveArchivedClasses();
  auto& registry = platform::ClassRegistry::shared();
  const auto table = documentClassTranslations();
  ASSERT_LE(table.size(), 32u);
  const auto archives = oldArchives(std::make_index_sequence<32>());
  int checked = 0;
  for (std::size_t row = 0; row < table.size(); ++row) {
    const auto [oldName, currentName] = table[row];
    const platform::ClassInfo* current = registry.classNamed(currentName);
    if (current == nullptr) continue;  // a class of a part of the program not linked here
    ++checked;
    if (oldName == currentName) continue;
    const auto& data = archives[row];
    ASSERT_TRUE(data) << oldName;

    auto plain = platform::KeyedUnarchiver::forReadingFrom(*data);
    ASSERT_TRUE(plain);
    auto unmapped = plain->decodeTopLevelObjectOfClass<platform::Archivable>("root");
    // Without the table the old name is unknown, or names an abstract base
    // that is never made (the raw class reads under its own name only).
    ASSERT_FALSE(unmapped) << oldName;
    const auto code = static_cast<platform::KeyedArchiveError>(unmapped.error().code);
    EXPECT_TRUE(code == platform::KeyedArchiveError::unknownClass ||
                code == platform::KeyedArchiveError::classNotAllowed)
        << oldName << ": " << unmapped.error().debugDescription();

    auto mapped = platform::KeyedUnarchiver::forReadingFrom(*data);
    ASSERT_TRUE(mapped);
    setUpClassTranslationMappingForDocuments(*mapped);
    auto read = mapped->decodeTopLevelObjectOfClass<platform::Archivable>("root");
    // The current class reads it: an empty archive may well be refused by
    // its reader, but never as a class nobody knows.
    if (!read) {
      EXPECT_NE(read.error().code, static_cast<std::int64_t>(platform::KeyedArchiveError::unknownClass))
          << oldName << " -> " << currentName << ": " << read.error().debugDescription();
    } else if (*read) {
      EXPECT_EQ(registry.classForType(std::type_index(typeid(**read)))->name, current->name) << oldName;
    }
  }
  EXPECT_GE(checked, 9) << "the classes of the table that this program part links";
}

}  // namespace archive_class_names_tests
