// Fixture profile files as the program uses them: read, each mode validated
// as the fixture editor does, each mode's DMX fixture spec built for a
// patched fixture, and frames written from its default and highlight payloads.

#include "FPStorage/LiveFixtureState.h"
#include "FixtureSpecs/DMXFixtureSpec.h"
#include "FixtureSpecs/FixtureValidator.h"
#include "fuzz/driver/FuzzTarget.h"
#include "profiles/ArchivedClasses.h"
#include "profiles/ZQFixtureProfileFileAccessor.h"
#include "profiles/ZQPersonality.h"

#include <algorithm>
#include <array>

using namespace tarnovel;

namespace {

constexpr std::size_t kModesTried = 8;

// A fixture patched with a mode of the profile, sized 3 by 2 when flexible.
class PatchedFixture final : public DMXFixtureInterface {
 public:
  PatchedFixture(std::shared_ptr<const ZQFixtureProfile> profile, std::int64_t mode, std::int64_t address)
      : profile_(std::move(profile)), mode_(mode), address_(address) {
    sized_ = profile_->isFlexible() ? profile_->applyingFlexWidth(3, 2) : profile_;
  }

  platform::UUID uuid() const override { return uuid_; }
  std::string shortName() const override { return "Fuzzed"; }
  std::int64_t numberOfBeams() const override { return sized_->numberOfBeams(); }
  std::int64_t beamType() const override { return 0; }
  double beamSpread() const override { return 15; }
  ClosedRange<double> panRangeInRadians() const override { return {-4.7, 4.7}; }
  ClosedRange<double> tiltRangeInRadians() const override { return {-2.3, 2.3}; }
  bool isDisabled() const override { return false; }
  bool ignoresMasterIntensity() const override { return false; }
  std::shared_ptr<const ZQFixtureProfile> profile() const override { return profile_; }
  std::shared_ptr<const ZQPersonality> personality() const override {
    return mode_ >= 0 && static_cast<std::size_t>(mode_) < sized_->numberOfPersonalities()
               ? sized_->personalityAtIndex(static_cast<std::size_t>(mode_))
               : nullptr;
  }
  std::int64_t personalityIndex() const override { return mode_; }
  std::int64_t flexWidth() const override { return 3; }
  std::int64_t flexHeight() const override { return 2; }
  std::int64_t address() const override { return address_; }
  std::int64_t footprint() const override {
    auto mode = personality();
    return mode ? static_cast<std::int64_t>(mode->footprint()) : 0;
  }
  bool isOnInputUniverse() const override { return false; }

 private:
  std::shared_ptr<const ZQFixtureProfile> profile_;
  std::shared_ptr<const ZQFixtureProfile> sized_;
  std::int64_t mode_;
  std::int64_t address_;
  platform::UUID uuid_ = platform::UUID::random();
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registerProfilesArchivedClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto profile = ZQFixtureProfileFileAccessor::readFixtureProfileFromData({data, size});
  if (!profile) return 0;
  const std::size_t modes = std::min((*profile)->numberOfPersonalities(), kModesTried);
  for (std::size_t mode = 0; mode < modes; ++mode)
    FixtureValidator validator(*profile, static_cast<std::int64_t>(mode));
  // One mode more than the profile has: a fixture of a project may name it.
  for (std::size_t mode = 0; mode <= modes; ++mode) {
    auto fixture = std::make_shared<PatchedFixture>(*profile, static_cast<std::int64_t>(mode),
                                                    static_cast<std::int64_t>(mode * 61 % 512));
    auto spec = DMXFixtureSpec::make(fixture, static_cast<std::int64_t>(mode), 1);
    if (!spec) continue;
    auto state = FixtureState::make(OutputDesignation::output, spec);
    std::array<std::uint8_t, DMXFixtureSpecOutputHelper::kUniverseSize> frame{};
    spec->writeFrame(frame, *state);
    spec->enumerateFeatureSpecs([&](const FeatureSpec& featureSpec, bool&) {
      featureSpec.writeHighlightPayload(state->node(FPCNodeSelector::fixture), *spec);
    });
    spec->writeFrame(frame, *state);
  }
  return 0;
}
