// Draws the symbols of the special gobos (the pseudo-gobos random 1 to 3,
// sound-controlled, the two gobo-wheel cycles and the unknown gobo) as PNG
// files named after their identifiers:
//
//   tarnovel-gobo-symbols <folder>     writes <folder>/special.random1.png, ...
//
// Each is a 256 by 256 template image: the symbol is opaque white, the rest
// transparent, so that its coverage is the gobo's mask and views paint it in
// any colour. Only shapes are drawn (no text), so the tool needs no fonts.

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSize = 256;
constexpr double kCentre = kSize / 2.0;

// A die showing one to three pips.
void die(QPainter& p, int pips) {
  QPainterPath face;
  face.addRoundedRect(QRectF(40, 40, 176, 176), 32, 32);
  face.addRoundedRect(QRectF(56, 56, 144, 144), 20, 20);
  face.setFillRule(Qt::OddEvenFill);
  p.drawPath(face);
  const std::vector<QPointF> positions = pips == 1 ? std::vector<QPointF>{{kCentre, kCentre}}
                                         : pips == 2
                                             ? std::vector<QPointF>{{92, 92}, {164, 164}}
                                             : std::vector<QPointF>{{88, 88}, {kCentre, kCentre}, {168, 168}};
  for (QPointF centre : positions) p.drawEllipse(centre, 17, 17);
}

// A loudspeaker with two sound waves.
void sound(QPainter& p) {
  QPainterPath speaker;
  speaker.moveTo(48, 100);
  speaker.lineTo(84, 100);
  speaker.lineTo(128, 60);
  speaker.lineTo(128, 196);
  speaker.lineTo(84, 156);
  speaker.lineTo(48, 156);
  speaker.closeSubpath();
  p.drawPath(speaker);
  QPen pen(Qt::white, 14, Qt::SolidLine, Qt::RoundCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(104, 88, 80, 80), -50 * 16, 100 * 16);
  p.drawArc(QRectF(84, 60, 136, 136), -50 * 16, 100 * 16);
}

// A circular arrow running clockwise (or counter-clockwise) around the wheel.
void cycle(QPainter& p, bool clockwise) {
  if (!clockwise) p.setTransform(QTransform(-1, 0, 0, 1, kSize, 0));
  QPen pen(Qt::white, 20, Qt::SolidLine, Qt::FlatCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const QRectF ring(56, 56, 144, 144);
  // Qt counts degrees counter-clockwise from three o'clock: the arc runs
  // clockwise from 60 degrees round to 120, leaving a gap at the top.
  p.drawArc(ring, 60 * 16, -300 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // The head at the arc's end (120 degrees), pointing on along the run.
  const double angle = 120.0 * std::numbers::pi / 180.0;
  const QPointF end(kCentre + 72 * std::cos(angle), kCentre - 72 * std::sin(angle));
  const QPointF along(std::sin(angle), std::cos(angle));    // clockwise tangent
  const QPointF across(std::cos(angle), -std::sin(angle));  // outwards
  QPainterPath head;
  head.moveTo(end + along * 34);
  head.lineTo(end + across * 30);
  head.lineTo(end - across * 30);
  head.closeSubpath();
  p.drawPath(head);
}

// A question mark of strokes and a dot.
void unknown(QPainter& p) {
  QPen pen(Qt::white, 24, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  QPainterPath hook;
  hook.moveTo(88, 92);
  hook.cubicTo(88, 44, 168, 44, 168, 92);
  hook.cubicTo(168, 124, 128, 124, 128, 156);
  p.drawPath(hook);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(128, 196), 15, 15);
}

bool write(const fs::path& folder, const std::string& identifier,
           const std::function<void(QPainter&)>& draw) {
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    draw(p);
  }
  const fs::path file = folder / (identifier + ".png");
  if (!image.save(QString::fromStdString(file.string()), "PNG")) {
    std::fprintf(stderr, "tarnovel-gobo-symbols: cannot write %s\n", file.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarnovel-gobo-symbols <folder>\n");
    return 2;
  }
  const fs::path folder = argv[1];
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "tarnovel-gobo-symbols: cannot create %s: %s\n", folder.c_str(),
                 error.message().c_str());
    return 1;
  }
  const std::vector<std::pair<std::string, std::function<void(QPainter&)>>> symbols = {
      {"special.unknown", unknown},
      {"special.random1", [](QPainter& p) { die(p, 1); }},
      {"special.random2", [](QPainter& p) { die(p, 2); }},
      {"special.random", [](QPainter& p) { die(p, 3); }},
      {"special.soundcontrol", sound},
      {"special.gobowheelrot", [](QPainter& p) { cycle(p, true); }},
      {"special.gobowheelrotccw", [](QPainter& p) { cycle(p, false); }},
  };
  for (const auto& [identifier, draw] : symbols)
    if (!write(folder, identifier, draw)) return 1;
  return 0;
}
