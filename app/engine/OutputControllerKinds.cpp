#include "app/engine/OutputControllerKinds.h"

#include "app/engine/ControlPanelOutputControllers.h"
#include "app/engine/PresetOutputController.h"
#include "app/engine/SequenceOutputController.h"

namespace tarnovel {

namespace {

// One line per kind; the first maker that answers wins.
constexpr OutputControllerMaker kMakers[] = {
    &makePresetOutputController,
    &makeSequenceOutputController,
    &makeLivePageOutputController,
};

}  // namespace

std::span<const OutputControllerMaker> outputControllerMakers() {
  return kMakers;
}

}  // namespace tarnovel
