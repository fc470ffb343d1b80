#include "app/excon/bindings/ActionImpl.h"
#include "app/excon/bindings/TriggerState.h"
#include "app/excon/model/Action.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace tarnovel;

namespace trigger_state_tests {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TriggerStateTest, EqualWithinAThousandthOrBothNaN) {
  struct Case {
    double a, b;
    bool equal;
  } cases[] = {{0.0004, 0.0, true}, {0.002, 0.0, false}, {1.0, 0.9995, true},
               {kNaN, kNaN, true},  {kNaN, 0.0, false},  {0.0, kNaN, false}};
  for (const auto& c : cases)
    EXPECT_EQ(TriggerState{c.a} == TriggerState{c.b}, c.equal) << c.a << " vs " << c.b;
}

TEST(TriggerStateTest, DebugTextsShowStateAndSignedSteps) {
  EXPECT_EQ(TriggerState{0.5}.debugDescription(), "[On 50%]");
  EXPECT_EQ(TriggerState{-0.5}.debugDescription(), "[Off -50%]");
  EXPECT_EQ(TriggerState{0.0}.debugDescription(), "[Off 0%]");
  EXPECT_EQ(TriggerStateChange::isActive(true).debugDescription(), "On");
  EXPECT_EQ(TriggerStateChange::isActive(false).debugDescription(), "Off");
  EXPECT_EQ(TriggerStateChange::value(0.25).debugDescription(), "25%");
  EXPECT_EQ(TriggerStateChange::valueChange(0.05).debugDescription(), "+5%");
  EXPECT_EQ(TriggerStateChange::valueChange(-0.05).debugDescription(), "-5%");
}

TEST(TriggerStateTest, LocalizedDescriptionIsOnOffForButtonsAndPercentOtherwise) {
  EXPECT_EQ(TriggerState{1.0}.localizedDescription(TriggerType::button), "On");
  EXPECT_EQ(TriggerState{0.0}.localizedDescription(TriggerType::button), "Off");
  EXPECT_EQ(TriggerState{0.5}.localizedDescription(TriggerType::fader), "50%");
  EXPECT_EQ(TriggerState{0.25}.localizedDescription(TriggerType::wheel), "25%");
}

TEST(TriggerStateTest, AbsentAuxFieldDiffersFromEmptyOne) {
  TriggerFeedbackAuxData absent;
  TriggerFeedbackAuxData empty;
  empty.label = "";
  EXPECT_NE(absent, empty);
  EXPECT_NE(std::optional<TriggerFeedbackAuxData>{}, std::optional<TriggerFeedbackAuxData>{absent});
  TriggerFeedbackAuxData blinking = absent;
  blinking.blink = true;
  EXPECT_NE(absent, blinking);
}

TEST(TriggerStateTest, ResultIsDecidedByTheFirstChangeAlone) {
  using R = TriggerEvaluationAndActionResult;
  const ChangeOutcome did{true, true, false};
  const ChangeOutcome idle{false, true, false};
  const ChangeOutcome placeholder{false, true, true};
  const ChangeOutcome missing{false, false, false};
  struct Case {
    std::optional<std::vector<ChangeOutcome>> outcomes;
    R expected;
  } cases[] = {
      {std::nullopt, R::mismatch},
      {std::vector<ChangeOutcome>{}, R::noEffect},
      {std::vector{did, idle}, R::didPerform},
      {std::vector{idle, did}, R::noEffect},
      {std::vector{placeholder, did}, R::invalidAction},
      {std::vector{missing}, R::noEffect},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(combineEvaluationResult(cases[i].outcomes), cases[i].expected) << "case " << i;
}

TEST(ActionImplFactoryTest, LooksTypesUpByExactName) {
  struct Case {
    const char* type;
    const char* className;
  } cases[] = {
      {"PauseResumeCuelist", "CuelistActionImpl"},
      {"NextCue", "CuelistActionImpl"},
      {"PreviousCue", "CuelistActionImpl"},
      {"StartStopCuelist", "CuelistActionImpl"},
      {"XfadeCuelist", "CuelistXfadeActionImpl"},
      {"PreviousNextCue", "CpanFrameNavigationActionImpl"},
      {"SetBeat", "BeatActionImpl"},
      {"Shift", "ShiftActionImpl"},
      {"None", "NoActionImpl"},
      {"", "NoActionImpl"},
      {"togglepreset", "NoActionImpl"},
      {"TogglePreset ", "NoActionImpl"},
  };
  for (const auto& c : cases) EXPECT_EQ(ActionImplFactory::makeActionImplType(c.type), c.className) << c.type;
}

TEST(ActionImplFactoryTest, UnservedOrRefusedActionsGetThePlaceholder) {
  Action unknown({{"type", std::string("Bogus")}});
  Action untyped;
  Action beat({{"type", std::string("SetBeat")}});
  // No beat implementation is registered yet: the placeholder serves it.
  for (const Action* action : {&unknown, &untyped, &beat}) {
    auto impl = ActionImplFactory::makeActionImpl(*action, [] {});
    ASSERT_TRUE(impl);
    EXPECT_FALSE(impl->hasAction());
    EXPECT_EQ(impl->description(), "(no action)");
    EXPECT_FALSE(impl->activate(0));
    EXPECT_FALSE(impl->setValue(0.5, 0));
    EXPECT_EQ(impl->feedbackState(), 0.0);
    EXPECT_FALSE(impl->feedbackAuxData());
  }

  // An initialiser that refuses its parameters ends in the placeholder too.
  ActionImplFactory::registerImplementation(
      "BeatActionImpl", [](const Action&, FeedbackChangeHandler) -> std::unique_ptr<ActionImpl> {
        throw ActionImplException{ActionImplError::invalidConfiguration};
      });
  EXPECT_FALSE(ActionImplFactory::makeActionImpl(beat, [] {})->hasAction());
  ActionImplFactory::unregisterImplementation("BeatActionImpl");
}

}  // namespace trigger_state_tests
