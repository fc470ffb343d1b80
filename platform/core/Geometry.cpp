#include "platform/core/Geometry.h"

#include <fmt/format.h>

#include <cstdlib>
#include <vector>

namespace tarnovel::platform {

namespace {

// Reads every number of a "{...}" form in order.
std::optional<std::vector<double>> numbersOf(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || text[first] != '{') return std::nullopt;
  std::vector<double> numbers;
  std::string buffer(text);
  const char* p = buffer.c_str();
  while (*p) {
    char c = *p;
    if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9') || c == 'i' || c == 'n' || c == 'I' ||
        c == 'N') {
      char* end = nullptr;
      double value = std::strtod(p, &end);
      if (end == p) {
        ++p;
        continue;
      }
      numbers.push_back(value);
      p = end;
    } else {
      ++p;
    }
  }
  return numbers;
}

double at(const std::vector<double>& numbers, std::size_t i) {
  return i < numbers.size() ? numbers[i] : 0;
}

}  // namespace

std::string stringFromPoint(Point point) {
  return fmt::format("{{{}, {}}}", point.x, point.y);
}

std::string stringFromSize(Size size) {
  return fmt::format("{{{}, {}}}", size.width, size.height);
}

std::string stringFromRect(Rect rect) {
  return fmt::format("{{{}, {}}}", stringFromPoint(rect.origin), stringFromSize(rect.size));
}

std::optional<Point> pointFromString(std::string_view text) {
  auto numbers = numbersOf(text);
  if (!numbers) return std::nullopt;
  return Point{at(*numbers, 0), at(*numbers, 1)};
}

std::optional<Size> sizeFromString(std::string_view text) {
  auto numbers = numbersOf(text);
  if (!numbers) return std::nullopt;
  return Size{at(*numbers, 0), at(*numbers, 1)};
}

std::optional<Rect> rectFromString(std::string_view text) {
  auto numbers = numbersOf(text);
  if (!numbers) return std::nullopt;
  return Rect{{at(*numbers, 0), at(*numbers, 1)}, {at(*numbers, 2), at(*numbers, 3)}};
}

}  // namespace tarnovel::platform
