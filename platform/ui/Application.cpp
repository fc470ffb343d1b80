#include "platform/ui/Application.h"

#include "platform/defaults/Defaults.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/Menu.h"
#include "platform/ui/QtPasteboard.h"
#include "platform/ui/TextInputResponder.h"
#include "platform/ui/TrackingSession.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtCore/QSocketNotifier>
#include <QtGui/QFont>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QSessionManager>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QTabBar>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>

namespace tarnovel::platform::ui {

namespace {

Application* gShared = nullptr;
int gSignalPipe[2] = {-1, -1};

void onSignal(int) {
  const char byte = 1;
  // Only async-signal-safe work here: the byte wakes the main thread.
  [[maybe_unused]] auto written = ::write(gSignalPipe[1], &byte, 1);
}

bool isInputEvent(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

// Events after whose delivery a turn of the loop ends (painting, layout and
// the like do not end one).
bool endsTurn(QEvent::Type type) {
  if (isInputEvent(type) || type >= QEvent::User) return true;
  switch (type) {
    case QEvent::Timer:
    case QEvent::MetaCall:
    case QEvent::ContextMenu:
    case QEvent::Close:
    case QEvent::Quit:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationStateChange:
    case QEvent::DeferredDelete:
      return true;
    default:
      return false;
  }
}

const char* kRestorableWindowsKey = "RestorableWindows";

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  gShared = this;
  setAttribute(Qt::AA_DontUseNativeMenuBar);
  setQuitOnLastWindowClosed(false);
  setApplicationName(QStringLiteral("Tarnovel"));
  setOrganizationDomain(QStringLiteral("org.tarnovel"));
  setApplicationVersion(QStringLiteral("5.9"));
  setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(kSystemFontSize);
  setFont(font);
  QFont small = font;
  small.setPixelSize(kSmallSystemFontSize);
  setFont(small, "QToolButton");
  setFont(small, "QStatusBar");

  Scheduler& scheduler = uiServices().mainScheduler();
  mainLoop_ = std::make_unique<MainLoopAttachment>(scheduler.mainRunLoop(), scheduler);
  registerAction("terminate:", [this](UserInterfaceItem* sender) { terminate(sender); });
  installClipboardPasteboard();

  QObject::connect(this, &QGuiApplication::applicationStateChanged, this,
                   [this](Qt::ApplicationState state) { setActive(state == Qt::ApplicationActive); });
  QObject::connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    // The session ends: the same path as the Quit command.
    sendAction("terminate:", nullptr, nullptr);
    if (!terminating_ && manager.allowsInteraction()) manager.cancel();
  });
  installSignalHandlers();
}

Application::~Application() {
  if (gShared == this) gShared = nullptr;
  mainLoop_.reset();
}

Application* Application::shared() {
  return gShared;
}

ApplicationDelegate* Application::delegate() const {
  return delegate_;
}

void Application::setDelegate(ApplicationDelegate* delegate) {
  delegate_ = delegate;
}

void Application::installSignalHandlers() {
  if (gSignalPipe[0] >= 0) return;
  if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    Logger::ui().error("*** ERROR: Cannot watch for termination signals: pipe2 failed");
    return;
  }
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
  QObject::connect(notifier, &QSocketNotifier::activated, this, [this] {
    char buffer[16];
    while (::read(gSignalPipe[0], buffer, sizeof buffer) > 0) {
    }
    sendAction("terminate:", nullptr, nullptr);
  });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

int Application::run() {
  std::vector<std::string> arguments;
  const QStringList list = QCoreApplication::arguments();
  for (qsizetype i = 1; i < list.size(); ++i) arguments.push_back(list[i].toStdString());
  // Will-finish before the loop runs; the rest on its first turn, so that
  // what the delegate queued on the main queue meanwhile runs in order.
  beginLaunching(arguments);
  QMetaObject::invokeMethod(
      this, [this] { finishLaunching(); }, Qt::QueuedConnection);
  return exec();
}

void Application::launch(const std::vector<std::string>& arguments) {
  beginLaunching(arguments);
  finishLaunching();
}

void Application::beginLaunching(const std::vector<std::string>& arguments) {
  if (delegate_ != nullptr) delegate_->applicationWillFinishLaunching();
  std::vector<std::filesystem::path> files;
  for (const auto& argument : arguments) {
    if (argument.empty() || argument[0] == '-') continue;
    std::error_code error;
    if (std::filesystem::is_regular_file(argument, error))
      files.push_back(std::filesystem::absolute(argument));
  }
  if (!files.empty() && delegate_ != nullptr) delegate_->openFiles(files);
}

void Application::finishLaunching() {
  if (didFinishLaunching_) return;
  didFinishLaunching_ = true;
  if (delegate_ != nullptr) delegate_->applicationDidFinishLaunching();
  restoreWindows();
}

void Application::restoreWindows() {
  struct Restoration {
    std::size_t pending = 0;
    bool started = false;
  };
  auto state = std::make_shared<Restoration>();
  auto finish = [this, state] {
    if (!state->started || state->pending != 0 || didFinishRestoringWindows_) return;
    didFinishRestoringWindows_ = true;
    saveRestorableState();
    if (delegate_ != nullptr) delegate_->applicationDidFinishRestoringWindows();
    if (NotificationCenter* center = uiServices().notifications)
      center->post(kApplicationDidFinishRestoringWindowsNotification, this);
  };
  std::vector<std::pair<std::string, std::string>> saved;
  if (Defaults* defaults = uiServices().defaults)
    if (auto list = defaults->arrayForKey(kRestorableWindowsKey))
      for (const auto& entry : *list)
        if (const auto* dictionary = entry.get<DefaultsDictionary>()) {
          auto identifier = dictionary->find("identifier");
          auto frame = dictionary->find("frame");
          if (identifier == dictionary->end() || !identifier->second.is<std::string>()) continue;
          saved.emplace_back(*identifier->second.get<std::string>(),
                             frame != dictionary->end() && frame->second.is<std::string>()
                                 ? *frame->second.get<std::string>()
                                 : std::string());
        }
  for (const auto& [identifier, frame] : saved) {
    auto restorer = restorers_.find(identifier);
    if (restorer == restorers_.end()) continue;
    ++state->pending;
    restorer->second(identifier, [state, finish, identifier = identifier, frame = frame](Window* window) {
      if (window != nullptr) {
        window->setIdentifier(identifier);
        window->setRestorable(true);
        if (!frame.empty()) window->setFrameFromString(frame);
        window->orderFront();
      }
      --state->pending;
      finish();
    });
  }
  state->started = true;
  finish();
}

void Application::registerWindowRestorer(std::string identifier, WindowRestorer restorer) {
  restorers_[std::move(identifier)] = std::move(restorer);
}

void Application::saveRestorableState() {
  // Until the windows of the last run are back, their list is kept as it is.
  if (!didFinishRestoringWindows_) return;
  Defaults* defaults = uiServices().defaults;
  if (defaults == nullptr) return;
  DefaultsArray list;
  for (Window* window : windows()) {
    if (!window->isRestorable() || window->identifier().empty() || !window->isVisible()) continue;
    DefaultsDictionary entry;
    entry.emplace("identifier", DefaultsValue(window->identifier()));
    entry.emplace("frame", DefaultsValue(window->frameString()));
    list.emplace_back(std::move(entry));
  }
  defaults->setObject(kRestorableWindowsKey, std::move(list));
}

bool Application::willSendEvent(const Event&) {
  return false;
}

bool Application::dispatchKeyEquivalent(const Event& event, QWidget* receiver) {
  if (event.type != EventType::keyDown) return false;
  const char32_t c = event.firstCharacterIgnoringModifiers();
  const bool commandOrControl =
      (event.modifierFlags.bits & (ModifierFlags::command | ModifierFlags::control)) != 0;
  const bool functionKey = c >= KeyCharacter::f1 && c < KeyCharacter::f1 + 35;
  // Other keys go to the focused widget first: text fields need them.
  if (!commandOrControl && !functionKey) return false;
  Window* window = Window::of(receiver);
  if (window != nullptr && window->performKeyEquivalent(event)) return true;
  if (activeModalWidget() != nullptr && window == nullptr) return false;
  return mainMenu_ != nullptr && mainMenu_->performKeyEquivalent(event);
}

bool Application::notify(QObject* receiver, QEvent* event) {
  ++notifyDepth_;
  const QEvent::Type type = event->type();
  bool handled = false;
  const Event* previous = currentEvent_;
  Event translated;
  // A tracking session takes the input itself (TrackingSession.h).
  const bool tracking = TrackingSession::current() != nullptr;
  if (!tracking && receiver != nullptr && receiver->isWidgetType() && event->spontaneous() &&
      isInputEvent(type)) {
    auto* widget = static_cast<QWidget*>(receiver);
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
      translated = Event::fromQt(*static_cast<QKeyEvent*>(event), widget);
    else if (type == QEvent::Wheel)
      translated = Event::fromQt(*static_cast<QWheelEvent*>(event), widget);
    else
      translated = Event::fromQt(*static_cast<QMouseEvent*>(event), widget);
    currentEvent_ = &translated;
    if (willSendEvent(translated)) {
      handled = true;
    } else if (Window* window = Window::of(widget); window != nullptr && window->willSendEvent(translated)) {
      handled = true;
    } else if (type == QEvent::KeyPress && dispatchKeyEquivalent(translated, widget)) {
      handled = true;
    }
  } else if (type == QEvent::Polish && receiver != nullptr && receiver->isWidgetType()) {
    // Full keyboard access: Tab reaches every control, a click focuses none.
    auto* widget = static_cast<QWidget*>(receiver);
    const bool control =
        qobject_cast<QAbstractButton*>(widget) != nullptr ||
        qobject_cast<QAbstractSlider*>(widget) != nullptr || qobject_cast<QTabBar*>(widget) != nullptr ||
        (qobject_cast<QComboBox*>(widget) != nullptr && !static_cast<QComboBox*>(widget)->isEditable());
    if (control && (widget->focusPolicy() == Qt::StrongFocus || widget->focusPolicy() == Qt::WheelFocus))
      widget->setFocusPolicy(Qt::TabFocus);
  } else if ((type == QEvent::Show || type == QEvent::Hide) && qobject_cast<QMenu*>(receiver) != nullptr) {
    // The run loop tracks events while a menu is open.
    auto it = std::find(openMenus_.begin(), openMenus_.end(), receiver);
    if (type == QEvent::Show && it == openMenus_.end()) {
      openMenus_.push_back(receiver);
      menuTracking_.push_back(std::make_unique<EventTrackingScope>());
    } else if (type == QEvent::Hide && it != openMenus_.end()) {
      openMenus_.erase(it);
      menuTracking_.pop_back();
    }
  } else if (type == QEvent::Destroy) {
    if (auto it = std::find(openMenus_.begin(), openMenus_.end(), receiver); it != openMenus_.end()) {
      openMenus_.erase(it);
      menuTracking_.pop_back();
    }
  }

  bool result = handled;
  if (!handled) result = QApplication::notify(receiver, event);

  if (type == QEvent::FocusIn && receiver != nullptr && receiver->isWidgetType())
    if (Window* window = Window::of(static_cast<QWidget*>(receiver)))
      window->keepFocusInSheet(static_cast<QWidget*>(receiver), static_cast<QFocusEvent*>(event)->reason());

  currentEvent_ = previous;
  if (--notifyDepth_ == 0 && endsTurn(type)) EndOfTurn::run();
  return result;
}

Responder* Application::targetForAction(std::string_view action, Responder* target) const {
  if (action.empty()) return nullptr;
  if (target != nullptr) {
    if (Responder* forward = target->forwardingTargetForAction(action);
        forward != nullptr && forward->respondsToAction(action))
      return forward;
    return target->respondsToAction(action) ? target : nullptr;
  }
  auto* self = const_cast<Application*>(this);
  auto search = [&](Window* window) -> Responder* {
    if (window == nullptr) return nullptr;
    for (Responder* responder : responderChain(window->firstResponder())) {
      if (responder == self || responder == delegate_) break;
      if (Responder* forward = responder->forwardingTargetForAction(action);
          forward != nullptr && forward->respondsToAction(action))
        return forward;
      if (responder->respondsToAction(action)) return responder;
    }
    return nullptr;
  };
  if (Responder* found = search(keyWindow_)) return found;
  if (mainWindow_ != keyWindow_)
    if (Responder* found = search(mainWindow_)) return found;
  if (self->respondsToAction(action)) return self;
  if (delegate_ != nullptr && delegate_->respondsToAction(action)) return delegate_;
  return nullptr;
}

bool Application::sendAction(std::string_view action, Responder* target, UserInterfaceItem* sender) {
  Responder* receiver = targetForAction(action, target);
  if (receiver == nullptr) return false;
  receiver->performAction(action, sender);
  return true;
}

bool Application::validateItem(UserInterfaceItem& item, Responder* target) const {
  Responder* receiver = targetForAction(item.action(), target);
  if (receiver == nullptr) return false;
  return receiver->validateUserInterfaceItem(item).value_or(true);
}

Window* Application::keyWindow() const {
  return keyWindow_;
}

Window* Application::mainWindow() const {
  return mainWindow_;
}

std::vector<Window*> Application::windows() const {
  std::vector<Window*> result;
  for (QWidget* widget : topLevelWidgets())
    if (auto* window = dynamic_cast<Window*>(widget)) result.push_back(window);
  return result;
}

void Application::setMainMenu(std::shared_ptr<Menu> menu) {
  mainMenu_ = std::move(menu);
  for (Window* window : windows()) window->installMenuBar();
}

void Application::beep() {
  uiServices().beep();
}

void Application::terminate(UserInterfaceItem*) {
  if (terminating_ || awaitingTerminateReply_) return;
  const auto reply =
      delegate_ ? delegate_->applicationShouldTerminate() : ApplicationDelegate::TerminateReply::now;
  switch (reply) {
    case ApplicationDelegate::TerminateReply::now:
      finishTermination();
      break;
    case ApplicationDelegate::TerminateReply::cancel:
      break;
    case ApplicationDelegate::TerminateReply::later:
      awaitingTerminateReply_ = true;
      break;
  }
}

void Application::replyToApplicationShouldTerminate(bool shouldTerminate) {
  if (!awaitingTerminateReply_) return;
  awaitingTerminateReply_ = false;
  if (shouldTerminate) finishTermination();
}

void Application::resetTermination() {
  terminating_ = false;
  awaitingTerminateReply_ = false;
}

void Application::resetLaunch() {
  didFinishLaunching_ = false;
  didFinishRestoringWindows_ = false;
}

void Application::finishTermination() {
  terminating_ = true;
  saveRestorableState();
  if (delegate_ != nullptr) delegate_->applicationWillTerminate();
  if (NotificationCenter* center = uiServices().notifications)
    center->post(kApplicationWillTerminateNotification, this);
  if (Defaults* defaults = uiServices().defaults) defaults->synchronize();
  QCoreApplication::exit(0);
}

void Application::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  if (active) {
    if (delegate_) delegate_->applicationDidBecomeActive();
  } else {
    if (delegate_) delegate_->applicationDidResignActive();
  }
  if (NotificationCenter* center = uiServices().notifications)
    center->post(active ? kApplicationDidBecomeActiveNotification : kApplicationDidResignActiveNotification,
                 this);
}

void Application::windowDidBecomeKey(Window* window) {
  if (keyWindow_ == window) return;
  if (Window* old = keyWindow_) {
    keyWindow_ = nullptr;
    old->announceKey(false);
  }
  keyWindow_ = window;
  window->announceKey(true);
  if (window->canBecomeMainWindow() && mainWindow_ != window) {
    if (Window* oldMain = mainWindow_) {
      mainWindow_ = nullptr;
      oldMain->resignedMain();
    }
    mainWindow_ = window;
    window->becameMain();
  }
}

void Application::windowDidResignKey(Window* window) {
  if (keyWindow_ != window) return;
  keyWindow_ = nullptr;
  window->announceKey(false);
}

void Application::windowWillClose(Window* window) {
  if (keyWindow_ == window) {
    keyWindow_ = nullptr;
    window->announceKey(false);
  }
  if (mainWindow_ == window) {
    mainWindow_ = nullptr;
    window->resignedMain();
  }
  saveRestorableState();
}

void Application::windowDestroyed(Window* window) {
  if (keyWindow_ == window) keyWindow_ = nullptr;
  if (mainWindow_ == window) mainWindow_ = nullptr;
}

void Application::windowDidOpen(Window* window) {
  if (window->isRestorable()) saveRestorableState();
}

}  // namespace tarnovel::platform::ui
