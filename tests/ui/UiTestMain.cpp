// The main of every user-interface test executable (see tests/ui/UiTest.h).

#include "platform/ui/Application.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>

#include <QtCore/QtGlobal>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

// The offscreen platform says for every window that it cannot raise it or
// pass size hints on; nothing a test can act on.
QtMessageHandler defaultHandler = nullptr;
void filterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (defaultHandler != nullptr) defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  defaultHandler = qInstallMessageHandler(filterMessages);
  // The offscreen platform unless the caller chose another (a person looking
  // at the windows under Xvfb sets QT_QPA_PLATFORM=xcb).
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // A home of the run's own: settings, logs and support files never touch
  // the user's.
  std::string pattern = (std::filesystem::temp_directory_path() / "tarnovel-ui-test-XXXXXX").string();
  const char* home = ::mkdtemp(pattern.data());
  if (home == nullptr) return 2;
  ::setenv("TARNOVEL_HOME", home, 1);
  ::testing::InitGoogleTest(&argc, argv);
  int status = 0;
  {
    const auto& factory = tarnovel::test::testApplicationFactory();
    auto application =
        factory ? factory(argc, argv) : std::make_unique<tarnovel::platform::ui::Application>(argc, argv);
    status = RUN_ALL_TESTS();
  }
  std::error_code error;
  std::filesystem::remove_all(home, error);
  return status;
}
