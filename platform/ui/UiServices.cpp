#include "platform/ui/UiServices.h"

#include "platform/defaults/Defaults.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Event.h"
#include "platform/ui/FilePanel.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

#include <optional>

namespace tarnovel::platform::ui {

namespace {

class SystemBeeper final : public Beeper {
 public:
  void beep() override { QApplication::beep(); }
};

class DesktopUrlOpener final : public UrlOpener {
 public:
  bool openUrl(const std::string& url) override {
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    // Only addresses a user would follow: no program or other scheme that
    // could make the desktop run something.
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                              scheme != QLatin1String("mailto") && scheme != QLatin1String("file"))) {
      Logger::ui().error("*** ERROR: Refused to open the address \"{}\"", url);
      return false;
    }
    if (scheme == QLatin1String("file")) {
      const QFileInfo info(parsed.toLocalFile());
      // An executable file would be run rather than shown.
      if (info.isFile() && info.isExecutable()) {
        Logger::ui().error("*** ERROR: Refused to open the program \"{}\"", url);
        return false;
      }
    }
    return QDesktopServices::openUrl(parsed);
  }

  void revealFiles(const std::vector<std::string>& paths) override {
    // Desktops differ in how they select a file; the folder is what all show.
    for (const auto& path : paths) {
      const QFileInfo info(QString::fromStdString(path));
      QDesktopServices::openUrl(
          QUrl::fromLocalFile(info.isDir() ? info.absoluteFilePath() : info.absolutePath()));
    }
  }
};

class QtKeyboardState final : public KeyboardState {
 public:
  std::uint64_t currentModifierFlags() const override {
    return modifierFlagsFromQt(static_cast<int>(QGuiApplication::queryKeyboardModifiers())) &
           ~ModifierFlags::numericPad;
  }
  std::uint32_t pressedMouseButtons() const override {
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    std::uint32_t bits = 0;
    if (buttons & Qt::LeftButton) bits |= 1;
    if (buttons & Qt::RightButton) bits |= 2;
    if (buttons & Qt::MiddleButton) bits |= 4;
    return bits;
  }
};

class NoHaptics final : public HapticFeedback {
 public:
  void perform(Pattern) override {}
};

// Shows the real alerts and panels.
class RealPresenter final : public Presenter {
 public:
  void runAlert(std::shared_ptr<Alert> alert, Window* window, std::function<void(int)> completion) override {
    alert->show(window, std::move(completion));
  }
  void runFilePanel(std::shared_ptr<FilePanel> panel, Window* window,
                    std::function<void(std::vector<std::string>)> completion) override {
    panel->show(window, std::move(completion));
  }
  void presentError(const Error& error, Window* window, std::function<void()> completion) override {
    auto alert = Alert::make();
    alert->setStyle(Alert::Style::critical);
    alert->setMessageText(error.localizedDescription.empty() ? localizedString("GenericProgramError")
                                                             : error.localizedDescription);
    std::string informative;
    for (const char* key : {"NSLocalizedFailureReason", "NSLocalizedRecoverySuggestion"})
      if (auto it = error.userInfo.find(key); it != error.userInfo.end()) {
        if (!informative.empty()) informative += "\n\n";
        informative += it->second;
      }
    alert->setInformativeText(informative);
    alert->addButton(localizedString("OK"));
    alert->show(window, [completion = std::move(completion)](int) {
      if (completion) completion();
    });
  }
};

std::optional<UiServices>& current() {
  static std::optional<UiServices> services;
  return services;
}

std::uint64_t& generation() {
  static std::uint64_t value = 0;
  return value;
}

}  // namespace

void UiServices::beep() const {
  if (beeper) beeper->beep();
}

UiServices UiServices::real() {
  UiServices services;
  services.scheduler = &Scheduler::real();
  services.notifications = &NotificationCenter::defaultCenter();
  services.defaults = &Defaults::standard();
  services.beeper = std::make_shared<SystemBeeper>();
  services.urlOpener = std::make_shared<DesktopUrlOpener>();
  services.presenter = std::make_shared<RealPresenter>();
  services.keyboard = std::make_shared<QtKeyboardState>();
  services.haptics = std::make_shared<NoHaptics>();
  return services;
}

UiServices& uiServices() {
  auto& services = current();
  if (!services) services = UiServices::real();
  return *services;
}

std::uint64_t uiServicesGeneration() {
  return generation();
}

ScopedUiServices::ScopedUiServices(UiServices services) : previous_(uiServices()) {
  current() = std::move(services);
  ++generation();
}

ScopedUiServices::~ScopedUiServices() {
  current() = std::move(previous_);
  ++generation();
}

}  // namespace tarnovel::platform::ui
