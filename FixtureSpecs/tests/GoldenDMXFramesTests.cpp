// Golden DMX frames: the bytes each built-in profile and each kind of
// channel puts into the universe, one row per payload change. A row shows
// the payload change and then the shown channels of the frame in hex.

#include "DMXTestSupport.h"
#include "FixtureSpecs/FPCNode+More.h"
#include "TarnovelBase/Gobo.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"
#include "profiles/tools/BuiltInFixtureProfileDefinitions.h"

#include <gtest/gtest.h>

#include <numbers>

namespace tarnovel {
namespace {

using testing::GoldenFrames;
using testing::goldenTable;

constexpr double kDegree = std::numbers::pi / 180;

std::shared_ptr<ZQFixtureProfile> builtIn(std::string_view fileName) {
  for (const auto& definition : builtInFixtureProfileDefinitions())
    if (definition.fileName == fileName) return definition.make();
  ADD_FAILURE() << "No built-in profile " << fileName;
  return nullptr;
}

Gobo gobo(std::string_view identifier) { return *Gobo::initFromIdentifier(identifier, 0); }

template <class Enum>
std::int8_t code(Enum value) {
  return static_cast<std::int8_t>(value);
}

// ---- Spot 250, standard mode: 16-bit pan and tilt, speed, wheels,
// rotation and indexing sharing a channel, prism, focus, and the command
// channel.

TEST(GoldenDMXFrames, Spot250Standard) {
  GoldenFrames golden(builtIn(BuiltInFixtureProfiles::kMovingHead), 0, 20);
  golden.step("highlight", [](GoldenFrames& g) { g.writeHighlightPayloads(); });
  golden.step("pan 90 tilt 45", [](GoldenFrames& g) {
    g.fixtureNode().modifyPanTiltPayload([](PanTiltPayload& p) {
      p.panAngle = 90 * kDegree;
      p.tiltAngle = 45 * kDegree;
    });
  });
  golden.step("vector speed 0.5", [](GoldenFrames& g) {
    g.fixtureNode().setSpeedPayload({code(SpeedMode::vector), 0.5});
  });
  golden.step("gobo Star", [](GoldenFrames& g) {
    g.fixtureNode().modifyGoboWheel0Payload([](GoboWheelPayload& p) { p.gobo = gobo("builtin.Star"); });
  });
  golden.step("gobo indexed 90", [](GoldenFrames& g) {
    g.fixtureNode().modifyGoboWheel0Payload([](GoboWheelPayload& p) {
      p.goboRotationMode = code(GoboRotationMode::indexed);
      p.goboAngle = 90;  // degrees
    });
  });
  golden.step("gobo rotating cw", [](GoldenFrames& g) {
    g.fixtureNode().modifyGoboWheel0Payload([](GoboWheelPayload& p) {
      p.goboRotationMode = code(GoboRotationMode::rotatingCW);
      p.goboRotationSpeed = 0.5;
    });
  });
  golden.step("gobo shaking", [](GoldenFrames& g) {
    g.fixtureNode().modifyGoboWheel0Payload([](GoboWheelPayload& p) { p.goboShakeMode = code(GoboShakeMode::shaking); });
  });
  golden.step("prism 3 rotating", [](GoldenFrames& g) {
    g.fixtureNode().setPrismWheel0Payload(
        {static_cast<std::int64_t>(PrismType::threeFacet), code(PrismRotationMode::rotatingCCW), 0.5, 0});
  });
  golden.step("focus 0.25", [](GoldenFrames& g) { g.fixtureNode().setFocusPayload({0.25}); });
  golden.step("command 3 held", [](GoldenFrames& g) {
    g.fixtureNode().setCommandPayload({3});
    g.state().commandActive = true;
  });
  golden.step("command released", [](GoldenFrames& g) {
    g.state().commandActive = false;
    g.fixtureNode().setCommandPayload({0});
  });
  EXPECT_EQ(golden.table(), goldenTable({}));
}

}  // namespace
}  // namespace tarnovel
