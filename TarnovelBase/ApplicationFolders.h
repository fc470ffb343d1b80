#pragma once

// The application's own folders inside its support folder, the demo
// projects, and the addresses of the product web site's pages.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

// The product web site (no trailing slash).
inline constexpr std::string_view kProductWebsiteBaseURL = "https://tarnovel.org";

// The application support folder ("Tarnovel" in the user's data folder),
// created when missing; a folder that cannot be made is logged
// ("ERROR: Could not create Application Support folder! Error: ...") and its
// location is still returned. The folders follow TARNOVEL_HOME at every call.
std::filesystem::path ZQApplicationSupportFolderURL();
// "OLA Configuration" and "Demo Projects" in the support folder (not created here).
std::filesystem::path ZQOLAConfigFilesDirectoryURL();
std::filesystem::path ZQDemoProjectsDirectoryURL();
// "Demo Project.tarnovelproj" and "Effects Showcase.tarnovelproj" in the demo folder.
std::vector<std::filesystem::path> ZQDemoProjectURLs();

// The site's pages in the user's language: the base address, "/", the
// localised language code ("WebsiteLanguageCode") and the page's path. Each
// is made once.
const std::string& tarnovelWebsiteURL();
const std::string& downloadsWebsiteURL();
const std::string& shortcutsWebsiteURL();
const std::string& fixtureLibraryWebsiteURL();
const std::string& supportedInterfacesWebsiteURL();
const std::string& fixtureProfileRequestURL();
const std::string& helpWebsiteURL();
const std::string& USBInterfacesHelpURL();
const std::string& networkInterfacesHelpURL();
// The crash-report receiver: the base address and "/crashed/" (no language).
const std::string& crashReportingURL();

}  // namespace tarnovel
