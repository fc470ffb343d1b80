#pragma once

// A window's toolbar: items made by a delegate from identifiers, shown in a
// Qt tool bar at the top of the window. Items send their action like menu
// items (to their target, or along the key window's responder chain) and
// are validated once per turn of the event loop while the window is shown.
//
//   class MainToolbarController : public ToolbarDelegate {
//     std::vector<std::string> defaultItemIdentifiers(Toolbar&) override {
//       return {"blindMode", kToolbarFlexibleSpaceIdentifier, "status", kToolbarFlexibleSpaceIdentifier,
//       "freeze"};
//     }
//     std::shared_ptr<ToolbarItem> itemForIdentifier(Toolbar&, const std::string& identifier, bool) override
//     {
//       auto item = ToolbarItem::make(identifier);
//       if (identifier == "blindMode") { item->setLabel("Blind"); item->setAction("toggleBlindMode:"); }
//       if (identifier == "status") item->setView(statusView_);
//       return item;
//     }
//   };
//   auto toolbar = Toolbar::make("MainToolbar");
//   toolbar->setDelegate(&controller);
//   toolbar->setCenteredItemIdentifiers({"status"});   // "status" sits in the middle of the bar
//   window->setToolbar(toolbar);
//
// Main thread only.

#include "platform/ui/Responder.h"

#include <QtCore/QPointer>
#include <QtGui/QIcon>

#include <memory>
#include <set>
#include <string>
#include <vector>

class QToolBar;
class QWidget;

namespace tarnovel::platform::ui {

class MenuItem;
class Toolbar;
class Window;

inline constexpr const char* kToolbarFlexibleSpaceIdentifier = "flexibleSpace";
inline constexpr const char* kToolbarSpaceIdentifier = "space";
inline constexpr const char* kToolbarSeparatorIdentifier = "separator";

class ToolbarItem : public UserInterfaceItem, public std::enable_shared_from_this<ToolbarItem> {
 public:
  static std::shared_ptr<ToolbarItem> make(std::string identifier);
  ~ToolbarItem() override;

  const std::string& identifier() const { return identifier_; }
  const std::string& label() const { return label_; }
  void setLabel(std::string label);
  const std::string& paletteLabel() const { return paletteLabel_.empty() ? label_ : paletteLabel_; }
  void setPaletteLabel(std::string label) { paletteLabel_ = std::move(label); }
  const std::string& toolTip() const { return toolTip_; }
  void setToolTip(std::string toolTip);
  const QIcon& image() const { return image_; }
  void setImage(QIcon image);

  std::string action() const override { return action_; }
  void setAction(std::string action) { action_ = std::move(action); }
  Responder* target() const { return target_.get(); }
  void setTarget(Responder* target) { target_ = target ? target->ref() : ResponderRef(); }
  std::int64_t tag() const override { return tag_; }
  void setTag(std::int64_t tag) { tag_ = tag; }

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // With autovalidation (the default) the validation pass sets the enabled
  // state from the receiver of the action.
  bool autovalidates() const { return autovalidates_; }
  void setAutovalidates(bool value) { autovalidates_ = value; }
  // Validates the item now.
  virtual void validate();

  // A custom view shown in place of a button; the toolbar shows it and the
  // item keeps it alive.
  QWidget* view() const { return view_; }
  void setView(QWidget* view);
  // The item as a menu item, for a menu of the toolbar's items.
  const std::shared_ptr<MenuItem>& menuFormRepresentation() const { return menuForm_; }
  void setMenuFormRepresentation(std::shared_ptr<MenuItem> item) { menuForm_ = std::move(item); }
  // Higher stays longer when the bar is too narrow (kept for the callers; the
  // bar shows every item).
  int visibilityPriority() const { return visibilityPriority_; }
  void setVisibilityPriority(int priority) { visibilityPriority_ = priority; }
  bool isBordered() const { return bordered_; }
  void setBordered(bool bordered);
  // A hidden item keeps its place in the items but shows nothing.
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);

  Toolbar* toolbar() const { return toolbar_; }
  // The widget showing the item now (a button or the view), null when hidden.
  QWidget* widget() const { return widget_; }

 protected:
  explicit ToolbarItem(std::string identifier) : identifier_(std::move(identifier)) {}

 private:
  friend class Toolbar;
  void refreshWidget();

  std::string identifier_;
  std::string label_;
  std::string paletteLabel_;
  std::string toolTip_;
  QIcon image_;
  std::string action_;
  ResponderRef target_;
  std::int64_t tag_ = 0;
  bool enabled_ = true;
  bool autovalidates_ = true;
  bool bordered_ = false;
  bool hidden_ = false;
  int visibilityPriority_ = 0;
  QPointer<QWidget> view_;
  std::shared_ptr<MenuItem> menuForm_;
  Toolbar* toolbar_ = nullptr;
  QPointer<QWidget> widget_;
};

class ToolbarDelegate {
 public:
  virtual ~ToolbarDelegate() = default;
  virtual std::vector<std::string> defaultItemIdentifiers(Toolbar& toolbar) = 0;
  virtual std::vector<std::string> allowedItemIdentifiers(Toolbar& toolbar) {
    return defaultItemIdentifiers(toolbar);
  }
  // The item for an identifier (not called for the space, flexible space and
  // separator identifiers); null leaves it out.
  virtual std::shared_ptr<ToolbarItem> itemForIdentifier(Toolbar& toolbar, const std::string& identifier,
                                                         bool willBeInserted) = 0;
  virtual void toolbarWillAddItem(Toolbar& toolbar, ToolbarItem& item) {
    (void)toolbar;
    (void)item;
  }
  virtual void toolbarDidRemoveItem(Toolbar& toolbar, ToolbarItem& item) {
    (void)toolbar;
    (void)item;
  }
};

class Toolbar : public std::enable_shared_from_this<Toolbar> {
  friend class ToolbarItem;

 public:
  enum class DisplayMode { iconAndLabel, iconOnly, labelOnly };

  static std::shared_ptr<Toolbar> make(std::string identifier);
  ~Toolbar();

  const std::string& identifier() const { return identifier_; }
  ToolbarDelegate* delegate() const { return delegate_; }
  // Not owned. Setting it (re)builds the items from the default identifiers.
  void setDelegate(ToolbarDelegate* delegate);

  const std::vector<std::shared_ptr<ToolbarItem>>& items() const { return items_; }
  std::shared_ptr<ToolbarItem> itemWithIdentifier(std::string_view identifier) const;
  void insertItem(const std::string& identifier, std::size_t index);
  void removeItem(std::size_t index);

  const std::set<std::string>& centeredItemIdentifiers() const { return centered_; }
  void setCenteredItemIdentifiers(std::set<std::string> identifiers);

  DisplayMode displayMode() const { return displayMode_; }
  void setDisplayMode(DisplayMode mode);
  bool isVisible() const { return visible_; }
  void setVisible(bool visible);

  // One validation pass over the items (the framework runs one per turn).
  void validateVisibleItems();
  // The number of validation passes so far (for tests).
  std::uint64_t validationPasses() const { return validationPasses_; }

  Window* window() const { return window_; }
  QToolBar* qToolBar() const;

  // Internal: Window::setToolbar.
  void attachToWindow(Window* window);
  void detachFromWindow(Window* window);

 private:
  Toolbar() = default;
  std::shared_ptr<ToolbarItem> makeItem(const std::string& identifier);
  void rebuild();

  std::string identifier_;
  ToolbarDelegate* delegate_ = nullptr;
  std::vector<std::shared_ptr<ToolbarItem>> items_;
  std::set<std::string> centered_;
  DisplayMode displayMode_ = DisplayMode::iconAndLabel;
  bool visible_ = true;
  Window* window_ = nullptr;
  QPointer<QToolBar> bar_;
  std::shared_ptr<void> turnToken_;
  std::uint64_t validationPasses_ = 0;
};

}  // namespace tarnovel::platform::ui
