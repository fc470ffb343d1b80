#pragma once

// Menus: one model (Menu, MenuItem) shown as the menu bar of every document
// window, as pop-up and context menus. Items send their action to their
// target, or along the responder chain of the key window when they have none
// (Responder.h); before a menu shows, each item is validated by the object
// that would receive its action, which may also retitle, check or hide it.
//
//   auto edit = Menu::make("Edit");
//   auto undo = edit->addItem(MenuItem::make("Undo", "undo:", "z"));         // Command-Z
//   auto redo = edit->addItem(MenuItem::make("Redo", "redo:", "Z"));         // Command-Shift-Z
//   edit->addItem(MenuItem::separator());
//   auto lampOn = MenuItem::make("Lamp On", "lampOnOff:");
//   lampOn->setTag(100);
//   lampOn->setImage(catalogue.image("Menu/LampOn"));
//   edit->addItem(lampOn);
//
//   auto mainMenu = Menu::make();
//   mainMenu->addItem(MenuItem::withSubmenu(edit));
//   application.setMainMenu(mainMenu);         // each window shows it as its menu bar
//
//   menu->popUpContextMenu(event, view);       // returns at once; the menu tracks by itself
//
// Key equivalents are performed by the framework itself, after validation:
// the key window's views first, then the main menu (Menu::performKeyEquivalent).
// A key equivalent of a disabled item only beeps. Qt shortcuts are never
// set; a menu shows the key equivalent as text ("Ctrl+Shift+Z": Command is
// Ctrl, Option Alt, Control Meta).
//
// Titles are shown as they stand (an "&" is no mnemonic). Main thread only.

#include "platform/notify/PropertyValue.h"
#include "platform/ui/Responder.h"

#include <QtCore/QPointer>
#include <QtGui/QIcon>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QMenuBar;
class QWidget;

namespace tarnovel::platform::ui {

class Menu;
struct Event;

// Control states of items and buttons.
inline constexpr int kStateOff = 0;
inline constexpr int kStateOn = 1;
inline constexpr int kStateMixed = -1;

class MenuItem final : public UserInterfaceItem, public std::enable_shared_from_this<MenuItem> {
 public:
  // A key equivalent is one character ("s", "\r", the Up Arrow character);
  // an upper-case letter implies Shift. The modifiers default to Command.
  static std::shared_ptr<MenuItem> make(std::string title, std::string action = {},
                                        std::string keyEquivalent = {});
  static std::shared_ptr<MenuItem> separator();
  // An item that opens a submenu; its title is the submenu's.
  static std::shared_ptr<MenuItem> withSubmenu(std::shared_ptr<Menu> submenu);

  bool isSeparatorItem() const { return separator_; }

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  std::string action() const override { return action_; }
  void setAction(std::string action);
  // Null: the responder chain of the key window.
  Responder* target() const { return target_.get(); }
  void setTarget(Responder* target);
  std::int64_t tag() const override { return tag_; }
  void setTag(std::int64_t tag) { tag_ = tag; }

  const std::string& keyEquivalent() const { return keyEquivalent_; }
  void setKeyEquivalent(std::string keyEquivalent);
  std::uint64_t keyEquivalentModifierMask() const { return keyEquivalentModifiers_; }
  void setKeyEquivalentModifierMask(std::uint64_t mask);
  // The shortcut as a menu shows it ("Ctrl+Shift+Z"), "" for none.
  std::string keyEquivalentDisplayText() const;
  // Whether a key-down event is this item's key equivalent.
  bool matchesKeyEquivalent(const Event& event) const;

  // kStateOn, kStateOff or kStateMixed.
  int state() const { return state_; }
  void setState(int state);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  // Set by validation (or by hand in a menu that does not autoenable).
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);

  const QIcon& image() const { return image_; }
  void setImage(QIcon image);
  const std::string& toolTip() const { return toolTip_; }
  void setToolTip(std::string toolTip);
  int indentationLevel() const { return indentation_; }
  void setIndentationLevel(int level);

  const PropertyValue& representedObject() const { return representedObject_; }
  void setRepresentedObject(PropertyValue object) { representedObject_ = std::move(object); }

  const std::shared_ptr<Menu>& submenu() const { return submenu_; }
  void setSubmenu(std::shared_ptr<Menu> submenu);
  bool hasSubmenu() const { return submenu_ != nullptr; }

  // A widget shown in place of the title; the item keeps it alive.
  QWidget* view() const { return view_; }
  void setView(QWidget* view);

  // The menu holding the item, null when none.
  Menu* menu() const { return menu_; }

 private:
  friend class Menu;
  MenuItem() = default;
  void changed();

  std::string title_;
  std::string action_;
  ResponderRef target_;
  std::int64_t tag_ = 0;
  std::string keyEquivalent_;
  std::uint64_t keyEquivalentModifiers_;
  int state_ = kStateOff;
  bool hidden_ = false;
  bool enabled_ = true;
  bool separator_ = false;
  QIcon image_;
  std::string toolTip_;
  int indentation_ = 0;
  PropertyValue representedObject_;
  std::shared_ptr<Menu> submenu_;
  QPointer<QWidget> view_;
  Menu* menu_ = nullptr;
};

// Called by a menu around showing it and while looking for key equivalents.
class MenuDelegate {
 public:
  virtual ~MenuDelegate() = default;
  // Before the menu shows (and before a key-equivalent search into it): the
  // place to rebuild items that depend on the selection.
  virtual void menuNeedsUpdate(Menu& menu) { (void)menu; }
  virtual void menuWillOpen(Menu& menu) { (void)menu; }
  virtual void menuDidClose(Menu& menu) { (void)menu; }
  virtual void menuWillHighlightItem(Menu& menu, MenuItem* item) {
    (void)menu;
    (void)item;
  }
  // A key equivalent the delegate resolves itself (without building the
  // items): true with the target (null: the chain) and action to send.
  virtual bool menuHasKeyEquivalent(Menu& menu, const Event& event, Responder*& target, std::string& action) {
    (void)menu;
    (void)event;
    (void)target;
    (void)action;
    return false;
  }
};

class Menu final : public std::enable_shared_from_this<Menu> {
  friend class MenuItem;

 public:
  static std::shared_ptr<Menu> make(std::string title = {});
  ~Menu();

  const std::string& title() const { return title_; }
  void setTitle(std::string title);

  const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }
  std::size_t numberOfItems() const { return items_.size(); }
  // Adds the item (taking it out of another menu first) and returns it.
  std::shared_ptr<MenuItem> addItem(std::shared_ptr<MenuItem> item);
  std::shared_ptr<MenuItem> insertItem(std::shared_ptr<MenuItem> item, std::size_t index);
  void removeItem(const std::shared_ptr<MenuItem>& item);
  void removeItemAtIndex(std::size_t index);
  void removeAllItems();
  std::shared_ptr<MenuItem> itemAtIndex(std::size_t index) const;
  // The first item with the tag, title or target and action; null when none.
  std::shared_ptr<MenuItem> itemWithTag(std::int64_t tag) const;
  std::shared_ptr<MenuItem> itemWithTitle(std::string_view title) const;
  std::shared_ptr<MenuItem> itemWithAction(std::string_view action, const Responder* target = nullptr) const;
  std::optional<std::size_t> indexOfItem(const MenuItem* item) const;
  // The item whose submenu this is, in the supermenu; null for a top menu.
  Menu* supermenu() const { return supermenu_; }

  // With autoenablesItems (the default) validation sets each item's enabled
  // state; without, items keep what was set by hand.
  bool autoenablesItems() const { return autoenables_; }
  void setAutoenablesItems(bool value) { autoenables_ = value; }

  // Not owned: the delegate outlives the menu or is cleared first.
  MenuDelegate* delegate() const { return delegate_; }
  void setDelegate(MenuDelegate* delegate) { delegate_ = delegate; }

  // Asks the delegate to update the menu, then validates every item.
  void update();
  // Finds the item with the event's key equivalent (here and in submenus),
  // validates it and sends its action; a disabled item beeps. True when an
  // item had the key equivalent.
  bool performKeyEquivalent(const Event& event);

  // Shows the menu with the item (or the first) at a location of a view,
  // and returns at once. `chosen` gets the item picked, or null when the
  // menu closed without a choice.
  void popUp(const MenuItem* positioningItem, QPoint locationInView, QWidget* view,
             std::function<void(MenuItem*)> chosen = {});
  // Shows the menu at the event's location (a right click) over the view.
  void popUpContextMenu(const Event& event, QWidget* view, std::function<void(MenuItem*)> chosen = {});
  // Closes the menu when it is showing.
  void cancelTracking();
  bool isOpen() const;
  // The Qt menu showing this menu now (tests drive it), null when closed.
  QMenu* openQMenu() const;

  // A menu bar showing the items with submenus of this menu; it follows
  // changes of the items.
  QMenuBar* makeMenuBar(QWidget* parent);

  // Observes changes of the items (added, removed, retitled, ...).
  [[nodiscard]] std::shared_ptr<void> observeChanges(std::function<void()> handler);

  // Internal: a change of one of its items.
  void itemDidChange();

  struct QtState;

 private:
  Menu() = default;
  void adopt(MenuItem& item);

  std::string title_;
  std::vector<std::shared_ptr<MenuItem>> items_;
  bool autoenables_ = true;
  MenuDelegate* delegate_ = nullptr;
  Menu* supermenu_ = nullptr;
  std::vector<std::weak_ptr<std::function<void()>>> observers_;
  std::unique_ptr<QtState> qt_;
};

// Validates one item: its target, or the key window's responder chain,
// decides (Application::validateItem).
bool validateMenuItem(MenuItem& item);

}  // namespace tarnovel::platform::ui
