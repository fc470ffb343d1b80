#include "app/excon/actions/BeatActions.h"
#include "app/excon/model/Action.h"
#include "app/excon/model/Binding.h"
#include "app/excon/model/Trigger.h"
#include "app/playback/BeatClock.h"
#include "app/playback/BeatIntake.h"

#include <gtest/gtest.h>

using namespace tarnovel;

namespace beat_action_tests {

class BeatActionTest : public ::testing::Test {
 protected:
  BeatActionTest() {
    setBeatControls(controls);
    clock->intake().setTempo(120);
  }
  ~BeatActionTest() override {
    setBeatControls(nullptr);
    time.runUntilIdle();
  }
  static std::shared_ptr<Binding> binding(std::string type, std::optional<std::int64_t> minBPM = std::nullopt,
                                          std::optional<std::int64_t> maxBPM = std::nullopt) {
    platform::UserInfo parameters{{"type", platform::PropertyValue(std::move(type))}};
    if (minBPM) parameters["minBPM"] = platform::PropertyValue(*minBPM);
    if (maxBPM) parameters["maxBPM"] = platform::PropertyValue(*maxBPM);
    return Binding::make(MIDITrigger::initWithType(TriggerType::button), std::move(parameters));
  }
  BeatActionImpl make(std::string type, std::optional<std::int64_t> minBPM = std::nullopt,
                      std::optional<std::int64_t> maxBPM = std::nullopt,
                      FeedbackChangeHandler handler = nullptr) {
    return BeatActionImpl(*binding(std::move(type), minBPM, maxBPM)->action(), std::move(handler));
  }
  double now() const { return time.wallNow().timeIntervalSinceReferenceDate; }

  platform::VirtualScheduler time;
  std::shared_ptr<BeatClock> clock = BeatClock::make(time, platform::NotificationCenter::defaultCenter());
  std::shared_ptr<HeadlessBeatControls> controls = std::make_shared<HeadlessBeatControls>(clock);
};

TEST_F(BeatActionTest, HalvingAndDoublingStayWithinTheTempoRange) {
  auto doubling = make("DoubleBeat");
  auto halving = make("HalveBeat");
  EXPECT_TRUE(doubling.activate(now()));
  EXPECT_NEAR(clock->tempo(), 240, 0.001);
  doubling.activate(now());
  EXPECT_NEAR(clock->tempo(), 400, 0.001);
  EXPECT_TRUE(halving.activate(now()));
  EXPECT_NEAR(clock->tempo(), 200, 0.001);
  EXPECT_FALSE(halving.deactivate(now()));
  EXPECT_FALSE(halving.setValue(0.5, now()));
  EXPECT_EQ(halving.feedbackState(), 0.0);
  EXPECT_EQ(halving.feedbackAuxData(), std::nullopt);
}

TEST_F(BeatActionTest, TapsSetTheTempoFromTheirSpacing) {
  auto tap = make("TapBeat");
  EXPECT_TRUE(tap.activate(now()));
  time.advanceBy(platform::kNanosPerSecond / 2);
  EXPECT_TRUE(tap.activate(now()));
  time.advanceBy(platform::kNanosPerSecond / 2);
  tap.activate(now());
  EXPECT_NEAR(clock->tempo(), 120, 0.01);
  time.advanceBy(5 * platform::kNanosPerSecond);  // a pause starts new taps
  tap.activate(now());
  time.advanceBy(platform::kNanosPerSecond / 4);
  tap.activate(now());
  EXPECT_NEAR(clock->tempo(), 240, 0.01);
  auto aux = tap.feedbackAuxData();
  ASSERT_TRUE(aux);
  EXPECT_TRUE(aux->flashToBeat);
  EXPECT_EQ(aux->beatMultiplier, 24u);
  EXPECT_EQ(make("SyncDownbeat").feedbackAuxData()->beatMultiplier, 96u);
  EXPECT_EQ(tap.feedbackState(), 1.0);
}

TEST_F(BeatActionTest, AFaderSetsTheTempoWithinItsRangeAndShowsIt) {
  int changes = 0;
  auto fader = make("SetBeat", 60, 180, [&] { ++changes; });
  EXPECT_FALSE(fader.activate(now()));
  EXPECT_TRUE(fader.setValue(0.5, now()));
  EXPECT_NEAR(clock->tempo(), 120, 0.001);
  EXPECT_NEAR(fader.feedbackState(), 0.5, 1e-5);
  auto aux = fader.feedbackAuxData();
  ASSERT_TRUE(aux);
  EXPECT_EQ(aux->label, "BPM");
  EXPECT_EQ(aux->formattedValue, "120");
  EXPECT_EQ(aux->segmentDisplayValue, "120");
  EXPECT_FALSE(aux->flashToBeat);
  EXPECT_GT(changes, 0) << "tempo changes refresh the feedback";
  clock->intake().setTempo(300);
  EXPECT_EQ(fader.feedbackState(), 1.0) << "clamped to the range";
  fader.invalidate();
  const int before = changes;
  clock->intake().setTempo(100);
  EXPECT_EQ(changes, before);
}

TEST_F(BeatActionTest, UnusableActionsAndMissingControlsAreRefused) {
  struct Case {
    const char* what;
    std::string type;
    std::optional<std::int64_t> minBPM, maxBPM;
    ActionImplError error;
  };
  const Case cases[] = {
      {"other type", "Tempo", {}, {}, ActionImplError::unsupportedActionType},
      {"no range", "SetBeat", {}, {}, ActionImplError::invalidConfiguration},
      {"no maximum", "SetBeat", 60, {}, ActionImplError::invalidConfiguration},
      {"empty range", "SetBeat", 120, 120, ActionImplError::invalidConfiguration},
  };
  for (const auto& c : cases) {
    try {
      make(c.type, c.minBPM, c.maxBPM);
      ADD_FAILURE() << c.what << ": made";
    } catch (const ActionImplException& e) {
      EXPECT_EQ(e.error, c.error) << c.what;
    }
  }
  setBeatControls(nullptr);
  EXPECT_FALSE(make("TapBeat").activate(now()));
  EXPECT_FALSE(make("SetBeat", 60, 180).setValue(0.5, now()));
}

}  // namespace beat_action_tests
