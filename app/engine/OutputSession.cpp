#include "app/engine/OutputSession.h"

#include "FPStorage/LiveFixtureState.h"
#include "FixtureSpecs/DMXFixtureSpec.h"
#include "FixtureSpecs/HueFixtureSpec.h"
#include "TarnovelBase/Atomic.h"
#include "app/document/DMXFixture.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Document.h"
#include "app/document/DocumentStores.h"
#include "app/document/FixturesStore.h"
#include "app/document/HueFixture.h"
#include "app/document/Universe.h"
#include "app/engine/CompositeMixerSource.h"
#include "app/engine/MixingTrees.h"
#include "app/engine/OutputControllers.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/log/Signpost.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <fmt/format.h>

#include <atomic>
#include <limits>

namespace tarnovel {

namespace {

// The process-wide items of the session machinery, each made on first use.
Atomic<std::shared_ptr<OutputSession>>& currentSessionBox() {
  static Atomic<std::shared_ptr<OutputSession>> box;
  return box;
}
std::atomic<std::uint64_t>& resetCounter() {
  static std::atomic<std::uint64_t> counter{0};
  return counter;
}
std::atomic<bool>& resettingFlag() {
  static std::atomic<bool> flag{false};
  return flag;
}
std::atomic<bool>& enteringBlindModeFlag() {
  static std::atomic<bool> flag{false};
  return flag;
}
std::atomic<bool>& leavingBlindModeFlag() {
  static std::atomic<bool> flag{false};
  return flag;
}
std::atomic<bool>& outputFrozenFlag() {
  static std::atomic<bool> flag{false};
  return flag;
}

std::shared_ptr<OutputEngine> engineInForce() {
  auto manager = OutputSessionManager::current();
  if (!manager) platform::fatal("The output session was reset before an output engine was installed.");
  return manager->engine();
}

void postSessionNotification(std::string name, platform::UserInfo userInfo = {}) {
  platform::NotificationCenter::defaultCenter().post(std::move(name), OutputSession::notificationObject(),
                                                     std::move(userInfo));
}

// Runs the closure and tells whether the document's fixtures, profiles or
// flexible sizes changed meanwhile (a change of documents counts as one).
bool runWatchingPatchChanges(const std::function<void()>& closure, const std::shared_ptr<Document>& before,
                             const std::shared_ptr<Document>& after) {
  std::atomic<bool> changed = before != after;
  auto& center = platform::NotificationCenter::defaultCenter();
  auto mark = [&changed](const platform::Notification&) { changed = true; };
  std::vector<platform::NotificationObserver> observers;
  if (after) {
    for (auto name : {kDocumentFixturesDidChangeNotification, kDocumentFixtureProfilesDidChangeNotification,
                      kDocumentFixtureFlexParametersDidChangeNotification})
      observers.push_back(center.addObserver(std::string(name), after, mark));
  }
  closure();
  observers.clear();
  return changed;
}

}  // namespace

// ---- Building

OutputSession::OutputSession(PassKey, std::shared_ptr<OutputEngine> engine, std::uint64_t sessionID,
                             std::shared_ptr<Document> document, bool blindMode)
    : engine_(std::move(engine)),
      sessionID_(sessionID),
      document_(std::move(document)),
      isInBlindMode_(blindMode) {}

OutputSession::~OutputSession() = default;

std::shared_ptr<OutputSession> OutputSession::build(std::shared_ptr<OutputEngine> engine,
                                                    std::uint64_t sessionID,
                                                    std::shared_ptr<Document> document, bool blindMode) {
  auto session = std::make_shared<OutputSession>(PassKey{}, engine, sessionID, document, blindMode);
  auto& scheduler = engine->scheduler();
  // A fixture whose stored mode its profile lacks gets no spec and drives
  // nothing; the others keep consecutive indexes.
  for (const auto& fixture : document->fixtures()->allFixtures()) {
    auto index = static_cast<std::int64_t>(session->allFixtureSpecs_.size());
    std::shared_ptr<const FixtureSpec> spec;
    if (auto dmx = std::dynamic_pointer_cast<DMXFixture>(fixture))
      spec = DMXFixtureSpec::make(dmx, index, sessionID);
    else if (auto hue = std::dynamic_pointer_cast<HueFixture>(fixture))
      spec = std::make_shared<const HueFixtureSpec>(hue, index, sessionID);
    else
      platform::fatal("Unexpected fixture class.");
    if (spec) session->allFixtureSpecs_.push_back(std::move(spec));
  }
  const auto& specs = session->allFixtureSpecs_;
  session->outputStatesStore_ =
      std::make_shared<FixtureStatesStore>(specs, OutputDesignation::output, sessionID, scheduler);
  session->previewStatesStore_ = blindMode ? std::make_shared<FixtureStatesStore>(
                                                 specs, OutputDesignation::preview, sessionID, scheduler)
                                           : session->outputStatesStore_;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    session->allOutputStates_.push_back(session->outputStatesStore_->sharedStateAtIndex(i));
    session->allPreviewStates_.push_back(session->previewStatesStore_->sharedStateAtIndex(i));
  }
  const auto& modes = document->featureSettingsStore()->mixingModesDict();
  session->featuresMap_ = std::make_unique<FeaturesMap>(
      specs, modes,
      [](std::span<const FixtureSpec* const>, const Feature& feature) -> std::optional<std::string> {
        return feature.stringValue();
      });
  session->mergeModesMap_ = MergeModesMap(specs, modes);
  if (session->allOutputStates_.size() != specs.size())
    platform::fatal("The output states do not match the fixture specs.");
  session->mixingTrees_ = makeMixingTrees(sessionID, document->universes()->allUniverses(), specs,
                                          session->allOutputStates_, blindMode);
  std::vector<const MixingTree*> trees;
  for (const auto& tree : session->mixingTrees_.values)
    if (tree) trees.push_back(&*tree);
  session->pulsesManager_ = std::make_unique<OutputPulsesManager>(sessionID, trees, scheduler);
  return session;
}

void OutputSession::writeHueActivationLog(std::string_view message, double fadeDuration,
                                          const std::vector<platform::UUID>& fixtureIDs) const {
  std::string affected;
  for (const auto& id : fixtureIDs) {
    auto state = outputStatesStore_->stateForFixtureID(id);
    if (!state || !state->fixtureSpec().isHueFixture()) continue;
    if (!affected.empty()) affected += ", ";
    affected += state->fixtureSpec().description();
  }
  if (affected.empty()) return;
  platform::Logger::named("Hue").debug("{} -- Fade dur: {}s -- Affected Hue fixtures: {}", message,
                                       fadeDuration, affected);
}

// ---- Process-wide state

std::shared_ptr<OutputSession> OutputSession::current() {
  return currentSessionBox().value();
}
bool OutputSession::isOutputFrozen() {
  return outputFrozenFlag().load();
}
bool OutputSession::isResetting() {
  return resettingFlag().load();
}
std::uint64_t OutputSession::resetCount() {
  return resetCounter().load();
}
const void* OutputSession::notificationObject() {
  static const char object = 0;
  return &object;
}

// ---- Begin and end

void OutputSession::begin() {
  if (didBegin_) platform::fatal("The output session has already begun.");
  didBegin_ = true;
  outputResetHooks()->beginOutputActivity();
}

void OutputSession::end() {
  if (!didBegin_ || didEnd_) platform::fatal("The output session ended without having begun, or twice.");
  didEnd_ = true;
  outputResetHooks()->endOutputActivity();
  for (const auto& state : allOutputStates_) state->cancelTimers();
  if (previewStatesStore_ != outputStatesStore_)
    for (const auto& state : allPreviewStates_) state->cancelTimers();
  for (const auto& fixture : document_->fixtures()->allFixtures()) fixture->setSpec(nullptr);
}

// ---- Resets

void OutputSession::reset(const std::shared_ptr<Document>& document, std::function<void()> updateClosure) {
  if (resettingFlag().load()) {
    platform::softAssert(false, "reset(with:updateClosure:) was called during a reset. Ignored.");
    return;
  }
  resetBody(document, 0, std::move(updateClosure));
}

void OutputSession::tearDown(std::function<void()> updateClosure) {
  if (resettingFlag().load()) {
    platform::softAssert(false, "tearDown(withUpdateClosure:) was called during a reset. Ignored.");
    return;
  }
  resetBody(nullptr, 0, std::move(updateClosure));
}

namespace {
// Blind mode is one undoable step: its undo runs the opposite switch.
void switchBlindModeUndoably(const std::shared_ptr<Document>& document, void (*opposite)(),
                             const std::function<void()>& body) {
  auto* undo = document->undoManager();
  if (undo) undo->registerUndo(document.get(), [opposite] { opposite(); });
  body();
  if (undo) undo->setActionName(platform::localizedString("Action-BlindMode"));
}
}  // namespace

void OutputSession::enterBlindMode() {
  auto session = current();
  if (resettingFlag().load() || !session || session->isInBlindMode()) return;
  auto document = session->document();
  switchBlindModeUndoably(document, &OutputSession::leaveBlindMode,
                          [&] { resetBody(document, kBlindMode | kAdoptPreviousStates, {}); });
}

void OutputSession::leaveBlindMode() {
  auto session = current();
  if (resettingFlag().load() || !session || !session->isInBlindMode()) return;
  auto document = session->document();
  switchBlindModeUndoably(document, &OutputSession::enterBlindMode,
                          [&] { resetBody(document, kAdoptPreviousStates, {}); });
}

void OutputSession::freezeOutput() {
  if (resettingFlag().load() || outputFrozenFlag().load()) return;
  outputFrozenFlag().store(true);
  double now = engineInForce()->wallNow();
  if (auto session = current()) session->document()->freezeOutputControllers(now);
  postSessionNotification("outputSessionFreezeStateDidChange");
}

void OutputSession::unfreezeOutput() {
  if (resettingFlag().load() || !outputFrozenFlag().load()) return;
  outputFrozenFlag().store(false);
  double now = engineInForce()->wallNow();
  if (auto session = current()) session->document()->unfreezeOutputControllers(now);
  postSessionNotification("outputSessionFreezeStateDidChange");
}

void OutputSession::resetBody(std::shared_ptr<Document> document, unsigned options,
                              std::function<void()> updateClosure) {
  auto engine = engineInForce();
  auto hooks = outputResetHooks();
  platform::SignpostScope interval(platform::Signposter::pointsOfInterest(), "reset");
  postSessionNotification("outputSessionWillReset");

  auto old = current();
  bool blind = (options & kBlindMode) != 0;
  bool entering = blind && old && !old->isInBlindMode();
  bool leaving = !blind && old && old->isInBlindMode();
  enteringBlindModeFlag().store(entering);
  leavingBlindModeFlag().store(leaving);
  std::shared_ptr<Document> oldDocument = old ? old->document() : nullptr;
  std::vector<std::shared_ptr<FixtureState>> oldOutputStates =
      old ? old->allOutputStates() : decltype(oldOutputStates){};

  hooks->haltStagePulse();
  if (old) {
    platform::SignpostScope wait(platform::Signposter::general(), "wait_for_output_pulses");
    old->pulsesManager().stop();
  }
  resettingFlag().store(true);
  hooks->removeFeatureAggregators();

  if (resetCounter().load() == std::numeric_limits<std::uint64_t>::max())
    platform::fatal("The output session's reset counter overflowed.");
  std::uint64_t sessionID = resetCounter().fetch_add(1) + 1;
  if (entering || leaving) postSessionNotification("outputSessionBlindModeWillChange");

  if (old) {
    old->end();
    currentSessionBox().setValue(nullptr);
    ServiceSlot<MixingSession>::install(nullptr);
    ServiceSlot<PlaybackOutputSession>::install(nullptr);
  }

  bool fixturesOrProfilesChanged =
      updateClosure ? runWatchingPatchChanges(updateClosure, oldDocument, document) : false;

  if (leaving)
    for (const auto& state : oldOutputStates) state->markAllFeaturesForContinuousDisplay();

  std::shared_ptr<OutputSession> fresh;
  if (document) {
    fresh = build(engine, sessionID, document, blind);
    currentSessionBox().setValue(fresh);
    ServiceSlot<MixingSession>::install(fresh);
    ServiceSlot<PlaybackOutputSession>::install(fresh);

    bool adopt = (options & kAdoptPreviousStates) != 0;
    for (std::size_t i = 0; i < fresh->allFixtureSpecs_.size(); ++i) {
      const auto& spec = fresh->allFixtureSpecs_[i];
      auto fixture = std::const_pointer_cast<Fixture>(Fixture::fixtureOfSpec(*spec));
      if (!fixture) platform::fatal("A fixture spec of the output session has no document fixture.");
      auto previous = fixture->outputState();
      fixture->setSpec(spec);
      fixture->setOutputState(fresh->allOutputStates_[i]);
      fixture->setPreviewState(fresh->allPreviewStates_[i]);
      if (adopt && previous) {
        fresh->allOutputStates_[i]->adoptStateFromPreviousSession(*previous);
        if (fresh->allPreviewStates_[i] != fresh->allOutputStates_[i])
          fresh->allPreviewStates_[i]->adoptStateFromPreviousSession(*previous);
      }
    }
    document->setUpPreviewControllers(blind);
    document->resetOutputControllers(blind);
    document->removeUnsupportedOverrideValues();
    auto output = documentOutputController(*document, OutputDesignation::output);
    auto preview = documentOutputController(*document, OutputDesignation::preview);
    if (output && preview) {
      std::weak_ptr<OutputSession> weak = fresh;
      auto prepare = [&](const std::shared_ptr<DocumentOutputController>& controller) {
        engine->mixingQueue()->async([controller, weak] {
          if (auto session = weak.lock()) controller->mixerSource()->prepareForSession(*session);
        });
      };
      prepare(output);
      if (preview != output) prepare(preview);
    }
    hooks->sessionDidBuild(*fresh);
  }

  postSessionNotification("outputSessionDidReset", {{"ZQFixturesOrProfilesChanged",
                                                     platform::PropertyValue(fixturesOrProfilesChanged)}});
  if (fresh) fresh->begin();

  if (entering || leaving) {
    auto target = fresh ? fresh->document() : oldDocument;
    if (target) {
      if (entering)
        target->detachedPresets()->enterBlindMode();
      else
        target->detachedPresets()->leaveBlindMode();
      hooks->blindModeDidChange(*target, entering);
    }
    postSessionNotification("outputSessionBlindModeDidChange");
  }
  resettingFlag().store(false);
  if (fresh) fresh->pulsesManager().start(fresh);
  hooks->resumeStagePulse();
}

// ---- The model's service

std::shared_ptr<OutputSessionManager> OutputSessionManager::install(std::shared_ptr<OutputEngine> engine) {
  auto manager = std::make_shared<OutputSessionManager>(std::move(engine));
  ServiceSlot<OutputSessionService>::install(manager);
  return manager;
}

std::shared_ptr<OutputSessionManager> OutputSessionManager::current() {
  return std::dynamic_pointer_cast<OutputSessionManager>(ServiceSlot<OutputSessionService>::current());
}

bool OutputSessionManager::sessionExists() const {
  return OutputSession::current() != nullptr;
}
bool OutputSessionManager::isInBlindMode() const {
  auto session = OutputSession::current();
  return session && session->isInBlindMode();
}
bool OutputSessionManager::isResetting() const {
  return OutputSession::isResetting();
}
void OutputSessionManager::reset(const std::shared_ptr<Document>& document,
                                 std::function<void()> updateClosure) {
  OutputSession::reset(document, std::move(updateClosure));
}
void OutputSessionManager::tearDown(std::function<void()> updateClosure) {
  OutputSession::tearDown(std::move(updateClosure));
}

}  // namespace tarnovel
