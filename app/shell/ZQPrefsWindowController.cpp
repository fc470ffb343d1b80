#include "app/shell/ZQPrefsWindowController.h"

#include "app/shell/ShellWindowServices.h"
#include "app/shell/ZQExconPrefsController.h"
#include "app/shell/ZQGeneralPrefsController.h"
#include "app/shell/ZQGesturesPrefsController.h"
#include "app/shell/ZQPrefsTabController.h"
#include "app/shell/ZQTimingPrefsController.h"

#include "platform/defaults/Defaults.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/UiServices.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace tarnovel {

using platform::ui::uiServices;

namespace {

// Until the DMX output subsystem brings its own tab.
class NullDMXOutputPrefsController final : public ZQPrefsTabController {
 protected:
  QWidget* makeView() override {
    auto* view = new QWidget();
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(
        new QLabel(QString::fromStdString(platform::localizedString("DMXOutputPrefs-Unavailable"))));
    view->setMinimumWidth(560);
    return view;
  }
};

}  // namespace

ZQPrefsWindowController& ZQPrefsWindowController::sharedPrefsWindowController() {
  static ZQPrefsWindowController* controller = new ZQPrefsWindowController();
  return *controller;
}

ZQPrefsWindowController::ZQPrefsWindowController() {
  registerAction("selectTab:", [this](platform::ui::UserInterfaceItem* sender) { selectTab(sender); });
}

ZQPrefsWindowController::~ZQPrefsWindowController() {
  if (isWindowLoaded()) window()->setDelegate(nullptr);
  lockObserver_.remove();
}

const std::vector<std::string>& ZQPrefsWindowController::allTabIdentifiers() {
  static const std::vector<std::string> identifiers{"General", "Timing", "Gestures", "DMXOutput", "Excon"};
  return identifiers;
}

template <class T>
T& ZQPrefsWindowController::makeTab(std::unique_ptr<T>& slot) {
  if (!slot) {
    slot = std::make_unique<T>();
    slot->setPrefsWindowController(this);
  }
  return *slot;
}

ZQGeneralPrefsController& ZQPrefsWindowController::generalPrefsController() {
  return makeTab(general_);
}
ZQTimingPrefsController& ZQPrefsWindowController::timingPrefsController() {
  return makeTab(timing_);
}
ZQGesturesPrefsController& ZQPrefsWindowController::gesturesPrefsController() {
  return makeTab(gestures_);
}
ZQExconPrefsController& ZQPrefsWindowController::exconPrefsController() {
  return makeTab(excon_);
}

ZQPrefsTabController& ZQPrefsWindowController::DMXOutputPrefsController() {
  if (!dmxOutput_) {
    const auto& factory = shellWindowServices().makeDMXOutputPrefsController;
    if (factory) dmxOutput_ = factory();
    if (!dmxOutput_) dmxOutput_ = std::make_unique<NullDMXOutputPrefsController>();
    dmxOutput_->setPrefsWindowController(this);
  }
  return *dmxOutput_;
}

ZQPrefsTabController* ZQPrefsWindowController::tabController(const std::string& identifier) {
  if (identifier == "General") return &generalPrefsController();
  if (identifier == "Timing") return &timingPrefsController();
  if (identifier == "Gestures") return &gesturesPrefsController();
  if (identifier == "DMXOutput") return &DMXOutputPrefsController();
  if (identifier == "Excon") return &exconPrefsController();
  return nullptr;
}

platform::ui::Window* ZQPrefsWindowController::makeWindow() {
  auto* window =
      new platform::ui::Window(platform::ui::Window::Style{.hasMenuBar = false, .resizable = false});
  window->setTitle(platform::localizedString("PreferencesWindow-Title"));
  return window;
}

void ZQPrefsWindowController::windowDidLoad() {
  platform::ui::Window* prefsWindow = window();
  prefsWindow->setDelegate(this);
  toolbar_ = platform::ui::Toolbar::make("PreferencesToolbar");
  toolbar_->setDisplayMode(platform::ui::Toolbar::DisplayMode::iconAndLabel);
  toolbar_->setDelegate(this);
  prefsWindow->setToolbar(toolbar_);

  tabView_ = new QStackedWidget();
  prefsWindow->setContentView(tabView_);
  generalPrefsController().view();
  for (const std::string& identifier : allTabIdentifiers()) {
    QWidget* page = tabController(identifier)->view();
    page->setObjectName(QString::fromStdString(identifier));
    tabView_->addWidget(page);
  }
  tabIdentifiers_ = allTabIdentifiers();
  prefsWindow->resize(std::max(tabView_->sizeHint().width(), 600), 400);

  // The stored tab, or the first one when it names none.
  const std::string stored =
      uiServices().defaults->stringForKey(kSelectedPrefsTabIdentifierKey).value_or("General");
  const auto index = std::ranges::find(tabIdentifiers_, stored) - tabIdentifiers_.begin();
  if (index < static_cast<std::ptrdiff_t>(tabIdentifiers_.size()))
    tabView_->setCurrentIndex(static_cast<int>(index));
  if (tabIdentifiers_[tabView_->currentIndex()] == "Excon") exconPrefsController().viewWillShow();
  adjustWindowSizeAnimated(false);

  lockObserver_ = uiServices().notifications->addObserver(
      kBouncerDidLockNotification, nullptr, [this](const platform::Notification&) { bouncerDidLock(); });
  updateToolbarSelection();
}

std::vector<std::string> ZQPrefsWindowController::defaultItemIdentifiers(platform::ui::Toolbar&) {
  return allTabIdentifiers();
}

std::shared_ptr<platform::ui::ToolbarItem> ZQPrefsWindowController::itemForIdentifier(
    platform::ui::Toolbar&, const std::string& identifier, bool) {
  auto item = platform::ui::ToolbarItem::make(identifier);
  item->setLabel(platform::localizedString("PreferencesTab-" + identifier));
  auto& images = platform::ui::ImageCatalog::shared();
  if (identifier == "General")
    item->setImage(images.symbol("gearshape"));
  else if (std::ranges::find(allTabIdentifiers(), identifier) != allTabIdentifiers().end())
    item->setImage(images.named("Preferences/" + identifier));
  item->setTarget(this);
  item->setAction("selectTab:");
  return item;
}

std::string ZQPrefsWindowController::selectedTabIdentifier() const {
  if (!tabView_ || tabView_->currentIndex() < 0) return {};
  return tabIdentifiers_[static_cast<std::size_t>(tabView_->currentIndex())];
}

void ZQPrefsWindowController::updateToolbarSelection() {
  toolbarSelection_ = selectedTabIdentifier();
  if (!toolbar_) return;
  for (const auto& item : toolbar_->items()) {
    if (auto* button = qobject_cast<QAbstractButton*>(item->widget())) {
      button->setCheckable(true);
      button->setChecked(item->identifier() == toolbarSelection_);
    }
  }
}

void ZQPrefsWindowController::selectTab(platform::ui::UserInterfaceItem* sender) {
  auto* item = dynamic_cast<platform::ui::ToolbarItem*>(sender);
  if (!item || item->identifier().empty()) {
    uiServices().beep();
    return;
  }
  selectTabIdentifier(item->identifier(), [this](bool ok) {
    if (!ok) updateToolbarSelection();
  });
}

void ZQPrefsWindowController::selectTabIdentifier(const std::string& identifier,
                                                  std::function<void(bool)> completion) {
  platform::softAssert(!identifier.empty(), "No preferences tab was named");
  window();
  const auto found = std::ranges::find(tabIdentifiers_, identifier);
  if (identifier.empty() || found == tabIdentifiers_.end() || identifier == selectedTabIdentifier()) {
    if (completion) completion(false);
    return;
  }
  auto proceed = [this, identifier, completion = std::move(completion)](bool ok) {
    if (ok) {
      if (identifier == "DMXOutput" || identifier == "Excon") tabController(identifier)->viewWillShow();
      tabView_->setCurrentIndex(
          static_cast<int>(std::ranges::find(tabIdentifiers_, identifier) - tabIdentifiers_.begin()));
      updateToolbarSelection();
      adjustWindowSizeAnimated(true);
      uiServices().defaults->setString(kSelectedPrefsTabIdentifierKey, identifier);
    }
    if (completion) completion(ok);
  };
  if (selectedTabIdentifier() == "DMXOutput")
    DMXOutputPrefsController().prepareForExitWithCompletionHandler(std::move(proceed));
  else
    proceed(true);
}

void ZQPrefsWindowController::showDMXOutputPrefs(int itemTag) {
  selectTabIdentifier("DMXOutput", {});
  if (itemTag != 0) DMXOutputPrefsController().selectSidebarItem(itemTag);
  showWindow(nullptr);
}

void ZQPrefsWindowController::adjustWindowSizeAnimated(bool animated) {
  (void)animated;  // the frame changes at once: there is no window animator here
  ZQPrefsTabController* tab = tabController(selectedTabIdentifier());
  const int contentHeight = tab ? static_cast<int>(tab->prefsViewHeight()) : 0;
  platform::ui::Window* prefsWindow = window();
  // Only the shown tab counts for the tab view's size.
  for (int i = 0; i < tabView_->count(); ++i) {
    const auto policy = i == tabView_->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    tabView_->widget(i)->setSizePolicy(policy, policy);
  }
  tabView_->setFixedHeight(contentHeight);
  const platform::Rect old = prefsWindow->frame();
  prefsWindow->adjustSize();
  // The top edge stays where it was (y grows downwards here).
  prefsWindow->setFrame(
      platform::Rect{old.origin, platform::Size{old.size.width, prefsWindow->frame().size.height}});
}

void ZQPrefsWindowController::showWindow(platform::ui::UserInterfaceItem* sender) {
  auto& lock = shellWindowServices().appLock;
  if (lock && lock->prohibitsSettingsChanges()) {
    lock->tryUnlockUsingSuccessHandler([this, sender] { showWindow(sender); });
    return;
  }
  if (!isWindowLoaded() || !window()->isVisible())
    uiServices().notifications->post(kPrefsWindowWillShowNotification, this);
  WindowController::showWindow(sender);
}

bool ZQPrefsWindowController::windowShouldClose(platform::ui::Window& prefsWindow) {
  if (selectedTabIdentifier() != "DMXOutput") return true;
  QPointer<platform::ui::Window> guarded(&prefsWindow);
  DMXOutputPrefsController().prepareForExitWithCompletionHandler([guarded](bool ok) {
    if (ok && guarded) guarded->closeWindow();
  });
  return false;
}

void ZQPrefsWindowController::windowWillClose(platform::ui::Window&) {
  uiServices().notifications->post(kPrefsWindowWillHideNotification, this);
}

void ZQPrefsWindowController::bouncerDidLock() {
  if (isWindowLoaded() && window()->isVisible()) window()->closeWindow();
}

}  // namespace tarnovel
