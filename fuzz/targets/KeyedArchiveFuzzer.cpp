// Keyed archives with every registered class: each root entry read with any
// class allowed (so the archive picks which decoders run), then what was read
// archived again.

#include "BeamLayouts/ArchivedClasses.h"
#include "FPStorage/ArchivedClasses.h"
#include "TarnovelBase/ArchivedClasses.h"
#include "TarnovelBase/WrappedCurve.h"
#include "app/canvas/GraphicalCanvasItem.h"
#include "app/document/ArchivedClasses.h"
#include "app/effects/EffectTemplate.h"
#include "app/excon/model/BindingsCategory.h"
#include "app/stage/ShapeCanvasItems.h"
#include "fuzz/driver/FuzzTarget.h"
#include "fuzz/support/FuzzProject.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/plist/PropertyList.h"
#include "profiles/ArchivedClasses.h"

using namespace tarnovel;
using namespace tarnovel::platform;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registerTarnovelBaseArchivedClasses();
  registerCurveArchivedClasses();
  registerBeamLayoutsArchivedClasses();
  registerProfilesArchivedClasses();
  registerFPStorageArchivedClasses();
  registerDocumentArchivedClasses();
  registerStageArchivedClasses();
  registerEffectsArchivedClasses();
  registerExconModelArchivedClasses();
  // Cues, presets and sequences, read into the current project as a project
  // file's are.
  tarnovel::fuzz::makeCurrentProject();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto unarchiver = KeyedUnarchiver::forReadingFrom({data, size});
  if (!unarchiver) return 0;
  // The root keys, as far as the property list can be read.
  std::vector<std::string> keys;
  if (auto tree = plist::read({data, size}, {.maxDepth = 64, .uids = true})) {
    if (const auto* top = tree->find("$top"); top && top->get<plist::Dict>())
      for (const auto& [key, value] : *top->get<plist::Dict>())
        if (keys.size() < 16) keys.push_back(key);
  }
  auto values = unarchiver->read([&](KeyedUnarchiver& coder) {
    std::vector<std::pair<std::string, ArchiveValue>> read;
    for (const auto& key : keys) read.emplace_back(key, coder.decodeValue(key, AllowedClasses::anyClass()));
    return read;
  });
  unarchiver->finishDecoding();
  if (!values) return 0;
  KeyedArchiver archiver;
  for (const auto& [key, value] : *values) archiver.encodeValue(value, key);
  (void)archiver.finishEncoding();
  return 0;
}
