#include "app/shell/ZQProjectThumbnailViewController.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/ShellWindowServices.h"
#include "app/shell/ZQProjectSnapshotStore.h"
#include "app/shell/ZQWelcomeViewController.h"

#include "platform/core/Error.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/ui/ViewAnimation.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QToolButton>

#include <cmath>

namespace tarnovel {

using platform::ui::uiServices;

namespace {

constexpr double kRadius = ZQProjectThumbnailView::kThumbnailCornerRadius;
constexpr double kTitleInset = 8;  // k: the lozenge reaches this far beyond the title

QImage placeholder(std::string_view name) {
  QImage image(320, 200, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  const QImage mark =
      platform::ui::ImageCatalog::shared().image(name, QSize(72, 72), QColor(255, 255, 255, 140));
  painter.drawImage(QPointF(image.width() / 2.0 - 36, image.height() / 2.0 - 36), mark);
  return image;
}

}  // namespace

// -- the tile's view

ZQProjectThumbnailView::ZQProjectThumbnailView(ZQProjectThumbnailViewController& controller)
    : controller_(controller) {
  setFixedSize(kTileWidth, kTileHeight);
  headerButton_ = new QToolButton(this);
  headerButton_->setPopupMode(QToolButton::InstantPopup);
  headerButton_->setAutoRaise(true);
  headerButton_->setArrowType(Qt::DownArrow);
  headerButton_->setStyleSheet(
      QStringLiteral("QToolButton { color: white; border: none; }"
                     "QToolButton::menu-indicator { image: none; }"));
  headerButton_->setFixedSize(16, 16);
  headerButton_->hide();
}

QRectF ZQProjectThumbnailView::pictureRect() const {
  return QRectF(9, 26, width() - 18, height() - 48);
}

QRectF ZQProjectThumbnailView::titleRect() const {
  const QRectF area(8 + kTitleInset, height() - 19, width() - 16 - 2 * kTitleInset, 17);
  QFont font = this->font();
  font.setBold(selected_);
  const double textWidth = QFontMetricsF(font).horizontalAdvance(QString::fromStdString(title_)) + 2;
  const double w = std::min(textWidth, area.width());
  const double x = std::round(area.x() + (area.width() - w) / 2);
  return QRectF(x, area.y(), w, 17);
}

void ZQProjectThumbnailView::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

void ZQProjectThumbnailView::setTitle(std::string title) {
  if (title_ == title) return;
  title_ = std::move(title);
  update();
}

void ZQProjectThumbnailView::setTracksMouse(bool tracks) {
  tracksMouse_ = tracks;
  update();
}

void ZQProjectThumbnailView::setShowsSpinner(bool shows) {
  if (showsSpinner_ == shows) return;
  showsSpinner_ = shows;
  update();
}

void ZQProjectThumbnailView::setHeaderString(std::string header) {
  header_ = std::move(header);
  QFont font = this->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 0.8);
  const int textWidth = QFontMetrics(font).horizontalAdvance(QString::fromStdString(header_));
  headerButton_->move(9 + textWidth + 4, 3);
  update();
}

void ZQProjectThumbnailView::setRiseOffset(double offset) {
  riseOffset_ = offset;
  update();
}

void ZQProjectThumbnailView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(0, riseOffset_);
  const QRectF picture = pictureRect();
  if (!header_.empty()) {
    QFont font = this->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.8);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 150));
    painter.drawText(QRectF(9, 2, width() - 18, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(header_));
  }
  // The picture, cut to the rounded rectangle.
  QPainterPath clip;
  clip.addRoundedRect(picture.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
  painter.save();
  painter.setClipPath(clip);
  const QImage image = controller_.image();
  if (controller_.hasLoadedImage()) {
    const QImage scaled =
        image.scaled(picture.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawImage(
        QPointF(picture.center().x() - scaled.width() / 2.0, picture.center().y() - scaled.height() / 2.0),
        scaled);
  } else {
    painter.fillRect(picture, QColor(0, 0, 0, 40));
    const QImage scaled =
        image.scaled(picture.size().toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(
        QPointF(picture.center().x() - scaled.width() / 2.0, picture.center().y() - scaled.height() / 2.0),
        scaled);
  }
  if (showsLightOverlay_) painter.fillRect(picture, QColor(255, 255, 255, 13));
  if (showsSpinner_) {
    painter.fillRect(picture, QColor(0, 0, 0, 128));
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring(picture.center().x() - 12, picture.center().y() - 12, 24, 24);
    painter.drawArc(ring, 90 * 16, -270 * 16);
  }
  painter.restore();

  if (selected_) {
    painter.setPen(QPen(Qt::white, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(picture.adjusted(-0.5, -0.5, 0.5, 0.5), kRadius + 1.5, kRadius + 1.5);
  } else {
    QPen border(QColor(255, 255, 255, 51), 1);
    if (tracksMouse_) border.setDashPattern({6, 4});
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(picture.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  }

  const QRectF titleFrame = titleRect();
  QFont font = this->font();
  font.setBold(selected_);
  painter.setFont(font);
  if (selected_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(titleFrame.adjusted(-kTitleInset, 0, kTitleInset, 0), 8.5, 8.5);
  }
  painter.setPen(selected_ ? Qt::black : Qt::white);
  const QString elided =
      QFontMetricsF(font).elidedText(QString::fromStdString(title_), Qt::ElideRight, titleFrame.width());
  painter.drawText(titleFrame, Qt::AlignCenter, elided);
}

void ZQProjectThumbnailView::mouseDown(const platform::ui::Event& event) {
  if (!tracksMouse_) {
    if (auto* welcome = controller_.welcomeViewController()) welcome->mouseDownOnThumbnailView(&controller_);
    return;
  }
  // The new-project tile: pressed while the pointer stays on the picture,
  // made when it is let go there.
  trackingPress_ = pictureRect().contains(locationOf(event));
  showsLightOverlay_ = trackingPress_;
  update();
}

void ZQProjectThumbnailView::mouseDragged(const platform::ui::Event& event) {
  if (!trackingPress_) return;
  const bool inside = pictureRect().contains(locationOf(event));
  if (inside != showsLightOverlay_) {
    showsLightOverlay_ = inside;
    update();
  }
}

void ZQProjectThumbnailView::mouseUp(const platform::ui::Event& event) {
  if (!tracksMouse_) {
    // The second click of a double click opens.
    if (event.clickCount == 2) controller_.thumbnailViewAction();
    return;
  }
  if (!trackingPress_) return;
  trackingPress_ = false;
  const bool inside = pictureRect().contains(locationOf(event));
  showsLightOverlay_ = false;
  update();
  if (inside) controller_.thumbnailViewAction();
}

std::shared_ptr<platform::ui::Menu> ZQProjectThumbnailView::menuForEvent(const platform::ui::Event&) {
  if (auto* welcome = controller_.welcomeViewController()) welcome->mouseDownOnThumbnailView(&controller_);
  return controller_.menuForProjectThumbnailView();
}

// -- the tile's controller

ZQProjectThumbnailViewController::ZQProjectThumbnailViewController(ZQWelcomeViewController* welcome)
    : welcome_(welcome) {
  registerAction("open:", [this](platform::ui::UserInterfaceItem*) { open(); });
  registerAction("showInFinder:", [this](platform::ui::UserInterfaceItem*) { showInFinder(); });
}

ZQProjectThumbnailViewController::~ZQProjectThumbnailViewController() {
  *alive_ = false;
}

QWidget* ZQProjectThumbnailViewController::makeView() {
  return new ZQProjectThumbnailView(*this);
}

void ZQProjectThumbnailViewController::viewDidLoad() {
  thumbnailView()->setTracksMouse(!url_);
  labelChanged();
  thumbnailView()->setHeaderString(headerString_);
  thumbnailView()->setSelected(selected_);
}

ZQProjectThumbnailView* ZQProjectThumbnailViewController::thumbnailView() {
  return static_cast<ZQProjectThumbnailView*>(view());
}

void ZQProjectThumbnailViewController::setRepresentedObject(std::optional<std::filesystem::path> url) {
  if (url == url_) return;
  url_ = std::move(url);
  if (isViewLoaded()) thumbnailView()->setTracksMouse(!url_);
  labelChanged();
  if (url_) {
    image_.reset();
    reloadImage();
  }
}

void ZQProjectThumbnailViewController::reloadImage() {
  if (!url_) return;
  ++imageReloads_;
  ZQProjectSnapshotStore* store =
      welcome_ ? welcome_->snapshotStore() : &ZQProjectSnapshotStore::sharedSnapshotStore();
  if (!store) return;
  const std::uint64_t generation = ++imageGeneration_;
  store->requestSnapshotForURL(*url_, [this, alive = alive_, generation](std::optional<QImage> image) {
    if (!*alive || generation != imageGeneration_) return;
    image_ = std::move(image);
    if (isViewLoaded()) thumbnailView()->update();
  });
}

QImage ZQProjectThumbnailViewController::image() const {
  if (image_) return *image_;
  static const QImage noThumbnail = placeholder("Welcome/NoThumbnail");
  static const QImage newProject = placeholder("Welcome/NewProject");
  return url_ ? noThumbnail : newProject;
}

void ZQProjectThumbnailViewController::setSelected(bool selected) {
  selected_ = selected;
  if (isViewLoaded()) thumbnailView()->setSelected(selected);
}

void ZQProjectThumbnailViewController::setHeaderString(std::string header) {
  headerString_ = std::move(header);
  if (isViewLoaded()) thumbnailView()->setHeaderString(headerString_);
}

void ZQProjectThumbnailViewController::setOverrideLabel(std::string label) {
  overrideLabel_ = std::move(label);
  labelChanged();
}

std::string ZQProjectThumbnailViewController::label() const {
  if (!overrideLabel_.empty()) return overrideLabel_;
  if (!url_) return {};
  std::string name = url_->filename().string();
  const std::string extension = std::string(".") + AppDelegate::kProjectExtension;
  if (name.ends_with(extension)) name.resize(name.size() - extension.size());
  return name;
}

void ZQProjectThumbnailViewController::labelChanged() {
  if (isViewLoaded()) thumbnailView()->setTitle(label());
}

void ZQProjectThumbnailViewController::setHeaderMenu(std::shared_ptr<platform::ui::Menu> menu) {
  headerMenu_ = std::move(menu);
  QToolButton* button = thumbnailView()->headerMenuButton();
  button->setVisible(headerMenu_ != nullptr);
  if (!headerMenu_) return;
  QObject::disconnect(button, &QToolButton::clicked, nullptr, nullptr);
  QObject::connect(button, &QToolButton::clicked, button, [this, button] {
    if (headerMenu_) headerMenu_->popUp(nullptr, QPoint(0, button->height()), button);
  });
}

void ZQProjectThumbnailViewController::thumbnailViewAction() {
  if (url_) {
    open();
    return;
  }
  if (auto& projects = shellWindowServices().projects) projects->newProject();
}

void ZQProjectThumbnailViewController::open() {
  if (!url_) {
    uiServices().beep();
    return;
  }
  thumbnailView()->setShowsSpinner(true);
  auto& projects = shellWindowServices().projects;
  if (!projects) {
    thumbnailView()->setShowsSpinner(false);
    return;
  }
  projects->openProject(*url_, [this, alive = alive_](std::optional<platform::Error> error) {
    if (!*alive) return;
    thumbnailView()->setShowsSpinner(false);
    if (error)
      uiServices().presenter->presentError(*error, welcome_ ? welcome_->mainWindow() : nullptr, [] {});
  });
}

void ZQProjectThumbnailViewController::showInFinder() {
  if (!url_) {
    uiServices().beep();
    return;
  }
  uiServices().urlOpener->revealFiles({url_->string()});
}

std::shared_ptr<platform::ui::Menu> ZQProjectThumbnailViewController::menuForProjectThumbnailView() {
  auto menu = platform::ui::Menu::make();
  if (!url_) return menu;
  auto open = menu->addItem(
      platform::ui::MenuItem::make(platform::localizedString("WelcomeView-ContextMenu-Open"), "open:"));
  open->setTarget(this);
  auto reveal = menu->addItem(platform::ui::MenuItem::make(
      platform::localizedString("WelcomeView-ContextMenu-ShowInFinder"), "showInFinder:"));
  reveal->setTarget(this);
  menu->addItem(platform::ui::MenuItem::separator());
  const auto demos = shellWindowServices().projects ? shellWindowServices().projects->demoProjectURLs()
                                                    : std::vector<std::filesystem::path>{};
  const bool isDemo = std::ranges::find(demos, *url_) != demos.end();
  auto last = menu->addItem(platform::ui::MenuItem::make(
      platform::localizedString(isDemo ? "WelcomeView-ContextMenu-ResetDemoProjects"
                                       : "WelcomeView-ContextMenu-ClearRecentProjects"),
      isDemo ? "resetDemoProjects:" : "clearRecentProjects:"));
  // No target: the welcome controller takes it along the responder chain.
  (void)last;
  return menu;
}

void ZQProjectThumbnailViewController::prepareForAnimation() {
  view()->hide();
}

void ZQProjectThumbnailViewController::animateWithDelay(double seconds) {
  QPointer<QWidget> tile = view();
  // Invisible until its turn, then faded in while it rises 150 points into place.
  platform::ui::AnimationContext::runAnimationGroup([&](platform::ui::AnimationContext& context) {
    context.setDuration(0);
    context.animateOpacity(tile, 0);
  });
  tile->show();
  auto& scheduler = uiServices().mainScheduler();
  scheduler.mainQueue()->asyncAfter(
      scheduler.now() + static_cast<platform::HostTime>(seconds * platform::kNanosPerSecond), [tile] {
        if (!tile) return;
        platform::ui::AnimationContext::runAnimationGroup(
            [&](platform::ui::AnimationContext& context) {
              context.setDuration(0.7);
              context.setTimingFunction({0, 0.13, 0, 1});
              context.animateOpacity(tile, 1);
              // The drawing rises, not the view: the stack view's layout keeps its place.
              context.animateValue(150.0, 0.0, [tile](const platform::ui::AnimatableValue& offset) {
                if (auto* drawn = static_cast<ZQProjectThumbnailView*>(tile.data()))
                  drawn->setRiseOffset(std::get<double>(offset));
              });
            },
            [tile] {
              // Fully shown: drop the opacity effect, which would otherwise sit
              // inside the strip's own fade for good.
              if (tile) tile->setGraphicsEffect(nullptr);
            });
      });
}

}  // namespace tarnovel
