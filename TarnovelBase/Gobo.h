#pragma once

// Gobos as plain values: a parsed gobo identifier and the wheel it sits on.
//
// Every gobo is named by a text identifier "<kind>.<rest>":
//   builtin.<name>     image <name>.gif of the built-in gobo archive ("builtin.open": no pattern)
//   user.<UUID>        image file "user.<UUID>.png" in the user's gobo folder
//   embedded.<name>    image carried inside a fixture profile
//   numeric.<number>   a wheel slot known only by its number; its image is the number
//   special.<name>     a pseudo-gobo (random, sound-controlled, gobo-wheel cycles)
// A Gobo is what payloads store. It is fixed-size and holds no references
// (names live inline, at most 31 bytes), so payload stores copy it byte for
// byte into their buffers. The runtime object with images is ZQGobo.

#include "platform/core/UUID.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tarnovel::platform {
class Encoder;
class Decoder;
}  // namespace tarnovel::platform

namespace tarnovel {

class ZQGobo;

// The pseudo-gobos. The raw value is also the order in which the gobo
// database lists them.
enum class SpecialGoboID : std::uint8_t {
  unknown = 0,                // "special.unknown"
  random1 = 1,                // "special.random1"
  random2 = 2,                // "special.random2"
  random3 = 3,                // "special.random" (no digit)
  soundControlled = 4,        // "special.soundcontrol"
  clockwiseCycle = 5,         // "special.gobowheelrot"
  counterclockwiseCycle = 6,  // "special.gobowheelrotccw"
};

// The name after "special." ("random" for random3).
std::string_view specialGoboName(SpecialGoboID id);
// The case of a name after "special.", matched exactly.
std::optional<SpecialGoboID> specialGoboIDFromName(std::string_view name);
// Random 1 to 3, sound-controlled and the two cycles: what they show depends
// on time or sound, not on a fixed pattern.
bool isDynamic(SpecialGoboID id);

// The name of a built-in or embedded gobo, inline: NUL-terminated bytes in a
// 32-byte block, so at most 31 bytes of name. Names are kept as the UTF-8
// bytes of the identifier, so any name round-trips through its identifier;
// a name with a NUL byte in it cannot be stored.
struct GoboNameStorage {
  static constexpr std::size_t kCapacity = 32;
  std::array<char, kCapacity> _storage{};

  // None when the name is empty, has 32 bytes or more, or holds a NUL byte.
  static constexpr std::optional<GoboNameStorage> make(std::string_view name) {
    if (name.empty() || name.size() >= kCapacity || name.find('\0') != std::string_view::npos)
      return std::nullopt;
    GoboNameStorage storage;
    for (std::size_t i = 0; i < name.size(); ++i) storage._storage[i] = name[i];
    return storage;
  }

  constexpr std::string_view text() const {
    std::size_t length = 0;
    while (length < kCapacity && _storage[length] != '\0') ++length;
    return std::string_view(_storage.data(), length);
  }

  friend constexpr bool operator==(const GoboNameStorage& a, const GoboNameStorage& b) {
    return a.text() == b.text();
  }
};

// A parsed gobo identifier: one of five kinds with its associated value.
class GoboType {
 public:
  // The cases in their order (the order feeds the hash).
  enum class Kind : std::uint8_t { builtIn = 0, user = 1, embedded = 2, numeric = 3, special = 4 };

  static constexpr GoboType builtIn(GoboNameStorage name) { return GoboType(Kind::builtIn, name); }
  static constexpr GoboType embedded(GoboNameStorage name) { return GoboType(Kind::embedded, name); }
  static GoboType user(const platform::UUID& id) {
    GoboType type(Kind::user);
    type.payload_.uuid = id.bytes();
    return type;
  }
  // Any number; parsing only ever makes numbers of 0 and above.
  static constexpr GoboType numeric(std::int64_t number) {
    GoboType type(Kind::numeric);
    type.payload_.number = number;
    return type;
  }
  static constexpr GoboType special(SpecialGoboID id) {
    GoboType type(Kind::special);
    type.payload_.special = id;
    return type;
  }

  // Parses an identifier of the grammar above; quietly none when it is not one.
  static std::optional<GoboType> initFromIdentifier(std::string_view identifier);

  constexpr Kind kind() const { return kind_; }
  // The associated value of each case; none for the other cases.
  constexpr std::optional<GoboNameStorage> name() const {
    if (kind_ == Kind::builtIn || kind_ == Kind::embedded) return payload_.name;
    return std::nullopt;
  }
  std::optional<platform::UUID> userID() const;
  constexpr std::optional<std::int64_t> number() const {
    if (kind_ == Kind::numeric) return payload_.number;
    return std::nullopt;
  }
  constexpr std::optional<SpecialGoboID> specialID() const {
    if (kind_ == Kind::special) return payload_.special;
    return std::nullopt;
  }

  // "builtin." + name, "user." + UUID (upper case), "embedded." + name,
  // "numeric." + decimal number, "special." + special name.
  std::string identifier() const;

  friend constexpr bool operator==(const GoboType& a, const GoboType& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
      case Kind::builtIn:
      case Kind::embedded:
        return a.payload_.name == b.payload_.name;
      case Kind::user:
        return a.payload_.uuid == b.payload_.uuid;
      case Kind::numeric:
        return a.payload_.number == b.payload_.number;
      case Kind::special:
        return a.payload_.special == b.payload_.special;
    }
    return false;
  }

  // The case's position, then the associated value (name text, UUID, number
  // or special index).
  std::size_t hashValue() const;

 private:
  constexpr explicit GoboType(Kind kind) : kind_(kind), payload_{} {}
  constexpr GoboType(Kind kind, GoboNameStorage name) : kind_(kind), payload_{} { payload_.name = name; }

  union Payload {
    GoboNameStorage name;
    platform::UUID::Bytes uuid;
    std::int64_t number;
    SpecialGoboID special;
  };

  Kind kind_;
  Payload payload_;
};

// A gobo on one of a fixture's gobo wheels (0, 1 or 2). The same pattern on
// two wheels is two different gobos.
// A default-made gobo is the open gobo on wheel 0.
struct Gobo {
  GoboType type = GoboType::builtIn(*GoboNameStorage::make("open"));
  std::int8_t wheelIndex = 0;

  // The open gobo (built-in "open") and the dynamic special gobos, on wheel 0.
  static const Gobo open;
  static const Gobo clockwiseCycle;
  static const Gobo counterclockwiseCycle;
  static const Gobo random1;
  static const Gobo random2;
  static const Gobo random3;
  static const Gobo soundControlled;

  // None, with a debug line on the main log, when the identifier does not parse.
  static std::optional<Gobo> initFromIdentifier(std::string_view identifier, std::int8_t wheelIndex);

  std::string identifier() const { return type.identifier(); }
  // The identifier; the wheel does not appear.
  std::string description() const { return identifier(); }

  // Built-in "open", on any wheel.
  bool isOpen() const;
  bool isGoboCycle() const;
  // False only for the six dynamic special gobos.
  bool isStatic() const;

  // The runtime gobo of the same identifier and wheel; none when the wheel
  // index does not fit or the identifier does not parse (logged as above).
  static std::optional<Gobo> initFromZQGobo(const ZQGobo& gobo);
  // Finds the live runtime gobo or makes one (without an image yet).
  std::shared_ptr<ZQGobo> makeZQGobo() const;

  friend constexpr bool operator==(const Gobo& a, const Gobo& b) {
    return a.type == b.type && a.wheelIndex == b.wheelIndex;
  }

  // Keyed serialised form: {"identifier": <legacy identifier>, "wheelIndex":
  // <int8>}. The identifier goes through the gobo mapping both ways; one that
  // does not parse after mapping fails with TarnovelError::decodingError
  // ("Invalid gobo identifier: <identifier>") as the coding error's custom error.
  void encode(platform::Encoder& encoder) const;
  static Gobo decode(platform::Decoder& decoder);

  std::size_t hashValue() const;
};

inline constexpr Gobo Gobo::open{GoboType::builtIn(*GoboNameStorage::make("open")), 0};
inline constexpr Gobo Gobo::clockwiseCycle{GoboType::special(SpecialGoboID::clockwiseCycle), 0};
inline constexpr Gobo Gobo::counterclockwiseCycle{GoboType::special(SpecialGoboID::counterclockwiseCycle), 0};
inline constexpr Gobo Gobo::random1{GoboType::special(SpecialGoboID::random1), 0};
inline constexpr Gobo Gobo::random2{GoboType::special(SpecialGoboID::random2), 0};
inline constexpr Gobo Gobo::random3{GoboType::special(SpecialGoboID::random3), 0};
inline constexpr Gobo Gobo::soundControlled{GoboType::special(SpecialGoboID::soundControlled), 0};

static_assert(std::is_trivially_copyable_v<GoboNameStorage>);
static_assert(std::is_trivially_copyable_v<GoboType>);
static_assert(std::is_trivially_copyable_v<Gobo>);
static_assert(std::is_trivially_destructible_v<Gobo>);

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::GoboNameStorage> {
  std::size_t operator()(const tarnovel::GoboNameStorage& name) const noexcept {
    return std::hash<std::string_view>{}(name.text());
  }
};

template <>
struct std::hash<tarnovel::GoboType> {
  std::size_t operator()(const tarnovel::GoboType& type) const noexcept { return type.hashValue(); }
};

template <>
struct std::hash<tarnovel::Gobo> {
  std::size_t operator()(const tarnovel::Gobo& gobo) const noexcept { return gobo.hashValue(); }
};
