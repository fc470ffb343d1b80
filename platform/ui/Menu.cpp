#include "platform/ui/Menu.h"

#include "platform/core/UTF8.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/UiServices.h"

#include <QtCore/QMetaObject>
#include <QtCore/QTimer>
#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QWidgetAction>

#include <algorithm>
#include <map>

namespace tarnovel::platform::ui {

namespace {

std::string lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool isUppercaseLetter(std::string_view text) {
  return text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z';
}

bool isLetter(std::string_view text) {
  return text.size() == 1 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

char32_t firstCodePoint(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t index = 0;
  return decodeUTF8(text, index);
}

// The Qt key a key-equivalent character stands for.
int qtKeyForCharacter(char32_t c) {
  switch (c) {
    case KeyCharacter::carriageReturn:
      return Qt::Key_Return;
    case KeyCharacter::enter:
      return Qt::Key_Enter;
    case KeyCharacter::tab:
      return Qt::Key_Tab;
    case KeyCharacter::escape:
      return Qt::Key_Escape;
    case KeyCharacter::deleteBackward:
    case KeyCharacter::backspace:
      return Qt::Key_Backspace;
    case KeyCharacter::deleteForward:
      return Qt::Key_Delete;
    case KeyCharacter::upArrow:
      return Qt::Key_Up;
    case KeyCharacter::downArrow:
      return Qt::Key_Down;
    case KeyCharacter::leftArrow:
      return Qt::Key_Left;
    case KeyCharacter::rightArrow:
      return Qt::Key_Right;
    case KeyCharacter::home:
      return Qt::Key_Home;
    case KeyCharacter::end:
      return Qt::Key_End;
    case KeyCharacter::pageUp:
      return Qt::Key_PageUp;
    case KeyCharacter::pageDown:
      return Qt::Key_PageDown;
    case KeyCharacter::space:
      return Qt::Key_Space;
    default:
      break;
  }
  if (c >= KeyCharacter::f1 && c < KeyCharacter::f1 + 35)
    return Qt::Key_F1 + static_cast<int>(c - KeyCharacter::f1);
  if (c >= U'a' && c <= U'z') return static_cast<int>(c - U'a' + U'A');
  return static_cast<int>(c);
}

QString menuTitle(const MenuItem& item) {
  QString title = QString::fromStdString(item.title());
  title.replace(QLatin1Char('&'), QLatin1String("&&"));
  if (item.indentationLevel() > 0) title.prepend(QString(item.indentationLevel() * 4, QLatin1Char(' ')));
  const std::string shortcut = item.keyEquivalentDisplayText();
  if (!shortcut.empty()) title += QLatin1Char('\t') + QString::fromStdString(shortcut);
  return title;
}

QIcon mixedStateIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QPen(QColor(0, 0, 0, 200), 2));
  painter.drawLine(QPointF(4, 8), QPointF(12, 8));
  return QIcon(pixmap);
}

void sendItemAction(MenuItem& item) {
  if (item.action().empty()) return;
  if (Application* application = Application::shared())
    application->sendAction(item.action(), item.target(), &item);
}

// A Qt menu showing one Menu. It rebuilds its entries from the model each
// time it is about to show, after the delegate's update and validation.
class QtMenu final : public QMenu {
 public:
  QtMenu(std::shared_ptr<Menu> model, QWidget* parent) : QMenu(parent), model_(std::move(model)) {
    setTitle(QString::fromStdString(model_->title()).replace(QLatin1Char('&'), QLatin1String("&&")));
    setToolTipsVisible(true);
    QObject::connect(this, &QMenu::aboutToShow, this, [this] { willShow(); });
    QObject::connect(this, &QMenu::aboutToHide, this, [this] {
      if (MenuDelegate* delegate = model_->delegate()) delegate->menuDidClose(*model_);
      if (onHide) onHide();
    });
    QObject::connect(this, &QMenu::hovered, this, [this](QAction* action) {
      if (MenuDelegate* delegate = model_->delegate())
        delegate->menuWillHighlightItem(*model_, itemOf(action));
    });
  }

  const std::shared_ptr<Menu>& model() const { return model_; }

  void willShow() {
    model_->update();
    if (MenuDelegate* delegate = model_->delegate()) delegate->menuWillOpen(*model_);
    rebuild();
  }

  void rebuild() {
    for (QAction* action : actions()) removeAction(action);
    for (QAction* separator : separators_) delete separator;
    separators_.clear();
    std::map<const MenuItem*, QAction*> keep;
    for (const auto& item : model_->items()) {
      if (item->isHidden()) continue;
      if (item->isSeparatorItem()) {
        separators_.push_back(addSeparator());
        continue;
      }
      QAction* action = actionFor(item);
      keep[item.get()] = action;
      addAction(action);
    }
    for (auto it = actions_.begin(); it != actions_.end();) {
      if (keep.count(it->first) == 0) {
        delete it->second.action;
        it = actions_.erase(it);
      } else {
        ++it;
      }
    }
  }

  MenuItem* itemOf(QAction* action) const {
    for (const auto& [item, entry] : actions_)
      if (entry.action == action) return entry.item.lock().get();
    return nullptr;
  }

  std::function<void()> onHide;
  std::function<void(MenuItem*)> onChoose;

 private:
  struct Entry {
    std::weak_ptr<MenuItem> item;
    QAction* action = nullptr;
    QtMenu* submenu = nullptr;
  };

  QAction* actionFor(const std::shared_ptr<MenuItem>& item) {
    Entry& entry = actions_[item.get()];
    if (entry.action == nullptr) {
      if (item->view() != nullptr) {
        auto* widgetAction = new QWidgetAction(this);
        widgetAction->setDefaultWidget(item->view());
        entry.action = widgetAction;
      } else {
        entry.action = new QAction(this);
      }
      entry.item = item;
      std::weak_ptr<MenuItem> weak = item;
      QObject::connect(entry.action, &QAction::triggered, this, [this, weak] {
        auto strong = weak.lock();
        if (!strong) return;
        // The action goes out after the menu has closed, as the user sees it.
        if (onChoose) onChoose(strong.get());
        sendItemAction(*strong);
      });
    }
    QAction* action = entry.action;
    action->setText(menuTitle(*item));
    action->setToolTip(QString::fromStdString(item->toolTip()));
    action->setIconVisibleInMenu(true);
    if (item->state() == kStateMixed) {
      action->setCheckable(false);
      action->setIcon(mixedStateIcon());
    } else {
      action->setCheckable(item->state() == kStateOn);
      action->setChecked(item->state() == kStateOn);
      action->setIcon(item->image());
    }
    if (item->submenu()) {
      if (entry.submenu == nullptr || entry.submenu->model() != item->submenu()) {
        delete entry.submenu;
        entry.submenu = new QtMenu(item->submenu(), this);
        entry.submenu->onChoose = [this](MenuItem* chosen) {
          if (onChoose) onChoose(chosen);
        };
      }
      action->setMenu(entry.submenu);
      entry.submenu->setTitle(action->text());
    } else if (entry.submenu != nullptr) {
      action->setMenu(nullptr);
      delete entry.submenu;
      entry.submenu = nullptr;
    }
    action->setEnabled(item->isEnabled());
    return action;
  }

  std::shared_ptr<Menu> model_;
  std::map<const MenuItem*, Entry> actions_;
  std::vector<QAction*> separators_;
};

}  // namespace

struct Menu::QtState {
  QPointer<QtMenu> open;
};

// -- MenuItem

std::shared_ptr<MenuItem> MenuItem::make(std::string title, std::string action, std::string keyEquivalent) {
  std::shared_ptr<MenuItem> item(new MenuItem());
  item->title_ = std::move(title);
  item->action_ = std::move(action);
  item->keyEquivalent_ = std::move(keyEquivalent);
  item->keyEquivalentModifiers_ = ModifierFlags::command;
  return item;
}

std::shared_ptr<MenuItem> MenuItem::separator() {
  auto item = make({});
  item->separator_ = true;
  item->enabled_ = false;
  return item;
}

std::shared_ptr<MenuItem> MenuItem::withSubmenu(std::shared_ptr<Menu> submenu) {
  auto item = make(submenu ? submenu->title() : std::string());
  item->setSubmenu(std::move(submenu));
  return item;
}

void MenuItem::changed() {
  if (menu_ != nullptr) menu_->itemDidChange();
}

void MenuItem::setTitle(std::string title) {
  title_ = std::move(title);
  changed();
}

void MenuItem::setAction(std::string action) {
  action_ = std::move(action);
}

void MenuItem::setTarget(Responder* target) {
  target_ = target ? target->ref() : ResponderRef();
}

void MenuItem::setKeyEquivalent(std::string keyEquivalent) {
  keyEquivalent_ = std::move(keyEquivalent);
  changed();
}

void MenuItem::setKeyEquivalentModifierMask(std::uint64_t mask) {
  keyEquivalentModifiers_ = mask & ModifierFlags::keyEquivalentMask;
  changed();
}

void MenuItem::setState(int state) {
  state_ = state;
}

void MenuItem::setHidden(bool hidden) {
  if (hidden_ == hidden) return;
  hidden_ = hidden;
  changed();
}

void MenuItem::setEnabled(bool enabled) {
  enabled_ = enabled;
}

void MenuItem::setImage(QIcon image) {
  image_ = std::move(image);
}

void MenuItem::setToolTip(std::string toolTip) {
  toolTip_ = std::move(toolTip);
}

void MenuItem::setIndentationLevel(int level) {
  indentation_ = std::clamp(level, 0, 15);
}

void MenuItem::setSubmenu(std::shared_ptr<Menu> submenu) {
  if (submenu_) submenu_->supermenu_ = nullptr;
  submenu_ = std::move(submenu);
  if (submenu_) submenu_->supermenu_ = menu_;
  changed();
}

void MenuItem::setView(QWidget* view) {
  view_ = view;
  changed();
}

std::string MenuItem::keyEquivalentDisplayText() const {
  if (keyEquivalent_.empty()) return {};
  std::uint64_t modifiers = keyEquivalentModifiers_;
  if (isUppercaseLetter(keyEquivalent_)) modifiers |= ModifierFlags::shift;
  const int key = qtKeyForCharacter(firstCodePoint(lowercase(keyEquivalent_)));
  const QKeySequence sequence(QKeyCombination(
      static_cast<Qt::KeyboardModifiers>(qtModifiersFromFlags(modifiers)), static_cast<Qt::Key>(key)));
  return sequence.toString(QKeySequence::NativeText).toStdString();
}

bool MenuItem::matchesKeyEquivalent(const Event& event) const {
  if (keyEquivalent_.empty() || event.type != EventType::keyDown) return false;
  std::uint64_t wanted = keyEquivalentModifiers_;
  if (isUppercaseLetter(keyEquivalent_)) wanted |= ModifierFlags::shift;
  std::uint64_t pressed = event.modifierFlags.bits & ModifierFlags::keyEquivalentMask;
  const std::string itemKey = lowercase(keyEquivalent_);
  const std::string eventKey = lowercase(event.charactersIgnoringModifiers);
  if (itemKey != eventKey) {
    // Backspace and Delete are one key on some keyboards.
    const char32_t a = firstCodePoint(itemKey), b = firstCodePoint(eventKey);
    const bool backspaces = (a == KeyCharacter::backspace || a == KeyCharacter::deleteBackward) &&
                            (b == KeyCharacter::backspace || b == KeyCharacter::deleteBackward);
    if (!backspaces) return false;
  }
  // A punctuation key typed with Shift ("+" on a US keyboard) matches an
  // item that names the shifted character without Shift.
  if (!isLetter(itemKey) && (wanted & ModifierFlags::shift) == 0 && firstCodePoint(itemKey) < 0xf700 &&
      firstCodePoint(itemKey) > KeyCharacter::space)
    pressed &= ~ModifierFlags::shift;
  return pressed == wanted;
}

// -- Menu

std::shared_ptr<Menu> Menu::make(std::string title) {
  std::shared_ptr<Menu> menu(new Menu());
  menu->title_ = std::move(title);
  menu->qt_ = std::make_unique<QtState>();
  return menu;
}

Menu::~Menu() {
  for (auto& item : items_) item->menu_ = nullptr;
  if (qt_ && qt_->open) qt_->open->deleteLater();
}

void Menu::setTitle(std::string title) {
  title_ = std::move(title);
  itemDidChange();
}

void Menu::adopt(MenuItem& item) {
  if (item.menu_ != nullptr && item.menu_ != this) {
    Menu* old = item.menu_;
    auto it = std::find_if(old->items_.begin(), old->items_.end(),
                           [&](const std::shared_ptr<MenuItem>& i) { return i.get() == &item; });
    if (it != old->items_.end()) old->items_.erase(it);
    old->itemDidChange();
  }
  item.menu_ = this;
  if (item.submenu_) item.submenu_->supermenu_ = this;
}

std::shared_ptr<MenuItem> Menu::addItem(std::shared_ptr<MenuItem> item) {
  return insertItem(std::move(item), items_.size());
}

std::shared_ptr<MenuItem> Menu::insertItem(std::shared_ptr<MenuItem> item, std::size_t index) {
  if (!item) return item;
  adopt(*item);
  auto existing = std::find(items_.begin(), items_.end(), item);
  if (existing != items_.end()) items_.erase(existing);
  index = std::min(index, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
  itemDidChange();
  return item;
}

void Menu::removeItem(const std::shared_ptr<MenuItem>& item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  removeItemAtIndex(static_cast<std::size_t>(it - items_.begin()));
}

void Menu::removeItemAtIndex(std::size_t index) {
  if (index >= items_.size()) return;
  items_[index]->menu_ = nullptr;
  if (items_[index]->submenu_) items_[index]->submenu_->supermenu_ = nullptr;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  itemDidChange();
}

void Menu::removeAllItems() {
  for (auto& item : items_) {
    item->menu_ = nullptr;
    if (item->submenu_) item->submenu_->supermenu_ = nullptr;
  }
  items_.clear();
  itemDidChange();
}

std::shared_ptr<MenuItem> Menu::itemAtIndex(std::size_t index) const {
  return index < items_.size() ? items_[index] : nullptr;
}

std::shared_ptr<MenuItem> Menu::itemWithTag(std::int64_t tag) const {
  for (const auto& item : items_)
    if (item->tag() == tag) return item;
  return nullptr;
}

std::shared_ptr<MenuItem> Menu::itemWithTitle(std::string_view title) const {
  for (const auto& item : items_)
    if (item->title() == title) return item;
  return nullptr;
}

std::shared_ptr<MenuItem> Menu::itemWithAction(std::string_view action, const Responder* target) const {
  for (const auto& item : items_)
    if (item->action() == action && item->target() == target) return item;
  return nullptr;
}

std::optional<std::size_t> Menu::indexOfItem(const MenuItem* item) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return i;
  return std::nullopt;
}

void Menu::update() {
  if (delegate_ != nullptr) delegate_->menuNeedsUpdate(*this);
  if (!autoenables_) return;
  for (const auto& item : items_)
    if (!item->isSeparatorItem()) item->setEnabled(validateMenuItem(*item));
}

bool Menu::performKeyEquivalent(const Event& event) {
  if (event.type != EventType::keyDown) return false;
  auto self = shared_from_this();
  if (delegate_ != nullptr) {
    Responder* target = nullptr;
    std::string action;
    if (delegate_->menuHasKeyEquivalent(*this, event, target, action)) {
      if (Application* application = Application::shared()) application->sendAction(action, target, nullptr);
      return true;
    }
    delegate_->menuNeedsUpdate(*this);
  }
  // A copy: sending the action may change the menu.
  const auto items = items_;
  for (const auto& item : items) {
    if (item->isSeparatorItem()) continue;
    if (item->submenu()) {
      if (item->submenu()->performKeyEquivalent(event)) return true;
      continue;
    }
    if (!item->matchesKeyEquivalent(event)) continue;
    const bool enabled = autoenables_ ? validateMenuItem(*item) : item->isEnabled();
    item->setEnabled(enabled);
    if (!enabled) {
      uiServices().beep();
      return true;
    }
    sendItemAction(*item);
    return true;
  }
  return false;
}

void Menu::popUp(const MenuItem* positioningItem, QPoint locationInView, QWidget* view,
                 std::function<void(MenuItem*)> chosen) {
  cancelTracking();
  auto* menu = new QtMenu(shared_from_this(), view);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  qt_->open = menu;
  struct Outcome {
    bool reported = false;
  };
  auto outcome = std::make_shared<Outcome>();
  menu->onChoose = [outcome, chosen](MenuItem* item) {
    if (outcome->reported) return;
    outcome->reported = true;
    if (chosen) chosen(item);
  };
  menu->onHide = [outcome, chosen, menu] {
    // The choice (if any) is reported right after the menu hides.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [outcome, chosen] {
          if (outcome->reported) return;
          outcome->reported = true;
          if (chosen) chosen(nullptr);
        },
        Qt::QueuedConnection);
    (void)menu;
  };
  menu->willShow();
  QAction* at = nullptr;
  if (positioningItem != nullptr)
    for (QAction* action : menu->actions())
      if (menu->itemOf(action) == positioningItem) at = action;
  const QPoint global = view ? view->mapToGlobal(locationInView) : locationInView;
  // The menu was built above; showing it must not rebuild it a second time.
  QObject::disconnect(menu, &QMenu::aboutToShow, nullptr, nullptr);
  menu->popup(global, at);
}

void Menu::popUpContextMenu(const Event& event, QWidget* view, std::function<void(MenuItem*)> chosen) {
  QPoint location(static_cast<int>(event.locationInWindow.x), static_cast<int>(event.locationInWindow.y));
  if (view != nullptr && view->window() != nullptr) location = view->mapFrom(view->window(), location);
  popUp(nullptr, location, view, std::move(chosen));
}

void Menu::cancelTracking() {
  if (qt_ && qt_->open) qt_->open->close();
}

bool Menu::isOpen() const {
  return qt_ && qt_->open && qt_->open->isVisible();
}

QMenu* Menu::openQMenu() const {
  return isOpen() ? qt_->open.data() : nullptr;
}

QMenuBar* Menu::makeMenuBar(QWidget* parent) {
  auto* bar = new QMenuBar(parent);
  bar->setNativeMenuBar(false);
  auto fill = [bar, weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    bar->clear();
    for (const auto& item : self->items()) {
      if (!item->submenu() || item->isHidden()) continue;
      auto* menu = new QtMenu(item->submenu(), bar);
      QString title =
          QString::fromStdString(item->title().empty() ? item->submenu()->title() : item->title());
      menu->setTitle(title.replace(QLatin1Char('&'), QLatin1String("&&")));
      bar->addMenu(menu);
    }
  };
  fill();
  // Rebuilt a moment after the items change, once for a burst of changes.
  struct Holder : QObject {
    std::shared_ptr<void> token;
    bool pending = false;
  };
  auto* holder = new Holder();
  holder->setParent(bar);
  holder->token = observeChanges([holder, fill] {
    if (holder->pending) return;
    holder->pending = true;
    QTimer::singleShot(0, holder, [holder, fill] {
      holder->pending = false;
      fill();
    });
  });
  return bar;
}

std::shared_ptr<void> Menu::observeChanges(std::function<void()> handler) {
  auto token = std::make_shared<std::function<void()>>(std::move(handler));
  observers_.push_back(token);
  return token;
}

void Menu::itemDidChange() {
  std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
  const auto observers = observers_;
  for (const auto& weak : observers)
    if (auto handler = weak.lock()) (*handler)();
  if (supermenu_ != nullptr) supermenu_->itemDidChange();
}

bool validateMenuItem(MenuItem& item) {
  if (item.isSeparatorItem()) return false;
  if (item.hasSubmenu() && item.action().empty()) return true;
  Application* application = Application::shared();
  if (application == nullptr) return false;
  return application->validateItem(item, item.target());
}

}  // namespace tarnovel::platform::ui
