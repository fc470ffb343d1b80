// Tidying the universes of old projects and refreshing the window title.

#include "TarnovelBase/ZQCompareVersionStrings.h"
#include "app/document/DMXFixture.h"
#include "app/document/Document.h"
#include "app/document/FixturesStore.h"
#include "app/document/ServiceSlot.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"

#include <unordered_set>

namespace tarnovel {

void Document::removeUnusedDMXUniverses() {
  if (!creatorVersion_) return;
  if (ZQCompareVersionStrings(*creatorVersion_, "3.7") >= 0) return;
  const auto all = universes_->allUniverses();
  std::unordered_set<platform::UUID> unpatched;
  for (const auto& universe : all) unpatched.insert(universe->uuid());
  for (const auto& fixture : fixtures_->allDMXFixtures())
    if (fixture->universeUUID()) unpatched.erase(*fixture->universeUUID());
  UniversesStore::Universes kept;
  for (const auto& universe : all) {
    auto dmx = std::dynamic_pointer_cast<DMXUniverse>(universe);
    const bool unused = dmx && unpatched.contains(dmx->uuid()) && dmx->direction == 1 && dmx->plugInID == 0;
    if (!unused) kept.push_back(universe);
  }
  if (kept.empty() && !all.empty()) kept.push_back(all.front());
  universes_->setAllUniverses(std::move(kept));
}

void Document::fileURLDidChange() {
  // After the current turn of the main loop, when the new location is in place.
  platform::Scheduler::real().mainQueue()->async([] {
    if (auto shell = ServiceSlot<DocumentShellServices>::current())
      shell->synchronizeWindowTitleWithDocumentName();
  });
}

}  // namespace tarnovel
