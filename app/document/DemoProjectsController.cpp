#include "app/document/DemoProjectsController.h"

#include "app/document/Document.h"
#include "app/document/ServiceSlot.h"
#include "platform/defaults/Defaults.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

#include <QImage>

#include <fmt/format.h>
#include <array>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tarnovel {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 2> kDemoProjectNames{"Demo Project", "Effects Showcase"};

// A failure of one demo file, logged by the installer.
struct InstallFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

DemoProjectsController::DemoProjectsController(fs::path resources, fs::path demoProjects)
    : resources_(std::move(resources)), demoProjects_(std::move(demoProjects)) {}

DemoProjectsController& DemoProjectsController::sharedDemoProjectsController() {
  static DemoProjectsController controller(platform::findResource("DemoProjects"),
                                           platform::applicationSupportDirectory() / "Demo Projects");
  return controller;
}

std::vector<fs::path> DemoProjectsController::demoProjectURLs() const {
  std::vector<fs::path> urls;
  for (auto name : kDemoProjectNames)
    urls.push_back(demoProjects_ / (std::string(name) + "." + std::string(kProjectFileExtension)));
  return urls;
}

void DemoProjectsController::checkDemoProjects() {
  const auto installed = platform::Defaults::standard().stringForKey(kDemoProjectInstalledVersionKey);
  if (installed && *installed == kDemoProjectsVersion) {
    installDemoProjects();
  } else {
    resetDemoProjects();
  }
}

void DemoProjectsController::resetDemoProjects() {
  for (const auto& url : demoProjectURLs()) {
    std::error_code error;
    if (fs::exists(url, error)) archiveDemoProject(url);
  }
  installDemoProjects();
}

void DemoProjectsController::installDemoProjects() {
  const auto urls = demoProjectURLs();
  for (std::size_t n = 0; n < urls.size(); ++n) {
    Installed installed = Installed::alreadyThere;
    try {
      installed = installDemoProject(urls[n]);
    } catch (const InstallFailure& failure) {
      platform::Logger::main().error("Failed to install demo project at {}: {}", urls[n].string(),
                                     failure.what());
      continue;
    }
    if (installed == Installed::alreadyThere) continue;
    const fs::path thumbnail = resources_ / fmt::format("DemoProject{}Thumbnail.png", n + 1);
    auto image = std::make_shared<QImage>(QString::fromStdString(thumbnail.string()));
    if (image->isNull()) continue;
    if (auto services = ServiceSlot<ProjectSaveServices>::current()) services->storeSnapshot(urls[n], image);
  }
}

DemoProjectsController::Installed DemoProjectsController::installDemoProject(const fs::path& destination) {
  const fs::path source = resources_ / destination.filename();
  std::error_code error;
  if (!fs::is_regular_file(source, error))
    throw InstallFailure(
        fmt::format("Did not find demo project \"{}\" in application bundle.", destination.stem().string()));
  fs::create_directories(demoProjects_, error);
  if (error) throw InstallFailure(error.message());
  fs::copy_file(source, destination, fs::copy_options::none, error);
  if (error == std::errc::file_exists) return Installed::alreadyThere;
  // Any other failure leaves no usable copy: it is reported, and the
  // version stays unrecorded so that the next check tries again.
  if (error) throw InstallFailure(error.message());
  platform::Defaults::standard().setString(kDemoProjectInstalledVersionKey, kDemoProjectsVersion);
  return Installed::fresh;
}

void DemoProjectsController::archiveDemoProject(const fs::path& file) {
  const fs::path archive = demoProjects_ / "Archived Projects";
  std::error_code error;
  fs::create_directories(archive, error);
  const fs::path target = archive / platform::findUnusedFilename(file.filename().string(), archive);
  fs::rename(file, target, error);
  if (error)
    platform::Logger::main().error(
        "ERROR: Could not move Demo Project to Archived Projects folder. Here's the error: {}",
        error.message());
}

}  // namespace tarnovel
