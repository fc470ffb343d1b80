#pragma once

// The output controllers of the engine: each binds one outputable to one
// designation (output or preview), owns one mixer source for its whole
// life, hangs it below its parent controller's source and switches it on
// and off. This file holds the shared base and the three controllers at the
// top of the tree: the document's (the root source, the system and user
// master intensities, the copy of each mix into the fixture states), the
// live area's and the fallback values'.
//
//   ScopedService<OutputControllerFactory> factory(std::make_shared<EngineOutputControllerFactory>(engine));
//   auto document = Document::make();        // its controllers come from the factory
//   auto root = documentOutputController(*document, OutputDesignation::output);
//   root->setSystemMasterIntensity(1, engine->wallNow());   // fades in over 0.3 s
//
// Threads: controllers are made and switched on the main thread and never
// wait for the mixing queue: every change of a mixer source is queued there
// in call order. The master intensities sit behind their own locks.

#include "app/document/OutputController.h"
#include "app/engine/CompositeMixerSource.h"
#include "app/engine/MixerSource.h"
#include "app/engine/OutputEngine.h"
#include "platform/dispatch/Locks.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class Document;
class OutputSession;
struct MixingTree;

// A controller that can hand what was prepared blind over to the output: its
// output controller takes the state of the preview controller given (the
// live pages' controllers implement it).
class PreviewStateApplying {
 public:
  virtual ~PreviewStateApplying() = default;
  virtual void applyPreviewState(OutputController& preview) = 0;
};

// A cue's output controller writes what is live on output (modifier values,
// user opacity) back into its cue; the cue controllers implement it. Runs on
// the mixing queue.
class LiveStateWritingBack {
 public:
  virtual ~LiveStateWritingBack() = default;
  virtual void writeBackLiveState() = 0;
};

// What every engine controller is, whatever model interface it serves: the
// owner of one mixer source. Parents and cues reach their children's sources
// through it.
class MixerSourceHolder {
 public:
  virtual ~MixerSourceHolder() = default;
  virtual const std::shared_ptr<MixerSource>& mixerSource() const = 0;
};

// The mixer source of an engine controller; none for another controller.
std::shared_ptr<MixerSource> mixerSourceOf(const OutputController* controller);

template <class Interface>
class AbstractOutputControllerOf
    : public Interface,
      public MixerSourceHolder,
      public std::enable_shared_from_this<AbstractOutputControllerOf<Interface>> {
 public:
  ~AbstractOutputControllerOf() override = default;

  // ---- OutputController

  OutputDesignation designation() const override { return designation_; }
  std::shared_ptr<Outputable> outputable() const override { return outputable_.lock(); }
  std::shared_ptr<OutputController> parentController() const override { return parentController_.lock(); }
  void setParentController(const std::shared_ptr<OutputController>& parent) override {
    parentController_ = parent;
  }
  void attachMixerSourceToParent() override;
  bool isActive() const override { return isActive_.load(); }
  double activationTime() const override { return activationTime_.load(); }
  void setActive(bool active, std::optional<double> time, std::optional<FadeParameters> fade) override;
  std::shared_ptr<OutputController> copyForDesignation(OutputDesignation designation) const override;
  // The base takes over nothing.
  void adoptState(const OutputController&) override {}
  void detachFromOutputable() override;
  void freeze(double) override {}
  void unfreeze(double) override {}

  // ---- Engine side

  const std::shared_ptr<MixerSource>& mixerSource() const override { return mixerSource_; }
  const std::shared_ptr<OutputEngine>& engine() const { return engine_; }
  // Mirrors another controller (normally the same outputable's controller
  // of the other designation): its source's state and activation time.
  void setActiveSyncingFrom(bool active, const AbstractOutputControllerOf& other, double time);
  virtual std::string prettyDescription() const { return runtimeName(); }
  // "<ZQDocumentOutputController: \"...\" [output]>", or "<... zombie>".
  std::string description() const;

 protected:
  AbstractOutputControllerOf(std::shared_ptr<OutputEngine> engine,
                             const std::shared_ptr<Outputable>& outputable, OutputDesignation designation,
                             std::shared_ptr<MixerSource> mixerSource);

  virtual std::string runtimeName() const = 0;
  // A new inactive controller of the same class for the same outputable.
  virtual std::shared_ptr<AbstractOutputControllerOf> makeSameKind(OutputDesignation designation) const = 0;
  virtual MixerSource::StateChangeParameters stateChangeParameters(double time) const;
  virtual void activeStateDidChange(double time);
  // The steps of setActive with the fade as the controller kinds take it: a
  // duration and curves that replace those of stateChangeParameters (none
  // keeps them) and whether fades under way are dropped. Answers whether the
  // flag changed.
  bool switchActive(bool active, double time, std::optional<double> fadeDuration,
                    std::optional<FadeCurves> curves, bool cancelFades);
  void applyHueFadeDuration(double duration);
  // Queues work on the mixing queue, holding this controller until it ran.
  void onMixingQueue(std::move_only_function<void(AbstractOutputControllerOf&)> work);

 private:
  std::shared_ptr<OutputEngine> engine_;
  std::weak_ptr<Outputable> outputable_;
  OutputDesignation designation_;
  std::shared_ptr<MixerSource> mixerSource_;
  std::weak_ptr<OutputController> parentController_;
  std::atomic<double> activationTime_{0};
  std::atomic<bool> isActive_{false};
};

using AbstractOutputController = AbstractOutputControllerOf<OutputController>;

class DocumentOutputController final : public AbstractOutputControllerOf<DocumentOutputControllerInterface> {
  struct PassKey {};

 public:
  static std::shared_ptr<DocumentOutputController> make(std::shared_ptr<OutputEngine> engine,
                                                        const std::shared_ptr<Outputable>& document,
                                                        OutputDesignation designation);
  DocumentOutputController(PassKey, std::shared_ptr<OutputEngine> engine,
                           const std::shared_ptr<Outputable>& document, OutputDesignation designation);

  const std::shared_ptr<DocumentMixerSource>& documentMixerSource() const { return documentSource_; }

  double systemMasterIntensity() const override;
  // As of now on the engine's clock.
  void setSystemMasterIntensity(double intensity) override;
  // On output the system master always fades over 0.3 s; on a separate
  // preview controller it fades out over 0.3 s and comes back at once.
  void setSystemMasterIntensity(double intensity, double time);
  double userMasterIntensity() const override;
  void setUserMasterIntensity(double intensity) override;
  void restoreUserMasterIntensity(double intensity) override;

  // Mixing queue: the last mix of the tree's enabled fixtures into their
  // states (preview states for a preview controller); false before the
  // first mix, touching nothing.
  bool copyMixerOutput(OutputSession& session, const MixingTree& tree);
  // Taking blind mode live, on the output controller with the document's
  // preview controller: the preset list's objects, the preview overrides,
  // the live area's selected page and the user master intensity.
  void applyPreviewState(DocumentOutputController& preview);
  // Cancelling blind mode: the selected page's cues (buttons, then the
  // cuelist's in tree order) take back the values live on output.
  void restoreCuesFromOutput();

  std::shared_ptr<OutputController> copyForDesignation(OutputDesignation designation) const override;

 protected:
  std::string runtimeName() const override { return "ZQDocumentOutputController"; }
  std::shared_ptr<AbstractOutputControllerOf> makeSameKind(OutputDesignation designation) const override;

 private:
  void forwardSystemMasterIntensity(double time);
  void forwardUserMasterIntensity();
  bool isPreviewControllerOfDocument() const;

  std::shared_ptr<DocumentMixerSource> documentSource_;
  double systemMasterIntensity_ = 0.0;
  mutable platform::UnfairLock systemMasterIntensityLock_;
  double userMasterIntensity_ = 1.0;
  mutable platform::UnfairLock userMasterIntensityLock_;
};

// The live area (weighted average, merge modes, priority 40) and the
// fallback values (priority 10): composites that are on for as long as
// they exist.
class FixedCompositeOutputController final : public AbstractOutputController, public PreviewStateApplying {
  struct PassKey {};

 public:
  enum class Kind { liveArea, fallback };
  static std::shared_ptr<FixedCompositeOutputController> make(std::shared_ptr<OutputEngine> engine,
                                                              const std::shared_ptr<Outputable>& outputable,
                                                              OutputDesignation designation, Kind kind);
  FixedCompositeOutputController(PassKey, std::shared_ptr<OutputEngine> engine,
                                 const std::shared_ptr<Outputable>& outputable, OutputDesignation designation,
                                 Kind kind);

  Kind kind() const { return kind_; }
  std::string prettyDescription() const override;
  // The copy mirrors this controller's state.
  std::shared_ptr<OutputController> copyForDesignation(OutputDesignation designation) const override;
  // The live area's: only the selected page is carried over.
  void applyPreviewState(OutputController& preview) override;

 protected:
  std::string runtimeName() const override;
  std::shared_ptr<AbstractOutputControllerOf> makeSameKind(OutputDesignation designation) const override;

 private:
  Kind kind_;
};

// The document's controller of a designation, when it is the engine's.
std::shared_ptr<DocumentOutputController> documentOutputController(const Document& document,
                                                                   OutputDesignation designation);

// The engine's controllers for the document, the live area and the fallback
// values, and those of the further kinds listed in OutputControllerKinds.cpp
// (presets, sequences, ...); an outputable of no known kind gets none.
class EngineOutputControllerFactory : public OutputControllerFactory {
 public:
  explicit EngineOutputControllerFactory(std::shared_ptr<OutputEngine> engine) : engine_(std::move(engine)) {}
  std::shared_ptr<OutputController> makeController(const std::shared_ptr<Outputable>& outputable,
                                                   OutputDesignation designation) override;

 private:
  std::shared_ptr<OutputEngine> engine_;
};

}  // namespace tarnovel
