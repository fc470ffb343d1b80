#include "platform/ui/Appearance.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

namespace tarnovel::platform::ui {

QPalette darkPalette() {
  QPalette palette = QGuiApplication::palette();
  const QColor text(255, 255, 255, 217);
  const QColor disabledText(255, 255, 255, 64);
  palette.setColor(QPalette::Window, QColor(30, 30, 30));
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, QColor(21, 21, 21));
  palette.setColor(QPalette::AlternateBase, QColor(36, 36, 36));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, QColor(52, 52, 52));
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 64));
  palette.setColor(QPalette::Light, QColor(70, 70, 70));
  palette.setColor(QPalette::Midlight, QColor(58, 58, 58));
  palette.setColor(QPalette::Mid, QColor(40, 40, 40));
  palette.setColor(QPalette::Dark, QColor(16, 16, 16));
  palette.setColor(QPalette::Shadow, Qt::black);
  palette.setColor(QPalette::ToolTipBase, QColor(52, 52, 52));
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, disabledText);
  return palette;
}

bool isDarkish(const QPalette& palette) {
  return palette.color(QPalette::Window).lightnessF() < 0.5;
}

bool isDarkish(const QWidget* widget) {
  return widget != nullptr && isDarkish(widget->palette());
}

}  // namespace tarnovel::platform::ui
