// Preset exchange files: read as an import reads them (versions, fixture
// descriptions, the preset-list nodes and their checks), then what was read
// written again and read back.

#include "FPStorage/ArchivedClasses.h"
#include "TarnovelBase/ArchivedClasses.h"
#include "TarnovelBase/WrappedCurve.h"
#include "app/document/ZQTreeNode.h"
#include "app/playback/PresetExportImportModel.h"
#include "app/playback/PresetVariants.h"
#include "fuzz/driver/FuzzTarget.h"
#include "profiles/ArchivedClasses.h"

using namespace tarnovel;

namespace {

std::size_t countNodes(const ZQTreeNode::Children& nodes) {
  std::size_t count = nodes.size();
  for (const auto& node : nodes) count += countNodes(node->childNodes());
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registerTarnovelBaseArchivedClasses();
  registerCurveArchivedClasses();
  registerProfilesArchivedClasses();
  registerFPStorageArchivedClasses();
  registerPresetArchivedClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto file = PresetExportImportModel::decodeFile({data, size});
  if (!file) return 0;
  for (const auto& description : file->fixtureDescriptions) {
    (void)description.modelKey();
    (void)description.displayManufacturer();
    (void)description.displayModel();
  }
  const std::size_t count = countNodes(file->nodes);
  auto bytes = PresetExportImportModel::encodeFile(file->nodes, {});
  if (!bytes) return 0;
  auto again = PresetExportImportModel::decodeFile(*bytes);
  if (!again || countNodes(again->nodes) != count) __builtin_trap();
  return 0;
}
