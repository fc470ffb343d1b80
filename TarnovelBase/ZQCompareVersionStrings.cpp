#include "TarnovelBase/ZQCompareVersionStrings.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace tarnovel {

namespace {

// Reads one version text component by component.
class ComponentScanner {
 public:
  explicit ComponentScanner(std::string_view text) : text_(text) {}

  bool atEnd() const { return position_ >= text_.size(); }

  // The number at the start of the next component (0 when the text is fully
  // read or the component has no number), then skips the rest of the
  // component up to the next ".".
  std::int64_t nextComponent() {
    if (atEnd()) return 0;
    std::int64_t number = readInteger().value_or(0);
    while (!atEnd() && text_[position_] != '.') ++position_;
    return number;
  }

  void skipDot() {
    if (!atEnd() && text_[position_] == '.') ++position_;
  }

 private:
  // An optional sign and decimal digits; numbers too large for 64 bits are
  // held at the largest (or smallest) value.
  std::optional<std::int64_t> readInteger() {
    std::size_t p = position_;
    bool negative = false;
    if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) {
      negative = text_[p] == '-';
      ++p;
    }
    if (p >= text_.size() || text_[p] < '0' || text_[p] > '9') return std::nullopt;
    constexpr std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t magnitude = 0;
    for (; p < text_.size() && text_[p] >= '0' && text_[p] <= '9'; ++p) {
      const auto digit = static_cast<std::uint64_t>(text_[p] - '0');
      magnitude = magnitude > (limit + 1 - digit) / 10 ? limit + 1 : magnitude * 10 + digit;
    }
    position_ = p;
    if (negative)
      return magnitude > limit ? std::numeric_limits<std::int64_t>::min()
                               : -static_cast<std::int64_t>(magnitude);
    return magnitude > limit ? std::numeric_limits<std::int64_t>::max()
                             : static_cast<std::int64_t>(magnitude);
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace

int ZQCompareVersionStrings(std::string_view first, std::string_view second) {
  ComponentScanner a(first);
  ComponentScanner b(second);
  // Each round reads to the end of a component and past one ".", so the loop
  // ends after at most as many rounds as the longer text has characters.
  while (!(a.atEnd() && b.atEnd())) {
    const std::int64_t x = a.nextComponent();
    const std::int64_t y = b.nextComponent();
    if (x != y) return x < y ? -1 : 1;
    a.skipDot();
    b.skipDot();
  }
  return 0;
}

}  // namespace tarnovel
