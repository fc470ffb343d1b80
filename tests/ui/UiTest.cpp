#include "tests/ui/UiTest.h"

#include "platform/dispatch/Queue.h"
#include "platform/files/Files.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/DragAndDrop.h"
#include "platform/ui/FilePanel.h"
#include "platform/ui/QtPasteboard.h"
#include "platform/ui/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <atomic>

namespace tarnovel::test {

using platform::ui::Application;
using platform::ui::Window;

std::filesystem::path makeTestFolder(std::string_view name) {
  static std::atomic<int> counter{0};
  const char* home = std::getenv("TARNOVEL_HOME");
  std::filesystem::path root = home ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
  std::filesystem::path folder = root / "tests" / (std::string(name) + "-" + std::to_string(++counter));
  std::filesystem::create_directories(folder);
  return folder;
}

namespace {
TestApplicationFactory& factorySlot() {
  static TestApplicationFactory factory;
  return factory;
}
}  // namespace

bool setTestApplicationFactory(TestApplicationFactory factory) {
  factorySlot() = std::move(factory);
  return true;
}

const TestApplicationFactory& testApplicationFactory() {
  return factorySlot();
}

SyntheticDrop dropItems(QWidget* target, const std::vector<platform::PasteboardItem>& items, QPoint at,
                        unsigned allowedOperations) {
  std::unique_ptr<QMimeData> data(platform::ui::mimeDataFromItems(items));
  const auto actions =
      static_cast<Qt::DropActions>(platform::ui::qtDropActionsFromOperations(allowedOperations));
  SyntheticDrop result;
  QDragEnterEvent enter(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return result;
  QDragMoveEvent move(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &move);
  if (!move.isAccepted()) {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(target, &leave);
    return result;
  }
  result.acceptedOperation = platform::ui::operationsFromQtDropActions(move.dropAction());
  QDropEvent drop(QPointF(at), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  result.dropped = drop.isAccepted();
  return result;
}

// -- ScriptedPresenter

void ScriptedPresenter::runAlert(std::shared_ptr<platform::ui::Alert> alert, Window* window,
                                 std::function<void(int)> completion) {
  alerts_.push_back({alert, window});
  if (alertResponses_.empty()) {
    pendingAlerts_.push_back(std::move(completion));
    return;
  }
  const int response = alertResponses_.front();
  alertResponses_.pop_front();
  scheduler_.mainQueue()->async([completion = std::move(completion), response] { completion(response); });
}

void ScriptedPresenter::runFilePanel(std::shared_ptr<platform::ui::FilePanel> panel, Window*,
                                     std::function<void(std::vector<std::string>)> completion) {
  panels_.push_back(panel);
  std::vector<std::string> paths;
  if (!panelAnswers_.empty()) {
    paths = std::move(panelAnswers_.front());
    panelAnswers_.pop_front();
  }
  scheduler_.mainQueue()->async([completion = std::move(completion), paths = std::move(paths)]() mutable {
    completion(std::move(paths));
  });
}

void ScriptedPresenter::presentError(const platform::Error& error, Window*,
                                     std::function<void()> completion) {
  errors_.push_back(error);
  scheduler_.mainQueue()->async([completion = std::move(completion)] {
    if (completion) completion();
  });
}

bool ScriptedPresenter::answerPendingAlert(int response) {
  if (pendingAlerts_.empty()) return false;
  auto completion = std::move(pendingAlerts_.front());
  pendingAlerts_.pop_front();
  scheduler_.mainQueue()->async([completion = std::move(completion), response] { completion(response); });
  return true;
}

// -- UiTest

UiTest::UiTest()
    : defaults_(
          std::make_unique<platform::Defaults>(makeTestFolder("defaults") / "org.tarnovel.Tarnovel.plist")),
      beeper_(std::make_shared<FakeBeeper>()),
      urlOpener_(std::make_shared<FakeUrlOpener>()),
      keyboard_(std::make_shared<FakeKeyboardState>()),
      haptics_(std::make_shared<FakeHaptics>()),
      presenter_(std::make_shared<ScriptedPresenter>(scheduler_)) {
  platform::ui::UiServices services;
  services.scheduler = &scheduler_;
  services.notifications = &center_;
  services.defaults = defaults_.get();
  services.beeper = beeper_;
  services.urlOpener = urlOpener_;
  services.presenter = presenter_;
  services.keyboard = keyboard_;
  services.haptics = haptics_;
  services_ = std::make_unique<platform::ui::ScopedUiServices>(std::move(services));
  mainLoop_ = std::make_unique<platform::ui::MainLoopAttachment>(scheduler_.mainRunLoop(), scheduler_);
  displayLink_ = std::make_shared<platform::ui::ManualDisplayLink>();
  platform::ui::AnimationEngine::shared().setAnimationsEnabled(true);
  platform::ui::AnimationEngine::shared().setDisplayLink(displayLink_);
}

void UiTest::frameAfter(double seconds) {
  advance(seconds);
  displayLink_->tick(scheduler_.now());
  processEvents();
}

UiTest::~UiTest() {
  if (Application* application = Application::shared()) {
    application->setDelegate(nullptr);
    application->setMainMenu(nullptr);
    application->resetTermination();
  }
  // Popups with a parent go with their parent; the list may hold both.
  std::vector<QPointer<QWidget>> leftOver;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->parentWidget() == nullptr) leftOver.emplace_back(widget);
  for (auto& widget : leftOver)
    if (widget) {
      widget->hide();
      delete widget.data();
    }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  processEvents();
  // Animations left running end here; no real link is ever started in tests.
  platform::ui::AnimationEngine::shared().setAnimationsEnabled(false);
  platform::ui::AnimationEngine::shared().setAnimationsEnabled(true);
  platform::ui::AnimationEngine::shared().setDisplayLink(std::make_shared<platform::ui::ManualDisplayLink>());
  mainLoop_.reset();
  scheduler_.runUntilIdle();
  services_.reset();
}

void UiTest::useRealPresenter() {
  platform::ui::uiServices().presenter = platform::ui::UiServices::real().presenter;
}

void UiTest::processEvents() {
  // A few rounds: delivering one event may post the next (a wake-up after
  // main-queue work, a queued call after a close).
  for (int round = 0; round < 4; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  platform::ui::EndOfTurn::run();
}

void UiTest::advance(double seconds) {
  scheduler_.advanceBy(platform::nanosFromSeconds(seconds));
  processEvents();
}

Window* UiTest::makeWindow(QSize size, const std::string& title) {
  auto* window = new Window();
  window->setTitle(title);
  window->resize(size);
  window->makeKeyAndOrderFront();
  QApplication::setActiveWindow(window);
  processEvents();
  return window;
}

namespace {
QWidget* keyTarget(QWidget* target) {
  if (target == nullptr) return nullptr;
  if (QWidget* focus = target->window()->focusWidget()) return focus;
  return target;
}
}  // namespace

void UiTest::keyClick(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(keyTarget(target), key, modifiers);
  processEvents();
}

void UiTest::keyPress(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyPress(keyTarget(target), key, modifiers);
  processEvents();
}

void UiTest::keyRelease(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyRelease(keyTarget(target), key, modifiers);
  processEvents();
}

void UiTest::typeText(QWidget* target, const QString& text) {
  QTest::keyClicks(keyTarget(target), text);
  processEvents();
}

void UiTest::click(QWidget* widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  if (at == QPoint(-1, -1)) at = widget->rect().center();
  QTest::mouseClick(widget, button, modifiers, at);
  processEvents();
}

}  // namespace tarnovel::test
