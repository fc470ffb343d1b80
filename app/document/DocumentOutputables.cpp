// The document's walks over its outputables and presets, its output state at
// launch and after resets, and the end of the undo coalescing windows.

#include "app/document/DetachedPresetsStore.h"
#include "app/document/Document.h"
#include "app/document/FixedOutputable.h"
#include "app/document/LiveArea.h"
#include "app/document/LivePages.h"
#include "app/document/PayloadStoreUpkeep.h"
#include "app/document/PresetInterfaces.h"
#include "app/document/PresetList.h"
#include "app/document/ServiceSlot.h"
#include "app/document/UserMovementPathsStore.h"
#include "app/document/ZQCueBase.h"
#include "app/document/ZQCuelistNode.h"
#include "app/document/ZQPresetListNode.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Log.h"
#include "platform/undo/UndoManager.h"

namespace tarnovel {

namespace {

// Visits the cues of a page (buttons, then the cuelist in tree order), each
// followed by its own preset when it has one; `visit` returns false to stop.
template <class Visit>
bool visitPageCues(const ZQLivePageBase& page, bool withOwnPresets, Visit&& visit) {
  auto visitCue = [&](ZQCueBase& cue) {
    if (!visit(static_cast<Outputable&>(cue))) return false;
    if (withOwnPresets)
      if (auto preset = cue.adHocPreset())
        if (!visit(static_cast<Outputable&>(*preset))) return false;
    return true;
  };
  for (const auto& button : page.buttons())
    if (auto cue = button ? button->cue() : nullptr)
      if (!visitCue(*cue)) return false;
  if (auto widget = page.cuelist())
    if (auto root = widget->rootCueGroup()) {
      bool go = true;
      root->enumerateDescendingCues([&](ZQCueBase& cue, bool& stop) {
        go = visitCue(cue);
        stop = !go;
      });
      if (!go) return false;
    }
  return true;
}

}  // namespace

void Document::enumerateOutputables(const std::function<void(Outputable& outputable, bool& stop)>& visitor) {
  bool stop = false;
  auto visit = [&](Outputable& outputable) {
    visitor(outputable, stop);
    return !stop;
  };
  if (!visit(*this)) return;
  if (auto root = presetList_->rootPresetGroup()) {
    root->enumerateDescendingNodes(
        [&](ZQTreeNode& node, bool& innerStop) {
          if (auto* preset = asPreset(node))
            visit(*preset);
          else if (auto* sequence = asSequence(node))
            visit(*sequence);
          innerStop = stop;
        },
        stop);
    if (stop) return;
  }
  if (!visit(*liveArea_)) return;
  for (const auto& page : liveArea_->controlPanels()) {
    if (!page) continue;
    if (!visit(*page)) return;
    for (const auto& frame : page->frames())
      if (frame && !visit(*frame)) return;
    if (auto widget = page->cuelist())
      if (!visit(*widget)) return;
    for (const auto& cluster : page->clusters())
      if (cluster && !visit(*cluster)) return;
    if (!visitPageCues(*page, true, visit)) return;
  }
  // A copy: the visits may use the store.
  for (const auto& preset : detachedPresets_->detachedPresets())
    if (!visit(*preset)) return;
  visit(*fallbackOutputable_);
}

void Document::freezeOutputControllers(double time) {
  enumerateOutputables([&](Outputable& outputable, bool&) {
    outputable.forEachController([&](OutputController& controller) { controller.freeze(time); });
  });
}

void Document::unfreezeOutputControllers(double time) {
  enumerateOutputables([&](Outputable& outputable, bool&) {
    outputable.forEachController([&](OutputController& controller) { controller.unfreeze(time); });
  });
}

void Document::setUpPreviewControllers(bool sessionIsInBlindMode) {
  enumerateOutputables([&](Outputable& outputable, bool&) {
    outputable.updatePreviewControllerForBlindMode(sessionIsInBlindMode);
  });
}

void Document::resetOutputControllers(bool sessionIsInBlindMode) {
  enumerateOutputables([&](Outputable& outputable, bool&) {
    outputable.syncPreviewControllerFromOutput(sessionIsInBlindMode);
  });
}

void Document::enumerateAllPresets(const std::function<void(PresetInterface& preset, bool& stop)>& visitor) {
  bool stop = false;
  if (auto root = presetList_->rootPresetGroup())
    root->enumerateDescendingNodes(
        [&](ZQTreeNode& node, bool& innerStop) {
          if (auto* preset = asPreset(node)) visitor(*preset, stop);
          innerStop = stop;
        },
        stop);
  if (stop) return;
  for (const auto& page : liveArea_->controlPanels()) {
    if (!page) continue;
    // Only the cues' own presets: frames, clusters and the cues themselves are no presets.
    const bool go = visitPageCues(*page, false, [&](Outputable& outputable) {
      if (auto preset = static_cast<ZQCueBase&>(outputable).adHocPreset()) visitor(*preset, stop);
      return !stop;
    });
    if (!go) return;
  }
  for (const auto& preset : detachedPresets_->detachedPresets()) {
    visitor(*preset, stop);
    if (stop) return;
  }
}

void Document::removeUnsupportedOverrideValues() {
  auto overrides = detachedPresets_->overridesPresetInForce();
  if (!overrides || !overrides->node().document()) return;
  if (auto store = overrides->fpStore(); store && store->isMutable())
    removeUnsupportedFeatureValues(*store, *this);
}

void Document::restoreStateAfterLaunch() {
  platform::UndoManager* undo = undoManager();
  if (undo) undo->disableUndoRegistration();
  const double start = modelNow();

  // Every cuelist cue off.
  for (const auto& page : liveArea_->controlPanels()) {
    if (!page) continue;
    visitPageCues(*page, false, [&](Outputable& outputable) {
      auto& cue = static_cast<ZQCueBase&>(outputable);
      if (cue.node())
        if (auto controller = cue.controllerForOutput()) controller->setActive(false, start, std::nullopt);
      return true;
    });
  }

  auto& defaults = platform::Defaults::standard();
  auto shell = ServiceSlot<DocumentShellServices>::current();
  const bool restoredWindows = shell && shell->didFinishRestoringWindows();
  const bool normal = (restoredWindows || defaults.boolForKey("ApplicationTerminatedPeacefully")) &&
                      !defaults.boolForKey("RestoreStateAtStartup");
  if (normal) {
    platform::Logger::main().info("Activating startup cues.");
    const auto pages = liveArea_->controlPanels();
    if (!pages.empty()) liveArea_->selectControlPanel(pages.front(), start, -1);
    if (auto root = presetList_->rootPresetGroup()) {
      const FadeParameters noFade{0, FadeCurveItem::make(FadeCurveItem::linearCurve())};
      root->enumerateDescendingNodes([&](ZQTreeNode& node, bool&) {
        Outputable* outputable = asPreset(node);
        if (!outputable) outputable = asSequence(node);
        if (outputable)
          if (auto controller = outputable->controllerForOutput())
            controller->setActive(false, start, noFade);
      });
    }
    for (const auto& page : pages)
      if (page) page->activateCuesAtStartup(true, start);
  } else {
    platform::Logger::main().info("App did not terminate ordinarily: Restoring saved overrides preset.");
    if (auto saved = detachedPresets_->savedOverridesPreset())
      if (auto overrides = detachedPresets_->overridesPresetInForce())
        overrides->setContentStore(*saved, nullptr);
  }
  if (undo) undo->enableUndoRegistration();
}

void Document::undoManagerCheckpoint() {
  if (auto root = presetList_->rootPresetGroup())
    root->enumerateDescendingNodes([](ZQTreeNode& node, bool&) {
      if (auto* preset = asPreset(node)) {
        if (auto store = preset->fpStore(); store && store->isMutable()) store->breakUndoCoalescing();
      } else if (auto* sequence = asSequence(node)) {
        sequence->endMetaModifierUndoCoalescing();
      }
    });
  for (const auto& preset : detachedPresets_->detachedPresets())
    if (auto store = preset->fpStore(); store && store->isMutable()) store->breakUndoCoalescing();
  for (const auto& page : liveArea_->controlPanels()) {
    if (!page) continue;
    visitPageCues(*page, false, [](Outputable& outputable) {
      static_cast<ZQCueBase&>(outputable).endUndoCoalescing();
      return true;
    });
    for (const auto& frame : page->frames())
      if (frame) frame->endMetaModifierUndoCoalescing();
  }
  movementPaths_->endUndoCoalescing();
}

}  // namespace tarnovel
