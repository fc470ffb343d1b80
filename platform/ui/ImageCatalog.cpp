#include "platform/ui/ImageCatalog.h"

#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/ui/PaintHelpers.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtSvg/QSvgRenderer>

#include <algorithm>
#include <set>

namespace tarnovel::platform::ui {

namespace {

std::string key(std::string_view name, bool symbol) {
  return (symbol ? "symbols/" : "") + std::string(name);
}

}  // namespace

const std::vector<std::string>& ImageCatalog::namedImageNames() {
  static const std::vector<std::string> names{
      "Capabilities/ColorComponent",
      "Capabilities/ColorWheel",
      "Capabilities/Command",
      "Capabilities/Custom",
      "Capabilities/Focus",
      "Capabilities/Fog",
      "Capabilities/Frost",
      "Capabilities/GoboWheel",
      "Capabilities/Intensity",
      "Capabilities/Iris",
      "Capabilities/Lamp",
      "Capabilities/OnOff",
      "Capabilities/PanTilt",
      "Capabilities/PrismWheel",
      "Capabilities/Speed",
      "Capabilities/Strobe",
      "Capabilities/Zoom",
      "CheckmarkTemplate",
      "Cursor-Move",
      "Cursor-ResizeDiagDown",
      "Cursor-ResizeDiagUp",
      "Cursor-ResizeH",
      "Cursor-ResizeV",
      "Cursors/GetInfo",
      "Cursors/ShowProperties",
      "Cursors/WhiteControlPoint",
      "Cursors/WhiteRotation",
      "DashTemplate",
      "Design/Bounce",
      "Design/Indexing",
      "Design/RotateCCW",
      "Design/RotateCW",
      "EffectChooser-MovementTemplate",
      "EffectChooser-PatternTemplate",
      "EffectChooser-WaveTemplate",
      "FED-ConstantTemplate",
      "FED-DecreasingTemplate",
      "FED-IncreasingTemplate",
      "Fixtures/Blinder",
      "Fixtures/Bulb",
      "Fixtures/FogMachine",
      "Fixtures/LEDBar",
      "Fixtures/LEDMatrix",
      "Fixtures/LEDStrip",
      "Fixtures/Laser",
      "Fixtures/MovingHead",
      "Fixtures/MovingHeadArray",
      "Fixtures/PAR",
      "Fixtures/PARArray",
      "Fixtures/Panel",
      "Fixtures/Scanner",
      "Fixtures/Strobe",
      "Fixtures/Unknown",
      "Generic/Off",
      "Generic/On",
      "Generic/RainbowCCW",
      "Generic/RainbowCW",
      "Keys/LeftArrow",
      "Keys/Shift",
      "Live/Cuelist",
      "Live/Pause",
      "Live/Start",
      "Live/Stop",
      "Lock",
      "Menu/AddOverrides",
      "Menu/Apply",
      "Menu/BeamColor",
      "Menu/BeamDirection",
      "Menu/CueButton",
      "Menu/DMXOutput",
      "Menu/Excon",
      "Menu/Fanning",
      "Menu/Group",
      "Menu/LampOff",
      "Menu/LampOn",
      "Menu/ManageFixtures",
      "Menu/Preset",
      "Menu/Sequence",
      "Menu/ShowProperties",
      "MenuArrowDownTemplate",
      "MenuArrowRightTemplate",
      "Patching/HueBridge",
      "Preferences/DMXOutput",
      "Preferences/Excon",
      "Preferences/Gestures",
      "Preferences/Timing",
      "PresetList/Group",
      "PresetList/Preset",
      "Prism-EightFacetTemplate",
      "Prism-FiveFacetCenterTemplate",
      "Prism-FiveFacetLinearTemplate",
      "Prism-FiveFacetTemplate",
      "Prism-FourFacetLinearTemplate",
      "Prism-FourFacetTemplate",
      "Prism-NoneTemplate",
      "Prism-SixFacetLinearTemplate",
      "Prism-SixFacetTemplate",
      "Prism-SixteenFacetTemplate",
      "Prism-ThreeFacetLinearTemplate",
      "Prism-ThreeFacetTemplate",
      "Prism-TwoFacetTemplate",
      "PullDownArrowYTemplate",
      "Rainbow",
      "RandomColor1",
      "RandomColor2",
      "RandomColor3",
      "SoundControlledColor",
      "Toolbar/AddTextItem",
      "Toolbar/CueButton",
      "Toolbar/CueButton-Small",
      "Toolbar/Group",
      "Toolbar/HighlightOff",
      "Toolbar/HighlightOn",
      "Toolbar/ManageFixtures",
      "Toolbar/ShowProperties",
      "Toolbar/Ungroup",
      "Toolbar/View",
      "Unlock",
      "Welcome/NewProject",
      "Welcome/NoThumbnail",
      // Capability kinds whose icons no feature shares.
      "Capabilities/ColorFilter",
      "Capabilities/GreenSaturation",
      "Capabilities/InfinitePan",
      "Capabilities/InfiniteTilt",
      "Capabilities/Mode",
      "Capabilities/Pan",
      "Capabilities/Prism",
      "Capabilities/Tilt",
      "Capabilities/XfadeToColor",
  };
  return names;
}

const std::vector<std::string>& ImageCatalog::symbolNames() {
  static const std::vector<std::string> names{
      "align.horizontal.center",
      "align.horizontal.left",
      "align.horizontal.right",
      "align.vertical.bottom",
      "align.vertical.center",
      "align.vertical.top",
      "ant",
      "arrow.clockwise",
      "arrow.right",
      "arrow.trianglehead.counterclockwise",
      "arrow.trianglehead.left.and.right.righttriangle.left.righttriangle.right",
      "arrow.trianglehead.up.and.down.righttriangle.up.righttriangle.down",
      "arrow.turn.down.right",
      "arrow.up",
      "arrow.up.and.down.and.arrow.left.and.right",
      "arrow.up.left.and.down.right.magnifyingglass",
      "arrow.up.right",
      "book.pages",
      "character.textbox",
      "checkmark",
      "chevron.backward.2",
      "chevron.down",
      "chevron.forward.2",
      "chevron.left",
      "chevron.left.2",
      "chevron.right",
      "chevron.right.2",
      "chevron.up",
      "document",
      "document.badge.gearshape",
      "document.on.clipboard",
      "document.on.document",
      "ellipsis",
      "ellipsis.circle",
      "exclamationmark.triangle.fill",
      "eye.slash",
      "eyedropper",
      "gear",
      "gearshape",
      "hand.raised",
      "i.circle",
      "info.circle",
      "list.bullet",
      "lock",
      "lock.open",
      "macwindow",
      "macwindow.on.rectangle",
      "magnifyingglass",
      "minus",
      "minus.magnifyingglass",
      "numbers",
      "pause",
      "pencil",
      "play",
      "play.fill",
      "plus",
      "plus.magnifyingglass",
      "printer",
      "rectangle.dashed",
      "shift",
      "square.2.layers.3d.bottom.filled",
      "square.2.layers.3d.top.filled",
      "square.3.layers.3d.bottom.filled",
      "square.3.layers.3d.top.filled",
      "square.and.arrow.down",
      "square.and.arrow.up",
      "square.stack.3d.up.fill",
      "star.fill",
      "text.alignleft",
      "textformat",
      "trash",
      "wand.and.sparkles",
      "wand.and.stars",
      "xmark",
      "xmark.circle.fill",
  };
  return names;
}

ImageCatalog& ImageCatalog::shared() {
  static ImageCatalog catalog;
  return catalog;
}

ImageCatalog::~ImageCatalog() {
  for (auto& [name, renderer] : renderers_) delete renderer;
}

bool ImageCatalog::contains(std::string_view name, bool symbol) const {
  const auto& names = symbol ? symbolNames() : namedImageNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

QSvgRenderer* ImageCatalog::renderer(std::string_view name, bool symbol) const {
  const std::string k = key(name, symbol);
  if (auto it = renderers_.find(k); it != renderers_.end()) return it->second;
  QSvgRenderer* renderer = nullptr;
  if (contains(name, symbol)) {
    const auto path = findResource(std::filesystem::path("images") / (k + ".svg"));
    auto* loaded = new QSvgRenderer(QString::fromStdString(path.string()));
    if (loaded->isValid())
      renderer = loaded;
    else
      delete loaded;
  }
  if (renderer == nullptr) {
    static std::set<std::string> reported;
    if (reported.insert(k).second) Logger::ui().error("*** ERROR: No image named \"{}\"", k);
  }
  renderers_[k] = renderer;
  return renderer;
}

bool ImageCatalog::isTemplate(std::string_view name, bool symbol) {
  if (symbol) return true;
  static const std::set<std::string, std::less<>> coloured{
      "Generic/RainbowCCW", "Generic/RainbowCW",   "Rainbow", "RandomColor1", "RandomColor2",
      "RandomColor3",       "SoundControlledColor"};
  // Fixture pictures are drawings in colour, shown as they are.
  return !coloured.contains(name) && !name.starts_with("Fixtures/");
}

QSizeF ImageCatalog::naturalSize(std::string_view name, bool symbol) const {
  QSvgRenderer* svg = renderer(name, symbol);
  return svg != nullptr ? QSizeF(svg->defaultSize()) : QSizeF();
}

void ImageCatalog::draw(std::string_view name, bool symbol, QPainter& painter, const QRectF& rect) const {
  if (QSvgRenderer* svg = renderer(name, symbol); svg != nullptr && !rect.isEmpty())
    svg->render(&painter, rect);
}

QImage ImageCatalog::image(std::string_view name, QSize size, std::optional<QColor> tint,
                           double devicePixelRatio, bool symbol) const {
  QSvgRenderer* svg = renderer(name, symbol);
  if (svg == nullptr || size.isEmpty()) return {};
  QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg->render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
  }
  if (tint) image = tintedImage(image, *tint);
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}

QIcon ImageCatalog::icon(std::string_view name, bool symbol) const {
  const std::string k = key(name, symbol);
  if (auto it = icons_.find(k); it != icons_.end()) return it->second;
  QIcon icon;
  if (renderer(name, symbol) != nullptr) {
    // Tinted like the text: normal, disabled and selected (in menus).
    const QPalette palette = QGuiApplication::palette();
    for (int size : {16, 20, 24, 32}) {
      for (double ratio : {1.0, 2.0}) {
        const QSize points(size, size);
        const bool tinted = isTemplate(name, symbol);
        auto pixmapOf = [&](const QColor& color) {
          return QPixmap::fromImage(
              image(name, points, tinted ? std::optional<QColor>(color) : std::nullopt, ratio, symbol));
        };
        icon.addPixmap(pixmapOf(palette.color(QPalette::Active, QPalette::WindowText)), QIcon::Normal);
        icon.addPixmap(pixmapOf(palette.color(QPalette::Disabled, QPalette::WindowText)), QIcon::Disabled);
        icon.addPixmap(pixmapOf(palette.color(QPalette::Active, QPalette::HighlightedText)), QIcon::Selected);
      }
    }
  }
  icons_[k] = icon;
  return icon;
}

QIcon ImageCatalog::named(std::string_view name) const {
  return icon(name, false);
}

QIcon ImageCatalog::symbol(std::string_view name) const {
  return icon(name, true);
}

}  // namespace tarnovel::platform::ui
