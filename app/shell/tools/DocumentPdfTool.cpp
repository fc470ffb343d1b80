// Writes one of the application's PDF documents (the user guide, the
// acknowledgements, the licence) from a text of ours, with the outline the
// user guide window's menu and section jumps read.
//
//   tarnovel-document-pdf <source.txt> <output.pdf>
//
// The source is plain text: "# Title" starts a chapter, "## Title" a
// section, "### Title" a subsection; a line "---" starts a new page; blank
// lines separate paragraphs. Qt's PDF writer has no outline, so the outline
// is added afterwards as an incremental update of the file: new outline
// objects, a new catalogue that names them, and a cross-reference section
// that points back at the writer's.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QTextStream>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Heading {
  QString title;
  int level = 0;  // 0 chapter, 1 section, 2 subsection
  int page = 0;
  double top = 0;  // from the page's top, in points
};

constexpr double kPageWidth = 595;
constexpr double kPageHeight = 842;
constexpr double kMargin = 64;

struct Writer {
  QPdfWriter pdf;
  QPainter painter;
  int page = 0;
  double y = kMargin;
  std::vector<Heading> headings;

  explicit Writer(const QString& path) : pdf(path) {
    pdf.setResolution(72);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    pdf.setCreator(QStringLiteral("Tarnovel"));
  }
  bool begin() { return painter.begin(&pdf); }
  void newPage() {
    pdf.newPage();
    ++page;
    y = kMargin;
  }
  // Lays the text out in lines and draws them, turning pages as needed.
  void paragraph(const QString& text, const QFont& font, double spaceAfter,
                 std::optional<Heading> heading = {}) {
    const double width = kPageWidth - 2 * kMargin;
    QTextLayout layout(text, font);
    layout.beginLayout();
    double height = 0;
    std::vector<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      line.setPosition(QPointF(0, height));
      height += line.height() * 1.15;
      lines.push_back(line);
    }
    layout.endLayout();
    // Headings keep their first lines of text with them.
    const double needed = heading ? height + 60 : std::min(height, QFontMetricsF(font).height() * 2.5);
    if (y + needed > kPageHeight - kMargin && y > kMargin) newPage();
    if (heading) {
      heading->page = page;
      heading->top = y;
      headings.push_back(*heading);
    }
    painter.setFont(font);
    for (const QTextLine& line : lines) {
      const double lineHeight = line.height() * 1.15;
      if (y + lineHeight > kPageHeight - kMargin) newPage();
      line.draw(&painter, QPointF(kMargin, y - line.position().y()));
      y += lineHeight;
    }
    y += spaceAfter;
  }
  void footer() {}
};

QByteArray utf16Title(const QString& title) {
  QByteArray hex = "<FEFF";
  for (QChar c : title) hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
  return hex + ">";
}

// Appends the outline to the file Qt wrote.
bool addOutline(const QString& path, const std::vector<Heading>& headings) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray pdf = file.readAll();
  file.close();
  const int trailer = pdf.lastIndexOf("trailer");
  const int startxrefAt = pdf.lastIndexOf("startxref");
  if (trailer < 0 || startxrefAt < 0) return false;
  const QString tail = QString::fromLatin1(pdf.mid(trailer));
  const auto size = QRegularExpression(QStringLiteral("/Size (\\d+)")).match(tail);
  const auto root = QRegularExpression(QStringLiteral("/Root (\\d+) 0 R")).match(tail);
  const auto info = QRegularExpression(QStringLiteral("/Info (\\d+) 0 R")).match(tail);
  const auto startxref = QRegularExpression(QStringLiteral("startxref\\s+(\\d+)")).match(tail);
  if (!size.hasMatch() || !root.hasMatch() || !startxref.hasMatch()) return false;
  const int rootObject = root.captured(1).toInt();
  // The catalogue's dictionary and the page tree's kids, in order.
  const QString text = QString::fromLatin1(pdf);
  const auto catalog =
      QRegularExpression(QStringLiteral("(?:^|\\n)%1 0 obj\\s*<<(.*?)>>\\s*endobj").arg(rootObject),
                         QRegularExpression::DotMatchesEverythingOption)
          .match(text);
  if (!catalog.hasMatch()) return false;
  const auto pagesRef = QRegularExpression(QStringLiteral("/Pages (\\d+) 0 R")).match(catalog.captured(1));
  if (!pagesRef.hasMatch()) return false;
  const auto pagesObject =
      QRegularExpression(QStringLiteral("(?:^|\\n)%1 0 obj\\s*<<(.*?)>>\\s*endobj").arg(pagesRef.captured(1)),
                         QRegularExpression::DotMatchesEverythingOption)
          .match(text);
  const auto kids =
      QRegularExpression(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]")).match(pagesObject.captured(1));
  if (!kids.hasMatch()) return false;
  std::vector<int> pageObjects;
  auto refs = QRegularExpression(QStringLiteral("(\\d+) 0 R")).globalMatch(kids.captured(1));
  while (refs.hasNext()) pageObjects.push_back(refs.next().captured(1).toInt());

  // Object numbers: the outline root, then one per heading.
  const int first = size.captured(1).toInt();
  const int outlineRoot = first;
  auto objectOf = [&](std::size_t heading) { return first + 1 + static_cast<int>(heading); };
  const std::size_t count = headings.size();
  std::vector<int> parent(count, outlineRoot);
  std::vector<std::vector<std::size_t>> children(count + 1);  // index count: the root
  std::vector<std::size_t> stack;
  for (std::size_t i = 0; i < count; ++i) {
    while (!stack.empty() && headings[stack.back()].level >= headings[i].level) stack.pop_back();
    if (stack.empty()) {
      children[count].push_back(i);
    } else {
      parent[i] = objectOf(stack.back());
      children[stack.back()].push_back(i);
    }
    stack.push_back(i);
  }
  std::vector<std::size_t> descendants(count, 0);
  for (std::size_t i = count; i-- > 0;)
    for (std::size_t child : children[i]) descendants[i] += 1 + descendants[child];

  QByteArray update = "\n";
  std::vector<std::pair<int, qint64>> offsets;
  auto object = [&](int number, const QByteArray& body) {
    offsets.emplace_back(number, pdf.size() + update.size());
    update += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
  };
  {
    QByteArray body = "<< /Type /Outlines";
    if (!children[count].empty())
      body += " /First " + QByteArray::number(objectOf(children[count].front())) + " 0 R /Last " +
              QByteArray::number(objectOf(children[count].back())) + " 0 R /Count " +
              QByteArray::number(static_cast<qlonglong>(count));
    object(outlineRoot, body + " >>");
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Heading& heading = headings[i];
    const auto& siblings = parent[i] == outlineRoot
                               ? children[count]
                               : children[static_cast<std::size_t>(parent[i] - first - 1)];
    const auto at = std::find(siblings.begin(), siblings.end(), i) - siblings.begin();
    QByteArray body =
        "<< /Title " + utf16Title(heading.title) + " /Parent " + QByteArray::number(parent[i]) + " 0 R";
    if (at > 0) body += " /Prev " + QByteArray::number(objectOf(siblings[at - 1])) + " 0 R";
    if (at + 1 < static_cast<std::ptrdiff_t>(siblings.size()))
      body += " /Next " + QByteArray::number(objectOf(siblings[at + 1])) + " 0 R";
    if (!children[i].empty())
      body += " /First " + QByteArray::number(objectOf(children[i].front())) + " 0 R /Last " +
              QByteArray::number(objectOf(children[i].back())) + " 0 R /Count " +
              QByteArray::number(static_cast<qlonglong>(descendants[i]));
    const int pageObject = pageObjects.at(static_cast<std::size_t>(heading.page));
    body += " /Dest [" + QByteArray::number(pageObject) + " 0 R /XYZ " + QByteArray::number(kMargin - 8) +
            " " + QByteArray::number(kPageHeight - heading.top + 4, 'f', 1) + " null] >>";
    object(objectOf(i), body);
  }
  QByteArray catalogBody = catalog.captured(1).toLatin1();
  catalogBody.replace("/PageMode /UseNone", "");
  object(rootObject, "<<" + catalogBody + " /Outlines " + QByteArray::number(outlineRoot) +
                         " 0 R /PageMode /UseOutlines >>");

  const qint64 xrefAt = pdf.size() + update.size();
  std::sort(offsets.begin(), offsets.end());
  update += "xref\n";
  for (std::size_t i = 0; i < offsets.size();) {
    std::size_t j = i;
    while (j + 1 < offsets.size() && offsets[j + 1].first == offsets[j].first + 1) ++j;
    update += QByteArray::number(offsets[i].first) + " " +
              QByteArray::number(static_cast<qlonglong>(j - i + 1)) + "\n";
    for (std::size_t k = i; k <= j; ++k)
      update += QByteArray::number(offsets[k].second).rightJustified(10, '0') + " 00000 n \n";
    i = j + 1;
  }
  update += "trailer\n<< /Size " + QByteArray::number(objectOf(count)) + " /Root " +
            QByteArray::number(rootObject) + " 0 R";
  if (info.hasMatch()) update += " /Info " + info.captured(1).toLatin1() + " 0 R";
  update += " /Prev " + startxref.captured(1).toLatin1() + " >>\nstartxref\n" + QByteArray::number(xrefAt) +
            "\n%%EOF\n";
  if (!file.open(QIODevice::Append)) return false;
  return file.write(update) == update.size();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: tarnovel-document-pdf <source.txt> <output.pdf>\n");
    return 2;
  }
  QFile source(QString::fromLocal8Bit(argv[1]));
  if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const QStringList lines = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
  const QString output = QString::fromLocal8Bit(argv[2]);
  std::vector<Heading> headings;
  {
    Writer writer(output);
    if (!writer.begin()) {
      std::fprintf(stderr, "cannot write %s\n", argv[2]);
      return 1;
    }
    QFont body(QStringLiteral("DejaVu Sans"), 10);
    QFont chapter(QStringLiteral("DejaVu Sans"), 20, QFont::Bold);
    QFont section(QStringLiteral("DejaVu Sans"), 14, QFont::Bold);
    QFont subsection(QStringLiteral("DejaVu Sans"), 11, QFont::Bold);
    QString paragraph;
    auto flush = [&] {
      if (!paragraph.isEmpty()) writer.paragraph(paragraph, body, 8);
      paragraph.clear();
    };
    for (const QString& raw : lines) {
      const QString line = raw.trimmed();
      if (line == QLatin1String("---")) {
        flush();
        writer.newPage();
      } else if (line.startsWith(QLatin1String("#"))) {
        flush();
        const int level = static_cast<int>(line.indexOf(QLatin1Char(' ')));
        const QString title = line.mid(level + 1).trimmed();
        const QFont& font = level == 1 ? chapter : level == 2 ? section : subsection;
        writer.paragraph(title, font, level == 1 ? 12 : 6, Heading{title, level - 1});
      } else if (line.isEmpty()) {
        flush();
      } else {
        paragraph += (paragraph.isEmpty() ? QString() : QStringLiteral(" ")) + line;
      }
    }
    flush();
    writer.painter.end();
    headings = writer.headings;
  }
  if (!headings.empty() && !addOutline(output, headings)) {
    std::fprintf(stderr, "cannot add the outline to %s\n", argv[2]);
    return 1;
  }
  return 0;
}
