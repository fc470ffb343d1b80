#include "TarnovelBase/ApplicationFolders.h"

#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"

namespace tarnovel {

namespace fs = std::filesystem;

fs::path ZQApplicationSupportFolderURL() {
  fs::path folder = platform::applicationSupportDirectory();  // made when missing
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder))
      platform::Logger::main().error(
          "ERROR: Could not create Application Support folder! Error: {}",
          error ? error.message() : std::string("not a folder: ") + folder.string());
  }
  return folder;
}

fs::path ZQOLAConfigFilesDirectoryURL() {
  return ZQApplicationSupportFolderURL() / "OLA Configuration";
}

fs::path ZQDemoProjectsDirectoryURL() {
  return ZQApplicationSupportFolderURL() / "Demo Projects";
}

std::vector<fs::path> ZQDemoProjectURLs() {
  fs::path folder = ZQDemoProjectsDirectoryURL();
  return {folder / "Demo Project.tarnovelproj", folder / "Effects Showcase.tarnovelproj"};
}

namespace {

std::string localizedPage(std::string_view path) {
  return std::string(kProductWebsiteBaseURL) + "/" + platform::localizedString("WebsiteLanguageCode") +
         std::string(path);
}

}  // namespace

#define TARNOVEL_WEB_PAGE(function, path)                   \
  const std::string& function() {                           \
    static const std::string address = localizedPage(path); \
    return address;                                         \
  }

TARNOVEL_WEB_PAGE(tarnovelWebsiteURL, "")
TARNOVEL_WEB_PAGE(downloadsWebsiteURL, "/downloads")
TARNOVEL_WEB_PAGE(shortcutsWebsiteURL, "/shortcuts")
TARNOVEL_WEB_PAGE(fixtureLibraryWebsiteURL, "/fixtures")
TARNOVEL_WEB_PAGE(supportedInterfacesWebsiteURL, "/specs#interfaces")
TARNOVEL_WEB_PAGE(fixtureProfileRequestURL, "/fixtures/request")
TARNOVEL_WEB_PAGE(helpWebsiteURL, "/help")
TARNOVEL_WEB_PAGE(USBInterfacesHelpURL, "/help/troubleshooting#q=usb-interface-not-found")
TARNOVEL_WEB_PAGE(networkInterfacesHelpURL, "/help/troubleshooting#q=art-net-interface-not-found")

#undef TARNOVEL_WEB_PAGE

const std::string& crashReportingURL() {
  static const std::string address = std::string(kProductWebsiteBaseURL) + "/crashed/";
  return address;
}

}  // namespace tarnovel
