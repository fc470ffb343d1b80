// The archived form of a sequence ("ZQSequence"), after the group's keys:
//   "repeatCount" "freezesAtEnd" "reversed" "autoreverses" "random"
//   "speed"                  the speed meta modifier (its neutral value when unset)
//   "beatMultiplier" "beatQuantum" "beatOffset" "holdDuration"
//   "crossfadeDuration"      fadeDuration
//   "fadeConfigurationData"  the curves' binary property list, unless default
//   "hasVariableFadeTimes"   allowsIndividualFadeTimes
//   "beatControlled" "smoothesFixtureMovements" "usesConstantFixtureMovementVelocity"
//   "active"                 the preview controller's state
// Older archives may hold "repeats" (true: without end, false: once), and
// files before 5.3 keep the curves as a keyed archive inside
// "fadeConfigurationData".

#include "app/playback/FadeConfiguration.h"
#include "app/playback/Sequence.h"
#include "platform/archive/CodableValues.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/log/Log.h"

#include <cmath>
#include <limits>

namespace tarnovel {

namespace {

// Archives store integers signed; a negative stored value is held at 0.
std::uint64_t unsignedValue(std::int64_t value) {
  return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

std::int64_t signedValue(std::uint64_t value) {
  return value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
             ? std::numeric_limits<std::int64_t>::max()
             : static_cast<std::int64_t>(value);
}

}  // namespace

void Sequence::encodeWithCoder(platform::KeyedArchiver& coder) const {
  std::optional<platform::Data> curvesData;
  if (!fadeConfiguration_->isDefault()) {
    auto encoded = fadeConfiguration_->propertyListData();
    if (!encoded) {
      platform::Logger::main().fault("*** Caught error while encoding FadeConfiguration: {}",
                                     encoded.error().description());
      // Written without its curves, the sequence would come back with others.
      coder.failWithError(platform::codingErrorAsError(encoded.error()));
    }
    curvesData = std::move(*encoded);
  }
  ZQPresetGroup::encodeWithCoder(coder);
  coder.encodeInt64(repeatCount_, "repeatCount");
  coder.encodeBool(freezesAtEnd_, "freezesAtEnd");
  coder.encodeBool(isReversed_, "reversed");
  coder.encodeBool(isAutoreversing_, "autoreverses");
  coder.encodeBool(isRandom_, "random");
  coder.encodeDouble(metaModifiers_->value(MetaModifier::speed), "speed");
  coder.encodeInt64(signedValue(beatMultiplier_), "beatMultiplier");
  coder.encodeInt64(signedValue(beatQuantum_), "beatQuantum");
  coder.encodeInt64(beatOffset_, "beatOffset");
  coder.encodeDouble(holdDuration_, "holdDuration");
  coder.encodeDouble(fadeDuration_, "crossfadeDuration");
  if (curvesData) coder.encodeData(*curvesData, "fadeConfigurationData");
  coder.encodeBool(allowsIndividualFadeTimes_, "hasVariableFadeTimes");
  coder.encodeBool(isBeatControlled_, "beatControlled");
  coder.encodeBool(smoothesFixtureMovements_, "smoothesFixtureMovements");
  coder.encodeBool(usesConstantFixtureMovementVelocity_, "usesConstantFixtureMovementVelocity");
  coder.encodeBool(archivedActiveState(), "active");
}

bool Sequence::initWithCoder(platform::KeyedUnarchiver& coder) {
  // The group's keys; its set-up makes the controllers, observers and hooks.
  if (!ZQPresetGroup::initWithCoder(coder)) return false;
  if (coder.containsValueForKey("repeats"))
    repeatCount_ = coder.decodeBool("repeats") ? 0 : 1;
  else
    repeatCount_ = coder.decodeInt64("repeatCount");
  freezesAtEnd_ = coder.decodeBool("freezesAtEnd");
  isReversed_ = coder.decodeBool("reversed");
  isAutoreversing_ = coder.decodeBool("autoreverses");
  isRandom_ = coder.decodeBool("random");
  const double speed = coder.decodeDouble("speed");
  if (std::isnan(speed))
    metaModifiers_->setValue(std::nullopt, MetaModifier::speed);
  else
    metaModifiers_->setValue(speed == 0 ? 1.0 : speed, MetaModifier::speed);
  const std::int64_t multiplier = coder.decodeInt64("beatMultiplier");
  setBeatMultiplier(multiplier == 0 ? 24 : unsignedValue(multiplier));
  if (coder.containsValueForKey("beatQuantum")) {
    setBeatQuantum(unsignedValue(coder.decodeInt64("beatQuantum")));
    setBeatOffset(coder.decodeInt64("beatOffset"));
  }
  if (coder.containsValueForKey("holdDuration")) holdDuration_ = coder.decodeDouble("holdDuration");
  fadeDuration_ = coder.decodeDouble("crossfadeDuration");
  if (platform::DecodingContext::boolean("ZQDocumentCreatedBefore5_3").value_or(false)) {
    if (auto data = coder.decodeData("fadeConfigurationData", platform::OnRefusal::readAsMissing))
      if (auto configuration = FadeConfiguration::fromLegacyArchiveData(*data))
        fadeConfiguration_ = configuration;
  } else if (auto data = coder.decodeData("fadeConfigurationData")) {
    if (auto configuration = FadeConfiguration::fromPropertyListData(*data))
      fadeConfiguration_ = std::move(*configuration);
    else
      platform::Logger::main().fault("*** Caught error while decoding FadeConfiguration: {}",
                                     configuration.error().description());
  }
  allowsIndividualFadeTimes_ = coder.decodeBool("hasVariableFadeTimes");
  isBeatControlled_ = coder.decodeBool("beatControlled");
  smoothesFixtureMovements_ = coder.decodeBool("smoothesFixtureMovements");
  usesConstantFixtureMovementVelocity_ = coder.decodeBool("usesConstantFixtureMovementVelocity");
  if (auto preview = controllerForPreview())
    preview->setActive(coder.decodeBool("active"), std::nullopt, std::nullopt);
  hookFadeConfiguration();
  // The controllers were made before the steps were read.
  tellControllersAboutSteps();
  return true;
}

}  // namespace tarnovel
