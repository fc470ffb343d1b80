#pragma once

// The two demo projects: the application ships them among its resources and
// keeps working copies in the user's "Demo Projects" folder, where the
// welcome window offers them. A check installs missing copies; a new
// demo-project version or the user's reset moves the existing copies aside
// into "Archived Projects" (never deleting them) and installs fresh ones,
// each with its thumbnail stored as the project's snapshot.
//
//   DemoProjectsController::sharedDemoProjectsController().checkDemoProjects();
//
// Threads: the main thread, synchronously.

#include <filesystem>
#include <string_view>
#include <vector>

namespace tarnovel {

inline constexpr std::string_view kDemoProjectsVersion = "5.3";
inline constexpr std::string_view kDemoProjectInstalledVersionKey = "DemoProjectInstalledVersion";

class DemoProjectsController {
 public:
  // The shipped projects and thumbnails come from `resources` ("Demo
  // Project.tarnovelproj", "Effects Showcase.tarnovelproj",
  // "DemoProject1Thumbnail.png", ...); the copies go to `demoProjects`.
  DemoProjectsController(std::filesystem::path resources, std::filesystem::path demoProjects);

  // Resources from the "DemoProjects" resource folder, copies in the
  // application support folder's "Demo Projects".
  static DemoProjectsController& sharedDemoProjectsController();

  // The copies, in the fixed order.
  std::vector<std::filesystem::path> demoProjectURLs() const;
  const std::filesystem::path& demoProjectsDirectory() const { return demoProjects_; }

  // Installs the missing copies; with another recorded version, resets.
  void checkDemoProjects();
  // Archives the current copies and installs fresh ones.
  void resetDemoProjects();

 private:
  enum class Installed { fresh, alreadyThere };
  void installDemoProjects();
  Installed installDemoProject(const std::filesystem::path& destination);
  void archiveDemoProject(const std::filesystem::path& file);

  std::filesystem::path resources_;
  std::filesystem::path demoProjects_;
};

}  // namespace tarnovel
