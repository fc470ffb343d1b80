#include "app/ui/frame/LiveToolbarController.h"

#include "app/ui/frame/BaseViewController.h"
#include "app/ui/frame/BaseViewServices.h"
#include "app/ui/frame/LiveWindowServices.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtCore/QMetaObject>
#include <QtWidgets/QApplication>

#include <cmath>

namespace tarnovel {

using platform::localizedString;
using platform::ui::ImageCatalog;
using platform::ui::ToolbarItem;

namespace {

constexpr const char* kAddButton = "AddButton";
constexpr const char* kAddFrame = "AddFrame";
constexpr const char* kAddTextItem = "AddTextItem";
constexpr const char* kEditLiveView = "EditLiveView";
// The bezel of the toolbar's own buttons (drawn as the rounded white style).
constexpr auto kToolbarButtonBezelStyle = static_cast<ZQButtonBezelStyle>(11);

}  // namespace

// -- ToolbarController

ToolbarController::~ToolbarController() {
  *alive_ = false;
}

void ToolbarController::invalidateToolbarControls() {
  ++invalidations_;
  if (validationPending_) return;
  validationPending_ = true;
  std::weak_ptr<bool> alive = alive_;
  QMetaObject::invokeMethod(
      qApp,
      [this, alive] {
        if (alive.expired()) return;
        validationPending_ = false;
        if (toolbar_) toolbar_->validateVisibleItems();
      },
      Qt::QueuedConnection);
}

std::shared_ptr<ToolbarItem> ToolbarController::makeToolbarItem(const std::string& identifier) {
  if (identifier == kAddButton) {
    auto item = ToolbarItem::make(identifier);
    auto* button = new ZQButton();
    button->setFixedSize(40, 21);
    button->setBezelStyle(kToolbarButtonBezelStyle);
    button->setAction("newButton:");
    button->setImage(platform::ui::Image::named("Toolbar/CueButton"));
    item->setView(button);
    item->setAction("newButton:");
    item->setToolTip(localizedString("ToolbarItemToolTip-InsertButton"));
    return item;
  }
  if (identifier == kAddFrame) {
    auto item = ToolbarItem::make(identifier);
    item->setAction("newFrame:");
    item->setImage(ImageCatalog::shared().symbol("rectangle.dashed"));
    item->setToolTip(localizedString("ToolbarItemToolTip-InsertFrame"));
    return item;
  }
  if (identifier == kAddTextItem) {
    auto item = ToolbarItem::make(identifier);
    item->setAction("newTextItem:");
    item->setImage(ImageCatalog::shared().symbol("character.textbox"));
    item->setToolTip(localizedString("ToolbarItemToolTip-InsertTextLabel"));
    return item;
  }
  if (identifier == kEditLiveView) {
    auto item = ToolbarItem::make(identifier);
    item->setLabel(localizedString("ToolbarItem-EditButtonTitle"));
    item->setAction("toggleLiveEditMode:");
    item->setBordered(true);
    return item;
  }
  return nullptr;
}

// -- LiveWindowTitleButton

LiveWindowTitleButton::LiveWindowTitleButton(QWidget* parent) : ZQButton(parent) {
  setObjectName("LiveWindowTitleButton");
  // The window title's font at its default size.
  setFont(QApplication::font("QMdiSubWindowTitleBar"));
}

QColor LiveWindowTitleButton::effectiveForegroundColor() const {
  if (isHighlighted()) return QColor::fromRgbF(1, 1, 1, 0.5);
  auto* ours = dynamic_cast<platform::ui::Window*>(window());
  const bool active = ours != nullptr && (ours->isKeyWindow() || ours->isMainWindow());
  return QColor::fromRgbF(1, 1, 1, active ? 0.9 : 0.25);
}

void LiveWindowTitleButton::noteWindowActiveStateChanged() {
  ZQButton::noteWindowActiveStateChanged();
  if (titleLayer()) titleLayer()->setNeedsDisplay();
  if (imageLayer()) imageLayer()->setNeedsDisplay();
}

// -- LiveToolbarController

LiveToolbarController::LiveToolbarController(LiveWindowEnvironment& environment,
                                             platform::ui::Responder* titleTarget)
    : environment_(environment), titleTarget_(titleTarget) {
  platform::NotificationCenter* center = platform::ui::uiServices().notifications;
  if (center == nullptr) return;
  for (std::string_view name :
       {kDocumentSelectedControlPanelDidChangeNotification, kLiveViewEditModeDidChangeNotification})
    observers_.push_back(center->addObserver(
        std::string(name), nullptr, [this](const platform::Notification&) { updateVisibleItems(); }));
  for (std::string_view name :
       {std::string_view(kLayoutModeChangedNotification), std::string_view("mainWindowDisplayModeDidChange"),
        kLiveViewEditModeDidChangeNotification, kDocumentSelectedControlPanelDidChangeNotification})
    observers_.push_back(center->addObserver(
        std::string(name), nullptr, [this](const platform::Notification&) { invalidateToolbarControls(); }));
}

std::vector<std::string> LiveToolbarController::allowedItemIdentifiers(platform::ui::Toolbar&) {
  return {kTitleButtonIdentifier, kAddButton, kAddFrame, kAddTextItem, kEditLiveView};
}

std::vector<std::string> LiveToolbarController::defaultItemIdentifiers(platform::ui::Toolbar&) {
  return {kTitleButtonIdentifier,
          platform::ui::kToolbarFlexibleSpaceIdentifier,
          kAddButton,
          kAddFrame,
          kAddTextItem,
          kEditLiveView};
}

std::shared_ptr<ToolbarItem> LiveToolbarController::itemForIdentifier(platform::ui::Toolbar&,
                                                                      const std::string& identifier, bool) {
  if (identifier == kTitleButtonIdentifier) {
    auto item = ToolbarItem::make(identifier);
    auto* button = new LiveWindowTitleButton();
    button->setGeometry(0, 0, 10, 18);
    button->setTitle(localizedString("ContextViewTab-Live"));
    button->setTarget(titleTarget_);
    button->setAction("showLivePagesMenu:");
    // Sent on mouse-down: the menu opens while the button is pressed.
    button->setActionMask(ZQButtonActionMaskMouseDown);
    platform::ui::Image arrow = platform::ui::Image::named("MenuArrowDownTemplate");
    if (arrow.isNull() || arrow.size().isEmpty())
      platform::fatal("The live window's title needs the image \"MenuArrowDownTemplate\".");
    const QSizeF natural = arrow.size();
    button->setImage(arrow);
    button->setImageSize(QSizeF(9, std::round(9 * natural.height() / natural.width())));
    button->setImagePosition(kZQImageRight);
    button->setImageHugsTitle(true);
    button->setFixedSize(button->sizeHint());
    item->setView(button);
    item->setAction("showLivePagesMenu:");
    item->setTarget(titleTarget_);
    item->setBordered(false);
    return item;
  }
  std::shared_ptr<ToolbarItem> item = makeToolbarItem(identifier);
  const bool insertItem = identifier == kAddButton || identifier == kAddFrame || identifier == kAddTextItem;
  if (!insertItem) return item;
  if (!item) platform::fatal("The toolbar controller made no item \"" + identifier + "\".");
  item->setHidden(true);
  if (identifier == kAddButton)
    addButtonItem_ = item;
  else if (identifier == kAddFrame)
    addFrameItem_ = item;
  else
    addTextItemItem_ = item;
  return item;
}

void LiveToolbarController::updateVisibleItems() {
  LiveWindowLiveView* live = environment_.liveViewController();
  const bool editing = environment_.mainWindow() != nullptr && live != nullptr && live->isInEditMode();
  for (const auto& item : {addButtonItem_, addFrameItem_, addTextItemItem_})
    if (item) item->setHidden(!editing);
}

}  // namespace tarnovel
