#include "app/shell/ZQAboutWindowController.h"

#include "platform/files/Files.h"
#include "platform/files/InfoDictionary.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtCore/QUrl>
#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tarnovel {

using platform::ui::uiServices;

void ZQAboutView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // In unit coordinates with the origin at the lower left: from (0.9, 0.1)
  // to (-0.6, 1.6), an ellipse whose radii are the distance on each axis.
  const double w = width();
  const double h = height();
  const QPointF centre(0.9 * w, (1 - 0.1) * h);
  QRadialGradient gradient(QPointF(0, 0), 1.0);
  gradient.setColorAt(0, QColor::fromRgbF(0.286f, 0.384f, 0.502f));
  gradient.setColorAt(1, QColor::fromRgbF(0.063f, 0.078f, 0.102f));
  QBrush brush(gradient);
  QTransform toWidget;
  toWidget.translate(centre.x(), centre.y());
  toWidget.scale(1.5 * w, 1.5 * h);
  brush.setTransform(toWidget);
  painter.fillRect(rect(), brush);
}

ZQAboutWindowController& ZQAboutWindowController::sharedAboutWindowController() {
  static ZQAboutWindowController* controller = new ZQAboutWindowController();
  return *controller;
}

std::string ZQAboutWindowController::copyrightLine(const std::string& copyright) {
  const auto stop = copyright.find('.');
  return stop == std::string::npos ? copyright : copyright.substr(0, stop);
}

platform::ui::Window* ZQAboutWindowController::makeWindow() {
  auto* window = new platform::ui::Window(
      platform::ui::Window::Style{.hasMenuBar = false, .resizable = false, .closable = true, .panel = false});
  auto* background = new ZQAboutView();
  background->setFixedSize(520, 300);
  auto* layout = new QVBoxLayout(background);
  layout->setContentsMargins(36, 30, 36, 24);
  layout->setSpacing(6);
  auto* name = new QLabel(QStringLiteral("Tarnovel"));
  name->setStyleSheet(QStringLiteral("font-size: 22pt; font-weight: bold; margin-bottom: 4px;"));
  layout->addWidget(name);
  appVersionField_ = new QLabel();
  layout->addWidget(appVersionField_);
  copyrightField_ = new QLabel();
  layout->addWidget(copyrightField_);
  layout->addSpacing(18);
  olaTextView_ = new QLabel();
  olaTextView_->setWordWrap(true);
  olaTextView_->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(olaTextView_);
  layout->addStretch();
  auto* buttons = new QHBoxLayout();
  auto* acknowledgements =
      new QPushButton(QString::fromStdString(platform::localizedString("AboutWindow-Acknowledgements")));
  auto* licence = new QPushButton(QString::fromStdString(platform::localizedString("AboutWindow-License")));
  QObject::connect(acknowledgements, &QPushButton::clicked, background, [this] { showAcknowledgements(); });
  QObject::connect(licence, &QPushButton::clicked, background, [this] { showLicenseAgreement(); });
  buttons->addWidget(acknowledgements);
  buttons->addWidget(licence);
  buttons->addStretch();
  layout->addLayout(buttons);
  window->setContentView(background);
  return window;
}

void ZQAboutWindowController::windowDidLoad() {
  platform::ui::Window* about = window();
  // Dark whatever the system's look.
  about->setPalette(platform::ui::darkPalette());
  about->contentView()->setPalette(platform::ui::darkPalette());
  about->setTitle({});
  about->setStyleSheet(QStringLiteral("QLabel { color: white; }"));
  setUpOLAInfo();
}

void ZQAboutWindowController::setUpOLAInfo() {
  const std::string credit = platform::localizedString("AboutWindow-OLAInfo");
  QString html = QString::fromStdString(credit).toHtmlEscaped();
  const QString name = QStringLiteral("Open Lighting Project");
  const int at = html.indexOf(name);
  if (at >= 0)
    html.replace(at, name.size(),
                 QStringLiteral("<a href=\"%1\" style=\"color: #a8b4c2; text-decoration: underline;\">%2</a>")
                     .arg(QString::fromLatin1(kOpenLightingProjectURL), name));
  olaTextView_->setTextFormat(Qt::RichText);
  olaTextView_->setText(QStringLiteral("<span style=\"color: #a8b4c2;\">%1</span>").arg(html));
  olaTextView_->setOpenExternalLinks(false);
  olaTextView_->setCursor(at >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  QFont small = olaTextView_->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  olaTextView_->setFont(small);
  QObject::connect(olaTextView_, &QLabel::linkActivated, olaTextView_,
                   [](const QString& link) { uiServices().urlOpener->openUrl(link.toStdString()); });
}

void ZQAboutWindowController::showWindow(platform::ui::UserInterfaceItem* sender) {
  platform::ui::Window* about = window();
  if (!about->isVisible()) {
    const std::string version = platform::infoDictionaryString("CFBundleShortVersionString").value_or("");
    appVersionField_->setText(QString::fromStdString(
        platform::formatString(platform::localizedString("AboutWindow-VersionFormat"), {version})));
    copyrightField_->setText(QString::fromStdString(
        copyrightLine(platform::infoDictionaryString("NSHumanReadableCopyright").value_or(""))));
    about->adjustSize();
    about->center();
  }
  WindowController::showWindow(sender);
}

void ZQAboutWindowController::openDocument(const char* name) {
  const auto path = platform::findResource(std::string(name) + ".pdf");
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    platform::Logger::main().error("ERROR: Could not find {}.pdf!", name);
    uiServices().beep();
    return;
  }
  const QString url = QUrl::fromLocalFile(QString::fromStdString(path.string())).toString();
  if (!uiServices().urlOpener->openUrl(url.toStdString())) {
    platform::Logger::main().error("ERROR: Could not open {}.pdf!", name);
    uiServices().beep();
  }
}

void ZQAboutWindowController::showAcknowledgements() {
  openDocument("Acknowledgements");
}
void ZQAboutWindowController::showLicenseAgreement() {
  openDocument("License");
}

}  // namespace tarnovel
