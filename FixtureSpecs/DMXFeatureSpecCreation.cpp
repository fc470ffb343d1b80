#include "FixtureSpecs/DMXFeatureSpecCreation.h"

#include "FixtureSpecs/DMXCustomSpec.h"
#include "TarnovelBase/ZQValidationError.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "profiles/ZQBasicCapabilities.h"
#include "profiles/ZQCustomCapabilities.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tarnovel {

namespace {

constexpr std::string_view kFineSuffix = " Fine";

bool hasContinuousSetting(const ZQCapability& capability) {
  for (const auto& setting : capability.settings())
    if (setting->boolForParameter("continuous")) return true;
  return false;
}

bool isAloneOnItsChannel(const ZQPersonality& personality, const ZQCapability& capability) {
  return personality.capabilitiesForChannel(capability.channel()).size() == 1;
}

bool isCustom(const ZQCapability& capability) {
  return capability.isKindOfClass(ZQCustomCapability::staticCapabilityClass());
}

// Custom capabilities may share their channel and condition with lamp and
// command capabilities only.
bool competesWithCustomFeatures(const ZQCapability& capability) {
  return !isCustom(capability) && !capability.isKindOfClass(ZQLampCapability::staticCapabilityClass()) &&
         !capability.isKindOfClass(ZQCommandCapability::staticCapabilityClass());
}

bool haveSameCondition(const ZQCapability& a, const ZQCapability& b) {
  auto first = a.condition();
  auto second = b.condition();
  if (!first || !second) return !first && !second;
  return first == second || first->isEqualToCondition(*second);
}

// A mode without the feature is the ordinary outcome and is not logged.
void logUnmadeSpec(const FixtureSpecError& error, std::string_view className) {
  if (error.isFeatureNotSupported()) return;
  platform::Logger::main().debug("*** Caught error while creating feature spec of type {}: {}", className,
                                 error.description());
}

}  // namespace

// ---- Mode feature

ModeFeatureInfo findModeFeature(const ZQFixtureProfile& profile, const ZQPersonality& personality,
                                std::int64_t personalityIndex) {
  auto mode = personality.capabilityOfKind<ZQModeCapability>();
  if (!mode) return {};
  std::string identifier = Feature::makeCustomIdentifier(
      profile.UUID(), static_cast<std::uint64_t>(personalityIndex), mode->channel(), 0);
  return {Feature::custom(std::move(identifier)), static_cast<std::int64_t>(mode->numberOfSettings())};
}

// ---- Standard feature specs

std::shared_ptr<const DMXFeatureSpec> makeFeatureSpec(
    const Feature& feature, const PrecursorBeamGroupsByFeature& precursorBeamGroups,
    const ZQFixtureProfile& profile, const ZQPersonality& personality,
    const FixtureInterface* fixtureInterface, DMXFeatureSpecsCreationContext& context, CapabilitySet& used) {
  const DMXFeatureSpecType* type = DMXFeatureSpec::specClass(feature);
  if (!type) platform::fatal("No feature spec class for feature " + feature.description() + ".");
  return makeFeatureSpec(*type, feature, precursorBeamGroups, profile, personality, fixtureInterface, context,
                         used);
}

std::shared_ptr<const DMXFeatureSpec> makeFeatureSpec(const DMXFeatureSpecType& type, const Feature& feature,
                                                      const PrecursorBeamGroupsByFeature& precursorBeamGroups,
                                                      const ZQFixtureProfile& profile,
                                                      const ZQPersonality& personality,
                                                      const FixtureInterface* fixtureInterface,
                                                      DMXFeatureSpecsCreationContext& context,
                                                      CapabilitySet& used) {
  std::optional<std::vector<PrecursorBeamGroup>> groups;
  if (auto found = precursorBeamGroups.find(feature); found != precursorBeamGroups.end())
    groups = found->second;

  CapabilitySet usedHere;
  auto made = type.make(
      DMXFeatureSpecInputs{feature, profile, personality, fixtureInterface, groups, context, usedHere});
  if (!made) {
    logUnmadeSpec(made.error(), type.className());
    return nullptr;
  }
  std::shared_ptr<DMXFeatureSpec> spec = std::move(*made);
  if (!spec) return nullptr;
  context.previouslyCreatedSpecs.insert_or_assign(feature, spec);
  used.insert(usedHere.begin(), usedHere.end());
  return spec;
}

// ---- Custom feature specs

FineCustomCapabilities findFineCustomCapabilities(const ZQPersonality& personality) {
  std::vector<ZQCapabilityPtr> customs =
      personality.capabilitiesOfClass(ZQCustomCapability::staticCapabilityClass());
  std::map<std::string, ZQCapabilityPtr, std::less<>> byName;
  for (const auto& capability : customs)
    byName.try_emplace(capability->customName().value_or(""), capability);

  FineCustomCapabilities result;
  for (const auto& capability : customs) {
    std::string name = capability->customName().value_or("");
    if (!name.ends_with(kFineSuffix)) continue;
    std::string_view baseName = std::string_view(name).substr(0, name.size() - kFineSuffix.size());
    if (capability->numberOfSettings() != 1) continue;
    auto setting = capability->setting();
    if (!setting->boolForParameter("continuous") || setting->range() != DMXRange::full()) continue;
    if (!isAloneOnItsChannel(personality, *capability)) continue;
    auto base = byName.find(baseName);
    if (base == byName.end()) continue;
    const ZQCapability& coarse = *base->second;
    if (coarse.channel() == capability->channel() || !isAloneOnItsChannel(personality, coarse)) continue;
    if (!hasContinuousSetting(coarse)) continue;
    result.companions.insert(capability);
    result.byBaseName.insert_or_assign(std::string(baseName), capability);
  }
  return result;
}

void handleCustomCapabilityGroup(std::span<const std::shared_ptr<ZQCapability>> group,
                                 const FineCustomCapabilities& fine,
                                 DMXFixtureSpecValidationHelper* validationHelper,
                                 const std::function<void(const CustomCapabilityPairs&)>& create) {
  CustomCapabilityPairs pairs;
  for (const auto& capability : group)
    if (isCustom(*capability) && !fine.companions.contains(capability)) pairs.coarse.push_back(capability);
  if (pairs.coarse.empty()) return;

  auto competing = std::ranges::find_if(
      group, [](const auto& capability) { return competesWithCustomFeatures(*capability); });
  if (competing != group.end()) {
    if (validationHelper)
      validationHelper->addError(pairs.coarse.front(),
                                 "FED-ValidationError-CustomFeaturesCompeteWithStandardFeature",
                                 {(*competing)->displayName()});
    return;
  }

  for (const auto& coarse : pairs.coarse) {
    std::shared_ptr<ZQCapability> companion;
    if (pairs.coarse.size() == 1) {
      auto found = fine.byBaseName.find(coarse->customName().value_or(""));
      if (found != fine.byBaseName.end()) companion = found->second;
    }
    pairs.fine.push_back(std::move(companion));
  }
  create(pairs);
}

void makeCustomSpec(const CustomCapabilityPairs& pairs, CustomSpecNumbering& numbering,
                    DMXFeatureSpecsCreationContext& context, CapabilitySet& used,
                    const CustomSpecInitialiser& initialiser) {
  if (pairs.coarse.empty()) return;
  const std::uint64_t channel = pairs.coarse.front()->channel();
  if (channel == numbering.lastChannel) {
    ++numbering.indexWithinChannel;
  } else {
    numbering.lastChannel = channel;
    numbering.indexWithinChannel = 0;
  }
  if (numbering.customSpecs.size() >= maximumCustomFeatureCount) return;

  CapabilitySet usedHere;
  auto made =
      initialiser(pairs, numbering.indexWithinChannel, numbering.customSpecs.size(), context, usedHere);
  if (!made) {
    logUnmadeSpec(made.error(), DMXCustomSpec::className);
    return;
  }
  std::shared_ptr<const DMXFeatureSpec> spec = std::move(*made);
  if (!spec) return;
  numbering.customSpecs.push_back(spec);
  context.previouslyCreatedSpecs.insert_or_assign(spec->feature(), spec);
  used.insert(usedHere.begin(), usedHere.end());
}

std::vector<std::shared_ptr<const DMXFeatureSpec>> makeCustomFeatureSpecs(
    const ZQPersonality& personality, const FineCustomCapabilities& fine,
    DMXFeatureSpecsCreationContext& context, CapabilitySet& used, const CustomSpecInitialiser& initialiser) {
  CustomSpecNumbering numbering;
  auto create = [&](const CustomCapabilityPairs& pairs) {
    makeCustomSpec(pairs, numbering, context, used, initialiser);
  };

  const std::vector<ZQCapabilityPtr> capabilities = personality.capabilities();  // canonical order
  for (std::size_t runStart = 0; runStart < capabilities.size();) {
    std::size_t runEnd = runStart + 1;
    while (runEnd < capabilities.size() &&
           capabilities[runEnd]->channel() == capabilities[runStart]->channel())
      ++runEnd;
    std::vector<ZQCapabilityPtr> left(capabilities.begin() + static_cast<std::ptrdiff_t>(runStart),
                                      capabilities.begin() + static_cast<std::ptrdiff_t>(runEnd));
    while (!left.empty()) {
      const ZQCapabilityPtr first = left.front();
      std::vector<ZQCapabilityPtr> group;
      std::vector<ZQCapabilityPtr> rest;
      for (auto& capability : left)
        (haveSameCondition(*first, *capability) ? group : rest).push_back(capability);
      handleCustomCapabilityGroup(group, fine, context.validationHelper, create);
      left = std::move(rest);
    }
    runStart = runEnd;
  }
  return std::move(numbering.customSpecs);
}

}  // namespace tarnovel
