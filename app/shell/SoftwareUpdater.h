#pragma once

// Software updates. An updater reads an update feed, offers new versions and
// installs them; the application delegate configures it and answers its
// questions (SoftwareUpdaterDelegate). There is no update framework on this
// platform: the application's updater is the null updater, which never
// checks, never downloads and whose menu item never validates. The feed's
// host is the build setting TARNOVEL_UPDATE_FEED_HOST, empty by default, and
// without a host there is no feed address at all.
//
// An updater that does download must install only what it has verified
// (a signature over the archive checked against a key built into the
// application) before anything of it runs.
//
// Main thread only.

#include "platform/core/Error.h"
#include "platform/plist/PropertyList.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class SoftwareUpdater;

// One parameter the updater adds to the feed request; display key and value
// are what it shows the user when it asks to send them.
struct FeedParameter {
  std::string key;
  std::string value;
  std::string displayKey;
  std::string displayValue;
  friend bool operator==(const FeedParameter&, const FeedParameter&) = default;
};

enum class UpdateCheckKind { userInitiated, background, informationOnly };

class SoftwareUpdaterDelegate {
 public:
  virtual ~SoftwareUpdaterDelegate() = default;
  virtual std::optional<std::string> updateFeedAddress(SoftwareUpdater& updater) = 0;
  // Refused with an error: the updater skips this check and tries again on
  // its next schedule.
  virtual std::expected<void, platform::Error> mayCheckForUpdates(SoftwareUpdater& updater,
                                                                  UpdateCheckKind kind) = 0;
  virtual std::vector<FeedParameter> updateFeedParameters(SoftwareUpdater& updater,
                                                          bool sendingSystemProfile) = 0;
  // The updater is about to quit the application to install.
  virtual void updaterWillRelaunch(SoftwareUpdater& updater) = 0;
  virtual bool showsUpdateVersionHistory() const = 0;
};

class SoftwareUpdater {
 public:
  explicit SoftwareUpdater(SoftwareUpdaterDelegate& delegate) : delegate_(delegate) {}
  virtual ~SoftwareUpdater() = default;

  virtual void setSendsSystemProfile(bool sends) = 0;
  virtual void setAutomaticallyChecksForUpdates(bool checks) = 0;
  // Removes a feed address that an earlier version left in the user
  // defaults; true when there was one.
  virtual bool clearFeedAddressFromUserDefaults() = 0;
  virtual void checkForUpdates() = 0;
  // Whether the "check for updates" menu item may be used now.
  virtual bool validatesCheckForUpdatesItem() const = 0;

  SoftwareUpdaterDelegate& delegate() const { return delegate_; }

 private:
  SoftwareUpdaterDelegate& delegate_;
};

// The application's updater here: checks nothing, downloads nothing.
class NullSoftwareUpdater final : public SoftwareUpdater {
 public:
  using SoftwareUpdater::SoftwareUpdater;
  void setSendsSystemProfile(bool) override {}
  void setAutomaticallyChecksForUpdates(bool) override {}
  bool clearFeedAddressFromUserDefaults() override;
  void checkForUpdates() override;
  bool validatesCheckForUpdatesItem() const override { return false; }
};

// The feed server's host from the build (empty: no feed).
std::string updateFeedHost();
// The feed of a website language on a host: "https://<host>/<code>/update";
// none without a host.
std::optional<std::string> feedAddress(std::string_view host, std::string_view languageCode);

// The parameters of the feed request: the installation's version mark from
// the information file (a string as it is, a number in decimal), then the
// testing channel of the "AppcastParam" setting (its name, value "true").
std::vector<FeedParameter> feedParameters(const std::optional<platform::plist::Node>& installationVersion,
                                          const std::optional<std::string>& appcastParam);

}  // namespace tarnovel
