#include "TarnovelBase/ZQGobo.h"

#include "TarnovelBase/ApplicationFolders.h"
#include "TarnovelBase/GoboMapping.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/UUID.h"
#include "platform/files/Files.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/CharacterSet.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/Scanner.h"
#include "platform/strings/StringFormat.h"

#include <map>
#include <mutex>
#include <system_error>
#include <utility>

namespace tarnovel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBuiltInPrefix = "builtin.";
constexpr std::string_view kUserPrefix = "user.";
constexpr std::string_view kEmbeddedPrefix = "embedded.";
constexpr std::string_view kNumericPrefix = "numeric.";
constexpr std::string_view kSpecialPrefix = "special.";

// The live gobos by (identifier, wheel index). Entries hold their gobo
// weakly; a gobo removes its own entry when it goes. Kept for the whole run
// (never destroyed), so gobos freed during shut-down still find it.
struct InstanceMap {
  struct Entry {
    std::weak_ptr<ZQGobo> gobo;
    const ZQGobo* address = nullptr;  // which gobo the entry was made for
  };
  platform::NamedLock lock{"ZQGobo _instancesMap"};
  std::map<std::pair<std::string, std::int64_t>, Entry> entries;
};

InstanceMap& instanceMap() {
  static InstanceMap* map = new InstanceMap;
  return *map;
}

}  // namespace

// ---- Making and finding gobos

ZQGobo::ZQGobo(std::string identifier, std::int64_t wheelIndex, GoboImagePtr image)
    : image_(std::move(image)), identifier_(std::move(identifier)), wheelIndex_(wheelIndex) {}

ZQGobo::ZQGobo(DecodingTag) {}

ZQGobo::~ZQGobo() {
  if (!inInstanceMap_) return;
  InstanceMap& map = instanceMap();
  std::lock_guard guard(map.lock);
  auto found = map.entries.find(std::pair(identifier_, wheelIndex_));
  // Another thread may have entered a new gobo under the key already.
  if (found != map.entries.end() && found->second.address == this) map.entries.erase(found);
}

ZQGoboPtr ZQGobo::initWithIdentifier(std::string_view identifier, std::int64_t wheelIndex,
                                     GoboImagePtr image) {
  InstanceMap& map = instanceMap();
  std::lock_guard guard(map.lock);
  auto key = std::pair(std::string(identifier), wheelIndex);
  auto found = map.entries.find(key);
  if (found != map.entries.end()) {
    if (ZQGoboPtr live = found->second.gobo.lock()) return live;
  }
  ZQGoboPtr gobo(new ZQGobo(key.first, wheelIndex, std::move(image)));
  gobo->inInstanceMap_ = true;
  map.entries.insert_or_assign(std::move(key), InstanceMap::Entry{gobo, gobo.get()});
  return gobo;
}

ZQGoboPtr ZQGobo::goboWithWheelIndex(std::int64_t wheelIndex) const {
  if (wheelIndex == wheelIndex_) return copy();
  GoboImagePtr current;
  {
    std::lock_guard guard(imageLock_);
    current = image_;
  }
  return initWithIdentifier(identifier_, wheelIndex, std::move(current));
}

// ---- Kinds and names

bool ZQGobo::isGoboCycle() const {
  return identifier_ == "special.gobowheelrot" || identifier_ == "special.gobowheelrotccw";
}

bool ZQGobo::shouldDistinguishByWheel() const {
  static constexpr std::string_view kDynamic[] = {"special.random1",      "special.random2",
                                                  "special.random",       "special.soundcontrol",
                                                  "special.gobowheelrot", "special.gobowheelrotccw"};
  for (std::string_view identifier : kDynamic)
    if (identifier_ == identifier) return true;
  return false;
}

std::optional<std::string> ZQGobo::displayName() const {
  switch (category()) {
    case ZQGoboCategory::builtIn: {
      if (isOpen()) return platform::localizedString("GoboName-open");
      std::string name =
          platform::localizedString(ZQGoboMapping::legacyGoboIdentifierForIdentifier(identifier_), "Gobos");
      // A missing entry gives its key back; the identifier itself is no name.
      if (name == identifier_) return std::string();
      return name;
    }
    case ZQGoboCategory::special:
      return platform::localizedString("GoboName-" + identifier_.substr(kSpecialPrefix.size()));
    case ZQGoboCategory::numeric:
      return platform::formatString(platform::localizedString("NumericGoboDisplayNameFormat"),
                                    {numberForNumericIdentifier(identifier_)});
    case ZQGoboCategory::user:
    case ZQGoboCategory::embedded:
    case ZQGoboCategory::unrecognised:
      break;
  }
  return std::nullopt;
}

// ---- Archiving

void ZQGobo::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeString(ZQGoboMapping::legacyGoboIdentifierForIdentifier(identifier_), "identifier");
  coder.encodeInt64(wheelIndex_, "wheelIndex");
}

bool ZQGobo::initWithCoder(platform::KeyedUnarchiver& coder) {
  std::optional<std::string> stored = coder.decodeString("identifier");
  if (!stored) return false;
  identifier_ = ZQGoboMapping::goboIdentifierForLegacyIdentifier(*stored);
  wheelIndex_ = coder.decodeInt64("wheelIndex");
  return true;
}

std::shared_ptr<platform::Archivable> ZQGobo::awakeAfterDecoding(std::shared_ptr<platform::Archivable>,
                                                                 platform::KeyedUnarchiver&) {
  // The object read only carried the fields: readers get the unique gobo.
  return initWithIdentifier(identifier_, wheelIndex_, nullptr);
}

void ZQGobo::registerArchivedClass() {
  platform::ClassRegistry::shared().registerClass<ZQGobo>(
      "ZQGobo", {.make = [](platform::KeyedUnarchiver&) -> std::shared_ptr<platform::Archivable> {
        return std::shared_ptr<ZQGobo>(new ZQGobo(DecodingTag{}));
      }});
}

void registerGoboArchivedClasses() {
  ZQGobo::registerArchivedClass();
}

// ---- Shared gobos

#define TARNOVEL_SHARED_GOBO(function, identifier)                                         \
  const ZQGoboPtr& ZQGobo::function() {                                                    \
    static const ZQGoboPtr* gobo = new ZQGoboPtr(initWithIdentifier(identifier, nullptr)); \
    return *gobo;                                                                          \
  }

TARNOVEL_SHARED_GOBO(openGobo, "builtin.open")
TARNOVEL_SHARED_GOBO(unknownGobo, "special.unknown")
TARNOVEL_SHARED_GOBO(random1Gobo, "special.random1")
TARNOVEL_SHARED_GOBO(random2Gobo, "special.random2")
TARNOVEL_SHARED_GOBO(random3Gobo, "special.random")
TARNOVEL_SHARED_GOBO(soundControlledGobo, "special.soundcontrol")
TARNOVEL_SHARED_GOBO(clockwiseGoboCycleGobo, "special.gobowheelrot")
TARNOVEL_SHARED_GOBO(counterclockwiseGoboCycleGobo, "special.gobowheelrotccw")

#undef TARNOVEL_SHARED_GOBO

// ---- Identifiers

ZQGoboPtr ZQGobo::numericGoboWithIdentifier(std::string_view identifier) {
  if (!platform::softAssert(identifier.starts_with(kNumericPrefix),
                            "The identifier of a numeric gobo does not begin with \"numeric.\""))
    return nullptr;
  return initWithIdentifier(identifier, 0, nullptr);
}

ZQGoboCategory ZQGobo::goboCategoryForIdentifier(std::string_view identifier) {
  if (identifier.starts_with(kBuiltInPrefix)) return ZQGoboCategory::builtIn;
  if (identifier.starts_with(kUserPrefix)) return ZQGoboCategory::user;
  if (identifier.starts_with(kEmbeddedPrefix)) return ZQGoboCategory::embedded;
  if (identifier.starts_with(kNumericPrefix)) return ZQGoboCategory::numeric;
  if (identifier.starts_with(kSpecialPrefix)) return ZQGoboCategory::special;
  return ZQGoboCategory::unrecognised;
}

std::int64_t ZQGobo::numberForNumericIdentifier(std::string_view identifier) {
  platform::Scanner scanner{std::string(identifier)};
  scanner.setCharactersToBeSkipped(platform::CharacterSet());
  if (!scanner.scanString(kNumericPrefix)) return 0;
  std::optional<std::int64_t> number = scanner.scanInteger();
  if (!number || !scanner.isAtEnd()) return 0;
  return *number;
}

std::string ZQGobo::uniqueUserGoboIdentifier() {
  return std::string(kUserPrefix) + platform::UUID::random().uuidString();
}

std::string ZQGobo::numericGoboIdentifierWithNumber(std::int64_t number) {
  return std::string(kNumericPrefix) + std::to_string(number);
}

std::string ZQGobo::embeddedGoboIdentifierWithFilename(std::string_view filename) {
  return std::string(kEmbeddedPrefix) + std::string(filename);
}

// ---- Locations

const fs::path& ZQGobo::goboArchiveURL() {
  static const fs::path* url = new fs::path(platform::findResource("Gobos.data"));
  return *url;
}

fs::path ZQGobo::builtInGoboDirectoryURL() {
  return platform::findResource("Gobos");
}

fs::path ZQGobo::userGoboDirectoryURL() {
  return ZQApplicationSupportFolderURL() / "Gobos";
}

bool ZQGobo::ensureUserGoboDirectoryExists() {
  std::error_code error;
  fs::create_directories(userGoboDirectoryURL(), error);
  if (error) {
    platform::Logger::main().error("ERROR: Could not create user gobos directory: {} ({})", error.message(),
                                   error.value());
    return false;
  }
  return true;
}

std::optional<fs::path> ZQGobo::goboImageURLForIdentifier(std::string_view identifier) {
  if (!identifier.starts_with(kUserPrefix)) return std::nullopt;
  // Only a UUID after the prefix: hexadecimal digits and hyphens cannot
  // climb out of the folder or name a hidden file.
  if (!platform::UUID::fromString(identifier.substr(kUserPrefix.size()))) return std::nullopt;
  return userGoboDirectoryURL() / (std::string(identifier) + ".png");
}

// ---- Built-in gobo files

std::string ZQGobo::filenameForBuiltInGoboIdentifier(std::string_view identifier) {
  if (!identifier.starts_with(kBuiltInPrefix))
    platform::fatal("Not a built-in gobo identifier: " + std::string(identifier));
  return std::string(identifier.substr(kBuiltInPrefix.size())) + ".gif";
}

}  // namespace tarnovel
