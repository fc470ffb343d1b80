#pragma once

// The catalogue of the gobos a user can pick: the open gobo, the six dynamic
// special gobos, every built-in gobo of the archive and every user gobo of the
// user's gobo folder, in one fixed display order (see goboPrecedes) and
// findable by identifier.
//
// Observers watch the key "gobos" (key-value observation); each change
// announces it once, on the changing thread. The database takes no lock: it
// is changed from the main thread only, and nobody reads it meanwhile from
// another thread.

#include "TarnovelBase/ZQGobo.h"
#include "platform/notify/ObservableObject.h"

#include <filesystem>
#include <map>
#include <memory>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class GoboDatabase : public platform::ObservableObject {
 public:
  // The process's database, made and loaded on first use (once, from any
  // thread), kept for the whole run.
  static const std::shared_ptr<GoboDatabase>& sharedGoboDatabase();

  // A new database loaded from the built-in archive and the user's gobo
  // folder (ZQGobo::goboArchiveURL and userGoboDirectoryURL unless given).
  static std::shared_ptr<GoboDatabase> makeLoaded();
  static std::shared_ptr<GoboDatabase> makeLoaded(const std::filesystem::path& archiveURL,
                                                  const std::filesystem::path& userGoboDirectory);
  // An empty database.
  static std::shared_ptr<GoboDatabase> make();

  // The gobos in display order. Observable under "gobos".
  const std::vector<ZQGoboPtr>& gobos() const { return orderedGobos_; }
  // The gobo stored under the identifier, or none.
  ZQGoboPtr goboWithIdentifier(std::string_view identifier) const;

  // Stores each gobo under its identifier (replacing what was there), adds
  // them all to the list and sorts it (stably). A gobo already listed is
  // listed again.
  void addGobos(const std::vector<ZQGoboPtr>& gobos);
  // Removes the entry under each gobo's identifier (whichever gobo it holds)
  // and every list element that is one of these very objects.
  void removeGobos(const std::vector<ZQGoboPtr>& gobos);

  // The same for any range of gobos.
  template <std::ranges::input_range Range>
  void add(Range&& gobos) {
    addGobos(std::vector<ZQGoboPtr>(std::ranges::begin(gobos), std::ranges::end(gobos)));
  }
  template <std::ranges::input_range Range>
  void remove(Range&& gobos) {
    removeGobos(std::vector<ZQGoboPtr>(std::ranges::begin(gobos), std::ranges::end(gobos)));
  }

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

  GoboDatabase() = default;

 private:
  void load(const std::filesystem::path& archiveURL, const std::filesystem::path& userGoboDirectory);
  void replaceOrderedGobos(std::vector<ZQGoboPtr> gobos);

  std::map<std::string, ZQGoboPtr, std::less<>> gobosByIdentifier_;
  std::vector<ZQGoboPtr> orderedGobos_;
};

// The display order: the open gobo first; then by category (unrecognised,
// built-in, user, embedded, numeric, special); special gobos by their
// SpecialGoboID order and wheel; numeric ones by number; the others by the
// file-browser order of their identifiers and then by wheel.
bool goboPrecedes(const ZQGobo& a, const ZQGobo& b);

// The order index of a special gobo's identifier (its SpecialGoboID); 0, with
// a debug line, for any identifier other than the six dynamic ones.
int specialGoboOrderIndex(std::string_view identifier);

}  // namespace tarnovel
