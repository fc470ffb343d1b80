// The offer to unload the FTDI USB serial driver before OLA starts, with the
// unloading itself replaced (tests never run the privilege prompt), and the
// loaded-driver check over a module folder of the test's own.

#include "app/dmx/ZQOLAAlerts.h"
#include "app/dmx/ZQOLAKEXTsHelper.h"
#include "app/dmx/tests/OLATestSupport.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;

TEST(ZQOLAKEXTsHelper, AsksOnlyWithAnFTDIOutputOnAndUnloadsOnlyOnConsent) {
  const struct {
    const char* name;
    bool dontUnload;
    bool FTDIOutputs;
    std::optional<std::size_t> answer;  // none: no presenter, the headless answer
    std::size_t alerts;
    int unloads;
  } cases[] = {
      {"setting says never", true, true, 0, 0, 0},
      {"no FTDI output on", false, false, 0, 0, 0},
      {"the user continues", false, true, 0, 1, 1},
      {"the user cancels", false, true, 1, 1, 0},
      {"no user interface", false, true, std::nullopt, 0, 0},
  };
  for (const auto& row : cases) {
    TestFolder folder;
    platform::Defaults defaults(folder.path() / "settings.plist");
    ZQOLALog log(folder.path() / "Tarnovel OLA.log");
    defaults.setBool("DontUnloadFTDIDrivers", row.dontUnload);
    ZQOLAKEXTsHelper helper(defaults, log);
    helper.enablesFTDIOutputs = [&] { return row.FTDIOutputs; };
    std::shared_ptr<ZQOLAHeadlessAlertPolicy> policy;
    if (row.answer) {
      policy = std::make_shared<ZQOLAHeadlessAlertPolicy>([&](const ZQOLAAlert&) { return *row.answer; });
      helper.alertPresenter = policy;
    }
    int unloads = 0;
    helper.unloadDrivers = [&] { return ++unloads > 0; };
    bool proceeded = false;
    helper.checkKEXTsStateWithCompletionHandler([&] { proceeded = true; });

    EXPECT_TRUE(proceeded) << row.name;
    EXPECT_EQ(policy ? policy->shown().size() : 0u, row.alerts) << row.name;
    EXPECT_EQ(unloads, row.unloads) << row.name;
    if (policy && !policy->shown().empty()) {
      EXPECT_EQ(policy->shown()[0].messageKey, "DisableAppleFTDIDriversAlert-Message");
      EXPECT_EQ(policy->shown()[0].buttonKeys,
                (std::vector<std::string>{"DisableAppleFTDIDriversAlert-ContinueButton", "Cancel"}));
    }
  }
}

TEST(ZQOLAKEXTsHelper, ADriverIsLoadedWhenItsModuleFolderExistsAndOnlyPlainNamesAreLookedUp) {
  TestFolder folder;
  std::filesystem::create_directories(folder.path() / "module" / "ftdi_sio");
  std::filesystem::create_directories(folder.path() / "outside");
  EXPECT_TRUE(ZQOLAKEXTsHelper::isDriverLoaded("ftdi_sio", folder.path() / "module"));
  EXPECT_FALSE(ZQOLAKEXTsHelper::isDriverLoaded("usbserial", folder.path() / "module"));
  EXPECT_FALSE(ZQOLAKEXTsHelper::isDriverLoaded("../outside", folder.path() / "module"));
  EXPECT_FALSE(ZQOLAKEXTsHelper::isDriverLoaded("", folder.path() / "module"));
}
