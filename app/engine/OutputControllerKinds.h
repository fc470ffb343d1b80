#pragma once

// The controller kinds beyond the top of the tree (presets, sequences, cues,
// pages, ...): each kind gives one maker that answers a controller for the
// outputables it serves and none for any other. The engine's controller
// factory asks them in the order of the list in OutputControllerKinds.cpp,
// after its own kinds.
//
//   for (auto maker : outputControllerMakers())
//     if (auto controller = maker(engine, outputable, designation)) return controller;
//
// Threads: makers run on the main thread, like the factory.

#include "app/document/OutputController.h"

#include <memory>
#include <span>

namespace tarnovel {

class OutputEngine;
class Outputable;

using OutputControllerMaker = std::shared_ptr<OutputController> (*)(
    const std::shared_ptr<OutputEngine>& engine, const std::shared_ptr<Outputable>& outputable,
    OutputDesignation designation);

std::span<const OutputControllerMaker> outputControllerMakers();

}  // namespace tarnovel
