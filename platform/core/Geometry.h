#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::platform {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;

  // Componentwise arithmetic, for offsets between points.
  friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  Point& operator+=(Point other) { return *this = *this + other; }
  Point& operator-=(Point other) { return *this = *this - other; }
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;

  friend Size operator+(Size a, Size b) { return {a.width + b.width, a.height + b.height}; }
  friend Size operator-(Size a, Size b) { return {a.width - b.width, a.height - b.height}; }
  Size& operator+=(Size other) { return *this = *this + other; }
  Size& operator-=(Size other) { return *this = *this - other; }
};

struct Rect {
  Point origin;
  Size size;

  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The text forms that keyed archives use for geometry: "{x, y}",
// "{w, h}" and "{{x, y}, {w, h}}", numbers in the shortest form that reads
// back to the same double.
std::string stringFromPoint(Point point);
std::string stringFromSize(Size size);
std::string stringFromRect(Rect rect);
// Lenient readers of those forms: missing numbers read as 0, as the archives
// written by older versions expect; nullopt only for text that is not a form at all.
std::optional<Point> pointFromString(std::string_view text);
std::optional<Size> sizeFromString(std::string_view text);
std::optional<Rect> rectFromString(std::string_view text);

}  // namespace tarnovel::platform
