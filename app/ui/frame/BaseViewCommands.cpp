// The base view's commands and their validation.

#include "app/document/DMXFixture.h"
#include "app/document/ServiceSlot.h"
#include "app/playback/PresetServices.h"
#include "app/ui/frame/BaseViewController.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

namespace tarnovel {

using platform::ui::MenuItem;
using platform::ui::UserInterfaceItem;

namespace {

// The tags of the creation commands' menu items: the preset list's, then
// the cuelist's.
struct CreationCommand {
  const char* action;
  std::int64_t designTag;
  std::int64_t liveTag;
  const char* presetListAction;
  const char* cuelistAction;
};
constexpr CreationCommand kCreationCommands[] = {
    {"newPresetOrCue:", 300, 402, "newPreset:", "newCue:"},
    {"newGroup:", 303, 403, "newPresetGroup:", "newCueGroup:"},
    {"newGroupFromSelection:", 304, 404, "newPresetGroupFromSelection:", "newCueGroupFromSelection:"},
};

constexpr int kNoChannelToScrollTo = 4711;

void beep() {
  platform::ui::uiServices().beep();
}

// A sender kept for a command that runs again after the unlock: menu and
// toolbar items are kept alive; anything else is remembered by its action
// and tag.
class RecordedSender final : public UserInterfaceItem {
 public:
  RecordedSender(std::string action, std::int64_t tag) : action_(std::move(action)), tag_(tag) {}
  std::string action() const override { return action_; }
  std::int64_t tag() const override { return tag_; }

 private:
  std::string action_;
  std::int64_t tag_;
};

std::shared_ptr<UserInterfaceItem> keptSender(UserInterfaceItem* sender) {
  if (sender == nullptr) return nullptr;
  if (auto* menuItem = dynamic_cast<MenuItem*>(sender)) return menuItem->shared_from_this();
  if (auto* toolbarItem = dynamic_cast<platform::ui::ToolbarItem*>(sender))
    return toolbarItem->shared_from_this();
  return std::make_shared<RecordedSender>(sender->action(), sender->tag());
}

std::optional<Feature> representedFeature(UserInterfaceItem* sender) {
  auto* menuItem = dynamic_cast<MenuItem*>(sender);
  if (menuItem == nullptr) return std::nullopt;
  const auto* text = menuItem->representedObject().getIf<std::string>();
  if (text == nullptr) return std::nullopt;
  return Feature::initFromString(*text);
}

}  // namespace

bool BaseViewController::unlockFirst(std::string_view action, UserInterfaceItem* sender) {
  auto lock = ServiceSlot<AppLock>::current();
  if (!lock || !lock->isLocked()) return false;
  std::weak_ptr<bool> alive = alive_;
  lock->tryUnlock([this, alive, action = std::string(action), kept = keptSender(sender)] {
    if (alive.expired()) return;
    performAction(action, kept.get());
  });
  return true;
}

void BaseViewController::registerCommands() {
  registerAction("focusSearchField:", [this](UserInterfaceItem* sender) { focusSearchField(sender); });
  registerAction("changeContextTab:", [this](UserInterfaceItem* sender) { changeContextTab(sender); });
  registerAction("togglePreview:", [this](UserInterfaceItem* sender) { togglePreview(sender); });
  registerAction("togglePresetList:", [this](UserInterfaceItem* sender) { togglePresetList(sender); });
  registerAction("toggleShortcuts:", [this](UserInterfaceItem*) { setShowsShortcuts(!showsShortcuts_); });
  registerAction("toggleLayoutMode:", [this](UserInterfaceItem* sender) { toggleLayoutMode(sender); });
  registerAction("toggleDesignEditMode:",
                 [this](UserInterfaceItem* sender) { toggleDesignEditMode(sender); });
  registerAction("toggleLiveEditMode:", [this](UserInterfaceItem* sender) { toggleLiveEditMode(sender); });
  registerAction("toggleBeatControls:", [this](UserInterfaceItem* sender) {
    if (services_.contextArea != nullptr && services_.panes != nullptr)
      services_.panes->toggleBeatControls(sender);
  });
  registerAction("showEffectChooser:", [this](UserInterfaceItem* sender) { showEffectChooser(sender); });
  registerAction("editFixtureProfile:", [this](UserInterfaceItem* sender) { editFixtureProfile(sender); });
  for (int which = 0; which < 3; ++which)
    registerAction(kCreationCommands[which].action,
                   [this, which](UserInterfaceItem* sender) { newPresetOrCueFamily(sender, which); });
  registerAction("manageLivePages:", [this](UserInterfaceItem* sender) { manageLivePages(sender); });
  for (const char* spread : {"spreadTimeOffsetEvenly:", "spreadDelayEvenly:"})
    registerAction(spread, [this, spread](UserInterfaceItem* sender) {
      if (services_.contextArea == nullptr || !services_.contextArea->spreadEffect(spread, sender)) beep();
    });
  registerAction("moveBubbles:", [this](UserInterfaceItem*) {
    if (services_.stage != nullptr) services_.stage->updateFeatureBubbleAnchors();
  });
}

void BaseViewController::focusSearchField(UserInterfaceItem* sender) {
  (void)sender;
  auto* mainWindow = services_.mainWindow;
  if (mainWindow == nullptr || !mainWindow->hasSearchItem()) {
    beep();
    return;
  }
  makeWindowKey();
  if (mainWindow->isSearchItemExpanded() && mainWindow->isSearchFieldBeingEdited()) {
    mainWindow->setSearchItemExpanded(false);
    if (isViewLoaded())
      if (auto* window = dynamic_cast<platform::ui::Window*>(view()->window()))
        window->makeFirstResponder(nullptr);
    if (services_.panes != nullptr) services_.panes->resetSearch();
  } else if (mainWindow->isSearchItemExpanded()) {
    mainWindow->selectSearchFieldText();
  } else {
    mainWindow->setSearchItemExpanded(true);
  }
}

void BaseViewController::changeContextTab(UserInterfaceItem* sender) {
  if (isInLayoutMode_) {
    beep();
    return;
  }
  const auto tab = sender != nullptr ? contextViewTabFromRawValue(sender->tag()) : std::nullopt;
  if (!tab) {
    beep();
    return;
  }
  if (*tab == ContextViewTab::design) {
    if (isDesignLocked() && unlockFirst("changeContextTab:", sender)) return;
    setShowsPreview(true);
  }
  if (*tab == ContextViewTab::live && isInDualWindowMode()) {
    services_.mainWindow->showLiveWindow(sender);
    return;
  }
  if (services_.contextArea != nullptr) services_.contextArea->setSelectedTab(*tab);
  makeWindowKey();
}

void BaseViewController::togglePreview(UserInterfaceItem*) {
  if (isInLayoutMode_ || isInDualWindowMode()) {
    beep();
    return;
  }
  setShowsPreview(!showsPreview_);
}

void BaseViewController::togglePresetList(UserInterfaceItem* sender) {
  if (isInLayoutMode_) {
    beep();
    return;
  }
  // Hiding the list needs the unlock too.
  if (isDesignLocked() && unlockFirst("togglePresetList:", sender)) return;
  setShowsPresetList(!showsPresetList_);
}

void BaseViewController::toggleDesignEditMode(UserInterfaceItem* sender) {
  if (unlockFirst("toggleDesignEditMode:", sender)) return;
  if (isInLayoutMode_) {
    beep();
    return;
  }
  makeWindowKey();
  if (services_.panes != nullptr)
    services_.panes->setDesignInEditMode(!services_.panes->isDesignInEditMode());
}

void BaseViewController::toggleLiveEditMode(UserInterfaceItem* sender) {
  if (unlockFirst("toggleLiveEditMode:", sender)) return;
  auto* panes = services_.panes;
  if (panes == nullptr) return;
  panes->revealLiveView();
  if (panes->isLiveInEditMode()) {
    panes->setLiveInEditMode(false);
    return;
  }
  // Unlocked already: the handler runs at once.
  if (auto lock = ServiceSlot<AppLock>::current())
    lock->tryUnlock([panes] { panes->setLiveInEditMode(true); });
  else
    panes->setLiveInEditMode(true);
}

void BaseViewController::showEffectChooser(UserInterfaceItem* sender) {
  if (isInLayoutMode_ || !showsPreview_) {
    beep();
    return;
  }
  if (isDesignLocked() && unlockFirst("showEffectChooser:", sender)) return;
  auto* stage = services_.stage;
  if (stage == nullptr || !stage->hasFixtureSelection()) {
    beep();
    return;
  }
  // The feature of a menu item's string, else the one the user works on
  // (known once feature selection exists).
  const std::optional<Feature> feature = representedFeature(sender);
  makeWindowKey();
  stage->closeFirstOpenHUD();
  auto* context = services_.contextArea;
  if (context == nullptr) return;
  if (context->selectedTab() == ContextViewTab::effectChooser) {
    if (feature && context->effectChooserShowsTemplates())
      context->scrollEffectTemplatesToFeature(*feature, true);
    return;
  }
  revealStageItems(true);
  context->setSelectedTab(ContextViewTab::effectChooser);
  context->showEffectTemplates(feature);
  if (!feature) return;
  if (!(context->effectChooserShowsTemplates() && context->scrollEffectTemplatesToFeature(*feature, false)))
    context->scrollEffectChooserToOrigin();
}

void BaseViewController::editFixtureProfile(UserInterfaceItem* sender) {
  if (hasIntroStep() || sender == nullptr || services_.stage == nullptr) {
    beep();
    return;
  }
  auto fixture = std::dynamic_pointer_cast<DMXFixture>(services_.stage->fixtureForProfileEditing(sender));
  if (!fixture || services_.mainWindow == nullptr) {
    beep();  // a Hue fixture, or nothing found
    return;
  }
  services_.mainWindow->openFixtureProfileInEditor(fixture, kNoChannelToScrollTo);
}

void BaseViewController::newPresetOrCueFamily(UserInterfaceItem* sender, int which) {
  const CreationCommand& command = kCreationCommands[which];
  if (dynamic_cast<MenuItem*>(sender) == nullptr) {
    beep();
    return;
  }
  auto* panes = services_.panes;
  if (sender->tag() == command.designTag) {
    if (panes != nullptr && panes->hasPresetList())
      panes->performPresetListAction(command.presetListAction, sender);
  } else if (sender->tag() == command.liveTag) {
    if (services_.contextArea != nullptr && panes != nullptr && panes->hasCuelist())
      panes->performCuelistAction(command.cuelistAction, sender);
  } else {
    beep();
  }
}

void BaseViewController::manageLivePages(UserInterfaceItem* sender) {
  if (unlockFirst("manageLivePages:", sender)) return;
  if (isInLayoutMode_) {
    beep();
    return;
  }
  makeWindowKey();
  if (services_.mainWindow != nullptr) services_.mainWindow->showLivePagesPanel(sender);
}

// -- validation

bool BaseViewController::itemRule(const std::string& action, UserInterfaceItem& item) {
  const bool noHUDs = !hasOpenHUDs();
  if (action == "togglePreview:") return noHUDs && !isInDualWindowMode() && !isInLayoutMode_;
  if (action == "togglePresetList:") return noHUDs && !isInLayoutMode_;
  if (action == "toggleShortcuts:") return noHUDs;
  if (action == "toggleLayoutMode:") {
    if (auto* mainWindow = services_.mainWindow)
      mainWindow->setLayoutEditButtonDone(mainWindow->displayMode() ==
                                              BaseViewMainWindow::kBaseViewDisplayMode &&
                                          isInLayoutMode_ && !hasIntroStep());
    return !hasIntroStep();
  }
  if (action == "toggleLiveEditMode:") {
    if (services_.mainWindow != nullptr)
      services_.mainWindow->setLiveEditButtonDone(services_.panes != nullptr &&
                                                  services_.panes->isLiveInEditMode());
    return noHUDs && !isInLayoutMode_;
  }
  if (action == "showEffectChooser:") {
    if (isInLayoutMode_ || !showsPreview_ || services_.stage == nullptr) return false;
    if (auto feature = representedFeature(&item))
      return services_.stage->fixtureSelectionSupportsEffects(*feature);
    return services_.stage->hasFixtureSelection();
  }
  return true;
}

bool BaseViewController::validateMenuItem(MenuItem& item) {
  const std::string action = item.action();
  const bool noHUDs = !hasOpenHUDs();
  if (action == "changeContextTab:") {
    const bool liveWindowKey = services_.mainWindow != nullptr && services_.mainWindow->isLiveWindowKey();
    const std::int64_t selected = services_.contextArea != nullptr
                                      ? static_cast<std::int64_t>(services_.contextArea->selectedTab())
                                      : 0;
    item.setState((liveWindowKey && item.tag() == 1) || (!liveWindowKey && item.tag() == selected) ? 1 : 0);
    return !isInLayoutMode_;
  }
  struct Toggle {
    const char* action;
    bool shown;
    const char* hide;
    const char* show;
  };
  for (const Toggle& toggle :
       {Toggle{"togglePreview:", showsPreview_, "MenuItem-HidePreview", "MenuItem-ShowPreview"},
        Toggle{"togglePresetList:", showsPresetList_, "MenuItem-HidePresetList", "MenuItem-ShowPresetList"},
        Toggle{"toggleShortcuts:", showsShortcuts_, "MenuItem-HideShortcuts", "MenuItem-ShowShortcuts"}})
    if (action == toggle.action) {
      item.setTitle(platform::localizedString(toggle.shown ? toggle.hide : toggle.show));
      return itemRule(action, item);
    }
  if (action == "toggleLayoutMode:") {
    item.setState(isInLayoutMode_ ? 1 : 0);
    return itemRule(action, item);
  }
  if (action == "toggleDesignEditMode:") {
    if (!noHUDs || isInLayoutMode_) return false;
    if (services_.contextArea == nullptr || services_.panes == nullptr) return true;
    const bool editing = services_.panes->isDesignInEditMode();
    item.setState(editing ? 1 : 0);
    return editing || services_.panes->designShowsPanes();
  }
  if (action == "toggleLiveEditMode:") {
    item.setState(services_.panes != nullptr && services_.panes->isLiveInEditMode() ? 1 : 0);
    return itemRule(action, item);
  }
  if (action == "toggleBeatControls:" || action == "manageLivePages:") return noHUDs && !isInLayoutMode_;
  if (action == "showEffectChooser:" || action == "focusSearchField:") return itemRule(action, item);
  if (action == "editFixtureProfile:") {
    if (!noHUDs || hasIntroStep()) return false;
    if (!item.representedObject().isNone()) return true;
    return services_.stage != nullptr && std::dynamic_pointer_cast<DMXFixture>(
                                             services_.stage->fixtureForProfileEditing(nullptr)) != nullptr;
  }
  for (const CreationCommand& command : kCreationCommands)
    if (action == command.action) {
      auto* panes = services_.panes;
      if (item.tag() == command.designTag)
        return showsPresetList_ && panes != nullptr && panes->hasPresetList() &&
               panes->validatePresetListItem(item);
      if (item.tag() == command.liveTag)
        return panes != nullptr && panes->hasCuelist() && panes->validateCuelistItem(item);
      return false;
    }
  return true;
}

std::optional<bool> BaseViewController::validateUserInterfaceItem(UserInterfaceItem& item) {
  const std::string action = item.action();
  if (action.empty()) return true;
  if (!respondsToAction(action)) return std::nullopt;
  if (auto* menuItem = dynamic_cast<MenuItem*>(&item)) return validateMenuItem(*menuItem);
  if (dynamic_cast<platform::ui::ToolbarItem*>(&item) != nullptr)
    return action == "toggleLayoutMode:" || action == "toggleLiveEditMode:" ? itemRule(action, item) : true;
  return itemRule(action, item);
}

}  // namespace tarnovel
