#include "FPStorage/LiveFixtureState.h"

#include "FPStorage/MixingSessionStore.h"
#include "FPStorage/PayloadBytes.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/ComponentColor.h"
#include "TarnovelBase/ExtendedComponentColor.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/dispatch/TimerSource.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <fmt/core.h>

#include <array>
#include <cstring>
#include <mutex>
#include <optional>

namespace tarnovel {

namespace {

using Buffer = PconMultiLevelStorageBuffer<SessionFeature>;

// Whether every slot of the grouped features holds the same bytes in both
// buffers; none when a slot cannot be found on one side.
std::optional<bool> slotsAreEqual(const Buffer& target, const Buffer& source,
                                  const SessionFeaturesByLevel& featuresByLevel) {
  const PconFixtureLayout<SessionFeature>& to = target.layout();
  const PconFixtureLayout<SessionFeature>& from = source.layout();
  for (const auto& [level, features] : featuresByLevel) {
    for (const SessionFeature& feature : features) {
      const std::size_t size = payloadByteSize(pconPayloadType(feature));
      if (level == FPLevel::fixture) {
        const std::optional<std::int64_t> a = to.fixtureFeaturesLayout().offsetOfFeature(feature);
        const std::optional<std::int64_t> b = from.fixtureFeaturesLayout().offsetOfFeature(feature);
        if (!a || !b) return std::nullopt;
        if (std::memcmp(target.bytes() + *a, source.bytes() + *b, size) != 0) return false;
        continue;
      }
      const std::int64_t count = std::min(to.numberOfSegments(), from.numberOfSegments());
      if (count < 1) return std::nullopt;
      const std::optional<std::int64_t> a = to.segmentFeaturesLayout().offsetOfFeature(feature);
      const std::optional<std::int64_t> b = from.segmentFeaturesLayout().offsetOfFeature(feature);
      if (!a || !b) return std::nullopt;
      for (std::int64_t segment = 0; segment < count; ++segment) {
        const std::int64_t targetOffset =
            to.fixtureFeaturesLayout().totalBytes() + segment * to.segmentFeaturesLayout().totalBytes() + *a;
        const std::int64_t sourceOffset = from.fixtureFeaturesLayout().totalBytes() +
                                          segment * from.segmentFeaturesLayout().totalBytes() + *b;
        if (std::memcmp(target.bytes() + targetOffset, source.bytes() + sourceOffset, size) != 0)
          return false;
      }
    }
  }
  return true;
}

std::string_view designationName(OutputDesignation designation) {
  return designation == OutputDesignation::output ? "output" : "preview";
}

PconMultiLevelStorage<SessionFeature> storageForState(const FixtureSpec& fixtureSpec) {
  const PconFixtureLayout<SessionFeature> layout =
      PconFixtureLayout<SessionFeature>::makeLayout(fixtureSpec, true);
  if (layout.numberOfSegments() < 1) platform::fatal("A fixture state needs at least one segment.");
  return PconMultiLevelStorage<SessionFeature>(Buffer::make(layout, true));
}

}  // namespace

// ---- Nodes

std::string FixtureStateNode::description() const {
  return "[FixtureStateNode: " + selector_.description() + "]";
}

Color FixtureStateNode::resultingColor() const {
  const FixtureSpec& spec = state_->fixtureSpec();
  const ColorSpec* colorSpec = spec.color();

  if (std::optional<std::uint16_t> segment = selector_.segmentIndex()) {
    if (colorSpec == nullptr) return Color::white();
    const std::optional<std::uint16_t> group = colorSpec->beamGroupIndexForSegment(*segment);
    if (!group) return Color::white();
    const ColorBeamGroupSpec& groupSpec = colorSpec->beamGroupSpec(*group);
    const ColorPayload payload = colorPayload();
    const auto level = [](bool present, double value) {
      return present ? std::optional<double>(value) : std::nullopt;
    };
    const std::optional<ComponentColor> base = groupSpec.supportsRGB() || groupSpec.supportsCMY()
                                                   ? std::optional<ComponentColor>(payload.color)
                                                   : std::nullopt;
    return Color(ExtendedComponentColor::approximateRGB(
        base, level(groupSpec.supportsCoolWhite(), payload.coolWhite),
        level(groupSpec.supportsWarmWhite(), payload.warmWhite),
        level(groupSpec.supportsAmber(), payload.amber), level(groupSpec.supportsLime(), payload.lime),
        level(groupSpec.supportsUltraviolet(), payload.ultraviolet),
        level(colorSpec->supportsXfadeToColor(), payload.xfadeToColor)));
  }

  // The colour and the wheels act as filters in series.
  std::array<Color, 4> candidates;
  std::size_t count = 0;
  const bool useColor = colorSpec != nullptr && (colorSpec->supportsRGB() || colorSpec->supportsCMY());
  const bool skipColor =
      colorSpec != nullptr && colorSpec->supportsSegmentGranularity() && spec.colorWheel0() != nullptr;
  if (useColor && !skipColor) {
    const ComponentColor color = colorPayload().color;
    if (!color.isUntintedWhite()) candidates[count++] = Color(color);
  }
  for (int wheel = 0; wheel < 3; ++wheel) {
    if (spec.colorWheelSpec(wheel) == nullptr) continue;
    const ColorWheelPayload payload = wheel == 0   ? colorWheel0Payload()
                                      : wheel == 1 ? colorWheel1Payload()
                                                   : colorWheel2Payload();
    const ComponentColor* component = payload.color.componentColor();
    if (component == nullptr || !component->isUntintedWhite()) candidates[count++] = payload.color;
  }
  if (count == 0) return Color::white();
  if (count == 1) return candidates[0];
  std::array<double, 3> product{1, 1, 1};
  for (std::size_t index = 0; index < count; ++index) {
    const ComponentColor* component = candidates[index].componentColor();
    if (component == nullptr) continue;
    const ComponentColor rgb = component->convertedToRGB();
    for (std::size_t channel = 0; channel < 3; ++channel) product[channel] *= rgb.components()[channel];
  }
  return Color::rgb(product[0], product[1], product[2]);
}

// ---- States

std::shared_ptr<FixtureState> FixtureState::make(OutputDesignation designation,
                                                 std::shared_ptr<const FixtureSpec> fixtureSpec,
                                                 platform::Scheduler& scheduler) {
  return std::make_shared<FixtureState>(PassKey{}, designation, std::move(fixtureSpec), scheduler);
}

std::shared_ptr<FixtureState> FixtureState::make(OutputDesignation designation,
                                                 std::shared_ptr<const FixtureSpec> fixtureSpec) {
  return make(designation, std::move(fixtureSpec), platform::Scheduler::real());
}

FixtureState::FixtureState(PassKey, OutputDesignation designation,
                           std::shared_ptr<const FixtureSpec> fixtureSpec, platform::Scheduler& scheduler)
    : designation_(designation),
      fixtureSpec_(std::move(fixtureSpec)),
      scheduler_(scheduler),
      storage_(storageForState(*fixtureSpec_)) {
  const std::int64_t segments = storage_.numberOfSegments();
  nodes_.reserve(static_cast<std::size_t>(segments) + 1);
  nodes_.emplace_back(*this, FPCNodeSelector::fixture);
  for (std::int64_t segment = 0; segment < segments; ++segment)
    nodes_.emplace_back(*this, FPCNodeSelector::segment(static_cast<std::uint16_t>(segment)));
  writeDefaultPayloads();
  // Only now: the defaults mark nothing (the update mask starts full). The
  // storage is the state's own member, so the handler never outlives it.
  storage_.withStorage([this](Storage& storage) {
    storage.setOnChange([this](SessionFeature feature, const Storage::ChangeDescriptor&) {
      markFeatureChanged(feature.featureMaskBit());
    });
  });
}

FixtureState::~FixtureState() = default;

void FixtureState::writeDefaultPayloads() {
  const FeatureSpecType& baseType = fixtureSpec_->featureSpecBaseType();
  for (const Feature& feature : Feature::allStandardFeatures())
    if (const FeatureSpecType* type = baseType.specType(feature)) type->writeDefaultPayload(nodes_[0]);
  nodes_[0].setLampPayload(LampPayload{1});
}

std::uint64_t FixtureState::sessionID() const {
  return fixtureSpec_->sessionID();
}

std::string FixtureState::description() const {
  return fixtureSpec_->description() + " [" + std::string(designationName(designation_)) + "]";
}

FixtureStateNode& FixtureState::node(FPCNodeSelector selector) {
  return const_cast<FixtureStateNode&>(std::as_const(*this).node(selector));
}

const FixtureStateNode& FixtureState::node(FPCNodeSelector selector) const {
  const std::optional<std::uint16_t> segment = selector.segmentIndex();
  if (!segment) return nodes_[0];
  if (*segment >= numberOfSegments())
    platform::fatal(fmt::format("Segment index {} out of range: {} has {} segments.", *segment, description(),
                                numberOfSegments()));
  return nodes_[std::size_t{*segment} + 1];
}

FixtureStateNode FixtureState::retainedNode(FPCNodeSelector selector) {
  return FixtureStateNode(*this, node(selector).selector(), shared_from_this());
}

PconMultiLevelStorageBuffer<SessionFeature> FixtureState::snapshotBuffer() const {
  return storage_.withStorage([](const Storage& storage) { return storage.buffer(); });
}

bool FixtureState::featureIsDefined(const Feature& feature, const FixtureSpec& fixtureSpec) const {
  return sessionFeatureIsDefined(definedFeatures(), feature, fixtureSpec);
}

void FixtureState::setDefined(bool defined, const Feature& feature, const FixtureSpec& fixtureSpec) {
  // One atomic step, so that the mixing queue's additions are never lost.
  FeatureMask bit = 0;
  setSessionFeatureDefined(bit, true, feature, fixtureSpec);
  if (defined)
    definedFeatures_.fetch_or(bit, std::memory_order_relaxed);
  else
    definedFeatures_.fetch_and(~bit, std::memory_order_relaxed);
}

// ---- Taking payloads over

std::expected<void, TarnovelError> FixtureState::updateFromContainer(
    FeatureMask changedFeatures, const IntermediateFPContainer& container) {
  const FeatureMask changed = changedFeatures & container.definedFeatures();
  if (changed == 0) return {};
  definedFeatures_.fetch_or(container.definedFeatures(), std::memory_order_relaxed);
  const auto grouped = collectFeaturesFromChangeMask(changed);
  const Buffer& source = container.storage().buffer();
  const bool compareFirst = fixtureSpec_->isHueFixture();
  enum class Outcome { unchanged, copied, failed };
  const Outcome outcome = storage_.withStorage([&](Storage& storage) {
    if (compareFirst && slotsAreEqual(storage.buffer(), source, grouped).value_or(false))
      return Outcome::unchanged;
    return Buffer::copyPayloads(storage.mutableBuffer(), source, grouped) ? Outcome::copied : Outcome::failed;
  });
  if (outcome == Outcome::failed) return std::unexpected(TarnovelError::internalInconsistency());
  if (outcome == Outcome::copied)
    for (std::uint8_t bit : setBits(changed)) markFeatureChanged(bit);
  return {};
}

void FixtureState::adoptStateFromPreviousSession(const FixtureState& previous) {
  if (&previous == this) {
    platform::softAssert(false, "A fixture state cannot adopt its own payloads.");
    return;
  }
  const FeatureMask supported = fixtureSpec_->supportedFeaturesMask();
  if (supported == 0) return;
  setDefinedFeatures((definedFeatures() & ~supported) | (previous.definedFeatures() & supported));
  const auto grouped = collectFeaturesFromChangeMask(supported);
  const PconResult<void> copied = storage_.withStorage([&](Storage& storage) {
    return previous.storage_.withStorage([&](const Storage& previousStorage) {
      return Buffer::copyPayloads(storage.mutableBuffer(), previousStorage.buffer(), grouped);
    });
  });
  if (!copied)
    platform::Logger::main().debug("*** Caught error while adopting state from previous session: {}",
                                   copied.error().description());
}

// ---- Masks

void FixtureState::markFeatureChanged(std::uint8_t bit) {
  {
    std::lock_guard guard(featuresNeedingUpdateLock_);
    insertBit(featuresNeedingUpdate_, bit);
  }
  {
    std::lock_guard guard(featuresNeedingDisplayContinuousLock_);
    insertBit(featuresNeedingDisplayContinuousMask_, bit);
  }
  if (bit == colorFeatureBit) changeFlags_.insert(ChangeFlags::colorChanged);
}

FeatureMask FixtureState::featuresNeedingUpdate() const {
  std::lock_guard guard(featuresNeedingUpdateLock_);
  return featuresNeedingUpdate_;
}

FeatureMask FixtureState::takeFeaturesNeedingUpdate() {
  std::lock_guard guard(featuresNeedingUpdateLock_);
  return std::exchange(featuresNeedingUpdate_, 0);
}

void FixtureState::markAllFeaturesNeedingUpdate() {
  std::lock_guard guard(featuresNeedingUpdateLock_);
  featuresNeedingUpdate_ = ~FeatureMask{0};
}

void FixtureState::setFeatureNeedsUpdate(std::uint8_t bit, bool needsUpdate) {
  std::lock_guard guard(featuresNeedingUpdateLock_);
  if (needsUpdate)
    insertBit(featuresNeedingUpdate_, bit);
  else
    removeBit(featuresNeedingUpdate_, bit);
}

void FixtureState::markAllFeaturesForContinuousDisplay() {
  std::lock_guard guard(featuresNeedingDisplayContinuousLock_);
  featuresNeedingDisplayContinuousMask_ = ~FeatureMask{0};
}

void FixtureState::latchFeaturesForStagePulse() {
  FeatureMask latched;
  {
    std::lock_guard guard(featuresNeedingDisplayContinuousLock_);
    latched = std::exchange(featuresNeedingDisplayContinuousMask_, 0);
  }
  featuresNeedingDisplayDuringStagePulse_.store(latched, std::memory_order_release);
}

// ---- Lamp and command

void FixtureState::setLampIsActive(bool active) {
  if (lampIsActive_.exchange(active, std::memory_order_acq_rel) != active) markFeatureChanged(lampFeatureBit);
}

void FixtureState::setCommandIsActive(bool active) {
  if (commandIsActive_.exchange(active, std::memory_order_acq_rel) != active)
    markFeatureChanged(commandFeatureBit);
}

std::shared_ptr<platform::TimerSource> FixtureState::startActivityTimer(double seconds,
                                                                        void (FixtureState::*fired)()) {
  auto timer = platform::TimerSource::make(scheduler_.mainQueue());
  const platform::HostTime now = timer->now();
  const std::uint64_t delay = platform::nanosFromSeconds(seconds);
  timer->scheduleOneShot(delay > platform::kDistantFuture - now ? platform::kDistantFuture : now + delay);
  // The pending timer keeps the state alive until it fires or is cancelled.
  timer->setEventHandler([state = shared_from_this(), fired] { (state.get()->*fired)(); });
  timer->activate();
  return timer;
}

void FixtureState::activateLamp() {
  const LampSpec* lamp = fixtureSpec_->lamp();
  if (lamp == nullptr || !lamp->isTemporary()) return;
  setLampIsActive(true);
  auto timer = startActivityTimer(lampActivityDuration, &FixtureState::lampTimerFired);
  if (lampTimer_) lampTimer_->cancel();
  lampTimer_ = std::move(timer);
}

void FixtureState::lampTimerFired() {
  setLampIsActive(false);
  lampTimer_.reset();
}

void FixtureState::activateCommand(const CommandPayload& payload) {
  nodes_[0].setCommandPayload(payload);
  setCommandIsActive(true);
  const CommandSpec* command = fixtureSpec_->command();
  const double duration =
      command != nullptr ? command->holdTime() + commandHoldExtra : defaultCommandActivityDuration;
  auto timer = startActivityTimer(duration, &FixtureState::commandTimerFired);
  if (commandTimer_) commandTimer_->cancel();
  commandTimer_ = std::move(timer);
}

void FixtureState::commandTimerFired() {
  setCommandIsActive(false);
  commandTimer_.reset();
}

void FixtureState::cancelTimers() {
  if (lampTimer_) lampTimer_->cancel();
  if (commandTimer_) commandTimer_->cancel();
}

// ---- Stores

FixtureStatesStore::FixtureStatesStore(std::span<const std::shared_ptr<const FixtureSpec>> fixtureSpecs,
                                       OutputDesignation designation, std::uint64_t sessionID,
                                       platform::Scheduler& scheduler)
    : designation_(designation), sessionID_(sessionID) {
  statesByIndex_.reserve(fixtureSpecs.size());
  for (const std::shared_ptr<const FixtureSpec>& spec : fixtureSpecs)
    statesByIndex_.push_back(FixtureState::make(designation, spec, scheduler));
  for (const std::shared_ptr<FixtureState>& state : statesByIndex_) {
    const std::optional<platform::UUID> fixtureID = state->fixtureSpec().fixtureID();
    if (!fixtureID) platform::fatal("A fixture state's spec has no fixture ID: " + state->description());
    if (!statesByID_.emplace(*fixtureID, state).second)
      platform::fatal("Two fixture states of one fixture: " + state->description());
  }
}

FixtureStatesStore::FixtureStatesStore(std::span<const std::shared_ptr<const FixtureSpec>> fixtureSpecs,
                                       OutputDesignation designation, std::uint64_t sessionID)
    : FixtureStatesStore(fixtureSpecs, designation, sessionID, platform::Scheduler::real()) {}

const std::shared_ptr<FixtureState>& FixtureStatesStore::sharedStateAtIndex(std::size_t index) const {
  if (index >= statesByIndex_.size())
    platform::fatal(fmt::format("Fixture index {} out of range: the store has {} fixture states.", index,
                                statesByIndex_.size()));
  return statesByIndex_[index];
}

FixtureState& FixtureStatesStore::stateAtIndex(std::size_t index) const {
  return *sharedStateAtIndex(index);
}

std::shared_ptr<FixtureState> FixtureStatesStore::stateForFixtureID(const platform::UUID& fixtureID) const {
  const auto found = statesByID_.find(fixtureID);
  return found == statesByID_.end() ? nullptr : found->second;
}

void FixtureStatesStore::setFixtureFadeDuration(std::span<const platform::UUID> fixtureIDs,
                                                std::string_view label, double seconds) {
  std::string affected;
  for (const platform::UUID& fixtureID : fixtureIDs) {
    const std::shared_ptr<FixtureState> state = stateForFixtureID(fixtureID);
    if (!state || !state->fixtureSpec().fadesByItself()) continue;
    state->setFixtureFadeDuration(seconds);
    affected += (affected.empty() ? "" : ", ") + state->fixtureSpec().description();
  }
  if (affected.empty()) return;
  platform::Logger::main().debug("{} -- Fade dur: {}s -- Affected Hue fixtures: [{}]", label, seconds,
                                 affected);
}

}  // namespace tarnovel
