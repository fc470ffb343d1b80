#pragma once

// The about window: the version and copyright on a dark gradient, a credit
// for the Open Lighting Project (whose server carries the DMX output) with a
// link to its site, and buttons that open the acknowledgements and the
// licence shipped with the application.
//
//   ZQAboutWindowController::sharedAboutWindowController().showWindow(nullptr);
//
// Main thread only.

#include "platform/ui/ViewController.h"

#include <QtWidgets/QWidget>

#include <string>

class QLabel;
class QPushButton;

namespace tarnovel {

// The window's background: a radial gradient from slate blue near the lower
// right corner to near-black.
class ZQAboutView final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class ZQAboutWindowController final : public platform::ui::WindowController {
 public:
  static constexpr const char* kOpenLightingProjectURL = "https://www.openlighting.org/";

  static ZQAboutWindowController& sharedAboutWindowController();

  // Fills and centres the window when it is not on screen yet.
  void showWindow(platform::ui::UserInterfaceItem* sender) override;
  void showAcknowledgements();
  void showLicenseAgreement();

  // The copyright text up to its first full stop.
  static std::string copyrightLine(const std::string& copyright);

  QLabel* appVersionField() const { return appVersionField_; }
  QLabel* copyrightField() const { return copyrightField_; }
  QLabel* OLATextView() const { return olaTextView_; }

 protected:
  platform::ui::Window* makeWindow() override;
  void windowDidLoad() override;

 private:
  void setUpOLAInfo();
  void openDocument(const char* name);

  QLabel* appVersionField_ = nullptr;
  QLabel* copyrightField_ = nullptr;
  QLabel* olaTextView_ = nullptr;
};

}  // namespace tarnovel
