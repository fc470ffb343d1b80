#include "app/shell/tests/ShellFixture.h"

#include "platform/defaults/Defaults.h"
#include "platform/ui/Menu.h"

#include <gmock/gmock.h>

#include <QtWidgets/QWidget>

using namespace tarnovel;
using namespace tarnovel::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class SoftwareUpdateTests : public ShellTest {};

TEST_F(SoftwareUpdateTests, ChecksAreRefusedUntilStartUpHasFinished) {
  AppDelegate& delegate = makeDelegate();
  for (auto kind : {UpdateCheckKind::background, UpdateCheckKind::userInitiated}) {
    const auto refused = delegate.mayCheckForUpdates(delegate.updater(), kind);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().domain, "ZQErrorDomain");
    EXPECT_EQ(refused.error().code, 4);
    EXPECT_EQ(refused.error().localizedDescription, "");
  }
  launch();
  EXPECT_TRUE(delegate.mayCheckForUpdates(delegate.updater(), UpdateCheckKind::background).has_value());
}

TEST_F(SoftwareUpdateTests, TheFeedIsPerWebsiteLanguageOnTheBuildsHost) {
  EXPECT_EQ(feedAddress("updates.example.org", "de"), "https://updates.example.org/de/update");
  EXPECT_EQ(feedAddress("", "de"), std::nullopt);
  // This build names no host, so nothing is ever fetched.
  AppDelegate& delegate = makeDelegate();
  EXPECT_EQ(updateFeedHost(), "");
  EXPECT_EQ(delegate.updateFeedAddress(delegate.updater()), std::nullopt);
}

TEST_F(SoftwareUpdateTests, FeedParametersNameTheInstallationAndTheTestingChannel) {
  using platform::plist::Node;
  EXPECT_THAT(feedParameters(std::nullopt, std::nullopt), IsEmpty());
  EXPECT_THAT(feedParameters(std::nullopt, std::string()), IsEmpty());
  EXPECT_THAT(feedParameters(Node("2026.3"), std::string("beta")),
              ElementsAre(FeedParameter{"installationVersion", "2026.3", "installationVersion", "2026.3"},
                          FeedParameter{"beta", "true", "beta", "true"}));
  EXPECT_THAT(feedParameters(Node(42), std::nullopt),
              ElementsAre(FeedParameter{"installationVersion", "42", "installationVersion", "42"}));

  // Through the delegate: the information file has no installation mark.
  AppDelegate& delegate = makeDelegate();
  EXPECT_THAT(delegate.updateFeedParameters(delegate.updater(), false), IsEmpty());
  defaults().setString("AppcastParam", "nightly");
  EXPECT_THAT(delegate.updateFeedParameters(delegate.updater(), true),
              ElementsAre(FeedParameter{"nightly", "true", "nightly", "true"}));
  EXPECT_FALSE(delegate.showsUpdateVersionHistory());
}

TEST_F(SoftwareUpdateTests, TheApplicationsUpdaterNeverOffersToCheck) {
  ShellServiceProvider::install(nullptr);
  AppDelegate& delegate = makeDelegate();
  auto item = platform::ui::MenuItem::make("Check for Updates…", "checkForUpdates:");
  EXPECT_FALSE(application().validateItem(*item, &delegate));
  // Asked anyway, it checks nothing and nothing breaks.
  delegate.checkForUpdates();
  defaults().setString("UpdateFeedAddress", "https://old.example.org/feed");
  EXPECT_TRUE(delegate.updater().clearFeedAddressFromUserDefaults());
  EXPECT_FALSE(defaults().storedObjectForKey("UpdateFeedAddress").has_value());
}

TEST_F(SoftwareUpdateTests, TheMenuItemFollowsTheUpdater) {
  AppDelegate& delegate = makeDelegate();
  auto item = platform::ui::MenuItem::make("Check for Updates…", "checkForUpdates:");
  EXPECT_TRUE(application().validateItem(*item, &delegate));
  application().sendAction("checkForUpdates:", &delegate, nullptr);
  EXPECT_EQ(calls().back(), "updater.checkForUpdates");
}

}  // namespace
