#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::platform {

// A 128-bit universally unique identifier. The text form is the canonical
// 8-4-4-4-12 hexadecimal form in upper case; parsing accepts either case.
class UUID {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // The all-zero identifier.
  constexpr UUID() = default;
  constexpr explicit UUID(const Bytes& bytes) : bytes_(bytes) {}

  // A new random (version 4) identifier.
  static UUID random();
  static std::optional<UUID> fromString(std::string_view text);

  const Bytes& bytes() const { return bytes_; }
  std::string uuidString() const;
  bool isNull() const;

  friend bool operator==(const UUID&, const UUID&) = default;
  friend std::strong_ordering operator<=>(const UUID&, const UUID&) = default;

 private:
  Bytes bytes_{};
};

}  // namespace tarnovel::platform

template <>
struct std::hash<tarnovel::platform::UUID> {
  std::size_t operator()(const tarnovel::platform::UUID& uuid) const noexcept;
};
