#include "FPStorage/MixingSessionStore.h"

#include "FPStorage/PersistentFPContainer.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "platform/log/Assert.h"

#include <fmt/core.h>

#include <utility>

namespace tarnovel {

namespace {

constexpr FeatureMask kNoFeatureBits =
    (FeatureMask{1} << 0) | (FeatureMask{1} << 22) | (FeatureMask{1} << 23);

std::int64_t checkedSegmentCount(std::int64_t count) {
  if (count < 1) platform::fatal("A mixing container needs at least one segment.");
  return count;
}

IntermediateFPContainer::Storage storageForSpec(const FixtureSpec& fixtureSpec) {
  const PconFixtureLayout<SessionFeature> layout =
      PconFixtureLayout<SessionFeature>::makeLayout(fixtureSpec, false);
  checkedSegmentCount(layout.numberOfSegments());
  return IntermediateFPContainer::Storage(PconMultiLevelStorageBuffer<SessionFeature>::make(layout, true));
}

FeatureMask slotFeaturesOf(const PconFixtureLayout<SessionFeature>& layout) {
  FeatureMask mask = 0;
  for (const auto* node : {&layout.fixtureFeaturesLayout(), &layout.segmentFeaturesLayout()})
    for (const auto& bin : *node) {
      // A slot no mask can name: no mask ever covers every slot.
      if (bin.feature.featureMaskBit() >= 64) return ~FeatureMask{0};
      insertBit(mask, bin.feature.featureMaskBit());
    }
  return mask;
}

}  // namespace

// ---- Grouping

SessionFeaturesByLevel collectFeaturesFromChangeMask(FeatureMask mask) {
  SessionFeaturesByLevel byLevel;
  for (std::uint8_t bit : setBits(mask)) {
    SessionFeature feature;
    if (bit < firstCustomFeatureSlot - 2)
      feature = SessionFeature(bit);
    else if (bit >= firstCustomFeatureSlot)
      feature = SessionFeature::custom(bit - firstCustomFeatureSlot);
    else
      platform::fatal(fmt::format("Feature mask bit {} names no feature.", bit));
    byLevel.add(isSegmentCapable(feature) ? FPLevel::segment : FPLevel::fixture, feature);
  }
  return byLevel;
}

// ---- Defined features

bool sessionFeatureIsDefined(FeatureMask definedFeatures, const Feature& feature,
                             const FixtureSpec& fixtureSpec) {
  const FeatureSpec* spec = fixtureSpec.featureSpecForFeature(feature);
  return spec != nullptr && containsBit(definedFeatures, spec->featureMaskBit());
}

void setSessionFeatureDefined(FeatureMask& definedFeatures, bool defined, const Feature& feature,
                              const FixtureSpec& fixtureSpec) {
  const FeatureSpec* spec = fixtureSpec.featureSpecForFeature(feature);
  if (spec == nullptr) return;
  if (defined)
    insertBit(definedFeatures, spec->featureMaskBit());
  else
    removeBit(definedFeatures, spec->featureMaskBit());
}

// ---- Containers

IntermediateFPContainer::IntermediateFPContainer(Storage storage, FeatureMask definedFeatures,
                                                 std::int64_t numberOfSegments)
    : definedFeatures_(definedFeatures),
      storage_(std::move(storage)),
      numberOfSegments_(checkedSegmentCount(numberOfSegments)),
      slotFeatures_(slotFeaturesOf(storage_.layout())) {}

IntermediateFPContainer::IntermediateFPContainer(const FixtureSpec& fixtureSpec)
    : IntermediateFPContainer(storageForSpec(fixtureSpec), 0,
                              static_cast<std::int64_t>(fixtureSpec.numberOfSegments())) {}

std::shared_ptr<IntermediateFPContainer> IntermediateFPContainer::makeForFixtureSpec(
    const FixtureSpec& fixtureSpec) {
  return std::make_shared<IntermediateFPContainer>(fixtureSpec);
}

std::shared_ptr<IntermediateFPContainer> IntermediateFPContainer::makeFromStoredPayloads(
    const PconMultiLevelStorageBuffer<Feature>& storedBuffer, std::span<const Feature> storedDefinedFeatures,
    const FixtureSpec& fixtureSpec) {
  return makeFromStored(storedBuffer, storedDefinedFeatures, fixtureSpec);
}

std::shared_ptr<IntermediateFPContainer> IntermediateFPContainer::makeFromPersistentContainer(
    const PersistentFPContainer& persistentContainer, const FixtureSpec& fixtureSpec) {
  return persistentContainer.readContents(
      [&](const PconMultiLevelStorageBuffer<Feature>& buffer, const std::set<Feature>& definedFeatures) {
        return makeFromStored(buffer, definedFeatures, fixtureSpec);
      });
}

template <class Features>
std::shared_ptr<IntermediateFPContainer> IntermediateFPContainer::makeFromStored(
    const PconMultiLevelStorageBuffer<Feature>& storedBuffer, const Features& storedDefinedFeatures,
    const FixtureSpec& fixtureSpec) {
  const PconFixtureLayout<Feature>& stored = storedBuffer.layout();
  const auto numberOfSegments =
      checkedSegmentCount(static_cast<std::int64_t>(fixtureSpec.numberOfSegments()));
  const PconFixtureLayout<SessionFeature> layout(
      convertedForSession(stored.fixtureFeaturesLayout(), fixtureSpec),
      convertedForSession(stored.segmentFeaturesLayout(), fixtureSpec), numberOfSegments);
  FeatureMask defined = 0;
  for (const Feature& feature : storedDefinedFeatures)
    if (std::optional<std::uint8_t> bit = fixtureSpec.featureBitForFeature(feature)) insertBit(defined, *bit);
  Storage storage(
      PconMultiLevelStorageBuffer<SessionFeature>::copyWithNumberOfSegments(storedBuffer, layout));
  return std::shared_ptr<IntermediateFPContainer>(
      new IntermediateFPContainer(std::move(storage), defined, numberOfSegments));
}

IntermediateFPCNode IntermediateFPContainer::node(FPCNodeSelector selector) {
  if (std::optional<std::uint16_t> segment = selector.segmentIndex();
      segment && *segment >= numberOfSegments_)
    platform::fatal(fmt::format("Segment index {} out of range: the mixing container has {} segments.",
                                *segment, numberOfSegments_));
  return IntermediateFPCNode(*this, selector, weak_from_this().lock());
}

std::expected<void, TarnovelError> IntermediateFPContainer::transferFeatures(
    FeatureMask mask, const IntermediateFPContainer& source) {
  const FeatureMask changed = mask & source.definedFeatures_;
  if (changed == 0) return {};
  definedFeatures_ |= source.definedFeatures_;
  const PconResult<void> copied = PconMultiLevelStorageBuffer<SessionFeature>::copyPayloads(
      storage_.mutableBuffer(), source.storage_.buffer(), collectFeaturesFromChangeMask(changed));
  if (!copied) return std::unexpected(TarnovelError::internalInconsistency());
  return {};
}

bool IntermediateFPContainer::copyAllPayloadsFrom(const IntermediateFPContainer& source) {
  const PconFixtureLayout<SessionFeature>& theirs = source.storage_.layout();
  if (!knownAlikeLayout_ || !(theirs == *knownAlikeLayout_)) {
    if (!(theirs == storage_.layout())) return false;
    knownAlikeLayout_ = theirs;
  }
  Storage::Buffer::copyAllPayloadsOfAlikeLayouts(storage_.mutableBuffer(), source.storage_.buffer());
  return true;
}

void IntermediateFPContainer::defineFeaturesFromMask(FeatureMask mask) {
  mask &= ~kNoFeatureBits;
  const PconFixtureLayout<SessionFeature>& layout = storage_.layout();
  FeatureMask missing = 0;
  for (std::uint8_t bit : setBits(mask)) {
    const SessionFeature feature = *SessionFeature::initFromFeatureMaskBit(bit);
    const FPLevel level = isSegmentCapable(feature) ? FPLevel::segment : FPLevel::fixture;
    if (!layout.layoutForLevel(level).containsFeature(feature)) insertBit(missing, bit);
  }
  if (missing != 0) {
    PconFixtureLayout<SessionFeature>::FeaturesByLevel kept;
    kept[FPLevel::fixture] = layout.fixtureFeaturesLayout().features();
    kept[FPLevel::segment] = layout.segmentFeaturesLayout().features();
    PconFixtureLayout<SessionFeature>::FeaturesByLevel all = kept;
    for (const auto& [level, features] : collectFeaturesFromChangeMask(missing))
      all[level].insert(all[level].end(), features.begin(), features.end());
    PconResult<PconFixtureLayout<SessionFeature>> grown =
        PconFixtureLayout<SessionFeature>::init(all, numberOfSegments_);
    if (!grown)
      platform::fatal("Error while laying out a mixing container: " + grown.error().description() + ".");
    auto buffer = PconMultiLevelStorageBuffer<SessionFeature>::make(*grown, true);
    const PconResult<void> copied =
        PconMultiLevelStorageBuffer<SessionFeature>::copyPayloads(buffer, storage_.buffer(), kept);
    if (!copied)
      platform::fatal("Error while laying out a mixing container: " + copied.error().description() + ".");
    storage_.setBuffer(std::move(buffer));
    slotFeatures_ = slotFeaturesOf(storage_.layout());
    knownAlikeLayout_.reset();
  }
  definedFeatures_ |= mask;
}

bool IntermediateFPContainer::featureIsDefined(const Feature& feature, const FixtureSpec& fixtureSpec) const {
  return sessionFeatureIsDefined(definedFeatures_, feature, fixtureSpec);
}

void IntermediateFPContainer::setDefined(bool defined, const Feature& feature,
                                         const FixtureSpec& fixtureSpec) {
  setSessionFeatureDefined(definedFeatures_, defined, feature, fixtureSpec);
}

// ---- Stores

IntermediateFPStore::IntermediateFPStore(std::span<const std::shared_ptr<const FixtureSpec>> fixtureSpecs,
                                         std::uint64_t sessionID)
    : sessionID_(sessionID) {
  containers_.reserve(fixtureSpecs.size());
  for (const std::shared_ptr<const FixtureSpec>& spec : fixtureSpecs)
    containers_.push_back(IntermediateFPContainer::makeForFixtureSpec(*spec));
}

const std::shared_ptr<IntermediateFPContainer>& IntermediateFPStore::sharedContainerAtIndex(
    std::size_t index) const {
  if (index >= containers_.size())
    platform::fatal(fmt::format("Fixture index {} out of range: the mixing store has {} containers.", index,
                                containers_.size()));
  return containers_[index];
}

IntermediateFPContainer& IntermediateFPStore::containerAtIndex(std::size_t index) const {
  return *sharedContainerAtIndex(index);
}

}  // namespace tarnovel
