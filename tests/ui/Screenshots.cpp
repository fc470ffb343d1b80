#include "tests/ui/Screenshots.h"

#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace tarnovel::test {

std::filesystem::path screenshotFolder() {
  std::filesystem::path folder = platform::buildTree().binary / "ui-shots";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return folder;
}

std::filesystem::path writeScreenshot(QWidget* widget, std::string_view name) {
  if (widget == nullptr) {
    ADD_FAILURE() << "no widget for the screenshot " << name;
    return {};
  }
  QPixmap image = widget->grab();
  // Popups (open menus) are windows of their own: painted in at their places.
  QPainter painter(&image);
  const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top == widget || !top->isVisible() || !(top->windowFlags() & Qt::Popup)) continue;
    painter.drawPixmap(top->mapToGlobal(QPoint(0, 0)) - origin, top->grab());
  }
  painter.end();
  const std::filesystem::path path = screenshotFolder() / (std::string(name) + ".png");
  if (!image.save(QString::fromStdString(path.string()), "PNG")) {
    ADD_FAILURE() << "could not write " << path;
    return {};
  }
  return path;
}

}  // namespace tarnovel::test
