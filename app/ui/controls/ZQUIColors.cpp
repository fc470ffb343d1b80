#include "app/ui/controls/ZQUIColors.h"

#include "platform/log/Assert.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/PaintHelpers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

#include <algorithm>
#include <mutex>
#include <optional>

namespace tarnovel {

namespace {

// The accent colour's derived forms, emptied by every palette change.
struct UIColorsAccentSlot {
  std::mutex lock;
  std::optional<QColor> color;
};

UIColorsAccentSlot& uiColorsDarkerSlot() {
  static UIColorsAccentSlot slot;
  return slot;
}

UIColorsAccentSlot& uiColorsLighterSlot() {
  static UIColorsAccentSlot slot;
  return slot;
}

class UIColorsPaletteWatcher final : public QObject {
 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (receiver == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
      for (UIColorsAccentSlot* slot : {&uiColorsDarkerSlot(), &uiColorsLighterSlot()}) {
        std::lock_guard guard(slot->lock);
        slot->color.reset();
      }
    return false;
  }
};

// Registers the watcher once, on the application's thread.
void uiColorsWatchPalette() {
  static std::once_flag once;
  std::call_once(once, [] {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) return;
    auto install = [application] { application->installEventFilter(new UIColorsPaletteWatcher()); };
    if (QThread::currentThread() == application->thread())
      install();
    else
      QMetaObject::invokeMethod(application, install, Qt::QueuedConnection);
  });
}

QColor uiColorsCached(UIColorsAccentSlot& slot, QColor (*make)()) {
  uiColorsWatchPalette();
  std::lock_guard guard(slot.lock);
  if (!slot.color) slot.color = make();
  return *slot.color;
}

QColor uiColorsAccent() {
  if (QCoreApplication::instance() == nullptr || !QCoreApplication::instance()->inherits("QGuiApplication"))
    return QColor(48, 140, 198);
  return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

double uiColorsHue(const QColor& hsv) {
  return std::max(0.0, static_cast<double>(hsv.hsvHueF()));
}

QColor uiColorsFromHsb(double hue, double saturation, double brightness) {
  return QColor::fromHsvF(static_cast<float>(hue), static_cast<float>(std::clamp(saturation, 0.0, 1.0)),
                          static_cast<float>(std::clamp(brightness, 0.0, 1.0)), 1.0f)
      .toRgb();
}

// The colour as RGB; another model is reported first.
QColor uiColorsRgb(const QColor& color) {
  if (color.spec() != QColor::Rgb && color.spec() != QColor::ExtendedRgb) {
    const char* model = color.spec() == QColor::Hsv    ? "HSV"
                        : color.spec() == QColor::Hsl  ? "HSL"
                        : color.spec() == QColor::Cmyk ? "CMYK"
                                                       : "invalid";
    platform::softAssert(false, std::string("Invalid color space \"") + model + "\"!");
  }
  return color.toRgb();
}

}  // namespace

QColor zq_activeSelectionColor() {
  return zq_white(1, 0.8);
}
QColor zq_inactiveSelectionColor() {
  return zq_white(0.2, 1);
}
QColor zq_controlForegroundColor() {
  return zq_white(1, 0.8);
}
QColor zq_controlBackgroundColor() {
  return zq_white(1, 0.1);
}
QColor zq_disabledControlBackgroundColor() {
  return zq_white(1, 0.05);
}
QColor zq_focussedControlBackgroundColor() {
  return zq_white(1, 0.2);
}
QColor zq_selectedControlBackgroundColor() {
  return zq_white(1, 0.8);
}
QColor zq_selectedControlBackgroundColorInsideBox() {
  return zq_white(1, 0.7035);
}
QColor zq_inactiveSelectedControlBackgroundColor() {
  return zq_white(1, 0.4);
}
QColor zq_highlightedControlBackgroundColor() {
  return zq_white(1, 0.2);
}
QColor zq_controlBackgroundColorInsideBox() {
  return zq_white(0, 0.15);
}
QColor zq_disabledControlBackgroundColorInsideBox() {
  return zq_white(0, 0.075);
}
QColor zq_UIAccentColorDark() {
  return uiColorsAccent();
}
QColor zq_UIAccentColorLight() {
  return uiColorsAccent();
}

QColor zq_UIAccentColorDarker() {
  return uiColorsCached(uiColorsDarkerSlot(), [] {
    const QColor accent = uiColorsAccent();
    if (!accent.isValid()) return accent;
    const QColor hsv = accent.toRgb().toHsv();
    return uiColorsFromHsb(uiColorsHue(hsv), hsv.hsvSaturationF() * 1.1, hsv.valueF() * 0.85);
  });
}

QColor zq_lighterUIAccentColor() {
  return uiColorsCached(uiColorsLighterSlot(), [] {
    const QColor hsv = zq_UIAccentColorLight().toRgb().toHsv();
    const double s = hsv.hsvSaturationF();
    return uiColorsFromHsb(uiColorsHue(hsv), 0.1 * s, 0.9 + 0.1 * s);
  });
}

QColor zq_mediumBoxColor(const QWidget* drawing) {
  return platform::ui::isDarkish(drawing) ? zq_white(1, 0.2) : zq_white(0.85, 1);
}

QColor zq_strongBoxColor(const QWidget* drawing) {
  return platform::ui::isDarkish(drawing) ? zq_white(1, 0.3) : zq_white(0.7, 1);
}

QColor zq_HUDInnerBorderColor() {
  return zq_white(1, 0.15);
}
QColor zq_wheelBackgroundColor() {
  return zq_white(0, 0.3);
}
QColor zq_beamLayoutBackgroundColor() {
  return zq_white(0.35, 1);
}
QColor zq_mothballColor() {
  return QColor(0, 122, 255);
}
QColor zq_defaultHandleColor() {
  return QColor(0, 122, 255);
}
QColor zq_inactiveHandleColor() {
  return QColor(142, 142, 147);
}

QColor zq_fadeDurationColor() {
  const QColor accent = zq_UIAccentColorLight();
  if (!accent.isValid()) return QColor::fromRgbF(128 / 255.0f, 174 / 255.0f, 1.0f);
  const QColor hsv = accent.toRgb().toHsv();
  return uiColorsFromHsb(uiColorsHue(hsv), hsv.hsvSaturationF() * 2 / 3, hsv.valueF() + 0.4);
}

QColor zq_presetUpdateButtonColor() {
  static const QColor color = platform::ui::blendedColor(QColor(255, 204, 0), Qt::white, 0.75);
  return color;
}

QColor zq_highlightWithLevel(const QColor& color, double level) {
  return platform::ui::blendedColor(color, Qt::white, level);
}

QColor zq_shadowWithLevel(const QColor& color, double level) {
  return platform::ui::blendedColor(color, Qt::black, level);
}

double luma(const QColor& color) {
  const QColor rgb = uiColorsRgb(color);
  return 0.299 * rgb.redF() + 0.587 * rgb.greenF() + 0.114 * rgb.blueF();
}

QColor clampToMinLuma(const QColor& color, double minimumLuma, double maximumLuma) {
  const QColor rgb = uiColorsRgb(color);
  const double r = rgb.redF(), g = rgb.greenF(), b = rgb.blueF();
  const double y = 0.299 * r + 0.587 * g + 0.114 * b;
  const double cb = -0.168736 * r - 0.331264 * g + 0.5 * b + 0.5;
  const double cr = 0.5 * r - 0.418688 * g - 0.081312 * b + 0.5;
  const double clampedY =
      minimumLuma > maximumLuma ? minimumLuma : std::max(minimumLuma, std::min(maximumLuma, y));
  const double r2 = clampedY + 1.4075 * (cr - 0.5);
  const double g2 = clampedY - 0.3455 * (cb - 0.5) - 0.7169 * (cr - 0.5);
  const double b2 = clampedY + 1.779 * (cb - 0.5);
  return QColor::fromRgbF(static_cast<float>(r2), static_cast<float>(g2), static_cast<float>(b2), 1.0f);
}

}  // namespace tarnovel
