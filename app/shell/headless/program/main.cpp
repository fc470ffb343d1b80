// The application without a window: plays a project into OLA until it is
// told to stop (SIGINT, SIGTERM) or the given seconds have passed.
//
//   tarnovel-headless Show.tarnovelproj [seconds]

#include "app/shell/headless/HeadlessShell.h"

#include "platform/defaults/Defaults.h"
#include "platform/log/Log.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

volatile std::sig_atomic_t gStopRequested = 0;

void requestStop(int) {
  gStopRequested = 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s PROJECT [SECONDS]\n", argv[0]);
    return 2;
  }
  double seconds = -1;
  if (argc == 3) {
    char* end = nullptr;
    seconds = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !(seconds >= 0)) {
      std::fprintf(stderr, "%s: not a number of seconds: %s\n", argv[0], argv[2]);
      return 2;
    }
  }
  tarnovel::platform::enableLogFile();
  struct sigaction action {};
  action.sa_handler = requestStop;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  auto shell = tarnovel::HeadlessShell::start(tarnovel::platform::Defaults::standard());
  if (!shell->waitForOLA(30)) {
    std::fprintf(stderr, "%s: OLA did not start; see the OLA log.\n", argv[0]);
    shell->stop(15);
    return 1;
  }
  auto project = shell->openProject(argv[1]);
  if (!project) {
    std::fprintf(stderr, "%s: %s\n", argv[0], project.error().debugDescription().c_str());
    shell->stop(15);
    return 1;
  }
  // A day when no time is given: the loop ends on a signal.
  shell->runUntil([] { return gStopRequested != 0; }, seconds >= 0 ? seconds : 86400.0 * 365);
  return shell->stop(15) ? 0 : 1;
}
