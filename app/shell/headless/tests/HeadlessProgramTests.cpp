// The headless program refuses what it cannot play with a clear message and
// a failing status, leaves the file as it was, and stops its olad.

#include "app/dmx/tests/OLATestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>

namespace tarnovel {
namespace headless_program_tests {

struct ProgramRun {
  int status = -1;
  std::string errors;
};

// The program with the arguments, in a settings folder of its own.
ProgramRun runProgram(const std::filesystem::path& home, const std::string& arguments) {
  const auto errors = home / "stderr.txt";
  const std::string command = "TARNOVEL_HOME='" + home.string() + "' '" TARNOVEL_HEADLESS_PROGRAM "' " +
                              arguments + " >/dev/null 2>'" + errors.string() + "'";
  ProgramRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream text(errors);
  run.errors.assign(std::istreambuf_iterator<char>(text), {});
  return run;
}

std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HeadlessProgram, RefusesWhatItCannotPlayWithAClearMessage) {
  if (std::getenv("TARNOVEL_SEALED_NETWORK") == nullptr) GTEST_SKIP() << "starts olad: runs only sealed";
  test::TestFolder home;
  const auto damaged = home.path() / "Damaged.tarnovelproj";
  std::ofstream(damaged, std::ios::binary) << "bplist00 not a project at all";
  const std::string before = contentsOf(damaged);

  struct Case {
    const char* what;
    std::string arguments;
    int status;
    const char* says;
  };
  const std::vector<Case> cases{
      {"no project", "", 2, "usage:"},
      {"seconds that are no number", "'" + damaged.string() + "' soon", 2, "not a number of seconds"},
      {"a project that is not there", "'" + (home.path() / "Gone.tarnovelproj").string() + "' 1", 1,
       "Gone.tarnovelproj"},
      {"a damaged project", "'" + damaged.string() + "' 1", 1, "could not be opened"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = runProgram(home.path(), c.arguments);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.errors;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << c.what << ": " << run.errors;
  }
  EXPECT_EQ(contentsOf(damaged), before) << "the damaged file is left as it was";
}

}  // namespace headless_program_tests
}  // namespace tarnovel
