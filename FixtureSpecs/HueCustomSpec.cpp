#include "FixtureSpecs/HueCustomSpec.h"

#include "FixtureSpecs/DMXCustomOptionSpec.h"
#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "FixtureSpecs/FixtureSpecError.h"
#include "HueOutput/values/HueRequest.h"
#include "platform/core/UTF8.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/Unicode.h"

#include <algorithm>

namespace tarnovel {

namespace {

constexpr std::string_view kNoEffect = "no_effect";
constexpr std::size_t kMaximumCfIndex = 39;

bool isNoEffect(std::string_view effectName) {
  return platform::lowercased(effectName) == kNoEffect;
}

// Underscores become spaces; each word (delimited by white space) starts
// upper-case and goes on lower-case.
std::string capitalizedWords(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  bool atWordStart = true;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = platform::decodeUTF8(text, i);
    if (c == U'_') c = U' ';
    bool isSpace =
        c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0xA0 || c == 0x2028 || c == 0x2029;
    platform::appendUTF8(result, isSpace       ? c
                                 : atWordStart ? platform::uppercaseCodePoint(c)
                                               : platform::lowercaseCodePoint(c));
    atWordStart = isSpace;
  }
  return result;
}

}  // namespace

std::string_view stringValue(HueCustomFeatureSubtype subtype) {
  switch (subtype) {
    case HueCustomFeatureSubtype::effects:
      return "effects";
  }
  return "effects";
}

// ---- Options

HueCustomOptionSpec::HueCustomOptionSpec(std::string effectName)
    : effectName_(std::move(effectName)), name_(displayName(effectName_)) {}

std::string HueCustomOptionSpec::displayName(std::string_view effectName) {
  if (isNoEffect(effectName)) return platform::localizedString("BuiltInEffectOff");
  return capitalizedWords(effectName);
}

const ZQCustomOptionSpec::DisplayValueFormatter& HueCustomOptionSpec::displayValueFormatter() const {
  static const DisplayValueFormatter formatter = [](double value) {
    return DMXCustomOptionSpec::percentageText(value);
  };
  return formatter;
}

const ZQCustomOptionSpec::UserInputTranslation& HueCustomOptionSpec::userInputTranslation() const {
  static const UserInputTranslation translation = [](std::string_view) { return -1.0; };
  return translation;
}

// ---- The effects feature

HueCustomSpec::HueCustomSpec(const Feature& feature, const platform::CodingDictionary&,
                             const std::vector<std::string>& optionNames, std::size_t cfIndex)
    : HueFeatureSpec(feature), cfIndex_(cfIndex) {
  if (cfIndex > kMaximumCfIndex) throw FixtureSpecError::internalInconsistency("Bad cfIndex.");
  if (optionNames.empty()) throw FixtureSpecError::featureNotSupported();
  std::string suffix = "--" + std::string(stringValue(HueCustomFeatureSubtype::effects));
  if (!feature.isCustom() || !feature.customIdentifier().ends_with(suffix)) {
    throw FixtureSpecError::featureNotSupported();
  }

  name_ = platform::localizedString("FeatureName-BuiltInEffect");
  hueOptions_.reserve(optionNames.size());
  options_.reserve(optionNames.size());
  for (const std::string& optionName : optionNames) {
    auto option = std::make_shared<const HueCustomOptionSpec>(optionName);
    options_.push_back(option);
    hueOptions_.push_back(std::move(option));
  }
  auto noEffect =
      std::ranges::find_if(hueOptions_, [](const auto& option) { return isNoEffect(option->effectName()); });
  defaultOptionIndex_ = noEffect == hueOptions_.end() ? 0 : noEffect - hueOptions_.begin();
}

std::uint8_t HueCustomSpec::featureMaskBit() const {
  return customFeatureSlot(cfIndex_);
}

void HueCustomSpec::writeLightState(HueRequest& request, FixtureStateInterface& fixtureState) const {
  std::int64_t optionIndex = fixtureState.node(FPCNodeSelector::fixture).payload(cfIndex_).value.optionIndex;
  if (optionIndex < 0 || static_cast<std::uint64_t>(optionIndex) >= hueOptions_.size()) return;
  request.effect = hueOptions_[static_cast<std::size_t>(optionIndex)]->effectName();
}

void HueCustomSpec::writeHighlightPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  node.setCustomPayload(CustomPayload{CustomValue{defaultOptionIndex_, 0}}, cfIdentifier(), fixtureSpec);
}

void HueCustomSpec::writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  writeHighlightPayload(node, fixtureSpec);
}

void HueCustomSpec::writeZeroPayload(FPCNode& node) const {
  if (auto* sessionNode = dynamic_cast<SessionFPCNode*>(&node))
    sessionNode->setPayload(cfIndex_, CustomPayload::zero);
}

}  // namespace tarnovel
