#include "platform/log/Signpost.h"

#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace tarnovel::platform;

TEST(Signposts, BoolValueOfText) {
  struct Case {
    const char* text;
    bool value;
  } cases[] = {{"1", true},      {"YES", true},  {"true", true}, {"  +007", true},
               {"y", true},      {"0", false},   {"NO", false},  {"", false},
               {"false", false}, {"000", false}, {"-0", false},  {"abc", false}};
  for (auto c : cases) EXPECT_EQ(boolValueOfText(c.text), c.value) << c.text;
}

TEST(Signposts, OffByDefaultAndEnvironmentFalseKeepsThemOff) {
  ::unsetenv("ZQ_ENABLE_SIGNPOSTS");
  EXPECT_FALSE(enableSignpostsFromEnvironment());
  ::setenv("ZQ_ENABLE_SIGNPOSTS", "0", 1);
  EXPECT_FALSE(enableSignpostsFromEnvironment());
  ::unsetenv("ZQ_ENABLE_SIGNPOSTS");
  EXPECT_FALSE(Signposter::output().isEnabled());
  std::size_t before = recordedSignpostCount();
  auto interval = Signposter::output().beginInterval("2_generate_dmx");
  Signposter::output().endInterval(interval);
  Signposter::output().emitEvent("drop_frame");
  EXPECT_EQ(recordedSignpostCount(), before);
}

TEST(Signposts, RecordedIntervalsAreWrittenAsTraceEvents) {
  setSignpostsEnabled(true);
  { SignpostScope scope(Signposter::output(), "1_update_fx_states"); }
  Signposter::stageGraphics().emitEvent("stage_pulse");
  setSignpostsEnabled(false);

  auto path =
      std::filesystem::temp_directory_path() / ("tarnovel-trace-" + std::to_string(::getpid()) + ".json");
  ASSERT_EQ(writeSignpostTrace(path), path);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string json = text.str();
  EXPECT_NE(json.find(R"("name":"1_update_fx_states","cat":"output","ph":"X")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("name":"stage_pulse","cat":"stage_graphics","ph":"i")"), std::string::npos);
  EXPECT_TRUE(json.starts_with("{\"traceEvents\":["));
  std::filesystem::remove(path);
}
