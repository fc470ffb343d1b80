#pragma once

// One run of the output engine over one document. Exactly one session is
// current at a time; it is never changed in place: a patch or profile
// change, a new document, a mixing-mode change and every entry into or exit
// from blind mode build a new session and throw the old one away (a reset).
// The session owns what depends on the patch: the fixture specs, the output
// and preview states, the feature and merge-mode maps, the mixing trees and
// the pulses that drive the frame cycle.
//
//   OutputSessionManager::install(engine);                  // start-up
//   OutputSession::reset(document, [&] { applyPatch(); });  // main thread
//   OutputSession::current()->pulsesManager().dmxPulse(universeID);
//   OutputSession::enterBlindMode();  OutputSession::freezeOutput();
//
// Threads: resets, blind mode and freeze run on the main thread. Output
// threads read only the atomic process-wide items and sessions, which are
// fixed once built apart from their begin and end bookkeeping. The old
// session's pulses are stopped and drained before anything of it is torn
// down, and the new one's start only after the reset is complete.

#include "app/document/OutputSession.h"
#include "app/engine/FeaturesMap.h"
#include "app/engine/MixingSession.h"
#include "app/engine/OutputEngine.h"
#include "app/engine/OutputPulses.h"
#include "app/playback/PlaybackOutputSession.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarnovel {

class Document;
class FixtureState;
class FixtureStatesStore;

class OutputSession final : public MixingSession,
                            public PlaybackOutputSession,
                            public std::enable_shared_from_this<OutputSession> {
  struct PassKey {};

 public:
  // Reset options.
  static constexpr unsigned kBlindMode = 1;
  static constexpr unsigned kAdoptPreviousStates = 2;

  OutputSession(PassKey, std::shared_ptr<OutputEngine> engine, std::uint64_t sessionID,
                std::shared_ptr<Document> document, bool blindMode);
  ~OutputSession() override;

  // Builds a session for the document (not current, not begun). The reset
  // uses it; so do the benchmarks, which run several sessions side by side.
  static std::shared_ptr<OutputSession> build(std::shared_ptr<OutputEngine> engine, std::uint64_t sessionID,
                                              std::shared_ptr<Document> document, bool blindMode);

  // ---- Process-wide state (any thread)

  static std::shared_ptr<OutputSession> current();
  static bool isOutputFrozen();
  static bool isResetting();
  static std::uint64_t resetCount();
  // The object of the session's notifications ("outputSessionDidReset", ...).
  static const void* notificationObject();

  // ---- Main thread

  // Replaces the current session by one for `document` (none: tears down)
  // after running `updateClosure` while no session exists. A call during a
  // reset is ignored with a soft assertion.
  static void reset(const std::shared_ptr<Document>& document, std::function<void()> updateClosure = {});
  static void tearDown(std::function<void()> updateClosure = {});
  // Nothing when already in (out of) blind mode, without a session or
  // during a reset.
  static void enterBlindMode();
  static void leaveBlindMode();
  static void freezeOutput();
  static void unfreezeOutput();

  // ---- The session

  const std::shared_ptr<OutputEngine>& engine() const { return engine_; }
  std::uint64_t sessionID() const override { return sessionID_; }
  std::shared_ptr<Document> document() const override { return document_; }
  bool isInBlindMode() const { return isInBlindMode_; }
  const std::vector<std::shared_ptr<const FixtureSpec>>& allFixtureSpecs() const override {
    return allFixtureSpecs_;
  }
  const std::vector<std::shared_ptr<FixtureState>>& allOutputStates() const { return allOutputStates_; }
  const std::vector<std::shared_ptr<FixtureState>>& allPreviewStates() const { return allPreviewStates_; }
  FixtureStatesStore& outputStatesStore() const { return *outputStatesStore_; }
  // Outside blind mode the same store as outputStatesStore().
  FixtureStatesStore& previewStatesStore() const { return *previewStatesStore_; }
  const FeaturesMap& featuresMap() const { return *featuresMap_; }
  const MergeModesMap& mergeModesMap() const { return mergeModesMap_; }
  const MixingTreesVector<std::optional<MixingTree>>& mixingTrees() const { return mixingTrees_; }
  OutputPulsesManager& pulsesManager() const { return *pulsesManager_; }

  bool isHTP(std::int64_t fixtureIndex, std::uint8_t featureIndex) const override {
    return mergeModesMap_.isHTP(fixtureIndex, featureIndex);
  }
  void writeHueActivationLog(std::string_view message, double fadeDuration,
                             const std::vector<platform::UUID>& fixtureIDs) const override;
  std::optional<platform::UUID> sessionIdentifier() const override { return identifier_; }

  bool didBegin() const { return didBegin_; }
  bool didEnd() const { return didEnd_; }

 private:
  static void resetBody(std::shared_ptr<Document> document, unsigned options,
                        std::function<void()> updateClosure);
  void begin();
  void end();

  std::shared_ptr<OutputEngine> engine_;
  std::uint64_t sessionID_;
  std::shared_ptr<Document> document_;
  bool isInBlindMode_;
  std::vector<std::shared_ptr<const FixtureSpec>> allFixtureSpecs_;
  std::vector<std::shared_ptr<FixtureState>> allOutputStates_;
  std::vector<std::shared_ptr<FixtureState>> allPreviewStates_;
  std::unique_ptr<FeaturesMap> featuresMap_;
  MergeModesMap mergeModesMap_;
  std::shared_ptr<FixtureStatesStore> outputStatesStore_;
  std::shared_ptr<FixtureStatesStore> previewStatesStore_;
  MixingTreesVector<std::optional<MixingTree>> mixingTrees_;
  std::unique_ptr<OutputPulsesManager> pulsesManager_;
  platform::UUID identifier_ = platform::UUID::random();
  bool didBegin_ = false;
  bool didEnd_ = false;
};

// The model's way to the session (installed as its OutputSessionService):
// it also installs the current session for the mixing engine and the
// playback runners after every reset.
class OutputSessionManager final : public OutputSessionService {
 public:
  // Installs a manager for the engine as the model's output-session service;
  // the application does it once at start-up (tests use a ScopedService).
  static std::shared_ptr<OutputSessionManager> install(std::shared_ptr<OutputEngine> engine);
  static std::shared_ptr<OutputSessionManager> current();

  explicit OutputSessionManager(std::shared_ptr<OutputEngine> engine) : engine_(std::move(engine)) {}
  const std::shared_ptr<OutputEngine>& engine() const { return engine_; }

  bool sessionExists() const override;
  bool isInBlindMode() const override;
  bool isResetting() const override;
  void reset(const std::shared_ptr<Document>& document, std::function<void()> updateClosure) override;
  void tearDown(std::function<void()> updateClosure) override;

 private:
  std::shared_ptr<OutputEngine> engine_;
};

}  // namespace tarnovel
