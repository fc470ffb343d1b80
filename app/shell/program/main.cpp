// The program: the application object, its delegate and its main menu, then
// the loop until the user quits.

#include "app/shell/AppDelegate.h"
#include "app/shell/Application.h"
#include "app/shell/MainMenu.h"
#include "app/shell/ModelServices.h"

#include "platform/log/Log.h"
#include "platform/log/Signpost.h"

int main(int argc, char** argv) {
  tarnovel::platform::enableSignpostsFromEnvironment();
  tarnovel::platform::enableLogFile();
  tarnovel::Application application(argc, argv);
  tarnovel::installModelServices();
  auto mainMenu = tarnovel::makeMainMenu();
  tarnovel::MainMenuController mainMenuController(*mainMenu);
  application.setMainMenu(mainMenu);
  int status = 0;
  {
    tarnovel::AppDelegate delegate;
    application.setDelegate(&delegate);
    // A second instance only shows its alert: it restores no windows and
    // writes nothing into the settings the running instance shares.
    status = delegate.isSecondInstance() ? application.exec() : application.run();
    application.setDelegate(nullptr);
  }
  application.setMainMenu(nullptr);
  return status;
}
