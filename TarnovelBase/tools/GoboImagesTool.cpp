// Draws the built-in gobo images and writes them as GIF files.
//
//   tarnovel-gobo-images <folder>
//
// Every image is a light pattern on black, 256 by 256 pixels in 256 shades of
// grey, drawn within a round aperture the way a gobo's pattern sits in the
// beam. The names here are the built-in gobos' names: the runtime finds the
// image of "builtin.<name>" under "<name>.gif", and the display names are in
// resources/en.lproj/Gobos.strings. Drawing is deterministic (the breakups use
// a fixed-seed generator of our own), so every build makes the same images.
// The folder belongs to this tool: GIF files it holds that are not drawn here
// are removed, so a renamed gobo leaves nothing behind for the archive.

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

#include <gif_lib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSize = 256;
constexpr double kCentre = kSize / 2.0;
constexpr double kAperture = 124.0;  // radius of the round opening the pattern sits in
constexpr double kPi = std::numbers::pi;

// splitmix64: a small generator whose sequence is the same on every machine.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform(double low, double high) {
    return low + (high - low) * static_cast<double>(next() >> 11) * 0x1p-53;
  }

 private:
  std::uint64_t state_;
};

QPointF polar(double radius, double degrees) {
  double radians = degrees * kPi / 180.0;
  return {kCentre + radius * std::sin(radians), kCentre - radius * std::cos(radians)};
}

void dot(QPainter& p, QPointF centre, double radius) {
  p.drawEllipse(centre, radius, radius);
}

void ringOf(QPainter& p, double inner, double outer) {
  QPainterPath path;
  path.addEllipse(QPointF(kCentre, kCentre), outer, outer);
  path.addEllipse(QPointF(kCentre, kCentre), inner, inner);
  path.setFillRule(Qt::OddEvenFill);
  p.drawPath(path);
}

void wedge(QPainter& p, double fromDegrees, double widthDegrees, double radius) {
  QPainterPath path;
  path.moveTo(kCentre, kCentre);
  // Qt measures angles counter-clockwise from three o'clock; ours run clockwise from twelve.
  QRectF box(kCentre - radius, kCentre - radius, 2 * radius, 2 * radius);
  path.arcTo(box, 90.0 - fromDegrees, -widthDegrees);
  path.closeSubpath();
  p.drawPath(path);
}

QPolygonF regularStar(int points, double outer, double inner, double rotation) {
  QPolygonF polygon;
  for (int i = 0; i < 2 * points; ++i)
    polygon << polar(i % 2 == 0 ? outer : inner, rotation + i * 180.0 / points);
  return polygon;
}

// A leaf: two arcs meeting at the tips, length along the x axis, then turned and moved.
QPainterPath leaf(QPointF centre, double length, double width, double degrees) {
  QPainterPath path;
  path.moveTo(-length / 2, 0);
  path.quadTo(0, -width, length / 2, 0);
  path.quadTo(0, width, -length / 2, 0);
  QTransform transform;
  transform.translate(centre.x(), centre.y());
  transform.rotate(degrees);
  return transform.map(path);
}

struct Gobo {
  const char* name;
  std::function<void(QPainter&)> draw;  // light is white on the black image
};

const std::vector<Gobo>& gobos() {
  static const std::vector<Gobo> list = {
      {"Dots 2",
       [](QPainter& p) {
         dot(p, polar(50, 270), 34);
         dot(p, polar(50, 90), 34);
       }},
      {"Dots 3",
       [](QPainter& p) {
         for (int i = 0; i < 3; ++i) dot(p, polar(58, i * 120.0), 30);
       }},
      {"Dots 10",
       [](QPainter& p) {
         for (int i = 0; i < 10; ++i) dot(p, polar(92, i * 36.0), 15);
       }},
      {"Dot Grid",
       [](QPainter& p) {
         for (int y = -3; y <= 3; ++y)
           for (int x = -3; x <= 3; ++x) dot(p, QPointF(kCentre + 34 * x, kCentre + 34 * y), 10);
       }},
      {"Bars",
       [](QPainter& p) {
         for (int i = -2; i <= 2; ++i) p.drawRect(QRectF(kCentre + 46 * i - 12, 0, 24, kSize));
       }},
      {"Cross",
       [](QPainter& p) {
         p.drawRect(QRectF(kCentre - 20, 0, 40, kSize));
         p.drawRect(QRectF(0, kCentre - 20, kSize, 40));
       }},
      {"Ring", [](QPainter& p) { ringOf(p, 72, 104); }},
      {"Rings",
       [](QPainter& p) {
         dot(p, QPointF(kCentre, kCentre), 12);
         ringOf(p, 34, 50);
         ringOf(p, 68, 84);
         ringOf(p, 102, 118);
       }},
      {"Star", [](QPainter& p) { p.drawPolygon(regularStar(5, 112, 45, 0)); }},
      {"Rays",
       [](QPainter& p) {
         for (int i = 0; i < 12; ++i) wedge(p, i * 30.0 - 7.5, 15.0, kAperture + 4);
       }},
      {"Cone", [](QPainter& p) { wedge(p, -22.0, 44.0, kAperture + 4); }},
      {"Triangle",
       [](QPainter& p) {
         QPolygonF triangle;
         for (int i = 0; i < 3; ++i) triangle << polar(108, i * 120.0);
         p.drawPolygon(triangle);
       }},
      {"Window",
       [](QPainter& p) {
         constexpr double pane = 72, bar = 12;
         for (int y = 0; y < 2; ++y)
           for (int x = 0; x < 2; ++x)
             p.drawRect(QRectF(kCentre - pane - bar / 2 + x * (pane + bar),
                               kCentre - pane - bar / 2 + y * (pane + bar), pane, pane));
       }},
      {"Spiral",
       [](QPainter& p) {
         for (int arm = 0; arm < 3; ++arm) {
           QPainterPath path;
           for (int step = 0; step <= 120; ++step) {
             double t = step / 120.0;
             QPointF point = polar(8 + 112 * t, arm * 120.0 + 300.0 * t);
             step == 0 ? path.moveTo(point) : path.lineTo(point);
           }
           QPen pen(Qt::white, 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
           p.strokePath(path, pen);
         }
       }},
      {"Flower",
       [](QPainter& p) {
         for (int i = 0; i < 8; ++i) p.drawPath(leaf(polar(60, i * 45.0), 96, 34, i * 45.0 - 90.0));
         dot(p, QPointF(kCentre, kCentre), 18);
       }},
      {"Breakup",
       [](QPainter& p) {
         Random random(0x7A9E0B1Cu);
         for (int i = 0; i < 46; ++i) {
           QPointF centre(random.uniform(8, kSize - 8), random.uniform(8, kSize - 8));
           p.drawEllipse(centre, random.uniform(7, 24), random.uniform(7, 24));
         }
       }},
      {"Leaves",
       [](QPainter& p) {
         // Light through foliage: the leaves are the shadows.
         p.drawRect(QRectF(0, 0, kSize, kSize));
         p.setBrush(Qt::black);
         Random random(0x1EAF5EEDu);
         for (int i = 0; i < 60; ++i) {
           QPointF centre(random.uniform(0, kSize), random.uniform(0, kSize));
           double length = random.uniform(34, 70);
           p.drawPath(leaf(centre, length, length * random.uniform(0.28, 0.42), random.uniform(0, 180)));
         }
       }},
  };
  return list;
}

QImage drawGobo(const Gobo& gobo) {
  QImage image(kSize, kSize, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath aperture;
    aperture.addEllipse(QPointF(kCentre, kCentre), kAperture, kAperture);
    painter.setClipPath(aperture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    gobo.draw(painter);
  }
  return image.convertToFormat(QImage::Format_Grayscale8);
}

// One image, one frame, a palette of 256 greys whose index is the grey level.
bool writeGIF(const QImage& grey, const fs::path& path) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!gif) {
    std::fprintf(stderr, "tarnovel-gobo-images: cannot create %s: %s\n", path.c_str(), GifErrorString(error));
    return false;
  }
  GifColorType greys[256];
  for (int i = 0; i < 256; ++i)
    greys[i] =
        GifColorType{static_cast<GifByteType>(i), static_cast<GifByteType>(i), static_cast<GifByteType>(i)};
  ColorMapObject* palette = GifMakeMapObject(256, greys);
  bool ok = palette && EGifPutScreenDesc(gif, grey.width(), grey.height(), 8, 0, palette) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, grey.width(), grey.height(), false, nullptr) == GIF_OK;
  std::vector<GifPixelType> row(static_cast<std::size_t>(grey.width()));
  for (int y = 0; ok && y < grey.height(); ++y) {
    const uchar* line = grey.constScanLine(y);
    std::copy(line, line + grey.width(), row.begin());
    ok = EGifPutLine(gif, row.data(), grey.width()) == GIF_OK;
  }
  if (!ok) error = gif->Error;
  int closeError = 0;
  if (EGifCloseFile(gif, &closeError) != GIF_OK && ok) {
    ok = false;
    error = closeError;
  }
  GifFreeMapObject(palette);
  if (!ok) {
    std::fprintf(stderr, "tarnovel-gobo-images: cannot write %s: %s\n", path.c_str(), GifErrorString(error));
    return false;
  }
  // giflib creates files readable by their owner only; resources are for everyone.
  std::error_code ec;
  fs::permissions(
      path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
      ec);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarnovel-gobo-images <folder>\n");
    return 2;
  }
  fs::path folder = argv[1];
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "tarnovel-gobo-images: cannot create %s: %s\n", folder.c_str(),
                 ec.message().c_str());
    return 1;
  }

  std::set<std::string> written;
  for (const Gobo& gobo : gobos()) {
    std::string filename = std::string(gobo.name) + ".gif";
    if (!writeGIF(drawGobo(gobo), folder / filename)) return 1;
    written.insert(filename);
  }

  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string filename = it->path().filename().string();
    if (it->path().extension() == ".gif" && !written.contains(filename)) fs::remove(it->path(), ec);
  }
  return 0;
}
