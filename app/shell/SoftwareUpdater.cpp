#include "app/shell/SoftwareUpdater.h"

#include "platform/defaults/Defaults.h"
#include "platform/log/Log.h"
#include "platform/ui/UiServices.h"

#include <fmt/core.h>

namespace tarnovel {

namespace {
// Where an earlier version's updater kept a feed address of its own.
constexpr const char* kStoredFeedAddressKey = "UpdateFeedAddress";
}  // namespace

bool NullSoftwareUpdater::clearFeedAddressFromUserDefaults() {
  platform::Defaults* defaults = platform::ui::uiServices().defaults;
  if (defaults == nullptr || !defaults->storedObjectForKey(kStoredFeedAddressKey)) return false;
  defaults->removeObjectForKey(kStoredFeedAddressKey);
  return true;
}

void NullSoftwareUpdater::checkForUpdates() {
  platform::Logger::main().notice("This build has no software updater; nothing is checked.");
}

std::string updateFeedHost() {
  return TARNOVEL_UPDATE_FEED_HOST;
}

std::optional<std::string> feedAddress(std::string_view host, std::string_view languageCode) {
  if (host.empty()) return std::nullopt;
  return fmt::format("https://{}/{}/update", host, languageCode);
}

std::vector<FeedParameter> feedParameters(const std::optional<platform::plist::Node>& installationVersion,
                                          const std::optional<std::string>& appcastParam) {
  std::vector<FeedParameter> parameters;
  if (installationVersion) {
    std::optional<std::string> text;
    if (const auto* string = installationVersion->get<std::string>())
      text = *string;
    else if (const auto* integer = installationVersion->get<std::int64_t>())
      text = std::to_string(*integer);
    else if (const auto* unsignedInteger = installationVersion->get<std::uint64_t>())
      text = std::to_string(*unsignedInteger);
    else if (const auto* real = installationVersion->get<double>())
      text = fmt::format("{}", *real);
    if (text) parameters.push_back({"installationVersion", *text, "installationVersion", *text});
  }
  if (appcastParam && !appcastParam->empty())
    parameters.push_back({*appcastParam, "true", *appcastParam, "true"});
  return parameters;
}

}  // namespace tarnovel
