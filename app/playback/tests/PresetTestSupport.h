#pragma once

// The world of the preset tests: the document's stand-ins for the subsystems
// above it (recording controllers, an output session, a clock), the preset
// variants installed as the detached presets' factory, a virtual scheduler
// for the presets' background work, and projects patched with fixtures of
// the built-in profiles.

#include "DocumentTestSupport.h"

#include "app/document/Document.h"
#include "app/playback/PresetChangeTracking.h"
#include "app/playback/PresetVariants.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/undo/UndoManager.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnovel::test {

class PresetTestEnvironment {
 public:
  PresetTestEnvironment();
  ~PresetTestEnvironment();

  // Runs the presets' queued work (change trackers, icons) to the end.
  void drain() { scheduler.runUntilIdle(); }
  ControllerLog& log() { return documentEnvironment.log(); }

  // Declared first: everything made on it goes before it.
  platform::VirtualScheduler scheduler;
  ScopedPresetsScheduler schedulerScope{scheduler};
  DocumentTestEnvironment documentEnvironment;
  ScopedService<PresetFactory> presets{std::make_shared<PresetVariantsFactory>()};
};

// A new project patched with fixtures (profile file, short name) on its first
// universe, one after another, with their specs built as a reset would.
struct TestProject {
  std::shared_ptr<Document> document;
  std::vector<std::shared_ptr<Fixture>> fixtures;
  SpecBuilder specs;

  // The project's fixture of a short name.
  std::shared_ptr<Fixture> fixture(std::string_view shortName) const;
  platform::UndoManager& undo() const { return *document->undoManager(); }
};
TestProject makeProject(const std::vector<std::pair<std::string_view, std::string>>& fixtures = {});

// One user action: an undo group with the action, closed as the event loop
// closes it (the document runs its checkpoint then). Changes made before it
// outside any action are closed into a group of their own first.
template <class Body>
void userAction(Document& document, Body&& body) {
  auto& undo = *document.undoManager();
  undo.eventLoopTurnDidEnd();
  undo.beginUndoGrouping();
  body();
  undo.endUndoGrouping();
}

}  // namespace tarnovel::test
