#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tarnovel::platform;

TEST(Log, SharedLoggersHaveTheirCategories) {
  EXPECT_EQ(Logger::main().category(), "Main");
  EXPECT_EQ(Logger::midi().category(), "MIDI");
  EXPECT_EQ(Logger::crawler().category(), "Crawler");
  EXPECT_EQ(Logger::ui().category(), "UI");
  EXPECT_EQ(&Logger::named("output"), &Logger::named("output"));
}

TEST(Log, FirstUseFromManyThreadsCreatesOneLogger) {
  std::vector<const Logger*> seen(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = &Logger::named("race-category"); });
  for (auto& t : threads) t.join();
  for (auto* logger : seen) EXPECT_EQ(logger, seen[0]);
}

TEST(Log, CaptureSeesCategoryLevelAndMessage) {
  LogCapture capture;
  Logger::named("file_io").error("*** ERROR: could not write {}", "x.plist");
  auto records = capture.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].category, "file_io");
  EXPECT_EQ(records[0].level, LogLevel::error);
  EXPECT_EQ(records[0].message, "*** ERROR: could not write x.plist");
}

TEST(SoftAssert, FailureWritesOneLiteralLineAndContinues) {
  LogCapture capture;
  softAssert(true, "never");
  EXPECT_TRUE(capture.records().empty());

  std::string x = "x";
  softAssert(false, x, 3);
  softAssert(false, "100% %@ %s");
  auto records = capture.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(records[0].message.starts_with("*** platform/log/tests/LogTests.cpp:"));
  EXPECT_TRUE(records[0].message.ends_with(": Assertion failed: x 3")) << records[0].message;
  EXPECT_TRUE(records[1].message.ends_with(": Assertion failed: 100% %@ %s")) << records[1].message;
}

TEST(SoftAssert, GivesTheConditionSoThatTheCallerCanMakeNothing) {
  LogCapture capture;
  EXPECT_TRUE(softAssert(true, "never"));
  EXPECT_FALSE(softAssert(false, "Index", 3, "is past the last of", 2));
  EXPECT_TRUE(capture.contains("Assertion failed: Index 3 is past the last of 2"));
}

TEST(AssertionsDeathTest, FatalLogsAndStops) {
  EXPECT_DEATH(fatal("Subclasses must override this!"), "Subclasses must override this!");
}
