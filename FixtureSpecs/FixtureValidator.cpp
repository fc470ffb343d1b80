#include "FixtureSpecs/FixtureValidator.h"

#include "FixtureSpecs/DMXFixtureSpec.h"
#include "profiles/ZQFixtureProfile.h"

namespace tarnovel {

FixtureValidator::FixtureValidator(const std::shared_ptr<const ZQFixtureProfile>& profile,
                                   std::int64_t personalityIndex) {
  DMXFixtureSpecValidationHelper collector;
  {
    DMXFixtureSpec spec(nullptr, profile, personalityIndex, 0, 0,
                        profile ? profile->description() : std::string(), &collector);
    hasModeCapability_ = spec.modeSpec() != nullptr;
  }
  result_ = std::move(collector.result);
}

}  // namespace tarnovel
