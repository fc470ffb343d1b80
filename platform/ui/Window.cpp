#include "platform/ui/Window.h"

#include "platform/defaults/Defaults.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextInputResponder.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/UndoSupport.h"
#include "platform/ui/ViewController.h"
#include "platform/undo/UndoManager.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace tarnovel::platform::ui {

namespace {

// Floating views over the content. Only its children take the mouse: the
// layer's mask is the union of the children it shows, and it hides itself
// when it shows none.
class OverlayLayer final : public QWidget {
 public:
  explicit OverlayLayer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("overlayLayer"));
    hide();
  }

  void updateMask() {
    QRegion region;
    for (QObject* object : children())
      if (auto* child = qobject_cast<QWidget*>(object); child != nullptr && child->isVisibleTo(this))
        region += child->geometry();
    if (region.isEmpty()) {
      clearMask();
      hide();
    } else {
      setMask(region);
      show();
      raise();
    }
  }

 protected:
  void childEvent(QChildEvent* event) override {
    if (event->added()) {
      if (auto* child = qobject_cast<QWidget*>(event->child())) child->installEventFilter(this);
    }
    QWidget::childEvent(event);
    pendingUpdate();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::ShowToParent:
      case QEvent::HideToParent:
        if (watched->parent() == this) pendingUpdate();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void pendingUpdate() {
    // After the child's own change has been applied.
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          pending_ = false;
          updateMask();
        },
        Qt::QueuedConnection);
    // Shown at once too, so that a popover opened in a handler can be hit
    // by the very next event.
    updateMaskNow();
  }

  void updateMaskNow() {
    QRegion region;
    for (QObject* object : children())
      if (auto* child = qobject_cast<QWidget*>(object); child != nullptr && child->isVisibleTo(this))
        region += child->geometry();
    if (!region.isEmpty()) {
      setMask(region);
      if (!isVisible()) show();
      raise();
    }
  }

  bool pending_ = false;
};

// The shade under an attached sheet: it takes every click on the window's
// content and lays the sheet out at the top, in the middle.
class SheetHost final : public QWidget {
 public:
  explicit SheetHost(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sheetHost"));
    hide();
  }

  void setSheet(QWidget* sheet) {
    sheet_ = sheet;
    layOut();
  }

  void layOut() {
    if (!sheet_) return;
    QSize size = sheet_->sizeHint().expandedTo(sheet_->minimumSizeHint()).expandedTo(QSize(200, 60));
    size = size.boundedTo(QSize(std::max(width() - 20, 100), std::max(height() - 10, 40)));
    sheet_->setGeometry((width() - size.width()) / 2, 0, size.width(), size.height());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 60));
  }
  void resizeEvent(QResizeEvent*) override { layOut(); }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void wheelEvent(QWheelEvent* event) override { event->accept(); }

 private:
  QPointer<QWidget> sheet_;
};

bool isInside(const QWidget* widget, const QWidget* ancestor) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
    if (w == ancestor) return true;
  return false;
}

QWidget* focusableIn(QWidget* root, bool last) {
  QWidget* found = nullptr;
  for (QWidget* child : root->findChildren<QWidget*>()) {
    if (!child->isVisibleTo(root) || !child->isEnabled() || !(child->focusPolicy() & Qt::TabFocus)) continue;
    if (!last) return child;
    found = child;
  }
  return found;
}

}  // namespace

Window::Window(Style style) : style_(style) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* host = new QWidget(this);
  host->setObjectName(QStringLiteral("contentHost"));
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setCentralWidget(host);
  overlay_ = new OverlayLayer(this);
  sheetHost_ = new SheetHost(this);
  Qt::WindowFlags flags = windowFlags();
  if (!style_.closable) flags &= ~Qt::WindowCloseButtonHint;
  setWindowFlags(flags);
  installMenuBar();
  registerAction("performClose:", [this](UserInterfaceItem* sender) { performClose(sender); });
  registerAction("toggleFullScreen:", [this](UserInterfaceItem*) { toggleFullScreen(); });
  registerAction("performMiniaturize:", [this](UserInterfaceItem*) { showMinimized(); });
  registerAction("performZoom:",
                 [this](UserInterfaceItem*) { isMaximized() ? showNormal() : showMaximized(); });
  registerAction("undo:", [this](UserInterfaceItem*) {
    if (UndoManager* manager = undoManager(); manager != nullptr && manager->canUndo()) manager->undo();
  });
  registerAction("redo:", [this](UserInterfaceItem*) {
    if (UndoManager* manager = undoManager(); manager != nullptr && manager->canRedo()) manager->redo();
  });
}

Window::~Window() {
  if (Application* application = Application::shared()) application->windowDestroyed(this);
  // Sheets belong to their callers.
  for (auto& pending : sheets_)
    if (pending.sheet) {
      pending.sheet->hide();
      pending.sheet->setParent(nullptr);
    }
}

Window* Window::of(const QWidget* widget) {
  if (widget == nullptr) return nullptr;
  return dynamic_cast<Window*>(widget->window());
}

void Window::setTitle(std::string title) {
  title_ = std::move(title);
  updateWindowTitle();
}

void Window::setSubtitle(std::string subtitle) {
  subtitle_ = std::move(subtitle);
  updateWindowTitle();
}

void Window::updateWindowTitle() {
  QString text = QString::fromStdString(title_);
  if (!subtitle_.empty()) text += QStringLiteral(" \u2014 ") + QString::fromStdString(subtitle_);
  setWindowTitle(text);
}

QWidget* Window::contentView() const {
  auto* layout = centralWidget()->layout();
  if (layout == nullptr || layout->count() == 0) return nullptr;
  return layout->itemAt(0)->widget();
}

void Window::setContentView(QWidget* view) {
  auto* layout = centralWidget()->layout();
  if (QWidget* old = contentView()) {
    layout->removeWidget(old);
    if (ViewController::controllerOfView(old) != nullptr) {
      old->hide();
      old->setParent(nullptr);
    } else {
      old->deleteLater();
    }
  }
  contentViewController_ = ViewController::controllerOfView(view);
  if (view != nullptr) {
    layout->addWidget(view);
    view->show();
  }
}

void Window::setContentViewController(ViewController* controller) {
  setContentView(controller ? controller->view() : nullptr);
  contentViewController_ = controller;
}

Rect Window::frame() const {
  const QRect g = geometry();
  return {{static_cast<double>(g.x()), static_cast<double>(g.y())},
          {static_cast<double>(g.width()), static_cast<double>(g.height())}};
}

void Window::setFrame(Rect frame, bool) {
  setGeometry(static_cast<int>(std::lround(frame.origin.x)), static_cast<int>(std::lround(frame.origin.y)),
              static_cast<int>(std::lround(frame.size.width)),
              static_cast<int>(std::lround(frame.size.height)));
  // A hidden window gets its move and resize events only when shown.
  storeFrame();
}

void Window::center() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  QRect g = geometry();
  g.moveCenter(area.center());
  g.moveTop(std::max(area.top(), area.top() + (area.height() - g.height()) / 3));
  setGeometry(g);
}

std::string Window::frameDefaultsKey(std::string_view name) {
  return "NSWindow Frame " + std::string(name);
}

std::string Window::frameString() const {
  const QRect g = geometry();
  QRect area;
  if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  std::ostringstream out;
  out << g.x() << ' ' << g.y() << ' ' << g.width() << ' ' << g.height() << ' ' << area.x() << ' ' << area.y()
      << ' ' << area.width() << ' ' << area.height();
  return out.str();
}

bool Window::setFrameFromString(std::string_view text) {
  std::istringstream in{std::string(text)};
  long values[4];
  for (long& value : values)
    if (!(in >> value)) return false;
  if (values[2] <= 0 || values[3] <= 0 || values[2] > 100000 || values[3] > 100000) return false;
  QRect g(static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
          static_cast<int>(values[3]));
  // A frame from a screen that is gone comes back onto the screen we have.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    if (!area.intersects(g)) g.moveTopLeft(area.topLeft());
  }
  applyingStoredFrame_ = true;
  setGeometry(g);
  applyingStoredFrame_ = false;
  return true;
}

void Window::setFrameAutosaveName(std::string name) {
  frameAutosaveName_ = std::move(name);
  if (frameAutosaveName_.empty() || uiServices().defaults == nullptr) return;
  if (auto stored = uiServices().defaults->stringForKey(frameDefaultsKey(frameAutosaveName_)))
    setFrameFromString(*stored);
  else
    storeFrame();
}

void Window::storeFrame() {
  if (frameAutosaveName_.empty() || applyingStoredFrame_ || uiServices().defaults == nullptr) return;
  uiServices().defaults->setString(frameDefaultsKey(frameAutosaveName_), frameString());
}

void Window::setRestorable(bool restorable) {
  restorable_ = restorable;
  if (Application* application = Application::shared()) application->saveRestorableState();
}

namespace {
// Platforms without window stacking (offscreen) only complain about raise().
void bringToFront(QWidget* window) {
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) window->raise();
}
}  // namespace

void Window::makeKeyAndOrderFront() {
  closed_ = false;
  show();
  bringToFront(this);
  activateWindow();
}

void Window::orderFront() {
  closed_ = false;
  show();
  bringToFront(this);
}

void Window::orderOut() {
  hide();
}

bool Window::isKeyWindow() const {
  Application* application = Application::shared();
  return application != nullptr && application->keyWindow() == this;
}

bool Window::isMainWindow() const {
  Application* application = Application::shared();
  return application != nullptr && application->mainWindow() == this;
}

void Window::performClose(UserInterfaceItem*) {
  if (!style_.closable || attachedSheet() != nullptr) {
    uiServices().beep();
    return;
  }
  if (delegate_ != nullptr && !delegate_->windowShouldClose(*this)) return;
  closeWindow();
}

void Window::closeWindow() {
  if (closed_) return;
  closingByCode_ = true;
  QMainWindow::close();
  closingByCode_ = false;
}

void Window::closeEvent(QCloseEvent* event) {
  if (!closingByCode_) {
    // The window system's close button: the same as the Close command.
    event->ignore();
    performClose(nullptr);
    return;
  }
  closed_ = true;
  if (delegate_ != nullptr) delegate_->windowWillClose(*this);
  post(kWindowWillCloseNotification);
  if (Application* application = Application::shared()) application->windowWillClose(this);
  event->accept();
}

void Window::toggleFullScreen() {
  const bool entering = !isFullScreen();
  if (entering) {
    if (delegate_) delegate_->windowWillEnterFullScreen(*this);
    post(kWindowWillEnterFullScreenNotification);
    showFullScreen();
    if (delegate_) delegate_->windowDidEnterFullScreen(*this);
    post(kWindowDidEnterFullScreenNotification);
  } else {
    if (delegate_) delegate_->windowWillExitFullScreen(*this);
    post(kWindowWillExitFullScreenNotification);
    showNormal();
    if (delegate_) delegate_->windowDidExitFullScreen(*this);
    post(kWindowDidExitFullScreenNotification);
  }
}

Responder* Window::firstResponder() const {
  QWidget* focus = focusWidget();
  if (focus == nullptr || focus == this) return const_cast<Window*>(this);
  if (Responder* responder = responderForWidget(focus)) return responder;
  return const_cast<Window*>(this);
}

bool Window::makeFirstResponder(Responder* responder) {
  if (responder == nullptr || responder == this) {
    if (QWidget* focus = focusWidget()) focus->clearFocus();
    setFocus(Qt::OtherFocusReason);
    return true;
  }
  QWidget* widget = dynamic_cast<QWidget*>(responder);
  if (widget == nullptr)
    if (auto* controller = dynamic_cast<ViewController*>(responder); controller && controller->isViewLoaded())
      widget = controller->view();
  if (widget == nullptr)
    if (auto* text = dynamic_cast<TextInputResponder*>(responder)) widget = text->widget();
  if (widget == nullptr || widget->window() != this) return false;
  if (widget->focusPolicy() == Qt::NoFocus && !responder->acceptsFirstResponder()) return false;
  widget->setFocus(Qt::OtherFocusReason);
  return true;
}

void Window::setDefaultButton(QAbstractButton* button) {
  defaultButton_ = button;
}

void Window::setToolbar(std::shared_ptr<Toolbar> toolbar) {
  if (toolbar_) toolbar_->detachFromWindow(this);
  toolbar_ = std::move(toolbar);
  if (toolbar_) toolbar_->attachToWindow(this);
  layOutHosts();
}

UndoManager* Window::undoManager() {
  return delegate_ ? delegate_->windowWillReturnUndoManager(*this) : nullptr;
}

void Window::beginSheet(QWidget* sheet, std::function<void(int)> completion) {
  if (sheet == nullptr) return;
  sheets_.push_back({sheet, std::move(completion)});
  if (sheets_.size() == 1) showNextSheet();
}

void Window::showNextSheet() {
  while (!sheets_.empty() && !sheets_.front().sheet) sheets_.pop_front();
  auto* host = static_cast<SheetHost*>(sheetHost_);
  if (sheets_.empty()) {
    host->hide();
    return;
  }
  QWidget* sheet = sheets_.front().sheet;
  sheet->setParent(host);
  sheet->setAutoFillBackground(true);
  if (sheet->graphicsEffect() == nullptr) {
    auto* shadow = new QGraphicsDropShadowEffect(sheet);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 120));
    sheet->setGraphicsEffect(shadow);
  }
  host->setSheet(sheet);
  layOutHosts();
  host->show();
  host->raise();
  sheet->show();
  if (QWidget* first = focusableIn(sheet, false))
    first->setFocus(Qt::TabFocusReason);
  else
    sheet->setFocus(Qt::OtherFocusReason);
}

void Window::endSheet(QWidget* sheet, int response) {
  auto it =
      std::find_if(sheets_.begin(), sheets_.end(), [&](const PendingSheet& p) { return p.sheet == sheet; });
  if (it == sheets_.end()) return;
  const bool attached = it == sheets_.begin();
  auto completion = std::move(it->completion);
  sheets_.erase(it);
  if (sheet != nullptr) {
    sheet->hide();
    sheet->setParent(nullptr);
  }
  if (attached) {
    static_cast<SheetHost*>(sheetHost_)->setSheet(nullptr);
    sheetHost_->hide();
  }
  if (completion) completion(response);
  if (attached) showNextSheet();
}

QWidget* Window::attachedSheet() const {
  if (sheets_.empty() || !sheetHost_->isVisibleTo(const_cast<Window*>(this))) return nullptr;
  return sheets_.front().sheet;
}

void Window::layOutHosts() {
  QRect area = rect();
  if (QWidget* bar = menuWidget(); bar != nullptr && bar->isVisibleTo(this))
    area.setTop(bar->geometry().bottom() + 1);
  overlay_->setGeometry(area);
  sheetHost_->setGeometry(centralWidget()->geometry().united(
      QRect(area.left(), area.top(), area.width(), centralWidget()->geometry().top() - area.top())));
  overlay_->raise();
  sheetHost_->raise();
}

void Window::beginLiveResizing() {
  if (liveResizing_++ == 0) liveResizingDidBegin();
}

void Window::endLiveResizing() {
  if (--liveResizing_ == 0) liveResizingDidEnd();
}

bool Window::willSendEvent(const Event&) {
  return false;
}

Responder* Window::defaultNextResponder() const {
  if (windowController_ != nullptr) return windowController_;
  if (auto* delegate = dynamic_cast<Responder*>(delegate_)) return delegate;
  return nullptr;
}

std::string Window::responderDescription() const {
  return "Window \"" + title_ + "\"";
}

void Window::keyDown(const Event& event) {
  const char32_t c = event.firstCharacterIgnoringModifiers();
  const auto modifiers = event.modifierFlags.bits & ModifierFlags::keyEquivalentMask;
  if ((c == KeyCharacter::carriageReturn || c == KeyCharacter::enter) && modifiers == 0 && defaultButton_ &&
      defaultButton_->isEnabled() && defaultButton_->isVisible()) {
    defaultButton_->click();
    return;
  }
  if (c == KeyCharacter::escape && modifiers == 0) {
    if (Responder* first = firstResponder();
        first != nullptr && first->tryToPerform("cancelOperation:", nullptr))
      return;
  }
  passToNextResponder(event);
}

bool Window::performKeyEquivalent(const Event& event) {
  // The views of the window, front to back as they were added.
  QWidget* root = attachedSheet() ? attachedSheet() : centralWidget();
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    if (auto* responder = dynamic_cast<Responder*>(widget);
        responder && responder->performKeyEquivalent(event))
      return true;
  }
  return false;
}

std::optional<bool> Window::validateUserInterfaceItem(UserInterfaceItem& item) {
  const std::string action = item.action();
  if (action == "performClose:") return style_.closable && attachedSheet() == nullptr;
  if (action == "undo:" || action == "redo:") {
    UndoManager* manager = undoManager();
    const bool undo = action == "undo:";
    const bool can = manager != nullptr && (undo ? manager->canUndo() : manager->canRedo());
    if (auto* menuItem = dynamic_cast<MenuItem*>(&item))
      menuItem->setTitle(manager == nullptr ? localizedString(undo ? "MenuItem-Undo" : "MenuItem-Redo")
                         : undo             ? undoMenuTitle(*manager)
                                            : redoMenuTitle(*manager));
    return can;
  }
  if (action == "toggleFullScreen:") {
    if (auto* menuItem = dynamic_cast<MenuItem*>(&item))
      menuItem->setTitle(
          localizedString(isFullScreen() ? "Window-ExitFullScreen" : "Window-EnterFullScreen"));
    return true;
  }
  return std::nullopt;
}

void Window::keyPressEvent(QKeyEvent* qtEvent) {
  const Event event = Event::fromQt(*qtEvent, this);
  // A key that a widget without a responder of its own left alone goes to
  // the responders around it.
  QWidget* focus = focusWidget();
  // Return in a text field ends its editing; the field said so already.
  const char32_t c = event.firstCharacterIgnoringModifiers();
  if (focus != nullptr && TextInputResponder::isTextInput(focus) && event.type == EventType::keyDown &&
      (c == KeyCharacter::carriageReturn || c == KeyCharacter::enter) &&
      !(defaultButton_ && defaultButton_->isEnabled())) {
    qtEvent->accept();
    return;
  }
  Responder* start = focus != nullptr && focus != this ? responderAboveWidget(focus) : this;
  if (start == nullptr) start = this;
  if (event.type == EventType::flagsChanged)
    start->flagsChanged(event);
  else
    start->keyDown(event);
  qtEvent->accept();
}

void Window::keyReleaseEvent(QKeyEvent* qtEvent) {
  const Event event = Event::fromQt(*qtEvent, this);
  QWidget* focus = focusWidget();
  Responder* start = focus != nullptr && focus != this ? responderAboveWidget(focus) : this;
  if (start == nullptr) start = this;
  if (event.type == EventType::flagsChanged)
    start->flagsChanged(event);
  else
    start->keyUp(event);
  qtEvent->accept();
}

bool Window::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowActivate:
      if (Application* application = Application::shared()) application->windowDidBecomeKey(this);
      break;
    case QEvent::WindowDeactivate:
      if (Application* application = Application::shared()) application->windowDidResignKey(this);
      break;
    case QEvent::Resize:
      layOutHosts();
      if (delegate_) delegate_->windowDidResize(*this);
      post(kWindowDidResizeNotification);
      storeFrame();
      break;
    case QEvent::Move:
      if (delegate_) delegate_->windowDidMove(*this);
      post(kWindowDidMoveNotification);
      storeFrame();
      break;
    case QEvent::Show:
      layOutHosts();
      if (Application* application = Application::shared()) application->windowDidOpen(this);
      break;
    case QEvent::LayoutRequest:
      layOutHosts();
      break;
    default:
      break;
  }
  return QMainWindow::event(event);
}

void Window::installMenuBar() {
  Application* application = Application::shared();
  if (!style_.hasMenuBar || application == nullptr || !application->mainMenu()) return;
  setMenuBar(application->mainMenu()->makeMenuBar(this));
  menuBar_ = QMainWindow::menuBar();
  layOutHosts();
}

void Window::announceKey(bool key) {
  if (key) {
    if (delegate_) delegate_->windowDidBecomeKey(*this);
    post(kWindowDidBecomeKeyNotification);
  } else {
    if (delegate_) delegate_->windowDidResignKey(*this);
    post(kWindowDidResignKeyNotification);
  }
}

void Window::keepFocusInSheet(QWidget* focused, Qt::FocusReason reason) {
  QWidget* sheet = attachedSheet();
  if (sheet == nullptr || focused == nullptr || isInside(focused, sheet)) return;
  // Tab left the sheet: back into it, at the end it was leaving from.
  QWidget* target = focusableIn(sheet, reason == Qt::BacktabFocusReason);
  if (target == nullptr) target = sheet;
  QPointer<QWidget> guarded = target;
  QMetaObject::invokeMethod(
      this,
      [guarded] {
        if (guarded) guarded->setFocus(Qt::OtherFocusReason);
      },
      Qt::QueuedConnection);
}

void Window::becameMain() {
  if (delegate_) delegate_->windowDidBecomeMain(*this);
  post(kWindowDidBecomeMainNotification);
}

void Window::resignedMain() {
  if (delegate_) delegate_->windowDidResignMain(*this);
  post(kWindowDidResignMainNotification);
}

void Window::post(const char* name) {
  if (NotificationCenter* center = uiServices().notifications) center->post(name, this);
}

}  // namespace tarnovel::platform::ui
