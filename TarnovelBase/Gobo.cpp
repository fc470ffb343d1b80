#include "TarnovelBase/Gobo.h"

#include "TarnovelBase/GoboMapping.h"
#include "TarnovelBase/Hashing.h"
#include "TarnovelBase/TarnovelError.h"
#include "TarnovelBase/ZQGobo.h"
#include "platform/coding/Coding.h"
#include "platform/log/Log.h"
#include "platform/strings/CharacterSet.h"
#include "platform/strings/Scanner.h"

#include <limits>

namespace tarnovel {

namespace {

struct SpecialName {
  SpecialGoboID id;
  std::string_view name;
};

constexpr std::array<SpecialName, 7> kSpecialNames{{
    {SpecialGoboID::unknown, "unknown"},
    {SpecialGoboID::random1, "random1"},
    {SpecialGoboID::random2, "random2"},
    {SpecialGoboID::random3, "random"},
    {SpecialGoboID::soundControlled, "soundcontrol"},
    {SpecialGoboID::clockwiseCycle, "gobowheelrot"},
    {SpecialGoboID::counterclockwiseCycle, "gobowheelrotccw"},
}};

}  // namespace

std::string_view specialGoboName(SpecialGoboID id) {
  for (const SpecialName& entry : kSpecialNames)
    if (entry.id == id) return entry.name;
  return "unknown";
}

std::optional<SpecialGoboID> specialGoboIDFromName(std::string_view name) {
  for (const SpecialName& entry : kSpecialNames)
    if (entry.name == name) return entry.id;
  return std::nullopt;
}

bool isDynamic(SpecialGoboID id) {
  return id != SpecialGoboID::unknown;
}

// ---- GoboType

std::optional<GoboType> GoboType::initFromIdentifier(std::string_view identifier) {
  platform::Scanner scanner{std::string(identifier)};
  scanner.setCharactersToBeSkipped(platform::CharacterSet());
  std::optional<std::string> kind = scanner.scanUpToString(".");
  if (!kind || !scanner.scanString(".")) return std::nullopt;
  const std::string_view rest = identifier.substr(scanner.scanLocation());

  if (*kind == "builtin" || *kind == "embedded") {
    std::optional<GoboNameStorage> name = GoboNameStorage::make(rest);
    if (!name) return std::nullopt;
    return *kind == "builtin" ? builtIn(*name) : embedded(*name);
  }
  if (*kind == "user") {
    std::optional<platform::UUID> id = platform::UUID::fromString(rest);
    if (!id) return std::nullopt;
    return user(*id);
  }
  if (*kind == "numeric") {
    // Whatever follows the number is ignored; a number too large for 64 bits
    // is not clamped into another gobo.
    std::optional<std::int64_t> number = scanner.scanInteger();
    if (!number || *number < 0 || scanner.lastScanOverflowed()) return std::nullopt;
    return numeric(*number);
  }
  if (*kind == "special") {
    std::optional<SpecialGoboID> id = specialGoboIDFromName(rest);
    if (!id) return std::nullopt;
    return special(*id);
  }
  return std::nullopt;
}

std::optional<platform::UUID> GoboType::userID() const {
  if (kind_ == Kind::user) return platform::UUID(payload_.uuid);
  return std::nullopt;
}

std::string GoboType::identifier() const {
  switch (kind_) {
    case Kind::builtIn:
      return "builtin." + std::string(payload_.name.text());
    case Kind::user:
      return "user." + platform::UUID(payload_.uuid).uuidString();
    case Kind::embedded:
      return "embedded." + std::string(payload_.name.text());
    case Kind::numeric:
      return "numeric." + std::to_string(payload_.number);
    case Kind::special:
      return "special." + std::string(specialGoboName(payload_.special));
  }
  return {};
}

std::size_t GoboType::hashValue() const {
  std::size_t seed = static_cast<std::size_t>(kind_);
  switch (kind_) {
    case Kind::builtIn:
    case Kind::embedded:
      hashCombine(seed, std::hash<GoboNameStorage>{}(payload_.name));
      break;
    case Kind::user:
      hashCombine(seed, std::hash<platform::UUID>{}(platform::UUID(payload_.uuid)));
      break;
    case Kind::numeric:
      hashCombine(seed, std::hash<std::int64_t>{}(payload_.number));
      break;
    case Kind::special:
      hashCombine(seed, static_cast<std::size_t>(payload_.special));
      break;
  }
  return seed;
}

// ---- Gobo

std::optional<Gobo> Gobo::initFromIdentifier(std::string_view identifier, std::int8_t wheelIndex) {
  std::optional<GoboType> type = GoboType::initFromIdentifier(identifier);
  if (!type) {
    platform::Logger::main().debug("*** Failed to create GoboType from identifier: {}", identifier);
    return std::nullopt;
  }
  return Gobo{*type, wheelIndex};
}

bool Gobo::isOpen() const {
  return type == open.type;
}

bool Gobo::isGoboCycle() const {
  std::optional<SpecialGoboID> id = type.specialID();
  return id == SpecialGoboID::clockwiseCycle || id == SpecialGoboID::counterclockwiseCycle;
}

bool Gobo::isStatic() const {
  std::optional<SpecialGoboID> id = type.specialID();
  return !id || !isDynamic(*id);
}

std::optional<Gobo> Gobo::initFromZQGobo(const ZQGobo& gobo) {
  const std::int64_t wheel = gobo.wheelIndex();
  if (wheel < std::numeric_limits<std::int8_t>::min() || wheel > std::numeric_limits<std::int8_t>::max())
    return std::nullopt;
  return initFromIdentifier(gobo.identifier(), static_cast<std::int8_t>(wheel));
}

std::shared_ptr<ZQGobo> Gobo::makeZQGobo() const {
  return ZQGobo::initWithIdentifier(identifier(), nullptr)->goboWithWheelIndex(wheelIndex);
}

void Gobo::encode(platform::Encoder& encoder) const {
  platform::KeyedEncodingContainer container = encoder.container();
  container.encode("identifier", GoboMapping::legacyIdentifierForIdentifier(identifier()));
  container.encode("wheelIndex", wheelIndex);
}

Gobo Gobo::decode(platform::Decoder& decoder) {
  platform::KeyedDecodingContainer container = decoder.container();
  const std::string stored = container.decode<std::string>("identifier");
  const std::int8_t wheel = container.decode<std::int8_t>("wheelIndex");
  const std::string identifier = GoboMapping::identifierForLegacyIdentifier(stored);
  std::optional<GoboType> type = GoboType::initFromIdentifier(identifier);
  if (!type) {
    std::string text = "Invalid gobo identifier: " + identifier;
    decoder.failWithCustomError(TarnovelError::decodingError(text), text);
  }
  return Gobo{*type, wheel};
}

std::size_t Gobo::hashValue() const {
  std::size_t seed = type.hashValue();
  hashCombine(seed, static_cast<std::size_t>(static_cast<std::uint8_t>(wheelIndex)));
  return seed;
}

}  // namespace tarnovel
