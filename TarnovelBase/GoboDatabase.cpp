#include "TarnovelBase/GoboDatabase.h"

#include "TarnovelBase/GoboImage.h"
#include "TarnovelBase/ZQGoboArchive.h"
#include "platform/log/Log.h"
#include "platform/strings/StringCompare.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace tarnovel {

namespace fs = std::filesystem;

namespace {

std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// "Dots 2.gif" -> "Dots 2"; a name without an extension stays as it is.
std::string withoutExtension(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(name);
  return std::string(name.substr(0, dot));
}

std::vector<ZQGoboPtr> builtInGobos(const fs::path& archiveURL) {
  std::vector<ZQGoboPtr> gobos;
  std::shared_ptr<ZQGoboArchive> archive = ZQGoboArchive::initWithArchiveURL(archiveURL);
  if (!archive) return gobos;
  for (const std::string& name : archive->imageFilenames()) {
    GoboImagePtr image = GoboImage::withBitmap(archive->goboImageWithFilename(name));
    gobos.push_back(ZQGobo::initWithIdentifier("builtin." + withoutExtension(name), std::move(image)));
  }
  return gobos;
}

// Every PNG and GIF file in the folder and its sub-folders, hidden entries
// (and what hidden folders hold) left out. Entries that cannot be read are
// passed over; symbolic links to folders are not followed, so the walk ends.
std::vector<ZQGoboPtr> userGobos(const fs::path& folder) {
  std::vector<ZQGoboPtr> gobos;
  std::error_code error;
  fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
  if (error) return gobos;
  for (auto end = fs::recursive_directory_iterator(); walk != end; walk.increment(error)) {
    if (error) break;
    const fs::directory_entry& entry = *walk;
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) {
      if (entry.is_directory(error)) walk.disable_recursion_pending();
      continue;
    }
    if (entry.is_directory(error)) continue;
    const std::string extension = lowercased(entry.path().extension().string());
    if (extension != ".png" && extension != ".gif") continue;
    gobos.push_back(
        ZQGobo::initWithIdentifier(entry.path().stem().string(), GoboImage::referencingFile(entry.path())));
  }
  return gobos;
}

}  // namespace

// ---- The order

int specialGoboOrderIndex(std::string_view identifier) {
  static constexpr std::pair<std::string_view, int> kIndexes[] = {
      {"special.random1", 1},      {"special.random2", 2},      {"special.random", 3},
      {"special.soundcontrol", 4}, {"special.gobowheelrot", 5}, {"special.gobowheelrotccw", 6},
  };
  for (const auto& [name, index] : kIndexes)
    if (identifier == name) return index;
  platform::Logger::main().debug(
      "*** WARNING: Cannot determine order index for special gobo identifier \"{}\".", identifier);
  return 0;
}

bool goboPrecedes(const ZQGobo& a, const ZQGobo& b) {
  // Two open gobos (one identifier on two wheels) go by wheel, so that the
  // order stays a strict ordering.
  if (a.isOpen() && b.isOpen()) return a.wheelIndex() < b.wheelIndex();
  if (a.isOpen()) return true;
  if (b.isOpen()) return false;

  const ZQGoboCategory categoryA = a.category();
  const ZQGoboCategory categoryB = b.category();
  if (categoryA != categoryB) return categoryA < categoryB;

  switch (categoryA) {
    case ZQGoboCategory::special: {
      const int indexA = specialGoboOrderIndex(a.identifier());
      const int indexB = specialGoboOrderIndex(b.identifier());
      if (indexA != indexB) return indexA < indexB;
      return a.wheelIndex() < b.wheelIndex();
    }
    case ZQGoboCategory::numeric: {
      constexpr std::size_t prefix = std::string_view("numeric.").size();
      return platform::compareStrings(std::string_view(a.identifier()).substr(prefix),
                                      std::string_view(b.identifier()).substr(prefix),
                                      platform::CompareOptions::numeric) < 0;
    }
    default: {
      const std::strong_ordering order = platform::localizedStandardCompare(a.identifier(), b.identifier());
      if (order != 0) return order < 0;
      return a.wheelIndex() < b.wheelIndex();
    }
  }
}

// ---- The database

const std::shared_ptr<GoboDatabase>& GoboDatabase::sharedGoboDatabase() {
  static const auto* shared = new std::shared_ptr<GoboDatabase>(makeLoaded());
  return *shared;
}

std::shared_ptr<GoboDatabase> GoboDatabase::make() {
  return std::make_shared<GoboDatabase>();
}

std::shared_ptr<GoboDatabase> GoboDatabase::makeLoaded() {
  return makeLoaded(ZQGobo::goboArchiveURL(), ZQGobo::userGoboDirectoryURL());
}

std::shared_ptr<GoboDatabase> GoboDatabase::makeLoaded(const fs::path& archiveURL,
                                                       const fs::path& userGoboDirectory) {
  auto database = make();
  database->load(archiveURL, userGoboDirectory);
  return database;
}

void GoboDatabase::load(const fs::path& archiveURL, const fs::path& userGoboDirectory) {
  platform::Logger::main().debug("Loading gobo database.");
  addGobos({ZQGobo::openGobo(), ZQGobo::clockwiseGoboCycleGobo(), ZQGobo::counterclockwiseGoboCycleGobo(),
            ZQGobo::random1Gobo(), ZQGobo::random2Gobo(), ZQGobo::random3Gobo(),
            ZQGobo::soundControlledGobo()});
  addGobos(builtInGobos(archiveURL));
  addGobos(userGobos(userGoboDirectory));
}

ZQGoboPtr GoboDatabase::goboWithIdentifier(std::string_view identifier) const {
  auto found = gobosByIdentifier_.find(identifier);
  return found == gobosByIdentifier_.end() ? nullptr : found->second;
}

void GoboDatabase::addGobos(const std::vector<ZQGoboPtr>& gobos) {
  std::vector<ZQGoboPtr> ordered = orderedGobos_;
  for (const ZQGoboPtr& gobo : gobos) {
    if (!gobo) continue;
    gobosByIdentifier_.insert_or_assign(gobo->identifier(), gobo);
    ordered.push_back(gobo);
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const ZQGoboPtr& a, const ZQGoboPtr& b) { return goboPrecedes(*a, *b); });
  replaceOrderedGobos(std::move(ordered));
}

void GoboDatabase::removeGobos(const std::vector<ZQGoboPtr>& gobos) {
  for (const ZQGoboPtr& gobo : gobos)
    if (gobo) gobosByIdentifier_.erase(gobo->identifier());
  std::vector<ZQGoboPtr> remaining;
  remaining.reserve(orderedGobos_.size());
  for (const ZQGoboPtr& listed : orderedGobos_)
    if (std::find(gobos.begin(), gobos.end(), listed) == gobos.end()) remaining.push_back(listed);
  replaceOrderedGobos(std::move(remaining));
}

void GoboDatabase::replaceOrderedGobos(std::vector<ZQGoboPtr> gobos) {
  willChangeValueForKey("gobos");
  orderedGobos_ = std::move(gobos);
  didChangeValueForKey("gobos");
}

const platform::ObservableClass& GoboDatabase::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<GoboDatabase>("ZQGoboDatabase")
          .readOnly("gobos", &GoboDatabase::gobos);
  return description;
}

}  // namespace tarnovel
