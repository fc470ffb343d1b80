#include "app/ui/frame/LiveWindowController.h"

#include "app/ui/frame/BaseViewController.h"
#include "app/ui/support/ZQMiniExplainerViewController.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UiServices.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tarnovel {

using platform::ui::Event;
using platform::ui::KeyCharacter;
using platform::ui::ModifierFlags;

namespace {

LiveWindowController* sharedController = nullptr;

// The offset of the live pages menu from the title button's lower-left corner.
constexpr QPoint kLivePagesMenuOffset(-23, 5);
constexpr int kOverlayMargin = 8;

platform::Error restorationError(std::string description) {
  return platform::Error(std::string(kZQErrorDomain), kLiveWindowRestorationErrorCode,
                         std::move(description));
}

}  // namespace

// -- LiveWindow

LiveWindow::LiveWindow() : Window(Style{}) {
  setObjectName("LiveWindow");
  setIdentifier(std::string(kLiveWindowIdentifier));
  setRestorable(true);
}

// -- LiveWindowOverlayView

LiveWindowOverlayView::LiveWindowOverlayView(QWidget* parent) : QWidget(parent) {
  setObjectName("LiveWindowOverlay");
}

void LiveWindowOverlayView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath panel;
  panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
  painter.fillPath(panel, QColor(255, 255, 255, 18));
  painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
  painter.drawPath(panel);
}

// -- LiveWindowController

LiveWindowController::LiveWindowController(LiveWindowEnvironment& environment)
    : environment_(environment),
      toolbarController_(environment, this),
      actionDispatcher_("LiveWindow", environment.dispatcherMainWindow()) {
  registerAction("showLivePagesMenu:",
                 [this](platform::ui::UserInterfaceItem* sender) { showLivePagesMenu(sender); });
}

LiveWindowController::~LiveWindowController() {
  observers_.clear();
  if (sharedController == this) sharedController = nullptr;
  if (isWindowLoaded()) window()->setDelegate(nullptr);
}

LiveWindowController* LiveWindowController::shared() {
  return sharedController;
}

void LiveWindowController::setShared(LiveWindowController* controller) {
  sharedController = controller;
}

platform::ui::Window* LiveWindowController::makeWindow() {
  auto* window = new LiveWindow();
  window->resize(900, 640);
  bgView_ = new QWidget();
  bgView_->setObjectName("LiveWindowBackground");
  bgView_->setPalette(platform::ui::darkPalette());
  bgView_->setAutoFillBackground(true);
  auto* backgroundLayout = new QVBoxLayout(bgView_);
  backgroundLayout->setContentsMargins(kOverlayMargin, kOverlayMargin, kOverlayMargin, kOverlayMargin);
  overlayView_ = new LiveWindowOverlayView(bgView_);
  backgroundLayout->addWidget(overlayView_);
  auto* overlayLayout = new QVBoxLayout(overlayView_);
  overlayLayout->setContentsMargins(0, 0, 0, 0);
  overlayLayout->setSpacing(0);
  topBarView_ = new QWidget(overlayView_);
  topBarView_->setObjectName("LiveWindowTopBar");
  auto* topBarLayout = new QHBoxLayout(topBarView_);
  topBarLayout->setContentsMargins(10, 6, 10, 6);
  topBarLayout->addStretch(1);
  overlayLayout->addWidget(topBarView_);
  window->setContentView(bgView_);
  return window;
}

void LiveWindowController::windowDidLoad() {
  platform::ui::Window* window = this->window();
  window->setDelegate(this);
  window->setTitle(platform::localizedString("ContextViewTab-Live"));
  window->setPalette(platform::ui::darkPalette());
  auto toolbar = platform::ui::Toolbar::make("LiveWindowToolbar");
  toolbarController_.setToolbar(toolbar);
  toolbar->setDelegate(&toolbarController_);
  window->setToolbar(toolbar);
  if (topBar_ != nullptr && topBar_->view() != nullptr)
    static_cast<QBoxLayout*>(topBarView_->layout())->insertWidget(0, topBar_->view());
  if (environment_.mainWindow() != nullptr) {
    environment_.setSecondBackgroundView(bgView_);
    if (environment_.isMainWindowLoaded() && environment_.dispatcherMainWindow() != nullptr)
      actionDispatcher_.mainWindowDidLoad();
  }
  actionDispatcher_.setNextResponder(nextResponder());
  setNextResponder(&actionDispatcher_);
  if (platform::NotificationCenter* center = platform::ui::uiServices().notifications)
    for (std::string_view name :
         {kMainWindowDisplayModeDidChangeNotification, kLayoutModeChangedNotification})
      observers_.push_back(
          center->addObserver(std::string(name), nullptr,
                              [this](const platform::Notification&) { updateLiveViewHiddenState(); }));
  updateOverlayTopInset();
}

bool LiveWindowController::hasMainControllers() const {
  return environment_.mainWindow() != nullptr && environment_.hasContextViewController();
}

bool LiveWindowController::mainWindowShowsBaseView() const {
  BaseViewMainWindow* mainWindow = environment_.mainWindow();
  return mainWindow != nullptr && mainWindow->displayMode() == BaseViewMainWindow::kBaseViewDisplayMode;
}

QWidget* LiveWindowController::liveView() {
  LiveWindowLiveView* live = hasMainControllers() ? environment_.liveViewController() : nullptr;
  return live != nullptr ? live->view() : nullptr;
}

bool LiveWindowController::isLiveViewInLiveWindow() {
  QWidget* view = liveView();
  if (view == nullptr) return false;
  QWidget* ours = isWindowLoaded() ? window() : nullptr;
  QWidget* its = view->parentWidget() != nullptr ? view->window() : nullptr;
  return its == ours;
}

void LiveWindowController::installLiveView() {
  window();
  if (!hasMainControllers())
    platform::fatal(
        "The live view can only move into the live window once the main window's controllers exist.");
  LiveWindowLiveView* live = environment_.liveViewController();
  QWidget* view = live != nullptr ? live->view() : nullptr;
  if (view == nullptr) platform::fatal("The live window was asked to show a live view that does not exist.");
  if (view->parentWidget() != nullptr)
    platform::fatal(
        "The live view is still in the context area; it must be let go before the live window takes it.");
  overlayView_->layout()->addWidget(view);
  view->show();
  if (topBar_ != nullptr) {
    topBar_->setAccessoryViewsProvider(live);
    topBar_->updateAccessoryViews();
  }
  updateLiveViewHiddenState();
  live->updateLeftLayout();
  live->setInLiveWindow(true);
}

void LiveWindowController::detachLiveView() {
  LiveWindowLiveView* live = hasMainControllers() ? environment_.liveViewController() : nullptr;
  if (live != nullptr && live->view() != nullptr && isLiveViewInLiveWindow()) {
    setLiveViewHidden(true);
    live->view()->setParent(nullptr);
  }
  if (topBar_ != nullptr) {
    topBar_->setAccessoryViewsProvider(nullptr);
    topBar_->updateAccessoryViews();
  }
  if (live != nullptr) {
    live->updateLeftLayout();
    live->setInLiveWindow(false);
  }
}

void LiveWindowController::updateLiveViewHiddenState() {
  if (liveView() == nullptr || !isLiveViewInLiveWindow()) return;
  setLiveViewHidden(mainWindowShowsBaseView() ? environment_.isInLayoutMode() : true);
}

void LiveWindowController::setLiveViewHidden(bool hidden) {
  if (!hasMainControllers()) return;
  LiveWindowLiveView* live = environment_.liveViewController();
  QWidget* view = live != nullptr ? live->view() : nullptr;
  if (view == nullptr || view->isHidden() == hidden) return;
  if (hidden) {
    live->setInEditMode(false);
    live->setShowsBeatControls(false);
    auto& explainer = ZQMiniExplainerViewController::sharedExplainerViewController();
    if (live->controlPanelController() != nullptr && explainer.owner() == live->controlPanelController())
      explainer.performClose(live->controlPanelController());
    // A focused field inside the hidden view would keep taking the keys.
    if (isWindowLoaded()) {
      QWidget* focused = window()->focusWidget();
      if (focused != nullptr && (focused == view || view->isAncestorOf(focused)))
        window()->makeFirstResponder(nullptr);
    }
  }
  view->setHidden(hidden);
  if (topBarView_) topBarView_->setHidden(hidden);
  if (hidden)
    live->stopBeatAnimation();
  else
    live->startBeatAnimation();
}

void LiveWindowController::updateOverlayTopInset() {
  BaseViewMainWindow* mainWindow = environment_.mainWindow();
  double inset = mainWindow != nullptr ? mainWindow->toolbarHeight().value_or(0) : 0;
  if (isWindowLoaded() && window()->isFullScreen()) inset += 8;
  overlayTopInset_ = inset;
  if (bgView_ != nullptr)
    bgView_->layout()->setContentsMargins(kOverlayMargin, kOverlayMargin + static_cast<int>(inset),
                                          kOverlayMargin, kOverlayMargin);
}

QWidget* LiveWindowController::defaultFirstResponder() {
  LiveWindowLiveView* live = hasMainControllers() ? environment_.liveViewController() : nullptr;
  if (live == nullptr || !isLiveViewInLiveWindow()) return nullptr;
  return live->initialFirstResponder();
}

void LiveWindowController::showLivePagesMenu(platform::ui::UserInterfaceItem* sender) {
  auto* button = dynamic_cast<ZQButton*>(sender);
  LiveWindowLiveView* live = hasMainControllers() ? environment_.liveViewController() : nullptr;
  std::shared_ptr<platform::ui::Menu> menu =
      button != nullptr && live != nullptr ? live->makeLivePagesMenu() : nullptr;
  if (menu == nullptr) {
    platform::ui::uiServices().beep();
    return;
  }
  // Below the button, its arrow under the title's start.
  menu->popUp(nullptr, QPoint(kLivePagesMenuOffset.x(), button->height() + kLivePagesMenuOffset.y()), button);
}

void LiveWindowController::keyDown(const Event& event) {
  const char32_t key = event.firstCharacterIgnoringModifiers();
  const bool returnKey = key == KeyCharacter::carriageReturn || key == KeyCharacter::enter;
  LiveWindowLiveView* live = hasMainControllers() ? environment_.liveViewController() : nullptr;
  if (returnKey && event.modifierFlags.has(ModifierFlags::command) && mainWindowShowsBaseView() &&
      live != nullptr && live->isInEditMode()) {
    if (auto* application = platform::ui::Application::shared())
      application->sendAction("toggleLiveEditMode:", nullptr, nullptr);
    return;
  }
  WindowController::keyDown(event);
}

std::optional<bool> LiveWindowController::validateUserInterfaceItem(platform::ui::UserInterfaceItem& item) {
  if (item.action() != "showLivePagesMenu:") return WindowController::validateUserInterfaceItem(item);
  return mainWindowShowsBaseView() && !environment_.isInLayoutMode();
}

bool LiveWindowController::windowShouldClose(platform::ui::Window& window) {
  if (isWindowLoaded() && &window == this->window())
    if (BaseViewMainWindow* mainWindow = environment_.mainWindow()) mainWindow->setInDualWindowMode(false);
  return true;
}

platform::UndoManager* LiveWindowController::windowWillReturnUndoManager(platform::ui::Window&) {
  BaseViewMainWindow* mainWindow = environment_.mainWindow();
  return mainWindow != nullptr ? mainWindow->undoManager() : nullptr;
}

void LiveWindowController::windowDidEnterFullScreen(platform::ui::Window&) {
  updateOverlayTopInset();
}

void LiveWindowController::windowDidExitFullScreen(platform::ui::Window&) {
  updateOverlayTopInset();
}

// -- restoration

void LiveWindowController::restoreWindow(const std::string& identifier, LiveWindowEnvironment& environment,
                                         RestorationCompletion completion) {
  if (identifier != kLiveWindowIdentifier) {
    completion(nullptr, restorationError("Unknown window identifier."));
    return;
  }
  BaseViewMainWindow* mainWindow = environment.mainWindow();
  if (mainWindow == nullptr || !mainWindow->isInDualWindowMode()) {
    completion(nullptr, restorationError("Not in dual window mode."));
    return;
  }
  environment.performAfterDocumentRestoration([&environment, completion = std::move(completion)] {
    LiveWindowController* controller = shared();
    if (environment.hasCurrentDocument() && controller != nullptr)
      completion(controller->window(), std::nullopt);
    else
      completion(nullptr, restorationError("There's no open document."));
  });
}

void LiveWindowController::registerWindowRestorer(LiveWindowEnvironment& environment) {
  auto* application = platform::ui::Application::shared();
  if (application == nullptr) return;
  application->registerWindowRestorer(
      std::string(kLiveWindowIdentifier),
      [&environment](const std::string& identifier, std::function<void(platform::ui::Window*)> completion) {
        restoreWindow(identifier, environment,
                      [completion = std::move(completion)](platform::ui::Window* window,
                                                           const std::optional<platform::Error>& error) {
                        if (error)
                          platform::Logger::main().info("The live window is not restored: {}",
                                                        error->localizedDescription);
                        completion(window);
                      });
      });
}

}  // namespace tarnovel
